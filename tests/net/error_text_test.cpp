// The error code table and the mapping of system errors onto it.
#include "engine/net/error_text.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>
#include <string>

namespace {

// Checks the two steps from a failure to a message: system and resolver errors become codes, and
// codes become texts. The codes are Winsock's numbers, such as 10061 for a refused connection,
// while the errors mapped onto them are the errno and EAI values of a POSIX system. The expected
// texts are written out in full, so changing even a trailing space in the library fails a test.
// The mapping tests compare numbers only and rely on the table test for the wording.
struct Entry {
  int code;
  const char* text;
};

// Every code of the table with its text, exactly as users see it (spaces and spelling included).
const Entry Table[] = {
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

TEST(NetErrorText, GivesTheTextOfEveryCodeInTheTable) {
  // Wrapping the result in a string compares characters rather than pointers, and the code is
  // printed to show which entry differs.
  for (const Entry& e : Table) EXPECT_EQ(std::string(vyrNet::ErrorText(e.code)), e.text) << e.code;
}

TEST(NetErrorText, GivesUnknownForCodesOutsideTheTable) {
  // Picks values next to the entries and in the gaps between them: 7 and 9 around 8, 10059 between
  // 10058 and 10060, 11000 and 11005 around the host codes. A lookup that took the nearest entry
  // or indexed by offset would fail here.
  for (const int code : {-1, 1, 7, 9, 10000, 10059, 10062, 10110, 11000, 11005, 0x7FFFFFFF}) {
    EXPECT_STREQ(vyrNet::ErrorText(code), "vyrNet: Unknown error!") << code;
  }
}

TEST(NetErrorText, MapsSocketErrorsToCodesOfTheSameMeaning) {
  const struct {
    int systemError;
    int code;
  } cases[] = {
      {ECONNREFUSED, 10061}, {ECONNRESET, 10054}, {EADDRINUSE, 10048}, {ETIMEDOUT, 10060},
      {EAGAIN, 10035},       {EPIPE, 10058},      {EMSGSIZE, 10040},   {ENOTSOCK, 10038},
      {EBADF, 10038},        {EINVAL, 10022},     {ENOMEM, 8},         {EHOSTUNREACH, 10065},
  };
  // The mapping is not one to one: ENOTSOCK and EBADF both give 10038, so a code cannot be turned
  // back into its errno.
  for (const auto& c : cases) EXPECT_EQ(vyrNet::ErrorFromErrno(c.systemError), c.code) << c.systemError;
  // An errno with no counterpart still yields a code with a text, never "no error".
  EXPECT_EQ(vyrNet::ErrorFromErrno(EDOM), vyrNet::ErrorGeneric);
}

TEST(NetErrorText, MapsResolverErrorsToHostCodes) {
  // Success stays 0, the code whose text says there is no error yet.
  EXPECT_EQ(vyrNet::ErrorFromResolver(0), 0);
  // Resolver errors have their own numbering, apart from errno, and so need their own function:
  // the same number could mean something else in the other.
  EXPECT_EQ(vyrNet::ErrorFromResolver(EAI_NONAME), 11001);
  EXPECT_EQ(vyrNet::ErrorFromResolver(EAI_AGAIN), 11002);
  EXPECT_EQ(vyrNet::ErrorFromResolver(EAI_FAIL), 11003);
  // Running out of memory gives 8 here as it does for ENOMEM, so both sources of the failure share
  // one text.
  EXPECT_EQ(vyrNet::ErrorFromResolver(EAI_MEMORY), 8);
}

}  // namespace
