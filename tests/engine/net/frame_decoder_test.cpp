// The frame decoder against streams cut at every kind of boundary, refused lengths and its memory bound.
#include "engine/net/frame_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using vyrNet::FrameDecoder;

// Checks a decoder that cuts a byte stream into messages, each led by a two-byte length with the
// low byte first. Encode builds such streams from patterned payloads; Decode feeds them in pieces
// of a chosen size and collects what the sink receives, so comparing output with input reveals
// lost, merged or reordered messages. The decoder keeps unfinished input between Feed calls, so
// where a stream is cut must not change the result. A length above the limit puts it in a failed
// state that lasts until Reset.
Bytes Pattern(std::size_t length, std::uint8_t seed) {
  Bytes b(length);
  for (std::size_t i = 0; i < length; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 31);
  return b;
}

Bytes Encode(const std::vector<Bytes>& messages) {
  Bytes stream;
  for (const Bytes& m : messages) {
    // Two bytes hold lengths up to 65535; a longer message would lose its upper bits and spoil the
    // rest of the stream.
    stream.push_back(static_cast<std::uint8_t>(m.size() & 0xFF));
    stream.push_back(static_cast<std::uint8_t>(m.size() >> 8));
    stream.insert(stream.end(), m.begin(), m.end());
  }
  return stream;
}

// Feeds `stream` in pieces of `chunk` bytes (0: all at once) and collects what comes out.
std::vector<Bytes> Decode(FrameDecoder& decoder, const Bytes& stream, std::size_t chunk,
                          FrameDecoder::Status* status = nullptr) {
  std::vector<Bytes> out;
  // Copies each message during the call, so the results do not depend on how long the decoder
  // keeps the bytes behind the span.
  auto sink = [&](std::span<const std::uint8_t> m) { out.emplace_back(m.begin(), m.end()); };
  // One more than the size takes the whole stream in a single step; a step of 0 would never
  // advance the loop.
  if (chunk == 0) chunk = stream.size() + 1;
  FrameDecoder::Status last = FrameDecoder::Status::Ok;
  for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
    const std::size_t n = std::min(chunk, stream.size() - pos);
    last = decoder.Feed(std::span<const std::uint8_t>(stream.data() + pos, n), sink);
    // Stopping at the first refusal keeps last as the status of the piece that caused it. An empty
    // stream never enters the loop and reports Ok.
    if (last != FrameDecoder::Status::Ok) break;
  }
  if (status) *status = last;
  return out;
}

class FrameDecoderChunks : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FrameDecoderChunks, DeliversExactlyThePayloadsSent) {
  // Empty messages must be delivered too, and 65535 is the longest payload the two-byte length can
  // express.
  const std::vector<Bytes> sent = {Pattern(0, 1),     Pattern(1, 2),   Pattern(56, 3),  Pattern(57, 4),
                                   Pattern(0, 5),     Pattern(255, 6), Pattern(256, 7), Pattern(4096, 8),
                                   Pattern(65535, 9), Pattern(3, 10)};
  FrameDecoder decoder;
  const std::vector<Bytes> got = Decode(decoder, Encode(sent), GetParam());
  EXPECT_EQ(got, sent);
  EXPECT_FALSE(decoder.InMessage());
  EXPECT_EQ(decoder.Buffered(), 0u);
}

// Size 1 cuts every header in two, 58 is exactly the 56-byte message with its header, and 65537 is
// the largest message with its header.
INSTANTIATE_TEST_SUITE_P(ReadSizes, FrameDecoderChunks,
                         ::testing::Values(1, 2, 3, 7, 56, 58, 1000, 4097, 65537, 0));

TEST(FrameDecoder, HeaderSplitAcrossReadsIsKeptUntilComplete) {
  FrameDecoder decoder;
  std::vector<Bytes> got;
  auto sink = [&](std::span<const std::uint8_t> m) { got.emplace_back(m.begin(), m.end()); };
  const Bytes stream = Encode({Pattern(300, 1)});  // length 300 = 0x2C 0x01
  ASSERT_EQ(stream[0], 0x2C);
  ASSERT_EQ(stream[1], 0x01);
  decoder.Feed(std::span<const std::uint8_t>(stream.data(), 1), sink);
  // One length byte is enough to count as being inside a message, although the length is not yet
  // known.
  EXPECT_TRUE(decoder.InMessage());
  EXPECT_TRUE(got.empty());
  decoder.Feed(std::span<const std::uint8_t>(stream.data() + 1, 100), sink);
  EXPECT_TRUE(got.empty());
  // Of the 100 bytes just fed, one completed the length and 99 are payload. The last call brings
  // the other 201.
  EXPECT_EQ(decoder.Buffered(), 99u);
  decoder.Feed(std::span<const std::uint8_t>(stream.data() + 101, stream.size() - 101), sink);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], Pattern(300, 1));
  EXPECT_FALSE(decoder.InMessage());
}

// Pairs a decoder's limit with a message length. The limit itself is still allowed: 100 passes at
// limit 100, 101 does not.
struct LimitCase {
  std::size_t limit;
  std::size_t length;
  bool accepted;
};

// Names the case by its numbers; the default would print the record's raw bytes, padding included.
void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << "limit " << c.limit << ", length " << c.length << (c.accepted ? ", accepted" : ", refused");
}

class FrameDecoderLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FrameDecoderLimits, RefusesLengthsAboveTheLimit) {
  const LimitCase c = GetParam();
  FrameDecoder decoder(c.limit);
  FrameDecoder::Status status;
  // Feeding single bytes brings the refusal at the second length byte, before any payload has
  // arrived.
  const std::vector<Bytes> got = Decode(decoder, Encode({Pattern(c.length, 1)}), 1, &status);
  if (c.accepted) {
    EXPECT_EQ(status, FrameDecoder::Status::Ok);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), c.length);
  } else {
    EXPECT_EQ(status, FrameDecoder::Status::TooLong);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(decoder.Failed());
    // Nothing was reserved for the refused message.
    EXPECT_EQ(decoder.Capacity(), 0u);
  }
}

// Limit 0 admits only empty messages, and a limit of 1000000 lies above anything a two-byte length
// can say, so it never refuses.
INSTANTIATE_TEST_SUITE_P(Cases, FrameDecoderLimits,
                         ::testing::Values(LimitCase{100, 100, true}, LimitCase{100, 101, false},
                                           LimitCase{0, 0, true}, LimitCase{0, 1, false},
                                           LimitCase{65535, 65535, true}, LimitCase{1000000, 65535, true}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                           return "Limit" + std::to_string(info.param.limit) + "Length" +
                                  std::to_string(info.param.length);
                         });

TEST(FrameDecoder, StaysFailedAfterARefusedLengthUntilReset) {
  FrameDecoder decoder(10);
  std::vector<Bytes> got;
  auto sink = [&](std::span<const std::uint8_t> m) { got.emplace_back(m.begin(), m.end()); };
  const Bytes bad = Encode({Pattern(11, 1)});
  const Bytes good = Encode({Pattern(5, 2)});
  EXPECT_EQ(decoder.Feed(bad, sink), FrameDecoder::Status::TooLong);
  // Length 5 is within the limit of 10, so this refusal comes from the earlier failure and not
  // from the message.
  EXPECT_EQ(decoder.Feed(good, sink), FrameDecoder::Status::TooLong);
  EXPECT_TRUE(got.empty());
  decoder.Reset();
  EXPECT_EQ(decoder.Feed(good, sink), FrameDecoder::Status::Ok);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], Pattern(5, 2));
}

TEST(FrameDecoder, BufferNeverExceedsTheLargestAllowedMessage) {
  constexpr std::size_t Limit = 1000;
  // A fixed seed gives the same messages and cuts on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<Bytes> sent;
  std::size_t total = 0;
  while (total < (1u << 20)) {
    // The remainder lies between 0 and 1000, so empty messages and ones exactly at the limit can
    // both occur.
    sent.push_back(Pattern(random() % (Limit + 1), static_cast<std::uint8_t>(sent.size())));
    total += sent.back().size() + 2;
  }
  const Bytes stream = Encode(sent);
  FrameDecoder decoder(Limit);
  std::vector<Bytes> got;
  auto sink = [&](std::span<const std::uint8_t> m) { got.emplace_back(m.begin(), m.end()); };
  std::size_t pos = 0;
  std::size_t largestCapacity = 0;
  while (pos < stream.size()) {
    // Reads of 1 to 3000 bytes always make progress and may hold part of a message or several at
    // once.
    const std::size_t n = std::min<std::size_t>(1 + random() % 3000, stream.size() - pos);
    ASSERT_EQ(decoder.Feed(std::span<const std::uint8_t>(stream.data() + pos, n), sink),
              FrameDecoder::Status::Ok);
    // Capacity is sampled after each read, as a look at the end alone could miss an earlier peak.
    largestCapacity = std::max(largestCapacity, decoder.Capacity());
    pos += n;
  }
  EXPECT_EQ(got, sent);
  EXPECT_LE(largestCapacity, Limit);
  EXPECT_GT(largestCapacity, 0u);  // messages split across reads were buffered
}

}  // namespace
