// Sound files (.sfx): RIFF WAVE with the canonical 44-byte header, read by fixed offsets. Only the
// format fields (bytes 20 to 35) and the data length (bytes 40 to 43) are examined; the samples follow
// at byte 44.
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

// Reads a sound file's bytes; nothing when they are shorter than the header or the data length runs
// past the end. Bytes after the data are ignored.
std::optional<SoundFile> ParseSoundFile(std::span<const std::uint8_t> bytes);

// Reads and parses a whole file; nothing when it cannot be opened or read, or is malformed.
std::optional<SoundFile> ReadSoundFile(const std::string& path);
