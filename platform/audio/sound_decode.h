// Sound files the device cannot play as they are (24- and 32-bit samples, floating point, more than
// two channels, compressed WAVE codecs) decoded with libsndfile into 16-bit integer samples of one or
// two channels, which every device plays. Works on the file's bytes in memory; does not stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/device.h"

namespace platform::audio {

struct DecodedSound {
  WaveFormat format;  // integer PCM, 16 bits, one or two channels
  std::vector<std::uint8_t> samples;
};

// Most bytes of decoded samples kept; a file that decodes to more is refused.
inline constexpr std::size_t MaxDecodedSoundBytes = 256u << 20;

// Decodes a whole sound file (any format libsndfile reads). More than two channels are mixed down to
// two: left-hand speakers to the left, right-hand ones to the right, centre ones to both, the
// low-frequency channel left out. Nothing, with the reason in `error`, when the file cannot be decoded.
std::optional<DecodedSound> DecodeToPcm16(std::span<const std::uint8_t> fileBytes, std::string* error);

// Sample rates a sound buffer is made at, in frames a second.
inline constexpr std::uint32_t MinSampleRate = 100;
inline constexpr std::uint32_t MaxSampleRate = 200000;

// Why samples of this format and length cannot be put in a sound buffer (a rate outside the range
// above, no samples, less than one frame), or empty when they can; for the format of PlayableAsIs or
// of a decoded sound.
std::string WhyNotPlayable(const WaveFormat& format, std::size_t sampleBytes);

// Whether the device plays samples of this format as they are: integer PCM of 8 or 16 bits in one or
// two channels with a consistent block alignment.
bool PlayableAsIs(const WaveFormat& format);

}  // namespace platform::audio
