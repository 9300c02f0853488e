// The WAVE chunk walk for sound effects; conversion of what the device cannot play goes to the
// platform's decoder.
#include "engine/audio/sound_file.h"

#include <cstring>

#include "platform/audio/sound_decode.h"
#include "platform/system/files.h"

namespace audio = platform::audio;

namespace {

constexpr std::size_t ChunkHeaderSize = 8;
constexpr std::size_t RiffHeaderSize = 12;
constexpr std::size_t MinFormatChunk = 16;
constexpr std::size_t ExtensibleFormatChunk = 40;
constexpr std::uint16_t FormatExtensible = 0xFFFE;

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

bool TagIs(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
  return std::memcmp(b.data() + at, tag, 4) == 0;
}

std::string TagText(std::span<const std::uint8_t> b, std::size_t at) {
  std::string tag;
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = static_cast<char>(b[at + i]);
    tag += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return tag;
}

std::optional<SoundFile> Refuse(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return std::nullopt;
}

std::string Describe(const audio::WaveFormat& f) {
  return "format " + std::to_string(f.formatTag) + ", " + std::to_string(f.bitsPerSample) + " bits, " +
         std::to_string(f.channels) + " channel" + (f.channels == 1 ? "" : "s");
}

}  // namespace

std::optional<SoundFile> ParseSoundFile(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.size() < RiffHeaderSize || !TagIs(bytes, 0, "RIFF") || !TagIs(bytes, 8, "WAVE"))
    return Refuse(error, "not a RIFF WAVE file");

  // The RIFF size is not trusted (writers often get it wrong); the chunks are walked to the file's end.
  std::optional<std::span<const std::uint8_t>> format, data;
  std::size_t at = RiffHeaderSize;
  while ((!format || !data) && bytes.size() - at >= ChunkHeaderSize) {
    const std::uint32_t size = U32(bytes, at + 4);
    const std::size_t body = at + ChunkHeaderSize;
    const std::size_t left = bytes.size() - body;
    if (size > left) {
      return Refuse(error, "the \"" + TagText(bytes, at) + "\" chunk runs past the end of the file (" +
                               std::to_string(size) + " bytes, " + std::to_string(left) + " left)");
    }
    if (TagIs(bytes, at, "fmt ") && !format) format = bytes.subspan(body, size);
    if (TagIs(bytes, at, "data") && !data) data = bytes.subspan(body, size);
    // Chunks are padded to an even length; a missing pad byte at the very end is forgiven.
    at = body + size + (size & 1u);
    if (at > bytes.size()) at = bytes.size();
  }
  if (!format) return Refuse(error, "no \"fmt \" chunk");
  if (!data) return Refuse(error, "no \"data\" chunk");
  if (format->size() < MinFormatChunk)
    return Refuse(error, "the \"fmt \" chunk is too short (" + std::to_string(format->size()) + " bytes)");

  SoundFile file;
  file.format.formatTag = U16(*format, 0);
  file.format.channels = U16(*format, 2);
  file.format.samplesPerSec = U32(*format, 4);
  file.format.avgBytesPerSec = U32(*format, 8);
  file.format.blockAlign = U16(*format, 12);
  file.format.bitsPerSample = U16(*format, 14);
  file.format.extraSize = 0;
  // An extensible format block names the real format in the first two bytes of its sub-format.
  audio::WaveFormat effective = file.format;
  if (effective.formatTag == FormatExtensible && format->size() >= ExtensibleFormatChunk)
    effective.formatTag = U16(*format, 24);

  if (audio::PlayableAsIs(effective)) {
    file.format = effective;
    file.samples.assign(data->begin(), data->end());
    return file;
  }
  std::string reason;
  auto decoded = audio::DecodeToPcm16(bytes, &reason);
  if (!decoded)
    return Refuse(error, Describe(file.format) + " cannot be played or converted (" + reason + ")");
  file.format = decoded->format;
  file.samples = std::move(decoded->samples);
  return file;
}

std::optional<SoundFile> ReadSoundFile(const std::string& path, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (platform::ReadFileBounded(path, MaxSoundFileBytes, bytes, error) != platform::ReadStatus::Ok)
    return std::nullopt;
  return ParseSoundFile(bytes, error);
}
