// The WAVE chunk walk for sound effects; conversion of what the device cannot play goes to the
// platform's decoder.
#include "engine/audio/sound_file.h"

#include <cstring>

#include "platform/audio/sound_decode.h"
#include "platform/system/byte_io.h"
#include "platform/system/files.h"

namespace audio = platform::audio;

namespace {

constexpr std::size_t ChunkHeaderSize = 8;
constexpr std::size_t RiffHeaderSize = 12;
constexpr std::size_t MinFormatChunk = 16;
constexpr std::size_t ExtensibleFormatChunk = 40;
constexpr std::uint16_t FormatExtensible = 0xFFFE;

// `tag` holds the four bytes of a chunk name.
bool TagIs(std::span<const std::uint8_t> tag, const char* name) {
  return std::memcmp(tag.data(), name, 4) == 0;
}

std::string TagText(std::span<const std::uint8_t> tag) {
  std::string text;
  for (const std::uint8_t byte : tag) {
    const char c = static_cast<char>(byte);
    text += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return text;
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
  if (bytes.size() < RiffHeaderSize || !TagIs(bytes.first(4), "RIFF") || !TagIs(bytes.subspan(8, 4), "WAVE"))
    return Refuse(error, "not a RIFF WAVE file");

  // The RIFF size is not trusted (writers often get it wrong); the chunks are walked to the file's end.
  std::optional<std::span<const std::uint8_t>> format, data;
  platform::ByteReader in(bytes);
  in.Skip(RiffHeaderSize);
  while ((!format || !data) && in.Remaining() >= ChunkHeaderSize) {
    std::span<const std::uint8_t> tag, body;
    std::uint32_t size = 0;
    in.Bytes(4, tag);
    in.U32(size);
    if (!in.Bytes(size, body)) {
      return Refuse(error, "the \"" + TagText(tag) + "\" chunk runs past the end of the file (" +
                               std::to_string(size) + " bytes, " + std::to_string(in.Remaining()) + " left)");
    }
    if (TagIs(tag, "fmt ") && !format) format = body;
    if (TagIs(tag, "data") && !data) data = body;
    // Chunks are padded to an even length; a missing pad byte at the very end is forgiven.
    if ((size & 1u) && !in.AtEnd()) in.Skip(1);
  }
  if (!format) return Refuse(error, "no \"fmt \" chunk");
  if (!data) return Refuse(error, "no \"data\" chunk");
  if (format->size() < MinFormatChunk)
    return Refuse(error, "the \"fmt \" chunk is too short (" + std::to_string(format->size()) + " bytes)");

  SoundFile file;
  platform::ByteReader fields(*format);
  fields.U16(file.format.formatTag);
  fields.U16(file.format.channels);
  fields.U32(file.format.samplesPerSec);
  fields.U32(file.format.avgBytesPerSec);
  fields.U16(file.format.blockAlign);
  fields.U16(file.format.bitsPerSample);
  file.format.extraSize = 0;
  // An extensible format block names the real format in the first two bytes of its sub-format, after
  // the extension's size, the valid bits and the channel mask.
  audio::WaveFormat effective = file.format;
  if (effective.formatTag == FormatExtensible && format->size() >= ExtensibleFormatChunk) {
    fields.Skip(2 + 2 + 4);
    fields.U16(effective.formatTag);
  }

  // A rate of 0 or no samples would load and then fail at every play: such a file is refused here.
  if (audio::PlayableAsIs(effective)) {
    if (std::string why = audio::WhyNotPlayable(effective, data->size()); !why.empty())
      return Refuse(error, why);
    file.format = effective;
    file.samples.assign(data->begin(), data->end());
    return file;
  }
  if (data->empty() || effective.samplesPerSec == 0)
    return Refuse(error, audio::WhyNotPlayable(effective, data->size()));
  std::string reason;
  auto decoded = audio::DecodeToPcm16(bytes, &reason);
  if (!decoded)
    return Refuse(error, Describe(file.format) + " cannot be played or converted (" + reason + ")");
  if (std::string why = audio::WhyNotPlayable(decoded->format, decoded->samples.size()); !why.empty())
    return Refuse(error, why);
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
