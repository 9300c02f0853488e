// The packed sound: "VYRSND" with a version byte and a pad byte, the rate, the channel count and the
// frame count, then blocks of up to BlockFrames frames: per channel the first sample (16 bits) and the
// step index (8 bits, then a pad byte), then the other samples' 4-bit codes, channel after channel,
// two to a byte, low nibble first.
#include "platform/audio/packed_sound.h"

#include <algorithm>
#include <cstring>

#include "platform/system/byte_io.h"

namespace platform::audio {

namespace {

// Codes 16-bit samples to four bits each and back. PackSound and UnpackSound walk the same layout
// with one Coder per channel, and both advance it through Coder::Apply, so the encoder predicts
// from the value the decoder will have and rounding errors do not pile up. The block length, the
// tables and the nibble order are part of the format: changing one makes existing packed files
// decode wrongly.
constexpr std::uint8_t Magic[8] = {'V', 'Y', 'R', 'S', 'N', 'D', 1, 0};
constexpr std::uint32_t BlockFrames = 4096;
constexpr std::uint64_t MaxFrames = std::uint64_t(1) << 28;

constexpr int Steps[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole code; the two halves match because the sign bit does not affect the step.
// Small differences move the index down one place, large ones up by as many as eight.
constexpr int IndexStep[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// The running state of one channel. index must stay within 0 to 88, the bounds of Steps.
struct Coder {
  int predicted = 0;
  int index = 0;

  // The code's effect on the prediction, as decoding sees it.
  void Apply(int code) {
    const int step = Steps[index];
    // The eighth is added whatever the code is, so code 0 can still move the prediction. At index
    // 8 (step 16), code 5 gives 2 + 16 + 4 = 22, and the index goes to 12.
    int diff = step >> 3;
    if (code & 4) diff += step;
    if (code & 2) diff += step >> 1;
    if (code & 1) diff += step >> 2;
    predicted = std::clamp(predicted + ((code & 8) ? -diff : diff), -32768, 32767);
    index = std::clamp(index + IndexStep[code], 0, 88);
  }
  // Takes the step, its half and its quarter off the difference in turn. With predicted 100, step
  // 16 and sample 121, the difference 21 leaves 5 after the step, is below 8 and covers 4: code 5,
  // and predicted becomes 122.
  int Encode(int sample) {
    const int step = Steps[index];
    int diff = sample - predicted;
    int code = 0;
    if (diff < 0) {
      code = 8;
      diff = -diff;
    }
    if (diff >= step) code |= 4, diff -= step;
    if (diff >= step >> 1) code |= 2, diff -= step >> 1;
    if (diff >= step >> 2) code |= 1;
    Apply(code);
    return code;
  }
};

}  // namespace

bool IsPackedSound(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= sizeof Magic && std::memcmp(bytes.data(), Magic, sizeof Magic) == 0;
}

std::vector<std::uint8_t> PackSound(const PcmSamples& pcm) {
  platform::ByteWriter w;
  // Keeps the division below from dividing by zero.
  const std::uint32_t channels = std::max<std::uint32_t>(1, pcm.channels);
  const std::uint32_t frames = static_cast<std::uint32_t>(pcm.samples.size() / channels);
  w.Bytes(Magic, sizeof Magic);
  w.U32(pcm.rate);
  w.U16(static_cast<std::uint16_t>(channels));
  w.U32(frames);
  std::vector<Coder> coders(channels);
  for (std::uint32_t start = 0; start < frames; start += BlockFrames) {
    const std::uint32_t count = std::min(BlockFrames, frames - start);
    for (std::uint32_t c = 0; c < channels; ++c) {
      const std::int16_t first = pcm.samples[std::size_t(start) * channels + c];
      // Only the prediction restarts with a block; the step index runs on from the block before.
      coders[c].predicted = first;
      w.U16(static_cast<std::uint16_t>(first));
      w.U8(static_cast<std::uint8_t>(coders[c].index));
      w.U8(0);
    }
    for (std::uint32_t c = 0; c < channels; ++c) {
      int pending = -1;
      for (std::uint32_t f = 1; f < count; ++f) {
        const int code = coders[c].Encode(pcm.samples[(std::size_t(start) + f) * channels + c]);
        if (pending < 0) {
          pending = code;
        } else {
          w.U8(static_cast<std::uint8_t>(pending | (code << 4)));
          pending = -1;
        }
      }
      // An odd number of codes ends in a byte with a zero high nibble, so the next channel starts
      // on a whole byte.
      if (pending >= 0) w.U8(static_cast<std::uint8_t>(pending));
    }
  }
  return w.Take();
}

// out is assigned after the last check, so a failure leaves it as it was.
bool UnpackSound(std::span<const std::uint8_t> bytes, PcmSamples& out, std::string* error) {
  const auto fail = [&](const char* why) {
    if (error) *error = std::string("damaged packed sound: ") + why;
    return false;
  };
  platform::ByteReader r(bytes);
  const std::uint8_t* p = nullptr;
  if (!r.Bytes(sizeof Magic, p) || std::memcmp(p, Magic, sizeof Magic) != 0)
    return fail("not a packed sound");
  PcmSamples pcm;
  std::uint32_t frames = 0;
  if (!r.U32(pcm.rate) || !r.U16(pcm.channels) || !r.U32(frames)) return fail("cut short");
  if (pcm.channels < 1 || pcm.channels > 2) return fail("not one or two channels");
  if (frames > MaxFrames) return fail("too long");
  // Every frame takes at least half a byte a channel.
  if (!r.Fits(frames / 2, pcm.channels)) return fail("shorter than its frame count");
  const std::uint32_t channels = pcm.channels;
  pcm.samples.resize(std::size_t(frames) * channels);
  std::vector<Coder> coders(channels);
  for (std::uint32_t start = 0; start < frames; start += BlockFrames) {
    const std::uint32_t count = std::min(BlockFrames, frames - start);
    for (std::uint32_t c = 0; c < channels; ++c) {
      std::uint16_t first = 0;
      std::uint8_t index = 0, pad = 0;
      if (!r.U16(first) || !r.U8(index) || !r.U8(pad)) return fail("cut short");
      // A larger index would read past the end of Steps in the first Apply.
      if (index > 88) return fail("a step index out of range");
      coders[c].predicted = static_cast<std::int16_t>(first);
      coders[c].index = index;
      pcm.samples[std::size_t(start) * channels + c] = static_cast<std::int16_t>(first);
    }
    // There are count - 1 codes, rounded up to bytes: 4096 frames take 2048 bytes, 1 frame takes
    // none.
    const std::size_t codeBytes = (count - 1 + 1) / 2;
    for (std::uint32_t c = 0; c < channels; ++c) {
      if (!r.Bytes(codeBytes, p)) return fail("cut short");
      for (std::uint32_t f = 1; f < count; ++f) {
        const std::uint8_t b = p[(f - 1) / 2];
        // f = 1 is the low nibble of byte 0 and f = 2 its high one.
        coders[c].Apply(((f - 1) & 1) ? b >> 4 : b & 15);
        pcm.samples[(std::size_t(start) + f) * channels + c] = static_cast<std::int16_t>(coders[c].predicted);
      }
    }
  }
  if (!r.AtEnd()) return fail("bytes after the last block");
  out = std::move(pcm);
  return true;
}

}  // namespace platform::audio
