// Fixtures for the sound tests: canonical WAVE files written byte by byte, and a check that a log
// holds lines in order.
#pragma once

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sound_test {

// Tests run without a sound card: OpenAL Soft mixes to its null output unless the environment already
// names a driver. Set before main, so before the library reads its configuration.
inline const bool nullOutputChosen = (::setenv("ALSOFT_DRIVERS", "null", 0), true);

inline void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

inline void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The canonical 44-byte header followed by the samples; `declaredLength` overrides the data length.
inline std::vector<std::uint8_t> CanonicalWave(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate,
                                               const std::vector<std::uint8_t>& samples,
                                               std::int64_t declaredLength = -1) {
  std::vector<std::uint8_t> b;
  const auto length = declaredLength >= 0 ? static_cast<std::uint32_t>(declaredLength)
                                          : static_cast<std::uint32_t>(samples.size());
  const auto align = static_cast<std::uint16_t>(channels * bits / 8);
  b.reserve(44 + samples.size());
  PutTag(b, "RIFF");
  Put32(b, 36 + length);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * align);
  Put16(b, align);
  Put16(b, bits);
  PutTag(b, "data");
  Put32(b, length);
  b.insert(b.end(), samples.begin(), samples.end());
  return b;
}

struct Chunk {
  const char* tag;
  std::vector<std::uint8_t> body;
};

// A RIFF WAVE file of the chunks in order, each padded to an even length.
inline std::vector<std::uint8_t> RiffWave(const std::vector<Chunk>& chunks) {
  std::vector<std::uint8_t> body;
  PutTag(body, "WAVE");
  for (const Chunk& c : chunks) {
    PutTag(body, c.tag);
    Put32(body, static_cast<std::uint32_t>(c.body.size()));
    body.insert(body.end(), c.body.begin(), c.body.end());
    if (c.body.size() % 2 != 0) body.push_back(0);
  }
  std::vector<std::uint8_t> b;
  PutTag(b, "RIFF");
  Put32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// A "fmt " chunk body; `extensible` writes the 40-byte extended block naming `tag` as its sub-format.
inline std::vector<std::uint8_t> FormatChunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                             std::uint16_t bits, bool extensible = false) {
  std::vector<std::uint8_t> b;
  const auto align = static_cast<std::uint16_t>(channels * bits / 8);
  Put16(b, extensible ? 0xFFFE : tag);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * align);
  Put16(b, align);
  Put16(b, bits);
  if (extensible) {
    Put16(b, 22);    // extra bytes
    Put16(b, bits);  // valid bits
    Put32(b, 0);     // no speaker mask: the usual order
    Put16(b, tag);   // sub-format: the tag, then the rest of the standard GUID
    for (std::uint8_t x :
         {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
      b.push_back(x);
  }
  return b;
}

// A 16-bit sine of `seconds` at `amplitude` (of 32767), in `channels` interleaved channels.
inline std::vector<std::uint8_t> Sine16(double seconds, std::uint32_t rate, double amplitude,
                                        int channels = 1, double frequency = 441.0) {
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<std::uint8_t> b;
  b.reserve(frames * 2 * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i) {
    const double v = amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
    const auto s = static_cast<std::int16_t>(std::lround(v));
    for (int c = 0; c < channels; ++c) Put16(b, static_cast<std::uint16_t>(s));
  }
  return b;
}

// True when every line appears in the text, in this order.
inline bool ContainsInOrder(const std::string& text, const std::vector<std::string>& lines,
                            std::string* missing) {
  std::size_t at = 0;
  for (const std::string& line : lines) {
    const std::size_t found = text.find(line, at);
    if (found == std::string::npos) {
      if (missing) *missing = line;
      return false;
    }
    at = found + line.size();
  }
  return true;
}

}  // namespace sound_test
