/*
 * Checks that the byte reader and writer agree on little-endian storage and that the reader never
 * runs past its buffer. A table of widths drives most of the per-type tests: each entry holds the
 * stored bytes, the value as 64 bits and a pair of functions that adapt one typed call to that
 * common form. A failed read zeroes its output, leaves the position where it was and makes the
 * reader refuse everything after it, so the failure tests check output, position and state
 * together. The remaining tests cover blocks, float arrays, size checks and a mixed round trip.
 */
#include "platform/system/byte_io.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using platform::ByteReader;
using platform::ByteWriter;
using Bytes = std::vector<std::uint8_t>;

// One value of each width: how it is stored, how the reader reads it and how the writer writes it.
// Values travel as their bits in 64 bits so one table serves every type.
struct WidthCase {
  const char* name;
  // Lowest byte first; the length of this array is also the width that the tests shorten by one
  // byte.
  Bytes stored;
  // Narrower values are extended with zeros, so I32 -2 is held as 0xFFFFFFFE and not as sixteen
  // hex digits of sign.
  std::uint64_t bits;
  // Returns what the reader returned and overwrites the output on failure too, so a test can see
  // whether the reader zeroed it.
  std::function<bool(ByteReader&, std::uint64_t&)> read;
  std::function<void(ByteWriter&, std::uint64_t)> write;
};

// The table is built anew on each call; a range-for over the result keeps it alive for the whole
// loop.
std::vector<WidthCase> Widths() {
  return {
      {"U8",
       {0x9A},
       0x9A,
       [](ByteReader& in, std::uint64_t& out) {
         // The start value is not zero, so a failed read that left its output alone would show as
         // 0x55. The other entries preset theirs for the same reason.
         std::uint8_t v = 0x55;
         const bool ok = in.U8(v);
         out = v;
         return ok;
       },
       [](ByteWriter& w, std::uint64_t v) { w.U8(static_cast<std::uint8_t>(v)); }},
      {"U16",
       {0x34, 0x12},
       0x1234,
       [](ByteReader& in, std::uint64_t& out) {
         std::uint16_t v = 0x5555;
         const bool ok = in.U16(v);
         out = v;
         return ok;
       },
       [](ByteWriter& w, std::uint64_t v) { w.U16(static_cast<std::uint16_t>(v)); }},
      {"U32",
       {0x44, 0x33, 0x22, 0xF1},
       0xF1223344,
       [](ByteReader& in, std::uint64_t& out) {
         std::uint32_t v = 0x55555555;
         const bool ok = in.U32(v);
         out = v;
         return ok;
       },
       [](ByteWriter& w, std::uint64_t v) { w.U32(static_cast<std::uint32_t>(v)); }},
      {"I32",
       {0xFE, 0xFF, 0xFF, 0xFF},
       std::bit_cast<std::uint32_t>(std::int32_t{-2}),
       [](ByteReader& in, std::uint64_t& out) {
         std::int32_t v = 0x55555555;
         const bool ok = in.I32(v);
         // Going through the unsigned type of the same width keeps the upper half zero. Converting
         // -2 directly would give 0xFFFFFFFFFFFFFFFE and never match the table.
         out = std::bit_cast<std::uint32_t>(v);
         return ok;
       },
       [](ByteWriter& w, std::uint64_t v) {
         w.I32(std::bit_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
       }},
      {"F32",
       {0x00, 0x00, 0xC0, 0xBF},
       std::bit_cast<std::uint32_t>(-1.5f),
       [](ByteReader& in, std::uint64_t& out) {
         float v = 7.0f;
         const bool ok = in.F32(v);
         out = std::bit_cast<std::uint32_t>(v);
         return ok;
       },
       [](ByteWriter& w, std::uint64_t v) { w.F32(std::bit_cast<float>(static_cast<std::uint32_t>(v))); }},
      {"U64",
       {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x81},
       0x8102030405060708,
       [](ByteReader& in, std::uint64_t& out) {
         // This type fills the 64 bits itself, so the preset goes straight into the caller's
         // variable and replaces whatever the test put there.
         out = 0x5555555555555555;
         return in.U64(out);
       },
       [](ByteWriter& w, std::uint64_t v) { w.U64(v); }},
      {"F64",
       {0, 0, 0, 0, 0, 0, 0xF8, 0xBF},
       std::bit_cast<std::uint64_t>(-1.5),
       [](ByteReader& in, std::uint64_t& out) {
         double v = 7.0;
         const bool ok = in.F64(v);
         out = std::bit_cast<std::uint64_t>(v);
         return ok;
       },
       [](ByteWriter& w, std::uint64_t v) { w.F64(std::bit_cast<double>(v)); }},
      {"UInt of 3 bytes",
       {0x56, 0x34, 0xF2},
       0xF23456,
       [](ByteReader& in, std::uint64_t& out) {
         out = 0x5555555555555555;
         return in.UInt(3, out);
       },
       [](ByteWriter& w, std::uint64_t v) { w.UInt(3, v); }},
      {"UInt of 6 bytes",
       {0x01, 0x02, 0x03, 0x04, 0x05, 0xF6},
       0xF60504030201,
       [](ByteReader& in, std::uint64_t& out) {
         out = 0x5555555555555555;
         return in.UInt(6, out);
       },
       [](ByteWriter& w, std::uint64_t v) { w.UInt(6, v); }},
  };
}

// Being odd, it also puts every value wider than one byte at an unaligned offset from the start of
// the buffer.
constexpr std::size_t Lead = 3;  // bytes read before the value, so the value ends the buffer

// Puts the filler in front of the first `keep` bytes of the value; `keep` must not exceed the
// value's length. For U32 with 3 kept, the buffer has 6 bytes and 3 remain after the lead. The
// filler is not zero, so a read from the wrong offset changes the result.
Bytes WithLead(const Bytes& value, std::size_t keep) {
  Bytes bytes(Lead, 0xEE);
  for (std::size_t i = 0; i < keep; ++i) bytes.push_back(value[i]);
  return bytes;
}

TEST(ByteReader, ReadsEachWidthThatExactlyFitsAtTheEnd) {
  for (const WidthCase& c : Widths()) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = WithLead(c.stored, c.stored.size());
    ByteReader in(bytes);
    ASSERT_TRUE(in.Skip(Lead));
    std::uint64_t value = 0;
    EXPECT_TRUE(c.read(in, value));
    EXPECT_EQ(value, c.bits);
    // The lead and the value fill the buffer exactly, so reaching the end shows that the read
    // consumed its full width.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_TRUE(in.Ok());
  }
}

TEST(ByteReader, RefusesEachWidthOneByteShortAndZeroesTheOutput) {
  for (const WidthCase& c : Widths()) {
    SCOPED_TRACE(c.name);
    // For U8 this leaves no byte at all after the lead, and for U64 seven of eight.
    const Bytes bytes = WithLead(c.stored, c.stored.size() - 1);
    ByteReader in(bytes);
    ASSERT_TRUE(in.Skip(Lead));
    std::uint64_t value = 1;
    EXPECT_FALSE(c.read(in, value));
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(in.Ok());
    EXPECT_EQ(in.Position(), Lead);  // nothing of the short value was consumed
    EXPECT_EQ(in.Remaining(), c.stored.size() - 1);
  }
}

TEST(ByteReader, RefusesEveryWidthOfAnEmptyBufferButReadsNothingFromIt) {
  for (const WidthCase& c : Widths()) {
    SCOPED_TRACE(c.name);
    ByteReader in{std::span<const std::uint8_t>()};
    std::uint64_t value = 1;
    EXPECT_FALSE(c.read(in, value));
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(in.Ok());
  }
  // Zero bytes fit in nothing, even where the span has no data pointer.
  ByteReader in{std::span<const std::uint8_t>()};
  const std::uint8_t* view = nullptr;
  std::span<const std::uint8_t> span;
  // The reader declared just above is a new one: those in the loop have failed, and a failed
  // reader refuses even zero bytes.
  EXPECT_TRUE(in.Skip(0));
  EXPECT_TRUE(in.Bytes(0, view));
  EXPECT_TRUE(in.Bytes(0, span));
  EXPECT_TRUE(in.Floats(nullptr, 0));
  EXPECT_TRUE(in.AtEnd());
  EXPECT_TRUE(in.Ok());
}

TEST(ByteReader, SkipPastTheEndFailsWithoutMoving) {
  const Bytes bytes = {1, 2, 3, 4, 5};
  struct Case {
    std::size_t first, second;
    bool secondFits;
    std::size_t position;
  };
  // With 2 of 5 bytes skipped, 3 remain: skipping 3 reaches the end, skipping 4 fails and stays at
  // 2. In the last case 1 plus the largest size wraps to 0, so a check on the sum would let it
  // through; the count has to be compared with what remains.
  const Case cases[] = {
      {0, 5, true, 5},  {2, 3, true, 5},  {2, 4, false, 2},
      {0, 6, false, 0}, {5, 1, false, 5}, {1, std::numeric_limits<std::size_t>::max(), false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    ByteReader in(bytes);
    ASSERT_TRUE(in.Skip(c.first));
    EXPECT_EQ(in.Skip(c.second), c.secondFits);
    EXPECT_EQ(in.Position(), c.position);
    EXPECT_EQ(in.Ok(), c.secondFits);
  }
}

TEST(ByteReader, AFailedReadFailsEveryLaterRead) {
  const Bytes bytes = {1, 2, 3, 4, 5, 6};
  ByteReader in(bytes);
  std::uint64_t wide = 9;
  // Eight bytes are asked of six, which fails the reader while its position is still 0.
  EXPECT_FALSE(in.U64(wide));
  // Each of these would fit in the six bytes.
  std::uint8_t small = 9;
  std::uint32_t word = 9;
  float f = 9;
  // The views start out pointing at real data so that clearing them is visible.
  const std::uint8_t* view = bytes.data();
  std::span<const std::uint8_t> span = bytes;
  float floats[1] = {9};
  EXPECT_FALSE(in.U8(small));
  EXPECT_FALSE(in.U32(word));
  EXPECT_FALSE(in.F32(f));
  EXPECT_FALSE(in.Bytes(2, view));
  EXPECT_FALSE(in.Bytes(2, span));
  EXPECT_FALSE(in.Floats(floats, 1));
  // Skipping nothing succeeds on an empty buffer, yet fails here: the earlier failure decides, not
  // the size.
  EXPECT_FALSE(in.Skip(0));
  EXPECT_EQ(small, 0u);
  EXPECT_EQ(word, 0u);
  EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(view, nullptr);
  EXPECT_TRUE(span.empty());
  EXPECT_EQ(floats[0], 0.0f);
  EXPECT_EQ(in.Position(), 0u);
  // All six bytes still count as remaining, so this number alone does not tell whether a read can
  // succeed.
  EXPECT_EQ(in.Remaining(), 6u);
  EXPECT_FALSE(in.Ok());
}

TEST(ByteReader, FitsBoundsACountByWhatRemains) {
  const Bytes bytes(12);
  ByteReader in(bytes);
  ASSERT_TRUE(in.Skip(2));  // 10 remain
  struct Case {
    std::uint64_t count, size;
    bool fits;
  };
  // Two items of 5 use the 10 bytes exactly; three of 4 need 12, which the whole buffer has but
  // the remainder does not. The two cases with the largest 64-bit number have products that do not
  // fit in 64 bits and must be refused as well.
  const Case cases[] = {
      {0, 4, true},
      {2, 5, true},
      {3, 4, false},
      {10, 1, true},
      {11, 1, false},
      {10, 0, true},  // items of no size fit as far as the bytes go
      {std::numeric_limits<std::uint64_t>::max(), 2, false},
      {2, std::numeric_limits<std::uint64_t>::max(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " of " + std::to_string(c.size));
    EXPECT_EQ(in.Fits(c.count, c.size), c.fits);
  }
  EXPECT_TRUE(in.Ok());  // asking does not fail the reader
}

TEST(ByteReader, HandsOutViewsOfByteBlocks) {
  const Bytes bytes = {'R', 'I', 'F', 'F', 7, 8, 9};
  ByteReader in(bytes);
  std::span<const std::uint8_t> tag;
  ASSERT_TRUE(in.Bytes(4, tag));
  EXPECT_EQ(std::string(tag.begin(), tag.end()), "RIFF");
  // Since the span points into the buffer, the buffer has to outlive it.
  EXPECT_EQ(tag.data(), bytes.data());  // a view, not a copy
  const std::uint8_t* next = nullptr;
  ASSERT_TRUE(in.Bytes(2, next));
  EXPECT_EQ(next[0], 7u);
  EXPECT_EQ(next[1], 8u);
  const std::uint8_t* rest = nullptr;
  // Six of seven bytes are consumed, so one is left for a request of two; the pointer is cleared
  // and the position stays at 6.
  EXPECT_FALSE(in.Bytes(2, rest));
  EXPECT_EQ(rest, nullptr);
  EXPECT_EQ(in.Position(), 6u);
}

TEST(ByteReader, ReadsFloatsOnlyWhenAllOfThemFit) {
  ByteWriter w;
  for (const float f : {0.5f, -2.0f, 1e30f}) w.F32(f);
  float out[3] = {};
  ByteReader in(w.Data());
  ASSERT_TRUE(in.Floats(out, 3));
  EXPECT_EQ(out[0], 0.5f);
  EXPECT_EQ(out[1], -2.0f);
  EXPECT_EQ(out[2], 1e30f);

  float more[4] = {1, 1, 1, 1};
  ByteReader shortOne(w.Data());
  // Four floats need 16 bytes and the buffer holds 12. The three that would fit are not delivered
  // either: the whole output is zeroed and nothing is consumed.
  EXPECT_FALSE(shortOne.Floats(more, 4));
  EXPECT_EQ(shortOne.Position(), 0u);
  for (const float f : more) EXPECT_EQ(f, 0.0f);
}

TEST(ByteReader, RefusesAnUnsignedWiderThanEightBytes) {
  ByteWriter w;
  // The writer accepts widths above eight and pads them, while the reader below refuses nine
  // although ten bytes are there. The limit is the 64-bit output, not the buffer.
  w.UInt(10, 0x8877665544332211);  // the eight bytes of the value, then zeros
  EXPECT_EQ(w.Data(), (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0, 0}));
  ByteReader in(w.Data());
  std::uint64_t value = 1;
  EXPECT_FALSE(in.UInt(9, value));
  EXPECT_EQ(value, 0u);
  EXPECT_FALSE(in.Ok());
  EXPECT_EQ(in.Position(), 0u);
}

TEST(ByteReader, ReadsSpansOfStdByte) {
  const std::byte bytes[] = {std::byte{0x02}, std::byte{0x01}};
  ByteReader in{std::span<const std::byte>(bytes)};
  std::uint16_t value = 0;
  EXPECT_TRUE(in.U16(value));
  // The byte at the lower address, 0x02, becomes the low half.
  EXPECT_EQ(value, 0x0102);
}

TEST(ByteWriter, StoresEachWidthAsTheReaderExpectsIt) {
  for (const WidthCase& c : Widths()) {
    SCOPED_TRACE(c.name);
    ByteWriter w;
    c.write(w, c.bits);
    EXPECT_EQ(w.Data(), c.stored);
  }
}

TEST(ByteWriter, RoundTripsAMixOfValuesThroughTheReader) {
  ByteWriter w;
  w.U8(0xAB);
  w.U16(0xFFFF);
  w.U32(0);
  w.I32(std::numeric_limits<std::int32_t>::min());
  w.F32(-0.0f);
  w.F32(std::numeric_limits<float>::infinity());
  w.U64(std::numeric_limits<std::uint64_t>::max());
  // Stored as 98 BA DC; the top byte FE is dropped, so reading it back gives 0xDCBA98.
  w.UInt(3, 0xFEDCBA98);  // the low three bytes
  w.Bytes("name", 4);
  w.Zeros(3);
  EXPECT_EQ(w.Size(), 1u + 2 + 4 + 4 + 4 + 4 + 8 + 3 + 4 + 3);

  ByteReader in(w.Data());
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  // Starts at 1 because the expected value is 0; an untouched variable would otherwise pass.
  std::uint32_t u32 = 1;
  std::int32_t i32 = 0;
  float negativeZero = 1, infinity = 0;
  std::uint64_t u64 = 0, u24 = 0;
  std::span<const std::uint8_t> name;
  // The stream holds no type marks, so the reads must follow the order and widths of the writes.
  // The && chain runs left to right and stops at the first failure.
  ASSERT_TRUE(in.U8(u8) && in.U16(u16) && in.U32(u32) && in.I32(i32) && in.F32(negativeZero) &&
              in.F32(infinity) && in.U64(u64) && in.UInt(3, u24) && in.Bytes(4, name));
  EXPECT_EQ(u8, 0xAB);
  EXPECT_EQ(u16, 0xFFFF);
  EXPECT_EQ(u32, 0u);
  EXPECT_EQ(i32, std::numeric_limits<std::int32_t>::min());
  // Negative zero compares equal to zero, so the sign bit needs a check of its own.
  EXPECT_TRUE(negativeZero == 0.0f && std::signbit(negativeZero));
  EXPECT_TRUE(std::isinf(infinity));
  EXPECT_EQ(u64, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(u24, 0xDCBA98u);
  EXPECT_EQ(std::string(name.begin(), name.end()), "name");
  std::span<const std::uint8_t> zeros;
  ASSERT_TRUE(in.Bytes(3, zeros));
  // The OR of the three is zero only when each of them is.
  EXPECT_EQ(zeros[0] | zeros[1] | zeros[2], 0);
  EXPECT_TRUE(in.AtEnd());
}

TEST(ByteWriter, WritesTheSameBytesIntoAString) {
  // Generic over the writer type, so both writers receive exactly the same calls.
  const auto fill = [](auto& out) {
    out.Bytes("DDS ", 4);
    out.U32(124);
    // Both bytes are above 0x7F, which a signed char holds as negative numbers; converting them
    // back to unsigned bytes below must restore them.
    out.U16(0x8081);
    out.F32(2.0f);
  };
  platform::BasicByteWriter<std::string> text;
  ByteWriter bytes;
  fill(text);
  fill(bytes);
  const std::string taken = text.Take();
  EXPECT_EQ(Bytes(taken.begin(), taken.end()), bytes.Data());
  EXPECT_EQ(text.Size(), 0u);  // taking leaves the writer empty
}

}  // namespace
