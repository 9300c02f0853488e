// One connected TCP socket of the networking layer: whole frames sent from any thread, frames read
// and reassembled by the one thread that serves the socket. Used by the listener and the connecter.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

#include "engine/net/frame_decoder.h"
#include "engine/net/socket.h"

namespace vyrNet {

class Stream {
 public:
  using Clock = std::chrono::steady_clock;
  using MessageFn = void (*)(void* context, std::span<const std::uint8_t> message);

  // Takes ownership of a connected, non-blocking socket.
  Stream(int handle, const Limits& limits);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  int Handle() const { return handle_; }

  struct SendResult {
    int bytes = 0;  // frame bytes written, prefix included
    int calls = 0;  // send calls made
    int error = 0;  // the code when the frame could not be written whole
  };
  // Writes one frame whole; frames from concurrent callers never interleave. A frame that cannot be
  // written whole leaves the stream without framing, so the stream is then shut down.
  SendResult SendFrame(const void* data, std::size_t length);

  // Wakes whoever waits on the socket and makes both directions end; the handle stays valid until
  // the Stream is destroyed, so no other thread can find it reused.
  void Shutdown();

  struct ReadResult {
    enum class State { Open, Closed, Failed } state = State::Open;
    int error = 0;
  };
  // Reads what the socket holds, up to the read budget, and hands every completed message to `fn`.
  // The counters advance before each message is handed on. Closed: the peer ended the stream.
  // Failed: a socket error or a refused length (in `error`).
  ReadResult Read(MessageFn fn, void* context, TrafficCounters& counters);

  // True when a message has been incomplete for longer than the stall timeout.
  bool Stalled(Clock::time_point now) const;

 private:
  int handle_;
  Limits limits_;
  std::mutex sendLock_;                            // guards writing, so each frame goes out in one piece
  FrameDecoder decoder_;                           // used by the reading thread only
  std::optional<Clock::time_point> messageSince_;  // when the incomplete message began
};

// Makes a socket non-blocking; returns 0 or the error code.
int SetNonBlocking(int handle);

}  // namespace vyrNet
