// Encoding sound files with libsndfile, for the tools that make the game's content: mono samples in
// memory become the bytes of a FLAC file, the same bytes for the same samples every time. Nothing
// here plays sound or needs an audio device.
#pragma once

#include <string>
#include <vector>

namespace platform::audio {

// The bytes of a 16-bit FLAC file holding `samples` (mono, in [-1, 1]) at `sampleRate`. False with
// the reason in *error when libsndfile cannot encode it.
bool EncodeFlac(const std::vector<float>& samples, int sampleRate, std::string& bytes, std::string* error);

}  // namespace platform::audio
