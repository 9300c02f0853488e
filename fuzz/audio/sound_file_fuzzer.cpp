// Feeds arbitrary bytes to the sound-file reader: it must never read outside the input, and what it
// accepts must be samples the device plays as they are, of a bounded size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/audio/sound_file.h"
#include "platform/audio/sound_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto file = ParseSoundFile(bytes);
  if (!file) return 0;
  if (size < 12) std::abort();
  if (!platform::audio::PlayableAsIs(file->format)) std::abort();
  if (file->format.extraSize != 0) std::abort();
  if (file->samples.size() > platform::audio::MaxDecodedSoundBytes) std::abort();
  return 0;
}
