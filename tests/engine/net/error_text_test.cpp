// The networking layer's error texts, checked by what every text must be rather than by a copy of
// them, and the mapping of system and resolver errors onto the layer's codes.
#include "engine/net/error_text.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view Prefix = "vyrNet: ";
// What the header promises for a code the layer does not know.
constexpr std::string_view Fallback = "vyrNet: Unknown error!";

// System error numbers and resolver results are small; these ranges hold every one of them.
constexpr int LargestErrno = 1024;
constexpr int LargestResolverResult = 1024;
// Every code with a text of its own lies in here (they are Windows error values).
constexpr int SmallestCode = -1000;
constexpr int LargestCode = 70000;

// Every code the layer can hand to an error callback: the ones it names, and whatever it makes of
// any system error or resolver result.
std::set<int> ReportableCodes() {
  std::set<int> codes = {vyrNet::ErrorNone,
                         vyrNet::ErrorOutOfMemory,
                         vyrNet::ErrorInvalidParameter,
                         vyrNet::ErrorInvalidArgument,
                         vyrNet::ErrorWouldBlock,
                         vyrNet::ErrorAlreadyInProgress,
                         vyrNet::ErrorNotSocket,
                         vyrNet::ErrorMessageTooLong,
                         vyrNet::ErrorNotConnected,
                         vyrNet::ErrorTimedOut,
                         vyrNet::ErrorTooManyProcesses,
                         vyrNet::ErrorGeneric,
                         vyrNet::ErrorHostNotFound};
  for (int e = 0; e <= LargestErrno; ++e) codes.insert(vyrNet::ErrorFromErrno(e));
  for (int r = -LargestResolverResult; r <= LargestResolverResult; ++r) {
    errno = 0;  // what a system failure of the resolver would leave behind
    codes.insert(vyrNet::ErrorFromResolver(r));
  }
  return codes;
}

TEST(NetErrorText, EveryCodeTheLayerReportsHasATextOfItsOwn) {
  for (const int code : ReportableCodes()) {
    const char* text = vyrNet::ErrorText(code);
    ASSERT_NE(text, nullptr) << code;
    const std::string_view view = text;
    EXPECT_GT(view.size(), Prefix.size()) << code;
    EXPECT_TRUE(view.starts_with(Prefix)) << code << ": " << view;
    EXPECT_NE(view, Fallback) << code;
  }
}

TEST(NetErrorText, DistinctCodesHaveDistinctTexts) {
  // The scan below covers every code the layer reports.
  for (const int code : ReportableCodes()) {
    EXPECT_GE(code, SmallestCode);
    EXPECT_LE(code, LargestCode);
  }
  std::map<std::string_view, int> owners;
  for (int code = SmallestCode; code <= LargestCode; ++code) {
    const char* text = vyrNet::ErrorText(code);
    ASSERT_NE(text, nullptr) << code;
    const std::string_view view = text;
    if (view == Fallback) continue;
    EXPECT_TRUE(view.starts_with(Prefix)) << code << ": " << view;
    const auto [at, isNew] = owners.emplace(view, code);
    EXPECT_TRUE(isNew) << code << " and " << at->second << " share \"" << view << "\"";
  }
}

TEST(NetErrorText, CodesOutsideTheTableGetTheFallback) {
  for (const int code : {INT_MIN, -100000, -1, LargestCode + 1, 1000000, INT_MAX}) {
    EXPECT_EQ(std::string_view(vyrNet::ErrorText(code)), Fallback) << code;
  }
}

// The texts other code and players see as they are.
TEST(NetErrorText, SpotChecks) {
  EXPECT_STREQ(vyrNet::ErrorText(vyrNet::ErrorGeneric), "vyrNet: Generic error code");
  EXPECT_STREQ(vyrNet::ErrorText(vyrNet::ErrorMessageTooLong), "vyrNet: Message too long. ");
}

TEST(NetErrorText, NoFailureLooksLikeSuccess) {
  for (int e = 1; e <= LargestErrno; ++e) EXPECT_NE(vyrNet::ErrorFromErrno(e), vyrNet::ErrorNone) << e;
  for (int r = -LargestResolverResult; r <= LargestResolverResult; ++r) {
    if (r == 0) continue;
    errno = EIO;
    EXPECT_NE(vyrNet::ErrorFromResolver(r), vyrNet::ErrorNone) << r;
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
  for (const auto& c : cases) EXPECT_EQ(vyrNet::ErrorFromErrno(c.systemError), c.code) << c.systemError;
  // An errno with no counterpart still yields a code with a text, never "no error".
  EXPECT_EQ(vyrNet::ErrorFromErrno(EDOM), vyrNet::ErrorGeneric);
}

TEST(NetErrorText, MapsResolverErrorsToHostCodes) {
  EXPECT_EQ(vyrNet::ErrorFromResolver(0), 0);
  EXPECT_EQ(vyrNet::ErrorFromResolver(EAI_NONAME), 11001);
  EXPECT_EQ(vyrNet::ErrorFromResolver(EAI_AGAIN), 11002);
  EXPECT_EQ(vyrNet::ErrorFromResolver(EAI_FAIL), 11003);
  EXPECT_EQ(vyrNet::ErrorFromResolver(EAI_MEMORY), 8);
}

}  // namespace
