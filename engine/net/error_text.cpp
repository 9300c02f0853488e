// Error texts of the networking layer and the translation of the system's socket and resolver errors.
#include "engine/net/error_text.h"

#include <cerrno>

#include "platform/net/socket.h"

namespace vyrNet {
namespace {

// Gives every networking error one integer code and looks up a fixed message for it.
// ErrorFromErrno translates errno values left by socket calls, and ErrorFromResolver translates
// name lookup failures, handing over to ErrorFromErrno when the lookup reports a system error.
// Their results are meant for ErrorText, so callers see the same numbers, largely those of
// Winsock, whatever the source. Both tables are constant and scanned from the top; the only
// outside state read is errno.
struct CodeText {
  int code;
  const char* text;
};

// Each code appears once, and the scan does not depend on the ascending order. A code that is
// returned somewhere but has no row here comes out as the unknown error text.
constexpr CodeText Texts[] = {
    {0, "vyrNet: No error value yet."},
    {6, "vyrNet: Specified event object handle is invalid."},
    {8, "vyrNet: Ran out of memory."},
    {87, "vyrNet: One or more parameters is invalid."},
    {995, "vyrNet: Overlapped operation aborted"},
    {996, "vyrNet: Overlapped I/O event object not in signaled state."},
    {997, "vyrNet: Overlapped operations will complete later."},
    {10004, "vyrNet: Interrupted function call. "},
    {10013, "vyrNet: Permission denied. "},
    {10014, "vyrNet: Bad address. "},
    {10022, "vyrNet: Invalid argument. "},
    {10024, "vyrNet: Too many open files. "},
    {10035, "vyrNet: Resource temporarily unavailable."},
    {10036, "vyrNet: Operation now in progress."},
    {10037, "vyrNet: Operation already in progress."},
    {10038, "vyrNet: Socket operation on nonsocket."},
    {10039, "vyrNet: Destination address required."},
    {10040, "vyrNet: Message too long. "},
    {10041, "vyrNet: Protocol wrong type for socket."},
    {10042, "vyrNet: Bad protocol option."},
    {10043, "vyrNet: Protocol not supported."},
    {10044, "vyrNet: Socket type not supported."},
    {10045, "vyrNet: Operation not supported."},
    {10046, "vyrNet: Protocol family not supported."},
    {10047, "vyrNet: Address family not supported by protocol family."},
    {10048, "vyrNet: Address already in use."},
    {10049, "vyrNet: Cannot assign requested address."},
    {10050, "vyrNet: Network is down."},
    {10051, "vyrNet: Network is unreachable."},
    {10052, "vyrNet: Network dropped connection on reset."},
    {10053, "vyrNet: Software caused connection abort."},
    {10054, "vyrNet: Connection reset by peer."},
    {10055, "vyrNet: No buffer space available."},
    {10056, "vyrNet: Socket is already connected."},
    {10057, "vyrNet: Socket is not connected."},
    {10058, "vyrNet: Cannt send after socket shutdown."},
    {10060, "vyrNet: Connection timed out."},
    {10061, "vyrNet: Connection refused."},
    {10064, "vyrNet: Host is down."},
    {10065, "vyrNet: No route to host."},
    {10067, "vyrNet: Too many processes."},
    {10091, "vyrNet: Network subsyste, is unavailable."},
    {10092, "vyrNet: Winsock.dll version out of range."},
    {10093, "vyrNet: Successful WSAStartup not yet performed."},
    {10101, "vyrNet: Graceful shutdown in progress."},
    {10107, "vyrNet: Generic error code"},
    {10109, "vyrNet: Class type not found."},
    {11001, "vyrNet: Host not found."},
    {11002, "vyrNet: Nonauthoritative host not found."},
    {11003, "vyrNet: Nonrecoverable error."},
    {11004, "vyrNet: Valid name, no data record of requested type."},
};

// Pairs one errno value with its code. The mapping cannot be reversed, since several values share
// a code: EACCES and EPERM both give 10013, EMFILE and ENFILE both give 10024. EAGAIN and
// EWOULDBLOCK are the same number on many systems, which a table tolerates while a switch would
// reject the duplicate label.
struct ErrnoCode {
  int systemError;
  // Needs a row in Texts, as every code used below has.
  int code;
};

// errno values of the socket calls, by the code of the same meaning.
constexpr ErrnoCode ErrnoCodes[] = {
    {EBADF, 10038},           {EINTR, 10004},        {EACCES, 10013},
    {EPERM, 10013},           {EFAULT, 10014},       {EINVAL, 10022},
    {EMFILE, 10024},          {ENFILE, 10024},       {EAGAIN, 10035},
    {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},  {EALREADY, 10037},
    {ENOTSOCK, 10038},        {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},        {ENETUNREACH, 10051},  {ENETRESET, 10052},
    {ECONNABORTED, 10053},    {ECONNRESET, 10054},   {EPIPE, 10058},
    {ENOBUFS, 10055},         {EISCONN, 10056},      {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},       {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061},
    {EHOSTDOWN, 10064},       {EHOSTUNREACH, 10065}, {ENOMEM, 8},
};

}  // namespace

// The result is never null and points to a string literal, so it stays valid for the whole run and
// must not be freed.
const char* ErrorText(int code) {
  for (const CodeText& entry : Texts) {
    if (entry.code == code) return entry.text;
  }
  return "vyrNet: Unknown error!";
}

// ECONNREFUSED, for example, becomes 10061, which ErrorText turns into the connection refused
// message. Call it only after a failure: an errno of 0 has no row and yields ErrorGeneric, not
// ErrorNone.
int ErrorFromErrno(int systemError) {
  for (const ErrnoCode& entry : ErrnoCodes) {
    if (entry.systemError == systemError) return entry.code;
  }
  return ErrorGeneric;
}

int ErrorFromResolver(int resolverError) {
  using platform::net::LookupFailure;
  // The platform layer first reduces the resolver's own number to a LookupFailure, so no
  // system-specific resolver constants are needed here. There is no default label, which lets
  // compilers warn when an enumerator is added without a case.
  switch (platform::net::LookupFailureOf(resolverError)) {
    case LookupFailure::None:
      return ErrorNone;
    case LookupFailure::NoName:
      return 11001;
    case LookupFailure::TryAgain:
      return 11002;
    case LookupFailure::Failed:
      return 11003;
    case LookupFailure::NoData:
      return 11004;
    case LookupFailure::OutOfMemory:
      return ErrorOutOfMemory;
    // The same code that EAFNOSUPPORT gets, so a caller cannot tell a lookup failure from a socket
    // failure by this number alone.
    case LookupFailure::Family:
      return 10047;
    case LookupFailure::SocketType:
      return 10044;
    // Shares 10022 with EINVAL, so the message speaks of an invalid argument and does not mention
    // the service.
    case LookupFailure::Service:
      return 10022;
    case LookupFailure::System:
      // The resolver only signals that a system call failed; the cause is in errno. Translate
      // right after the failed lookup, before another call can overwrite it.
      return ErrorFromErrno(errno);
    case LookupFailure::Other:
      break;
  }
  // Reached by Other and by any value outside the listed enumerators.
  return ErrorGeneric;
}

}  // namespace vyrNet
