// vyrTCPListener: a TCP server that accepts clients into a fixed number of slots and serves them
// from one worker thread, delivering each length-prefixed message whole to OnReceive.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/locked_data.h"
#include "engine/core/thread.h"
#include "engine/net/socket.h"

namespace vyrNet {

class Stream;

// Where a listener accepts connections.
enum class BindAddress {
  Loopback,  // 127.0.0.1: only this machine can connect
  HostName,  // the first IPv4 address the host's own name resolves to
  Any,       // every interface
};

// One client place of a listener, as the users see it.
struct ClientSlot {
  std::string address;  // peer address "%d.%d.%d.%d"
  int port = 0;         // peer port, host byte order
  int socket = -1;
  int index = -1;  // -1 while the slot is free
  int flag = 0;
};

class vyrTCPListener : public vyrSocket {
 public:
  vyrTCPListener();
  // Stops the worker. A class that overrides the callbacks calls Shutdown in its own destructor, so
  // that no callback can reach a half-destroyed object.
  ~vyrTCPListener() override;

  // Binds to `port` (0 picks a free one, see GetPort) and starts serving at most `slots` clients.
  // Further clients wait in the connection queue until a slot frees. Errors go to OnError.
  bool Listen(int port, int slots, BindAddress bind = BindAddress::Loopback);
  // Sends one message; returns the bytes written (prefix included), 0 for a free slot or a message
  // longer than 65,535 bytes. A peer that cannot take the whole frame is disconnected.
  int Send(int slot, const void* data, int length);
  // Sends to every connected client; returns the sum.
  int SendAll(const void* data, int length);
  // Closes a client's connection and frees its slot (no OnDisconnect for it).
  void Disconnect(int slot);
  // Stops the worker, closes every client and the listening socket. Listen may be called again.
  void Shutdown();

  int GetPort() const;
  int GetClientCount() const;
  int GetSlotCount() const;
  // A copy of the slot record; a free record for an index out of range.
  ClientSlot GetSlot(int slot) const;

  // Callbacks, on the worker thread (OnError also on the caller's thread from Listen).
  virtual void OnConnect(int /*slot*/) {}
  virtual void OnDisconnect(int /*slot*/) {}
  virtual void OnReceive(int /*slot*/, std::span<const std::uint8_t> /*message*/) {}
  virtual void OnError(int /*code*/) {}
  // Never called; a place for derived classes to hook idle work.
  virtual void OnIdle() {}

 private:
  struct Slot {
    ClientSlot info;
    std::shared_ptr<Stream> stream;
  };
  struct Served {
    int slot;
    std::shared_ptr<Stream> stream;
  };

  static unsigned WorkerMain(void* listener);
  void Work();
  void Accept();
  // Frees `slot` if it still holds `stream`; true when it did.
  bool Release(int slot, const std::shared_ptr<Stream>& stream);
  void DropClient(int slot, const std::shared_ptr<Stream>& stream, int error);
  std::shared_ptr<Stream> StreamOf(int slot) const;

  // Guards the slot array, the client count and the rotating slot position; taken briefly by the
  // worker and by users calling Send, SendAll, Disconnect or the getters. Never held during a
  // callback or a blocking socket call.
  mutable vyrLockedData lock_;
  std::vector<Slot> slots_;
  int clients_ = 0;
  int lastSlot_ = -1;

  std::atomic<bool> stop_{false};
  vyrThread worker_;
  std::vector<Served> served_;  // worker only: the clients of the current round
};

}  // namespace vyrNet
