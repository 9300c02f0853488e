// Sound files (.sfx): RIFF WAVE files. The chunks are walked ("RIFF" and "WAVE" at the start, then the
// "fmt " and "data" chunks wherever they stand, other chunks skipped), so the canonical 44-byte layout
// and files with LIST chunks or extended format blocks read alike. Samples the device cannot play as
// they are (24- and 32-bit, floating point, more than two channels, compressed codecs) are converted to
// 16-bit samples of one or two channels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/device.h"

struct SoundFile {
  platform::audio::WaveFormat format;  // extra size always 0
  std::vector<std::uint8_t> samples;
};

inline constexpr std::size_t SoundFileHeaderSize = 44;
// Sound effects are short samples held in memory; a larger file is not read.
inline constexpr std::size_t MaxSoundFileBytes = 64u << 20;

// Reads a sound file's bytes; nothing, with the reason in `error`, when they are not a WAVE file, a
// chunk runs past the end, or the samples cannot be decoded. Bytes after the data are ignored.
std::optional<SoundFile> ParseSoundFile(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// Reads and parses a whole file; nothing, with the reason in `error`, when it cannot be read or parsed.
std::optional<SoundFile> ReadSoundFile(const std::string& path, std::string* error = nullptr);
