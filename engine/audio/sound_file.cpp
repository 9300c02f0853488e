// Fixed-offset reader of the canonical WAVE layout used for sound effects.
#include "engine/audio/sound_file.h"

#include <fstream>
#include <iterator>

namespace {

// Sound files are short samples; anything larger than this is not read.
constexpr std::uintmax_t MaxSoundFileBytes = 256u * 1024u * 1024u;

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

}  // namespace

std::optional<SoundFile> ParseSoundFile(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < SoundFileHeaderSize) return std::nullopt;
  const std::uint32_t length = U32(bytes, 40);
  if (length > bytes.size() - SoundFileHeaderSize) return std::nullopt;
  SoundFile file;
  file.format.formatTag = U16(bytes, 20);
  file.format.channels = U16(bytes, 22);
  file.format.samplesPerSec = U32(bytes, 24);
  file.format.avgBytesPerSec = U32(bytes, 28);
  file.format.blockAlign = U16(bytes, 32);
  file.format.bitsPerSample = U16(bytes, 34);
  file.format.extraSize = 0;
  const auto data = bytes.subspan(SoundFileHeaderSize, length);
  file.samples.assign(data.begin(), data.end());
  return file;
}

std::optional<SoundFile> ReadSoundFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<std::uintmax_t>(size) > MaxSoundFileBytes) return std::nullopt;
  in.seekg(0, std::ios::beg);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return ParseSoundFile(bytes);
}
