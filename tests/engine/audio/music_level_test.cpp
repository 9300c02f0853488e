// The music volume of the settings on what a playing music stream puts into the mixed output,
// measured through OpenAL Soft's wave writer (mono 16-bit, no limiter, no dither).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "engine/audio/sound.h"
#include "engine/frame/vyr.h"
#include "tests/engine/audio/mix_measure.h"
#include "tests/engine/audio/sound_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

// Used twice on purpose: the tone is written at this level, and MixedRuns divides the measured
// level by that of a sine of the same amplitude, so a gain of 1.0 means the stream came through
// unchanged.
constexpr double Amplitude = 0.5;
constexpr double ToneSeconds = 0.3;

TEST(MusicLevel, StreamPlaysAtTheMusicVolume) {
  const sound_test::MixFolder folder("music_level");
  const std::string output = folder.Mix();
  // Has to come before Initialize opens the device. It also replaces the null driver that
  // sound_fixtures.h puts into ALSOFT_DRIVERS before main.
  ASSERT_TRUE(folder.RecordMix());
  const std::string music = folder.WriteTone("tune.wav", ToneSeconds, Amplitude);

  struct Case {
    int percent;
    double gain;
  };
  const Case cases[] = {{100, 1.0}, {50, 0.5}, {10, 0.1}};
  vyrDSound sound;
  ASSERT_EQ(sound.Initialize(nullptr, 32, false, true), S_OK);
  const int stream = sound.RegisterStream(music);
  for (const Case& c : cases) {
    sound.SetMusicVolume(c.percent);
    ASSERT_EQ(sound.PlayStream(stream), S_OK);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sound.IsStreamPlaying(stream) && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // MixedRuns splits the mix only at 1/20 s (50 ms) or more of near-silence; without this pause
    // neighbouring tones could merge and the count of runs would not match the cases.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  sound.Release();

  std::uint16_t channels = 0;
  const auto mix = sound_test::FirstChannel(test_support::ReadFile(output), &channels);
  ASSERT_FALSE(mix.empty()) << "no 16-bit samples in " << output;
  const auto runs = sound_test::MixedRuns(mix, Amplitude);
  ASSERT_EQ(runs.size(), std::size(cases));
  // Runs come in playing order, so run i belongs to case i. The tolerance is 3% plus a small
  // constant: 0.5 may be off by 0.017, and 0.1 by 0.005.
  for (std::size_t i = 0; i < runs.size(); ++i)
    EXPECT_NEAR(runs[i].gain, cases[i].gain, 0.03 * cases[i].gain + 0.002) << cases[i].percent << "%";
}

}  // namespace
