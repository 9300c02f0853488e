// With no audio output at all (no driver the sound library can open), start-up fails with its log
// lines, closes its log section, and everything after it quietly does nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/audio/sound.h"
#include "engine/frame/vyr.h"
#include "tests/engine/audio/sound_fixtures.h"
#include "tests/support/temp_dir.h"

TEST(SoundWithoutDevice, StartUpFailsAndTheGameGoesOnSilently) {
  // A driver name the library does not have leaves it with no output at all.
  ASSERT_EQ(setenv("ALSOFT_DRIVERS", "no-such-driver", 1), 0);
  test_support::TempDir dir("no_device");
  const std::string log = dir.File("output.html");
  VYR app;
  app.vyrLog::SetFile(log.c_str());
  app.vyrLog::Open("test", false);
  vyrDSound sound;
  EXPECT_EQ(sound.Initialize(&app, 32, false, false), E_FAIL);
  const std::string text = test_support::ReadFile(log);
  std::string missing;
  EXPECT_TRUE(
      sound_test::ContainsInOrder(text,
                                  {"<b>DirectSound/DirectMusic Initialization</b>", "<li>Software mode.</li>",
                                   "<li>Failed creating DSound Interface.</li>"},
                                  &missing))
      << missing;
  EXPECT_EQ(text.find("Created and initialized"), std::string::npos);
  // The section is closed, so what the log says next does not nest under it.
  EXPECT_NE(text.find("<li>Failed creating DSound Interface.</li>"), std::string::npos);
  EXPECT_NE(text.find("</ul>", text.find("No audio output: ")), std::string::npos) << text;
  EXPECT_EQ(app.Depth(), 0);
  test_support::WriteFile(dir.File("a.sfx"),
                          sound_test::CanonicalWave(1, 8, 8000, std::vector<std::uint8_t>(80, 0x80)));
  const int s = sound.LoadSound(dir.File("a.sfx"), false, 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(sound.PlaySound(s, false), -1);
  EXPECT_EQ(sound.GetListener(), nullptr);
  const int stream = sound.RegisterStream(dir.File("a.sfx"));
  EXPECT_EQ(sound.PlayStream(stream), E_FAIL);
  sound.Update();
  sound.StopAll();
  sound.Release();
}
