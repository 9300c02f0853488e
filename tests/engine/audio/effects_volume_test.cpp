// The sound-effect volume of the options: a percentage that lowers every effect on top of its own
// volume, for channels started later and for those playing. The mixed level is measured through
// OpenAL Soft's wave writer (configured before the first use of the library).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/sound.h"
#include "tests/engine/audio/mix_measure.h"
#include "tests/engine/audio/sound_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double Amplitude = 0.5;  // of full scale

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
  const sound_test::MixFolder folder("effects");
  const std::string output = folder.Mix();
  ASSERT_TRUE(folder.RecordMix());
  const std::string sfx = folder.WriteTone("tone.sfx", 0.25, Amplitude);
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
    ASSERT_NO_FATAL_FAILURE(sound_test::PlayToTheEnd(sound, s));
  }
  // A channel already playing follows a change of the volume; its own volume stays under it.
  sound.SetEffectsVolume(100);
  sound.SetSoundVolume(s, 0);
  const int playing = sound.PlaySound(s, false);
  ASSERT_GE(playing, 0);
  sound.SetChannelVolume(playing, -600);
  sound.SetEffectsVolume(50);
  sound_test::WaitUntilDone(sound, playing);
  sound.Release();

  std::uint16_t channels = 0;
  const auto mix = sound_test::FirstChannel(test_support::ReadFile(output), &channels);
  ASSERT_FALSE(mix.empty()) << "no 16-bit samples in " << output;
  const auto runs = sound_test::MixedRuns(mix, Amplitude);
  std::vector<double> expected;
  for (const Case& c : cases) {
    if (c.gain > 0) expected.push_back(c.gain);
  }
  expected.push_back(0.5 * std::pow(10.0, -0.3));
  ASSERT_EQ(runs.size(), expected.size());
  for (std::size_t i = 0; i < runs.size(); ++i)
    EXPECT_NEAR(runs[i].gain, expected[i], 0.02 * expected[i] + 0.002) << "run " << i;
}
