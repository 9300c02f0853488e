// Music packed at build time for the browser build, which has no libsndfile: 16-bit samples of one or
// two channels coded as IMA ADPCM (four bits a sample, a quarter of the room), in blocks that each
// start from a stored predictor, so that the page's download stays small. Kept under the music file's
// own name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::audio {

struct PcmSamples {
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;
  std::vector<std::int16_t> samples;  // interleaved
};

bool IsPackedSound(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> PackSound(const PcmSamples& pcm);
// False, with the reason, when the bytes are not a whole packed sound.
bool UnpackSound(std::span<const std::uint8_t> bytes, PcmSamples& out, std::string* error);

}  // namespace platform::audio
