// Framed sending and reassembling receiving on one connected POSIX socket.
#include "engine/net/stream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/net/error_text.h"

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
  // The deadline is fixed once, so a wait interrupted by a signal resumes with the time left
  // rather than the full timeout.
  const auto deadline = Stream::Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Stream::Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{handle, POLLOUT, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    return (p.revents & POLLOUT) != 0 && (p.revents & (POLLERR | POLLNVAL)) == 0;
  }
}

}  // namespace

int SetNonBlocking(int handle) {
  const int flags = ::fcntl(handle, F_GETFL, 0);
  if (flags < 0 || ::fcntl(handle, F_SETFL, flags | O_NONBLOCK) < 0) return ErrorFromErrno(errno);
  return 0;
}

Stream::Stream(int handle, const Limits& limits)
    : handle_(handle), limits_(limits), decoder_(limits.maxMessageSize) {}

Stream::~Stream() {
  if (handle_ >= 0) ::close(handle_);
}

void Stream::Shutdown() {
  ::shutdown(handle_, SHUT_RDWR);
}

Stream::SendResult Stream::SendFrame(const void* data, std::size_t length) {
  SendResult result;
  // Refused before a byte is written, so the framing is intact and the stream stays open, unlike a
  // failure further down.
  if (length > MaxFrameLength) {
    result.error = ErrorMessageTooLong;
    return result;
  }
  // One buffer, so a small frame leaves in one call.
  std::uint8_t small[FrameHeaderSize + 256];
  std::vector<std::uint8_t> large;
  std::uint8_t* frame = small;
  // A payload of 256 bytes still fits the stack buffer; 257 bytes go to the heap.
  if (length > sizeof(small) - FrameHeaderSize) {
    large.resize(FrameHeaderSize + length);
    frame = large.data();
  }
  WriteFrameHeader(frame, length);
  if (length != 0) std::memcpy(frame + FrameHeaderSize, data, length);
  const std::size_t total = FrameHeaderSize + length;

  // Held until the frame is finished, waits included, so a slow peer also holds up other senders
  // on this stream.
  std::lock_guard<std::mutex> lock(sendLock_);
  std::size_t done = 0;
  while (done < total) {
    const ssize_t n = ::send(handle_, frame + done, total - done, MSG_NOSIGNAL);
    ++result.calls;
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The timeout applies to one wait; a peer that takes a few bytes at a time gets a new one
      // whenever its window fills again.
      if (WaitWritable(handle_, limits_.sendTimeoutMs)) continue;
      result.error = ErrorTimedOut;
    } else {
      result.error = n < 0 ? ErrorFromErrno(errno) : ErrorGeneric;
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
  // Checked before the read, so the last chunk may overshoot: a budget of 20,000 allows two full
  // chunks, 32,768 bytes.
  while (budgetUsed < limits_.readBudget) {
    const ssize_t n = ::recv(handle_, buffer, sizeof(buffer), 0);
    if (n == 0) {
      result.state = ReadResult::State::Closed;
      break;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        result.state = ReadResult::State::Failed;
        result.error = ErrorFromErrno(errno);
      }
      break;
    }
    budgetUsed += static_cast<std::size_t>(n);
    counters.bytesReceived += static_cast<std::uint64_t>(n);
    const bool wasInMessage = decoder_.InMessage();
    completed = false;
    if (decoder_.Feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)), deliver) !=
        FrameDecoder::Status::Ok) {
      result.state = ReadResult::State::Failed;
      result.error = ErrorMessageTooLong;
      break;
    }
    // The stall clock runs from the first byte of the message still incomplete.
    if (!decoder_.InMessage()) {
      messageSince_.reset();
    } else if (completed || !wasInMessage || !messageSince_) {
      // Bytes that merely continue the same message keep the old time, so a trickling peer cannot
      // extend its limit. A chunk that ends one message and begins the next restarts it.
      messageSince_ = Clock::now();
    }
    // Data arriving after a short read is not lost, since poll reports the socket readable again.
    if (static_cast<std::size_t>(n) < sizeof(buffer)) break;  // drained for now
  }
  return result;
}

bool Stream::Stalled(Clock::time_point now) const {
  if (limits_.stallTimeoutMs <= 0 || !messageSince_) return false;
  return now - *messageSince_ > std::chrono::milliseconds(limits_.stallTimeoutMs);
}

}  // namespace vyrNet
