// Fixtures for the sound tests: a temporary folder per test, canonical WAVE files written byte by byte,
// and an application object whose log is written into the folder.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/frame/test_dir.h"

namespace sound_test {

// Tests run without a sound card: OpenAL Soft mixes to its null output unless the environment already
// names a driver. Set before main, so before the library reads its configuration.
inline const bool nullOutputChosen = (::setenv("ALSOFT_DRIVERS", "null", 0), true);

using frame_test::TempDir;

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

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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
