// Encoding sound files with libsndfile, for the tools that make the game's content: mono samples in
// memory become the bytes of an Ogg Vorbis file. Nothing here plays sound or needs an audio device.
#pragma once

#include <string>
#include <vector>

namespace platform::audio {

// The bytes of an Ogg Vorbis file holding `samples` (mono, in [-1, 1]) at `sampleRate`; quality runs
// from 0 (smallest) to 1 (best). False with the reason in *error when libsndfile cannot encode it.
bool EncodeOggVorbis(const std::vector<float>& samples, int sampleRate, double quality, std::string& bytes,
                     std::string* error);

}  // namespace platform::audio
