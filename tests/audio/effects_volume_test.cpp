// The sound-effect volume of the options: a percentage that lowers every effect on top of its own
// volume, for channels started later and for those playing. The mixed level is measured through
// OpenAL Soft's wave writer (configured before the first use of the library).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/audio/sound.h"
#include "tests/audio/mix_measure.h"
#include "tests/audio/sound_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::uint32_t Rate = 44100;
constexpr double Amplitude = 0.5;  // of full scale

void WaitUntilDone(vyrDSound& sound, int channel) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((sound.Channel(channel).buffer->Status() & platform::audio::StatusPlaying) &&
         std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

TEST(EffectsVolume, PercentIsTwentyLogTenOfItsFractionInHundredthsOfDecibel) {
  const struct {
    int percent;
    std::int32_t attenuation;
  } cases[] = {{100, 0}, {50, -602}, {10, -2000}, {1, -4000}, {0, -10000}, {150, 0}, {-5, -10000}};
  for (const auto& c : cases)
    EXPECT_EQ(vyrDSound::AttenuationOfPercent(c.percent), c.attenuation) << c.percent;
  vyrDSound sound;
  sound.SetEffectsVolume(140);
  EXPECT_EQ(sound.GetEffectsVolume(), 100);
  sound.SetEffectsVolume(-3);
  EXPECT_EQ(sound.GetEffectsVolume(), 0);
}

TEST(EffectsVolume, EffectsReachTheMixLoweredByTheEffectsVolume) {
  test_support::TempDir dir("effects");
  const std::string output = dir.File("mix.wav");
  const std::string config = dir.File("alsoft.conf");
  ASSERT_TRUE(sound_test::MixToWaveFile(config, output));
  const std::string sfx = dir.File("tone.sfx");
  test_support::WriteFile(sfx,
                          sound_test::CanonicalWave(1, 16, Rate, sound_test::Sine16(0.25, Rate, Amplitude)));
  struct Case {
    std::int32_t ownVolume;
    int percent;
    double gain;  // 0: silent, no run in the mix
  };
  const Case cases[] = {
      {0, 100, 1.0}, {0, 50, 0.5}, {0, 0, 0.0}, {-600, 50, 0.5 * std::pow(10.0, -0.3)}, {0, 10, 0.1}};

  vyrDSound sound;
  ASSERT_EQ(sound.Initialize(nullptr, 32, false, false), S_OK);
  const int s = sound.LoadSound(sfx, false, 0);
  ASSERT_EQ(s, 0);
  for (const Case& c : cases) {
    sound.SetSoundVolume(s, c.ownVolume);
    sound.SetEffectsVolume(c.percent);
    const int channel = sound.PlaySound(s, false);
    ASSERT_GE(channel, 0);
    WaitUntilDone(sound, channel);
    sound.Update();
    ASSERT_EQ(sound.ChannelCount(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  // A channel already playing follows a change of the volume; its own volume stays under it.
  sound.SetEffectsVolume(100);
  sound.SetSoundVolume(s, 0);
  const int playing = sound.PlaySound(s, false);
  ASSERT_GE(playing, 0);
  sound.SetChannelVolume(playing, -600);
  sound.SetEffectsVolume(50);
  WaitUntilDone(sound, playing);
  sound.Release();

  std::uint16_t channels = 0;
  const auto mix = sound_test::FirstChannel(test_support::ReadFile(output), &channels);
  ASSERT_FALSE(mix.empty()) << "no 16-bit samples in " << output;
  const auto runs = sound_test::SoundingRuns(mix, Rate / 20);
  std::vector<double> expected;
  for (const Case& c : cases) {
    if (c.gain > 0) expected.push_back(c.gain);
  }
  expected.push_back(0.5 * std::pow(10.0, -0.3));
  ASSERT_EQ(runs.size(), expected.size());
  const double sourceRms = Amplitude / std::sqrt(2.0);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto [from, to] = runs[i];
    const std::size_t quarter = (to - from) / 4;
    const double level = sound_test::Rms(mix, from + quarter, to - quarter);
    EXPECT_NEAR(level / sourceRms, expected[i], 0.02 * expected[i] + 0.002) << "run " << i;
  }
}
