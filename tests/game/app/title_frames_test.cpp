// The title menu in the game itself, played by a script in a run directory of its own: while the
// player does nothing only the credits' strip is drawn again, and every frame still looks exactly as
// the same frame drawn whole ("KeepFrames=0"). Built twice: off-screen, where the device keeps the
// frame in a buffer of its own or in a window of one buffer, and on a desktop (tests/desktop), where
// the window's own swap keeps it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/game_process.h"
#include "tests/support/run_dir.h"

namespace {

struct TitleRun {
  int status = -1;
  std::string out;
  long partFrames = -1;  // from the log; -1 when it has no such line
  std::vector<std::string> shots;
};

// Idle frames after the fade, then the cursor moved over the picture (whole frames) and left still
// again, then moved onto a button while the credits line runs across the screen.
constexpr const char* Script =
    "70 shot\n"
    "80 point 650 600\n"
    "81 point 700 620\n"
    "120 shot\n121 shot\n"
    "250 point 650 310\n"
    "251 point 655 315\n"
    "300 shot\n"
    "310 quit\n";
constexpr int ShotCount = 4;

TitleRun Play(const char* name, const std::string& settings) {
  frame_test::RunDir dir(name);
  test_support::StageScriptedRun(dir, settings, Script);
  TitleRun run;
  run.status = test_support::RunGame(
      dir, {"--script", "script.txt", "--frame-ms", "20", "--resolution", "1920x1080"}, 300);
  run.out = dir.Read("stdout.txt");
  std::smatch m;
  const std::string log = dir.Read("output.html");
  if (std::regex_search(log, m, std::regex("Frames drawn in part: ([0-9]+)")))
    run.partFrames = std::stol(m[1]);
  run.shots.push_back(dir.Read("Shot.bmp"));
  for (int n = 0; n + 1 < ShotCount; ++n) run.shots.push_back(dir.Read("Shot" + std::to_string(n) + ".bmp"));
  return run;
}

}  // namespace

TEST(TitleFrames, IdleFramesRedrawOnlyTheCreditsAndLookAsWholeFrames) {
  const TitleRun kept = Play("korvathel_title_kept", "");
  const TitleRun whole = Play("korvathel_title_whole", "KeepFrames=0\n");
  ASSERT_EQ(kept.status, 0) << kept.out;
  ASSERT_EQ(whole.status, 0) << whole.out;
  // Of 310 frames, the fade's 50 and a few around each move of the cursor are drawn whole.
  EXPECT_GE(kept.partFrames, 200) << "the idle menu drew its frames whole";
  EXPECT_EQ(whole.partFrames, 0);
  for (int n = 0; n < ShotCount; ++n) {
    ASSERT_GT(kept.shots[static_cast<std::size_t>(n)].size(), 54u) << "shot " << n << " is missing";
    EXPECT_TRUE(kept.shots[static_cast<std::size_t>(n)] == whole.shots[static_cast<std::size_t>(n)])
        << "shot " << n << " differs from the frame drawn whole";
  }
}
