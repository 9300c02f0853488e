// The options view in the game itself, played by scripts in a run directory of its own: the volumes
// read from the settings file and written back after Save, the rebinding that keeps the game drawing
// while it waits, and bindings from a hand-edited file that the game cannot use.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_process.h"
#include "tests/support/run_dir.h"

namespace {

struct GameRunResult {
  int status = -1;
  std::string out, log, cfg;
};

GameRunResult Play(const char* name, const std::string& settings, const std::string& script) {
  frame_test::RunDir dir(name);
  test_support::StageScriptedRun(dir, settings, script);
  GameRunResult run;
  run.status = test_support::RunGame(
      dir, {"--script", "script.txt", "--frame-ms", "20", "--resolution", "1280x1024"}, 300);
  run.out = dir.Read("stdout.txt");
  run.log = dir.Read("output.html");
  run.cfg = dir.Read("vyr.cfg");
  return run;
}

bool Has(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

}  // namespace

// The sliders start at the file's volumes; a click on the music slider and Save keep the new music
// volume in the file, and the effects volume the player left alone stays as the file had it.
TEST(OptionsProcess, VolumesComeFromTheSettingsAndSaveKeepsTheChangedOne) {
  const GameRunResult run = Play("korvathel_options_volume", "MVol=35\nSVol=40\n",
                                 "10 point 650 205\n12 click 0\n"  // options
                                 "20 texts\n"
                                 "22 point 905 440\n24 click 0\n"  // the left end of the music slider
                                 "30 texts\n"
                                 "32 point 950 125\n34 click 0\n"  // save
                                 "40 point 650 100\n42 click 0\n");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "text Music Volume: 35%")) << run.out;
  EXPECT_TRUE(Has(run.out, "text Effects Volume: 40%")) << run.out;
  EXPECT_TRUE(Has(run.out, "text Music Volume: 0%")) << run.out;
  EXPECT_TRUE(Has(run.cfg, "MVol=0")) << run.cfg;
  EXPECT_TRUE(Has(run.cfg, "SVol=40")) << run.cfg;
  EXPECT_FALSE(Has(run.out, "Saved Fog Number")) << run.out;
  EXPECT_TRUE(Has(run.log, "Saved Fog Number: 1")) << "the fog choice is logged";
}

// While a rebinding waits the frames go on and its box says so; the key pressed two seconds later
// is bound, and Save keeps it.
TEST(OptionsProcess, RebindingPromptsWhileTheGameKeepsDrawing) {
  const GameRunResult run = Play("korvathel_options_rebind", "",
                                 "10 point 650 205\n12 click 0\n"  // options
                                 "20 point 700 680\n22 click 0\n"  // Speed Up
                                 "40 report\n40 texts\n"
                                 "120 report\n120 texts\n"
                                 "122 tap 24\n"  // O
                                 "130 texts\n"
                                 "132 point 950 125\n134 click 0\n"  // save
                                 "140 point 650 100\n142 click 0\n");
  ASSERT_EQ(run.status, 0) << run.out;
  // Two reports, 80 frames apart, both during the wait: the game went on drawing.
  const std::size_t first = run.out.find("state frame=");
  ASSERT_NE(first, std::string::npos) << run.out;
  const std::size_t second = run.out.find("state frame=", first + 1);
  ASSERT_NE(second, std::string::npos) << run.out;
  const std::size_t prompt = run.out.find("text press a key");
  ASSERT_NE(prompt, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("text press a key", second), std::string::npos) << "still waiting 80 frames later";
  EXPECT_NE(run.out.find("text O\n"), std::string::npos) << run.out;
  EXPECT_TRUE(Has(run.cfg, "ACTION0=24")) << run.cfg;
}

// A hand-edited file with Escape for Fire Rocket and a code of no device for Pause: the game logs each
// and uses the built-in bindings for them, and the file gets them back at the end.
TEST(OptionsProcess, UnusableBindingsFromTheSettingsFallBackWithALogLine) {
  const GameRunResult run =
      Play("korvathel_options_read", "[Korvathel]\nACTION9=1\nACTION6=5000\nACTION0=16\n",
           "10 point 650 205\n12 click 0\n20 texts\n"
           "22 point 600 125\n24 click 0\n"  // cancel
           "30 point 650 100\n32 click 0\n");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run.log, "ACTION9=1 is a reserved input (Escape)")) << run.log;
  EXPECT_TRUE(Has(run.log, "ACTION6=5000 is not an input code")) << run.log;
  EXPECT_TRUE(Has(run.cfg, "ACTION9=257")) << run.cfg;
  EXPECT_TRUE(Has(run.cfg, "ACTION6=25")) << run.cfg;
  EXPECT_TRUE(Has(run.cfg, "ACTION0=16")) << run.cfg;
  EXPECT_TRUE(Has(run.out, "text Q\n")) << run.out;
}
