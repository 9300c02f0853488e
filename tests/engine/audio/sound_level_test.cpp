// What a played sound puts into the mixed output: OpenAL Soft's wave writer records the device's
// output to a file, which is read back and measured. The test writes the library's configuration
// (mono 16-bit output, no limiter, no dither) before the first use of the library.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>

#include "engine/audio/sound.h"
#include "engine/frame/vyr.h"
#include "tests/engine/audio/mix_measure.h"
#include "tests/engine/audio/sound_fixtures.h"
#include "tests/support/temp_dir.h"

using sound_test::MixRate;

namespace {

constexpr double Amplitude = 0.5;  // of full scale

}  // namespace

TEST(SoundLevel, PlayedSoundReachesTheMixAtTheGainOfItsVolume) {
  const sound_test::MixFolder folder("level");
  const std::string output = folder.Mix();
  ASSERT_TRUE(folder.RecordMix());

  const std::string sfx = folder.WriteTone("tone.sfx", 0.25, Amplitude);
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
    ASSERT_NO_FATAL_FAILURE(sound_test::PlayToTheEnd(sound, s));
  }
  sound.Release();  // closes the device, which completes the file

  std::uint16_t channels = 0;
  const auto mix = sound_test::FirstChannel(test_support::ReadFile(output), &channels);
  ASSERT_FALSE(mix.empty()) << "no 16-bit samples in " << output;
  EXPECT_EQ(channels, 1);
  const auto runs = sound_test::MixedRuns(mix, Amplitude);
  ASSERT_EQ(runs.size(), std::size(cases));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(runs[i].samples), 0.25 * MixRate, 0.01 * MixRate) << "run " << i;
    EXPECT_NEAR(runs[i].gain, cases[i].gain, 0.02 * cases[i].gain + 0.002) << "volume " << cases[i].volume;
  }
}
