// vyrSocket, the base of the listener and the connecter: owns one IPv4 TCP socket. Also the limits
// and statistics both kinds of endpoint share.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/net/frame_decoder.h"

namespace vyrNet {

// What a peer may cost. Set before Listen/Connect; a running endpoint keeps the limits it started with.
struct Limits {
  // Largest message accepted from a peer; a peer announcing more is dropped with "Message too long".
  std::size_t maxMessageSize = MaxFrameLength;
  // Time a peer has to complete a message once its first byte arrived; then it is dropped with
  // "Connection timed out". 0 waits for ever.
  int stallTimeoutMs = 10000;
  // Time one Send waits for a peer whose receive window stays full before giving it up.
  int sendTimeoutMs = 5000;
  // Bytes read from one peer before the others get their turn.
  std::size_t readBudget = 64 * 1024;
};

// Plain copy of an endpoint's counters.
struct Statistics {
  std::uint64_t bytesSent = 0;  // frame bytes, length prefixes included
  std::uint64_t sendCalls = 0;
  std::uint64_t messagesReceived = 0;
  std::uint64_t bytesReceived = 0;  // stream bytes, length prefixes included
};

// Live counters of an endpoint, advanced by its threads as traffic happens.
struct TrafficCounters {
  std::atomic<std::uint64_t> bytesSent{0};
  std::atomic<std::uint64_t> sendCalls{0};
  std::atomic<std::uint64_t> messagesReceived{0};
  std::atomic<std::uint64_t> bytesReceived{0};
};

class vyrSocket {
 public:
  // Opens an IPv4 stream socket; a failure is kept and reported by the first Listen/Connect.
  vyrSocket();
  virtual ~vyrSocket();
  vyrSocket(const vyrSocket&) = delete;
  vyrSocket& operator=(const vyrSocket&) = delete;

  int GetSocket() const { return socket_; }
  int GetType() const { return type_; }
  int GetProtocol() const { return protocol_; }

  void SetLimits(const Limits& limits) { limits_ = limits; }
  const Limits& GetLimits() const { return limits_; }
  Statistics GetStatistics() const;

 protected:
  // Opens the socket again when it was closed; returns 0 or the error code.
  int OpenSocket();
  void CloseSocket();
  // Hands the open socket to a new owner; this object then holds none.
  int ReleaseSocket() {
    const int handle = socket_;
    socket_ = -1;
    return handle;
  }
  // The code of a failed socket creation (0 when it succeeded).
  int OpenError() const { return openError_; }
  void ResetStatistics();

  TrafficCounters counters_;
  Limits limits_;

 private:
  int socket_ = -1;
  int type_;
  int protocol_;
  int openError_ = 0;
};

}  // namespace vyrNet
