// Sound decoding in the browser build, which has no libsndfile: the device plays 8- and 16-bit PCM
// as it is (PlayableAsIs, WhyNotPlayable are the desktop's), and other formats are refused with the
// reason. The game's own sounds are 16-bit PCM.
#include <string>

#include "platform/audio/sound_decode.h"

namespace platform::audio {

bool PlayableAsIs(const WaveFormat& format) {
  return format.formatTag == FormatPcm && (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
         (format.channels == 1 || format.channels == 2) &&
         format.blockAlign == format.channels * (format.bitsPerSample / 8);
}

std::string WhyNotPlayable(const WaveFormat& format, std::size_t sampleBytes) {
  if (format.samplesPerSec == 0) return "the sample rate is 0";
  if (format.samplesPerSec < MinSampleRate || format.samplesPerSec > MaxSampleRate) {
    return "the sample rate of " + std::to_string(format.samplesPerSec) + " Hz is outside " +
           std::to_string(MinSampleRate) + " to " + std::to_string(MaxSampleRate) + " Hz";
  }
  if (sampleBytes == 0) return "the \"data\" chunk is empty";
  if (sampleBytes < format.blockAlign) {
    return "the \"data\" chunk holds less than one sample frame (" + std::to_string(sampleBytes) +
           " bytes, " + std::to_string(format.blockAlign) + " to a frame)";
  }
  return {};
}

std::optional<DecodedSound> DecodeToPcm16(std::span<const std::uint8_t>, std::string* error) {
  if (error) *error = "this build plays 8- and 16-bit PCM sounds only";
  return std::nullopt;
}

}  // namespace platform::audio
