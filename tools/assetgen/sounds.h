// Synthesised sound effects, written as canonical 44-byte-header PCM WAVE files (16-bit mono).
#pragma once

#include <string>
#include <vector>

namespace assetgen {

inline constexpr int SampleRate = 22050;

// The file bytes of mono samples in [-1, 1] as 16-bit PCM with the canonical 44-byte header.
std::string EncodeWave(const std::vector<float>& samples, int sampleRate = SampleRate);

struct SoundFile {
  std::string name;  // file name under sfx/
  std::vector<float> samples;
};

// Every sound the game plays, by file name.
std::vector<SoundFile> MakeSounds();

}  // namespace assetgen
