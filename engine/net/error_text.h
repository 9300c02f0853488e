// Texts for the networking layer's error codes, and the mapping from the system's socket and
// resolver errors to those codes (the codes every OnError callback receives).
#pragma once

namespace vyrNet {

// The text for an error code; codes outside the table give "vyrNet: Unknown error!".
const char* ErrorText(int code);

// The networking code for a system error number (errno) from a socket call.
int ErrorFromErrno(int systemError);

// The networking code for a getaddrinfo result.
int ErrorFromResolver(int resolverError);

// Codes the layer reports itself.
inline constexpr int ErrorNone = 0;
inline constexpr int ErrorOutOfMemory = 8;
inline constexpr int ErrorInvalidParameter = 87;
inline constexpr int ErrorInvalidArgument = 10022;
inline constexpr int ErrorWouldBlock = 10035;
inline constexpr int ErrorAlreadyInProgress = 10037;
inline constexpr int ErrorNotSocket = 10038;
inline constexpr int ErrorMessageTooLong = 10040;
inline constexpr int ErrorNotConnected = 10057;
inline constexpr int ErrorTimedOut = 10060;
inline constexpr int ErrorTooManyProcesses = 10067;
inline constexpr int ErrorGeneric = 10107;
inline constexpr int ErrorHostNotFound = 11001;

}  // namespace vyrNet
