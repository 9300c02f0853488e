// The connecter: name resolution, a blocking connect, then a poll-driven receive loop.
#include "engine/net/tcp_connecter.h"

#include <thread>

#include "engine/net/error_text.h"
#include "engine/net/stream.h"
#include "platform/net/socket.h"

namespace vyrNet {
namespace {

// Runs one client connection: Connect resolves, connects and publishes the stream, then a receive
// thread polls it and delivers messages until either side ends it. stream_ under lock_ names the
// current connection, and whoever takes it out decides how the end is reported: Disconnect does so
// silently, the receive loop with callbacks. Send and the loop hold their own references, so the
// handle stays open while they use it.
constexpr int PollIntervalMs = 100;

}  // namespace

vyrTCPConnecter::vyrTCPConnecter() = default;

vyrTCPConnecter::~vyrTCPConnecter() {
  Disconnect();
}

std::shared_ptr<Stream> vyrTCPConnecter::CurrentStream() const {
  std::lock_guard<std::mutex> guard(lock_);
  return stream_;
}

bool vyrTCPConnecter::OnReceiverThread() const {
  // Callbacks run on this thread, and a thread cannot join itself, so Connect and Disconnect ask
  // this before any join.
  return receiver_.IsRunning() && receiver_.GetId() == std::this_thread::get_id();
}

void vyrTCPConnecter::StopThread() {
  stop_ = true;
  receiver_.Join();
  // Lowered after the join, so the old loop has seen it and the next one does not stop at once.
  stop_ = false;
}

unsigned vyrTCPConnecter::ReceiverMain(void* connecter) {
  auto* self = static_cast<vyrTCPConnecter*>(connecter);
  // Moving empties the member, so it does not keep the socket open after the loop ends.
  std::shared_ptr<Stream> stream = std::move(self->starting_);
  self->Receive(std::move(stream));
  return 0;
}

bool vyrTCPConnecter::Connect(const char* host, int port) {
  if (host == nullptr || port <= 0 || port > 65535) {
    OnError(ErrorInvalidArgument);
    return false;
  }
  if (OnReceiverThread()) {
    OnError(ErrorAlreadyInProgress);  // from a callback of the connection still being torn down
    return false;
  }
  Disconnect();
  if (const int error = OpenSocket(); error != 0) {
    OnError(error);
    return false;
  }
  platform::net::Address address;
  if (const int rc = platform::net::Resolve(host, port, &address); rc != 0) {
    OnError(ErrorFromResolver(rc));
    return false;
  }
  const int handle = GetSocket();
  int error = 0;
  if (const int rc = platform::net::Connect(handle, address); rc != 0) error = ErrorFromErrno(rc);
  if (error == 0) error = SetNonBlocking(handle);
  if (error != 0) {
    OnError(error);
    CloseSocket();  // a failed connect leaves the socket unusable; the next Connect opens a new one
    return false;
  }
  ResetStatistics();
  // The stream owns the handle from here on; the base no longer closes it.
  auto stream = std::make_shared<Stream>(ReleaseSocket(), limits_);
  {
    std::lock_guard<std::mutex> guard(lock_);
    stream_ = stream;
  }
  disconnected_ = false;
  OnConnect();
  starting_ = stream;
  receiver_.SetProcedure(&vyrTCPConnecter::ReceiverMain, this);
  receiver_.Start();
  if (!receiver_.IsRunning()) {
    starting_.reset();
    Disconnect();
    OnError(ErrorTooManyProcesses);
    return false;
  }
  return true;
}

int vyrTCPConnecter::Send(const void* data, int length) {
  if (length < 0 || (length > 0 && data == nullptr)) return 0;
  const std::shared_ptr<Stream> stream = CurrentStream();
  if (!stream || disconnected_) return 0;
  const Stream::SendResult sent = stream->SendFrame(data, static_cast<std::size_t>(length));
  counters_.sendCalls += static_cast<std::uint64_t>(sent.calls);
  counters_.bytesSent += static_cast<std::uint64_t>(sent.bytes);
  return sent.bytes;
}

void vyrTCPConnecter::Disconnect() {
  std::shared_ptr<Stream> stream;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // With stream_ emptied, a receive loop that is just ending finds no match and makes no
    // callbacks.
    stream.swap(stream_);
  }
  disconnected_ = true;
  // Wakes the receive loop from poll, so the join need not wait out the interval.
  if (stream) stream->Shutdown();
  if (OnReceiverThread()) {
    // Called from a callback: the receive loop sees the stop flag and ends by itself.
    stop_ = true;
    return;
  }
  StopThread();
}

void vyrTCPConnecter::Receive(std::shared_ptr<Stream> stream) {
  int error = 0;
  bool ended = false;
  while (!stop_ && !ended) {
    platform::net::PollEntry entry{.handle = stream->Handle(), .wantRead = true};
    const platform::net::PollResult polled = platform::net::Poll(std::span(&entry, 1), PollIntervalMs);
    if (polled.interrupted) continue;
    if (polled.error != 0) {
      error = ErrorFromErrno(polled.error);
      break;
    }
    if (polled.ready > 0) {
      const Stream::ReadResult read = stream->Read(
          [](void* self, std::span<const std::uint8_t> message) {
            static_cast<vyrTCPConnecter*>(self)->OnReceive(message);
          },
          this, counters_);
      if (read.state != Stream::ReadResult::State::Open) {
        error = read.error;
        ended = true;
      }
    }
    if (!ended && stream->Stalled(Stream::Clock::now())) {
      error = ErrorTimedOut;
      ended = true;
    }
  }
  if (stop_) return;  // closed from this side: no callbacks
  stream->Shutdown();
  bool mine = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (stream_ == stream) {
      stream_.reset();
      mine = true;
    }
  }
  if (!mine) return;
  disconnected_ = true;
  if (error != 0) OnError(error);
  OnDisconnect();
}

}  // namespace vyrNet
