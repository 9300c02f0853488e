// The built game played as a process in a run directory, for test programs that are given the build's
// run folder as VYR_BUILD_RUN_DIR. One copy of the game runs per user: each run takes its turn with
// the other tests that start it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_dir.h"

namespace test_support {

// A script: a new game, into the first mission, one report there, and quit.
inline constexpr std::string_view IntoTheFirstMission =
    "30 point 650 310\n32 click 0\n"   // new game
    "60 point 1150 100\n62 click 0\n"  // into the first mission
    "200 report\n210 quit\n";

// Readies `dir` for a scripted run: the staged content linked in, a windowed set-up with the extra
// `settings` lines of section VYR (and any sections after them), and the script as script.txt.
inline void StageScriptedRun(const frame_test::RunDir& dir, const std::string& settings,
                             const std::string& script) {
  std::filesystem::create_directory_symlink(std::filesystem::path(VYR_BUILD_RUN_DIR) / "base",
                                            dir.Path() / "base");
  dir.Write("vyr.cfg",
            "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n" + settings);
  dir.Write("script.txt", script);
}

// Runs the game in `dir` with `args`: its exit status, or -1 when it had to be killed after `seconds`.
inline int RunGame(const frame_test::RunDir& dir, const std::vector<std::string>& args, int seconds = 480) {
  const frame_test::GameProcessTurn turn;
  return frame_test::RunDir::Wait(dir.Start(std::string(VYR_BUILD_RUN_DIR) + "/Korvathel", args), seconds);
}

}  // namespace test_support
