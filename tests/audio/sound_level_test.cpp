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
#include "tests/audio/mix_measure.h"
#include "tests/audio/sound_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::uint32_t Rate = 44100;
constexpr double Amplitude = 0.5;  // of full scale

}  // namespace

TEST(SoundLevel, PlayedSoundReachesTheMixAtTheGainOfItsVolume) {
  test_support::TempDir dir("level");
  const std::string output = dir.File("mix.wav");
  const std::string config = dir.File("alsoft.conf");
  ASSERT_TRUE(sound_test::MixToWaveFile(config, output));

  const std::string sfx = dir.File("tone.sfx");
  test_support::WriteFile(sfx,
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
  const auto mix = sound_test::FirstChannel(test_support::ReadFile(output), &channels);
  ASSERT_FALSE(mix.empty()) << "no 16-bit samples in " << output;
  EXPECT_EQ(channels, 1);
  const auto runs = sound_test::SoundingRuns(mix, Rate / 20);
  ASSERT_EQ(runs.size(), std::size(cases));
  const double sourceRms = Amplitude / std::sqrt(2.0);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto [from, to] = runs[i];
    EXPECT_NEAR(static_cast<double>(to - from), 0.25 * Rate, 0.01 * Rate) << "run " << i;
    // The middle half of the run, away from the edges.
    const std::size_t quarter = (to - from) / 4;
    const double level = sound_test::Rms(mix, from + quarter, to - quarter);
    EXPECT_NEAR(level / sourceRms, cases[i].gain, 0.02 * cases[i].gain + 0.002)
        << "volume " << cases[i].volume;
  }
}
