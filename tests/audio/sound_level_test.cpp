// What a played sound puts into the mixed output: OpenAL Soft's wave writer records the device's
// output to a file, which is read back and measured. The test writes the library's configuration
// (mono 16-bit output, no limiter, no dither) before the first use of the library.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/audio/sound.h"
#include "engine/frame/vyr.h"
#include "tests/audio/sound_fixtures.h"

namespace {

constexpr std::uint32_t Rate = 44100;
constexpr double Amplitude = 0.5;  // of full scale

std::uint32_t Get32(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8) |
         (static_cast<std::uint8_t>(b[at + 2]) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24);
}

std::uint16_t Get16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

// The 16-bit samples of the first channel of a RIFF WAVE file, found by walking its chunks.
std::vector<double> FirstChannel(const std::string& file, std::uint16_t* channelsOut) {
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
std::vector<std::pair<std::size_t, std::size_t>> SoundingRuns(const std::vector<double>& s, std::size_t gap) {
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

double Rms(const std::vector<double>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += s[i] * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

}  // namespace

TEST(SoundLevel, PlayedSoundReachesTheMixAtTheGainOfItsVolume) {
  sound_test::TempDir dir("level");
  const std::string output = dir.File("mix.wav");
  const std::string config = dir.File("alsoft.conf");
  std::ofstream(config) << "[general]\nchannels = mono\nsample-type = int16\nfrequency = 44100\n"
                           "output-limiter = false\ndither = false\nhrtf = false\n"
                           "[wave]\nfile = "
                        << output << "\n";
  ASSERT_EQ(setenv("ALSOFT_CONF", config.c_str(), 1), 0);
  ASSERT_EQ(setenv("ALSOFT_DRIVERS", "wave", 1), 0);

  const std::string sfx = dir.File("tone.sfx");
  sound_test::WriteBytes(sfx,
                         sound_test::CanonicalWave(1, 16, Rate, sound_test::Sine16(0.25, Rate, Amplitude)));
  struct Case {
    std::int32_t volume;
    double gain;
  };
  // Each volume is played in turn, with silence between them.
  const Case cases[] = {{0, 1.0}, {-600, std::pow(10.0, -0.3)}, {-2000, 0.1}};

  vyrDSound sound;
  ASSERT_EQ(sound.Initialize(nullptr, 32, false, false), S_OK);
  const int s = sound.LoadSound(sfx, false, 0);
  ASSERT_EQ(s, 0);
  for (const Case& c : cases) {
    sound.SetSoundVolume(s, c.volume);
    const int channel = sound.PlaySound(s, false);
    ASSERT_GE(channel, 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((sound.Channel(channel).buffer->Status() & platform::audio::StatusPlaying) &&
           std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    sound.Update();
    ASSERT_EQ(sound.ChannelCount(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  sound.Release();  // closes the device, which completes the file

  std::uint16_t channels = 0;
  const auto mix = FirstChannel(sound_test::ReadText(output), &channels);
  ASSERT_FALSE(mix.empty()) << "no 16-bit samples in " << output;
  EXPECT_EQ(channels, 1);
  const auto runs = SoundingRuns(mix, Rate / 20);
  ASSERT_EQ(runs.size(), std::size(cases));
  const double sourceRms = Amplitude / std::sqrt(2.0);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto [from, to] = runs[i];
    EXPECT_NEAR(static_cast<double>(to - from), 0.25 * Rate, 0.01 * Rate) << "run " << i;
    // The middle half of the run, away from the edges.
    const std::size_t quarter = (to - from) / 4;
    const double level = Rms(mix, from + quarter, to - quarter);
    EXPECT_NEAR(level / sourceRms, cases[i].gain, 0.02 * cases[i].gain + 0.002)
        << "volume " << cases[i].volume;
  }
}
