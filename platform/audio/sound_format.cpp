// Whether the device plays a sound's samples as they are, and what makes a format unplayable: the
// same checks in the desktop build (sound_decode.cpp decodes the rest through libsndfile) and the
// browser build (sound_decode_web.cpp refuses the rest).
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

}  // namespace platform::audio
