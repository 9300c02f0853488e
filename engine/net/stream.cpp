// Framed sending and reassembling receiving on one connected socket.
#include "engine/net/stream.h"

#include <cstring>
#include <vector>

#include "engine/net/error_text.h"
#include "platform/net/socket.h"

namespace vyrNet {
namespace {

// Turns messages into length-prefixed frames on a connected socket and feeds what arrives to the
// decoder, which calls back for completed messages. Senders on different threads take turns
// through sendLock_, while decoder_ and messageSince_ have no lock and belong to the one reading
// thread. Read updates messageSince_, and Stalled compares it with the current time, so the
// serving loop calls both from the same thread. Both directions count on a non-blocking handle.
constexpr std::size_t ReadChunk = 16 * 1024;

// Waits until the socket takes more data; false on timeout or when the socket failed.
bool WaitWritable(int handle, int timeoutMs) {
  const auto deadline = Stream::Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Stream::Clock::now()).count();
    if (left <= 0) return false;
    platform::net::PollEntry entry{.handle = handle, .wantWrite = true};
    const platform::net::PollResult polled =
        platform::net::Poll(std::span(&entry, 1), static_cast<int>(left));
    if (polled.interrupted) continue;
    if (polled.error != 0 || polled.ready == 0) return false;
    return entry.writable && !entry.failed;
  }
}

}  // namespace

int SetNonBlocking(int handle) {
  const int error = platform::net::SetNonBlocking(handle);
  return error != 0 ? ErrorFromErrno(error) : 0;
}

Stream::Stream(int handle, const Limits& limits)
    : handle_(handle), limits_(limits), decoder_(limits.maxMessageSize) {}

Stream::~Stream() {
  platform::net::Close(handle_);
}

void Stream::Shutdown() {
  platform::net::Shutdown(handle_);
}

Stream::SendResult Stream::SendFrame(const void* data, std::size_t length) {
  SendResult result;
  if (length > MaxFrameLength) {
    result.error = ErrorMessageTooLong;
    return result;
  }
  // One buffer, so a small frame leaves in one call.
  std::uint8_t small[FrameHeaderSize + 256];
  std::vector<std::uint8_t> large;
  std::uint8_t* frame = small;
  if (length > sizeof(small) - FrameHeaderSize) {
    large.resize(FrameHeaderSize + length);
    frame = large.data();
  }
  WriteFrameHeader(frame, length);
  if (length != 0) std::memcpy(frame + FrameHeaderSize, data, length);
  const std::size_t total = FrameHeaderSize + length;

  std::lock_guard<std::mutex> lock(sendLock_);
  std::size_t done = 0;
  while (done < total) {
    const platform::net::IoResult sent = platform::net::Send(handle_, frame + done, total - done);
    ++result.calls;
    using Status = platform::net::IoResult::Status;
    if (sent.status == Status::Done) {
      done += sent.bytes;
      continue;
    }
    if (sent.status == Status::Interrupted) continue;
    if (sent.status == Status::WouldBlock) {
      if (WaitWritable(handle_, limits_.sendTimeoutMs)) continue;
      result.error = ErrorTimedOut;
    } else {
      result.error = sent.status == Status::Failed ? ErrorFromErrno(sent.error) : ErrorGeneric;
    }
    break;
  }
  result.bytes = static_cast<int>(done);
  if (done != total) Shutdown();
  return result;
}

Stream::ReadResult Stream::Read(MessageFn fn, void* context, TrafficCounters& counters) {
  ReadResult result;
  std::size_t budgetUsed = 0;
  std::uint8_t buffer[ReadChunk];
  bool completed = false;
  auto deliver = [&](std::span<const std::uint8_t> message) {
    ++counters.messagesReceived;
    completed = true;
    fn(context, message);
  };
  while (budgetUsed < limits_.readBudget) {
    const platform::net::IoResult got = platform::net::Receive(handle_, buffer, sizeof(buffer));
    using Status = platform::net::IoResult::Status;
    if (got.status == Status::Closed) {
      result.state = ReadResult::State::Closed;
      break;
    }
    if (got.status == Status::Interrupted) continue;
    if (got.status == Status::WouldBlock) break;
    if (got.status == Status::Failed) {
      result.state = ReadResult::State::Failed;
      result.error = ErrorFromErrno(got.error);
      break;
    }
    const std::size_t n = got.bytes;
    budgetUsed += n;
    counters.bytesReceived += static_cast<std::uint64_t>(n);
    const bool wasInMessage = decoder_.InMessage();
    completed = false;
    if (decoder_.Feed(std::span<const std::uint8_t>(buffer, n), deliver) != FrameDecoder::Status::Ok) {
      result.state = ReadResult::State::Failed;
      result.error = ErrorMessageTooLong;
      break;
    }
    // The stall clock runs from the first byte of the message still incomplete.
    if (!decoder_.InMessage()) {
      messageSince_.reset();
    } else if (completed || !wasInMessage || !messageSince_) {
      messageSince_ = Clock::now();
    }
    if (n < sizeof(buffer)) break;  // drained for now
  }
  return result;
}

bool Stream::Stalled(Clock::time_point now) const {
  if (limits_.stallTimeoutMs <= 0 || !messageSince_) return false;
  return now - *messageSince_ > std::chrono::milliseconds(limits_.stallTimeoutMs);
}

}  // namespace vyrNet
