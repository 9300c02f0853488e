// The socket calls over POSIX sockets, poll(2) and getaddrinfo.
#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform::net {

// Wraps the system's IPv4 socket calls and returns the errno of a failed one, read before another
// call can change it. Addresses are in host order for the caller and are swapped only in
// ToSockaddr and FromSockaddr. A server runs OpenTcp, Bind, Listen, Poll and Accept, a client
// OpenTcp and Connect; both then use Send and Receive, whose results Outcome sorts. Lookups return
// getaddrinfo codes instead, a separate set of numbers that must go to LookupFailureOf or
// LookupErrorText, not to SystemErrorText. The assertion holds the header's literal numbers to the
// system's.
static_assert(StreamSocketType == SOCK_STREAM && TcpProtocol == IPPROTO_TCP);

namespace {

// Network order puts the high byte first: port 80 (0x0050) is stored as the bytes 00 50,
// LoopbackIp as 7f 00 00 01.
sockaddr_in ToSockaddr(const Address& address) {
  sockaddr_in out{};
  out.sin_family = AF_INET;
  out.sin_port = htons(address.port);
  out.sin_addr.s_addr = htonl(address.ip);
  return out;
}

Address FromSockaddr(const sockaddr_in& address) {
  return Address{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

// The hints allow IPv4 only, which is what makes the cast of ai_addr to sockaddr_in valid. The
// first result is copied out before the list is freed. On failure `*out` is left alone; a null
// service gives port 0.
int LookUp(const char* host, const char* service, Address* out) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(host, service, &hints, &found);
  if (rc != 0) return rc;
  *out = FromSockaddr(*reinterpret_cast<const sockaddr_in*>(found->ai_addr));
  ::freeaddrinfo(found);
  return 0;
}

// Waits for a connect in progress to finish; 0 or the error number.
int FinishConnect(Handle handle, int timeoutMs) {
  // A fixed deadline keeps signals from stretching the wait: with 1000 ms allowed and an
  // interruption after 300, the next poll gets about 700. The steady clock ignores changes to the
  // system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    // The cast drops fractions, so less than a millisecond left counts as none. A timeout of 0
    // ends here without a poll.
    if (left <= 0) return ETIMEDOUT;
    pollfd p{handle, POLLOUT, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ETIMEDOUT;
    int error = 0;
    socklen_t size = sizeof(error);
    // Writability says only that the attempt is over, not how it went. SO_ERROR holds the outcome:
    // 0 when connected, otherwise an error number such as ECONNREFUSED.
    if (::getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
  }
}

}  // namespace

std::string AddressText(std::uint32_t ip) {
  char text[16];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", (ip >> 24) & 0xffu, (ip >> 16) & 0xffu, (ip >> 8) & 0xffu,
                ip & 0xffu);
  return text;
}

int OpenTcp(Handle* out) {
  *out = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  return *out < 0 ? errno : 0;
}

void Close(Handle handle) {
  // A negative handle is skipped, so NoHandle can be passed.
  if (handle >= 0) ::close(handle);
}

void Shutdown(Handle handle) {
  ::shutdown(handle, SHUT_RDWR);
}

int SetNonBlocking(Handle handle) {
  // The present flags are read first so that adding O_NONBLOCK keeps the others.
  const int flags = ::fcntl(handle, F_GETFL, 0);
  if (flags < 0 || ::fcntl(handle, F_SETFL, flags | O_NONBLOCK) < 0) return errno;
  return 0;
}

int SetReuseAddress(Handle handle) {
  const int yes = 1;
  return ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes)) == 0 ? 0 : errno;
}

int Bind(Handle handle, const Address& address) {
  const sockaddr_in a = ToSockaddr(address);
  return ::bind(handle, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0 ? 0 : errno;
}

int Listen(Handle handle, int backlog) {
  return ::listen(handle, backlog) == 0 ? 0 : errno;
}

int LocalPort(Handle handle) {
  sockaddr_in address{};
  socklen_t size = sizeof(address);
  if (handle < 0 || ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return ntohs(address.sin_port);
}

Accepted Accept(Handle listening) {
  Accepted result;
  sockaddr_in peer{};
  socklen_t size = sizeof(peer);
  // accept4 sets both flags as it makes the descriptor, leaving no moment in which another
  // thread's fork and exec could inherit it.
  result.handle =
      ::accept4(listening, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (result.handle < 0) {
    // The client may have gone between poll and accept; nothing to report then.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) {
      result.nothing = true;
    } else {
      result.error = errno;
    }
    return result;
  }
  result.peer = FromSockaddr(peer);
  return result;
}

int Connect(Handle handle, const Address& address, int timeoutMs) {
  const sockaddr_in a = ToSockaddr(address);
  const auto* target = reinterpret_cast<const sockaddr*>(&a);
  if (timeoutMs < 0) {
    int rc;
    do {
      rc = ::connect(handle, target, sizeof(a));
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
  }
  // The time limit needs a connect that returns at once, so the socket is made non-blocking for
  // the attempt and these saved flags are put back afterwards.
  const int flags = ::fcntl(handle, F_GETFL, 0);
  if (flags < 0 || ::fcntl(handle, F_SETFL, flags | O_NONBLOCK) < 0) return errno;
  int error = 0;
  if (::connect(handle, target, sizeof(a)) != 0) {
    error = errno;
    // An interrupted connect goes on in the background just like one in progress, so both are
    // waited for rather than started again.
    if (error == EINPROGRESS || error == EINTR) error = FinishConnect(handle, timeoutMs);
  }
  // The flags are restored after a failed attempt too, but an error of the connect itself takes
  // precedence over one from here. The handle stays open either way; closing it is up to the
  // caller.
  if (::fcntl(handle, F_SETFL, flags) < 0 && error == 0) error = errno;
  return error;
}

PollResult Poll(std::span<PollEntry> entries, int timeoutMs) {
  std::vector<pollfd> polled;
  polled.reserve(entries.size());
  for (const PollEntry& entry : entries) {
    // An entry that wants neither is still polled: the system reports hang-ups, errors and invalid
    // handles unasked. A negative handle is passed over and reports nothing.
    short events = 0;
    if (entry.wantRead) events |= POLLIN;
    if (entry.wantWrite) events |= POLLOUT;
    polled.push_back({entry.handle, events, 0});
  }
  PollResult result;
  const int n = ::poll(polled.data(), polled.size(), timeoutMs);
  // Both ways out leave the entries unwritten, so their flags still hold what an earlier call
  // found.
  if (n < 0) {
    if (errno == EINTR) {
      result.interrupted = true;
    } else {
      result.error = errno;
    }
    return result;
  }
  // `polled` was filled in the order of `entries`, so the same index names the same socket.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    PollEntry& entry = entries[i];
    const short got = polled[i].revents;
    entry.readable = (got & POLLIN) != 0;
    entry.writable = (got & POLLOUT) != 0;
    entry.hungUp = (got & POLLHUP) != 0;
    entry.failed = (got & (POLLERR | POLLNVAL)) != 0;
  }
  // poll counts entries, not events: a socket both readable and writable adds one. After a timeout
  // the count is 0 and all four flags are false.
  result.ready = n;
  return result;
}

namespace {

// Reads errno for a negative `n`, so it must directly follow the call that gave `n`.
IoResult Outcome(ssize_t n) {
  IoResult result;
  if (n > 0) {
    result.bytes = static_cast<std::size_t>(n);
  } else if (n == 0) {
    result.status = IoResult::Status::Closed;
  } else if (errno == EINTR) {
    result.status = IoResult::Status::Interrupted;
  } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
    result.status = IoResult::Status::WouldBlock;
  } else {
    result.status = IoResult::Status::Failed;
    result.error = errno;
  }
  return result;
}

}  // namespace

IoResult Send(Handle handle, const void* data, std::size_t length) {
  return Outcome(::send(handle, data, length, MSG_NOSIGNAL));
}

IoResult Receive(Handle handle, void* buffer, std::size_t capacity) {
  return Outcome(::recv(handle, buffer, capacity, 0));
}

int Resolve(const char* host, int port, Address* out) {
  // getaddrinfo takes the port as text; the largest, 65535, needs five characters and the
  // terminator.
  char service[8];
  std::snprintf(service, sizeof(service), "%d", port);
  return LookUp(host, service, out);
}

int ResolveHostName(Address* out) {
  char name[HOST_NAME_MAX + 1] = {};
  // The length passed is one short of the array, so the final zero byte still ends a name that was
  // cut off.
  if (::gethostname(name, sizeof(name) - 1) != 0) return EAI_SYSTEM;
  return LookUp(name, nullptr, out);
}

LookupFailure LookupFailureOf(int resolverResult) {
  switch (resolverResult) {
    case 0:
      return LookupFailure::None;
    case EAI_NONAME:
      return LookupFailure::NoName;
    case EAI_AGAIN:
      return LookupFailure::TryAgain;
    case EAI_FAIL:
      return LookupFailure::Failed;
#ifdef EAI_NODATA
    // This code and the next are extensions that some systems lack, hence the guards.
    case EAI_NODATA:
      return LookupFailure::NoData;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
      return LookupFailure::NoData;
#endif
    case EAI_MEMORY:
      return LookupFailure::OutOfMemory;
    case EAI_FAMILY:
      return LookupFailure::Family;
    case EAI_SOCKTYPE:
      return LookupFailure::SocketType;
    case EAI_SERVICE:
      return LookupFailure::Service;
    case EAI_SYSTEM:
      return LookupFailure::System;
    default:
      return LookupFailure::Other;
  }
}

std::string SystemErrorText(int systemError) {
  // The text is copied into a string because a later strerror call may overwrite the buffer it
  // lies in.
  return std::strerror(systemError);
}

std::string LookupErrorText(int resolverResult) {
  return ::gai_strerror(resolverResult);
}

}  // namespace platform::net
