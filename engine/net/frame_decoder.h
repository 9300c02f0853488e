// Splits a TCP byte stream back into the messages that were sent: each message travels as a
// 16-bit little-endian payload length followed by the payload. Works on arbitrary read boundaries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vyrNet {

// The largest payload one frame can carry (the length prefix is 16 bits).
inline constexpr std::size_t MaxFrameLength = 65535;
inline constexpr std::size_t FrameHeaderSize = 2;

// Writes the frame header for a payload of `length` bytes (at most MaxFrameLength).
inline void WriteFrameHeader(std::uint8_t* out, std::size_t length) {
  out[0] = static_cast<std::uint8_t>(length & 0xFF);
  out[1] = static_cast<std::uint8_t>((length >> 8) & 0xFF);
}

class FrameDecoder {
 public:
  enum class Status { Ok, TooLong };

  // Messages announcing more than `maxMessageSize` bytes are refused (clamped to MaxFrameLength).
  explicit FrameDecoder(std::size_t maxMessageSize = MaxFrameLength)
      : maxMessage_(std::min(maxMessageSize, MaxFrameLength)) {}

  // Consumes `bytes` and calls `sink(std::span<const std::uint8_t>)` once per completed message, in
  // order. A message that lies wholly inside `bytes` is handed over without copying; only a message
  // split across calls is buffered, so the buffer never holds more than one message. After a refused
  // length the stream has lost its framing: every later call returns TooLong until Reset.
  template <class Sink>
  Status Feed(std::span<const std::uint8_t> bytes, Sink&& sink) {
    if (failed_) return Status::TooLong;
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t pos = 0;
    while (pos < size) {
      if (headerHave_ < FrameHeaderSize) {
        header_[headerHave_++] = data[pos++];
        if (headerHave_ < FrameHeaderSize) continue;
        expected_ = static_cast<std::size_t>(header_[0]) | (static_cast<std::size_t>(header_[1]) << 8);
        if (expected_ > maxMessage_) {
          failed_ = true;
          return Status::TooLong;
        }
        if (size - pos >= expected_) {
          const std::span<const std::uint8_t> message(data + pos, expected_);
          pos += expected_;
          headerHave_ = 0;
          sink(message);
          continue;
        }
        payload_.clear();
        payload_.reserve(expected_);
      }
      const std::size_t take = std::min(expected_ - payload_.size(), size - pos);
      payload_.insert(payload_.end(), data + pos, data + pos + take);
      pos += take;
      if (payload_.size() == expected_) {
        headerHave_ = 0;
        sink(std::span<const std::uint8_t>(payload_));
        payload_.clear();
      }
    }
    return Status::Ok;
  }

  // True while part of a message (header or payload) has arrived but not all of it.
  bool InMessage() const { return headerHave_ != 0; }
  bool Failed() const { return failed_; }
  std::size_t MaxMessageSize() const { return maxMessage_; }
  // Bytes held for an incomplete message, and the memory reserved for them.
  std::size_t Buffered() const { return payload_.size(); }
  std::size_t Capacity() const { return payload_.capacity(); }

  // Forgets any partial message and releases the buffer.
  void Reset() {
    headerHave_ = 0;
    expected_ = 0;
    failed_ = false;
    std::vector<std::uint8_t>().swap(payload_);
  }

 private:
  std::size_t maxMessage_;
  std::uint8_t header_[FrameHeaderSize] = {};
  std::size_t headerHave_ = 0;
  std::size_t expected_ = 0;
  bool failed_ = false;
  std::vector<std::uint8_t> payload_;
};

}  // namespace vyrNet
