// Measuring what reached the mixed output: a folder for OpenAL Soft's wave writer and the tones played
// into it, the first channel of the wave file it writes, the runs of sound in it, and their level.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/sound.h"
#include "tests/engine/audio/sound_fixtures.h"
#include "tests/support/temp_dir.h"

namespace sound_test {

// The wave writer's rate, and the tones'.
inline constexpr std::uint32_t MixRate = 44100;

// Points OpenAL Soft's wave writer at `output` (16-bit mono, 44100 Hz, nothing added to the mix), so
// the next device opened writes what it mixes there; `config` is where its settings file goes.
inline bool MixToWaveFile(const std::string& config, const std::string& output) {
  std::ofstream(config) << "[general]\nchannels = mono\nsample-type = int16\nfrequency = 44100\n"
                           "output-limiter = false\ndither = false\nhrtf = false\n"
                           "[wave]\nfile = "
                        << output << "\n";
  return setenv("ALSOFT_CONF", config.c_str(), 1) == 0 && setenv("ALSOFT_DRIVERS", "wave", 1) == 0;
}

// A mono 16-bit sine of `seconds` at `amplitude` of full scale, as a wave file at the mix's rate.
inline std::vector<std::uint8_t> Tone(double seconds, double amplitude) {
  return CanonicalWave(1, 16, MixRate, Sine16(seconds, MixRate, amplitude));
}

// A temporary folder for one measured mix: the wave writer's settings, the mix it writes and the
// tones played.
class MixFolder {
 public:
  explicit MixFolder(std::string_view name) : dir_(name) {}

  // Points the wave writer at Mix(); before the device is opened.
  bool RecordMix() const { return MixToWaveFile(dir_.File("alsoft.conf"), Mix()); }
  std::string Mix() const { return dir_.File("mix.wav"); }
  // A tone of `seconds` at `amplitude` written as `name`: its path.
  std::string WriteTone(std::string_view name, double seconds, double amplitude) const {
    const std::string path = dir_.File(name);
    test_support::WriteFile(path, Tone(seconds, amplitude));
    return path;
  }

 private:
  test_support::TempDir dir_;
};

// Waits (at most 20 s) until the channel has played to its end.
inline void WaitUntilDone(vyrDSound& sound, int channel) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((sound.Channel(channel).buffer->Status() & platform::audio::StatusPlaying) &&
         std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Plays the loaded sound once to its end, its channel freed, and leaves a silence after it that
// parts it from the next run in the mix.
inline void PlayToTheEnd(vyrDSound& sound, int loaded) {
  const int channel = sound.PlaySound(loaded, false);
  ASSERT_GE(channel, 0);
  WaitUntilDone(sound, channel);
  sound.Update();
  ASSERT_EQ(sound.ChannelCount(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

inline std::uint32_t Get32(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8) |
         (static_cast<std::uint8_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24);
}

inline std::uint16_t Get16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

// The 16-bit samples of the first channel of a RIFF WAVE file, found by walking its chunks.
inline std::vector<double> FirstChannel(const std::string& file, std::uint16_t* channelsOut) {
  std::vector<double> out;
  if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0) return out;
  std::uint16_t channels = 0, bits = 0;
  std::size_t at = 12;
  while (at + 8 <= file.size()) {
    const std::string tag = file.substr(at, 4);
    std::size_t size = Get32(file, at + 4);
    const std::size_t body = at + 8;
    if (tag == "fmt " && body + 16 <= file.size()) {
      channels = Get16(file, body + 2);
      bits = Get16(file, body + 14);
    } else if (tag == "data") {
      if (size == 0 || body + size > file.size()) size = file.size() - body;  // written while open
      if (bits != 16 || channels == 0) return out;
      const std::size_t frame = 2u * channels;
      for (std::size_t p = body; p + frame <= body + size; p += frame) {
        out.push_back(static_cast<std::int16_t>(Get16(file, p)) / 32768.0);
      }
      *channelsOut = channels;
      return out;
    }
    at = body + size + (size & 1);
  }
  return out;
}

// Runs of sound separated by at least `gap` samples of near-silence.
inline std::vector<std::pair<std::size_t, std::size_t>> SoundingRuns(const std::vector<double>& s,
                                                                     std::size_t gap) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t quiet = gap;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (std::fabs(s[i]) > 0.01) {
      if (quiet >= gap) runs.push_back({i, i + 1});
      runs.back().second = i + 1;
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return runs;
}

inline double Rms(const std::vector<double>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += s[i] * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// A run of sound in the mix: its length in samples, and the level of its middle half (away from the
// edges) over that of the sine of `amplitude` it was played from.
struct MixedRun {
  std::size_t samples;
  double gain;
};

// The runs of sound in the mixed samples, apart by at least 1/20 s of near-silence.
inline std::vector<MixedRun> MixedRuns(const std::vector<double>& mix, double amplitude) {
  const double sourceRms = amplitude / std::sqrt(2.0);
  std::vector<MixedRun> runs;
  for (const auto& [from, to] : SoundingRuns(mix, MixRate / 20)) {
    const std::size_t quarter = (to - from) / 4;
    runs.push_back({to - from, Rms(mix, from + quarter, to - quarter) / sourceRms});
  }
  return runs;
}

}  // namespace sound_test
