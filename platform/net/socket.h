// The socket calls of the networking layer: IPv4 TCP sockets created, bound, listened on, accepted,
// connected (with a time limit), polled, written, read and closed; host names looked up; and the
// system's words for a failure. Thin and typed: a handle is the system's descriptor, a failure is the
// system's error number (errno), which the caller translates into its own codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform::net {

using Handle = int;
inline constexpr Handle NoHandle = -1;

// An IPv4 address and port, both in host order.
struct Address {
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
};
inline constexpr std::uint32_t LoopbackIp = 0x7f000001u;
inline constexpr std::uint32_t AnyIp = 0;

// The type and protocol numbers of the sockets OpenTcp makes (a stream socket, TCP).
inline constexpr int StreamSocketType = 1;
inline constexpr int TcpProtocol = 6;

// "a.b.c.d" for an address.
std::string AddressText(std::uint32_t ip);

// A new IPv4 stream socket (close-on-exec) in `*out`; 0 or the error number.
int OpenTcp(Handle* out);
void Close(Handle handle);
// Ends both directions and wakes whoever waits on the socket; the handle stays open.
void Shutdown(Handle handle);
// 0 or the error number.
int SetNonBlocking(Handle handle);
int SetReuseAddress(Handle handle);
int Bind(Handle handle, const Address& address);
int Listen(Handle handle, int backlog);
// The port the socket is bound to; 0 when it has none.
int LocalPort(Handle handle);

struct Accepted {
  Handle handle = NoHandle;  // non-blocking and close-on-exec
  Address peer;
  int error = 0;         // when no connection was taken: the error number
  bool nothing = false;  // no connection waiting (or it went before it was taken): not a failure
};
Accepted Accept(Handle listening);

// Connects a socket to `address`. `timeoutMs` < 0 waits as long as the system does; otherwise a
// connection not made within it fails with ETIMEDOUT. Retries calls a signal interrupted.
// 0 or the error number. The socket is left blocking as it was.
int Connect(Handle handle, const Address& address, int timeoutMs = -1);

// What one poll entry asks for and what it found.
struct PollEntry {
  Handle handle = NoHandle;
  bool wantRead = false;
  bool wantWrite = false;
  bool readable = false;
  bool writable = false;
  bool hungUp = false;  // the peer ended the connection
  bool failed = false;  // an error or an invalid handle
  // Something to report: a read (or write) then tells what.
  bool Ready() const { return readable || writable || hungUp || failed; }
};
struct PollResult {
  int ready = 0;             // entries with something to report
  int error = 0;             // the error number of a failed poll
  bool interrupted = false;  // a signal ended the wait early; nothing was reported
};
PollResult Poll(std::span<PollEntry> entries, int timeoutMs);

// The outcome of one send or receive call.
struct IoResult {
  enum class Status {
    Done,         // `bytes` moved
    WouldBlock,   // a non-blocking socket has no room or no data now
    Interrupted,  // a signal came first; try again
    Closed,       // recv: the peer ended the stream; send: nothing was written
    Failed,       // `error` holds the error number
  } status = Status::Done;
  std::size_t bytes = 0;
  int error = 0;
};
// Writes without raising SIGPIPE on a closed peer (that is an EPIPE failure).
IoResult Send(Handle handle, const void* data, std::size_t length);
IoResult Receive(Handle handle, void* buffer, std::size_t capacity);

// Looks up the first IPv4 address of `host` for `port`. Returns the resolver's own result (0 when
// found); LookupFailureOf tells what a nonzero result means.
int Resolve(const char* host, int port, Address* out);
// The first IPv4 address of this host's own name (port 0); a resolver result as Resolve. When the
// name itself cannot be read the result means LookupFailure::System and errno holds the reason.
int ResolveHostName(Address* out);

enum class LookupFailure {
  None,      // found
  NoName,    // no such host
  TryAgain,  // no answer now (name server unreachable)
  Failed,    // the name server failed for good
  NoData,    // the name exists but has no IPv4 address
  OutOfMemory,
  Family,
  SocketType,
  Service,
  System,  // a system call failed: errno holds the reason
  Other,
};
LookupFailure LookupFailureOf(int resolverResult);

// The system's words for an error number ("Connection refused").
std::string SystemErrorText(int systemError);
// The resolver's words for a resolver result ("Name or service not known").
std::string LookupErrorText(int resolverResult);

}  // namespace platform::net
