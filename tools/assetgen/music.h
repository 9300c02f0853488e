// The missions' background music: one looping piece per mood, composed here from a few deterministic
// rules (a chord progression, a bass line, an arpeggio and a melody, drums) and written as FLAC.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

inline constexpr int MusicSampleRate = 22050;
// Every piece loops seamlessly and lasts at least this long.
inline constexpr double ShortestMusicSeconds = 60.0;
// Every piece's integrated loudness, in dB below full scale: the mean square of 400 ms blocks, with
// the blocks 10 dB below the piece's mean left out (programme loudness without its K-weighting).
// Well below full scale, so the mixed-in effects keep their headroom.
inline constexpr double MusicLoudnessTarget = -18.0;

struct MusicFile {
  std::string name;            // file name under music/
  std::vector<float> samples;  // mono, MusicSampleRate, in [-1, 1]; the end runs on into the start
};

// Every piece the campaign can name, by file name.
std::vector<MusicFile> MakeMusic();

}  // namespace assetgen
