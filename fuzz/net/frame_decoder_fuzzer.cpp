// Feeds arbitrary byte streams to the frame decoder. The first two bytes pick the message limit and the
// read size; the stream is decoded in those pieces and also whole, and both decodings must agree.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/net/frame_decoder.h"

namespace {

using Messages = std::vector<std::vector<std::uint8_t>>;

struct Outcome {
  Messages messages;
  bool failed = false;
};

Outcome Decode(std::span<const std::uint8_t> stream, std::size_t limit, std::size_t chunk) {
  vyrNet::FrameDecoder decoder(limit);
  Outcome out;
  auto sink = [&](std::span<const std::uint8_t> m) {
    if (m.size() > limit) __builtin_trap();
    out.messages.emplace_back(m.begin(), m.end());
  };
  for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
    const std::size_t n = std::min(chunk, stream.size() - pos);
    if (decoder.Feed(stream.subspan(pos, n), sink) != vyrNet::FrameDecoder::Status::Ok) {
      out.failed = true;
      break;
    }
    if (decoder.Capacity() > limit) __builtin_trap();
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t limit = static_cast<std::size_t>(data[0]) * 257;  // 0 .. 65535
  const std::size_t chunk = 1 + data[1];
  const std::span<const std::uint8_t> stream(data + 2, size - 2);
  const Outcome pieces = Decode(stream, limit, chunk);
  const Outcome whole = Decode(stream, limit, stream.size() + 1);
  if (pieces.failed != whole.failed || pieces.messages != whole.messages) __builtin_trap();
  return 0;
}
