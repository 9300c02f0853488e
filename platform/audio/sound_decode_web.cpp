// Sound decoding in the browser build, which has no libsndfile: the device plays 8- and 16-bit PCM
// as it is (sound_format.cpp), and other formats are refused with the
// reason. The game's own sounds are 16-bit PCM.
#include <string>

#include "platform/audio/sound_decode.h"

namespace platform::audio {

std::optional<DecodedSound> DecodeToPcm16(std::span<const std::uint8_t>, std::string* error) {
  if (error) *error = "this build plays 8- and 16-bit PCM sounds only";
  return std::nullopt;
}

}  // namespace platform::audio
