// vyrTCPConnecter: a TCP client that connects to a listener, sends length-prefixed messages and
// receives the listener's messages whole on its own receive thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "engine/core/thread.h"
#include "engine/net/socket.h"

namespace vyrNet {

class Stream;

class vyrTCPConnecter : public vyrSocket {
 public:
  vyrTCPConnecter();
  // Stops the receive thread. A class that overrides the callbacks calls Disconnect in its own
  // destructor, so that no callback can reach a half-destroyed object.
  ~vyrTCPConnecter() override;

  // Resolves `host` (a name or a dotted address) and connects to its first IPv4 address. On success
  // OnConnect runs on the calling thread and the receive thread starts. Errors go to OnError.
  bool Connect(const char* host, int port);
  // Sends one message; returns the bytes written (prefix included), 0 when not connected or for a
  // message longer than 65,535 bytes. A peer that cannot take the whole frame is disconnected.
  int Send(const void* data, int length);
  // Closes the connection from this side (no OnDisconnect for it). Connect may be called again.
  void Disconnect();
  bool IsConnected() const { return !disconnected_; }

  // Callbacks, on the receive thread (OnConnect and OnError also from Connect).
  virtual void OnConnect() {}
  virtual void OnDisconnect() {}
  virtual void OnReceive(std::span<const std::uint8_t> /*message*/) {}
  virtual void OnError(int /*code*/) {}

 private:
  static unsigned ReceiverMain(void* connecter);
  void Receive(std::shared_ptr<Stream> stream);
  bool OnReceiverThread() const;
  void StopThread();
  std::shared_ptr<Stream> CurrentStream() const;

  std::atomic<bool> disconnected_{true};
  std::atomic<bool> stop_{false};
  vyrThread receiver_;
  std::shared_ptr<Stream> starting_;  // handed to the receive thread as it starts
  // Guards `stream_`, which Send reads from any thread while Connect/Disconnect replace it.
  mutable std::mutex lock_;
  std::shared_ptr<Stream> stream_;
};

}  // namespace vyrNet
