// Feeds arbitrary bytes to the sound-file reader: it must never read outside the input, and what it
// accepts must be consistent with the header it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/audio/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto file = ParseSoundFile(bytes);
  if (!file) return 0;
  if (size < SoundFileHeaderSize) std::abort();
  const std::uint32_t declared =
      static_cast<std::uint32_t>(data[40]) | (static_cast<std::uint32_t>(data[41]) << 8) |
      (static_cast<std::uint32_t>(data[42]) << 16) | (static_cast<std::uint32_t>(data[43]) << 24);
  if (file->samples.size() != declared || declared > size - SoundFileHeaderSize) std::abort();
  if (file->format.extraSize != 0) std::abort();
  return 0;
}
