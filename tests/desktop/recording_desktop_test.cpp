// A session recorded from real X input on a desktop of its own (Xvfb, openbox, xdotool): the keys and
// the mouse button a player presses in flight reach the recording, and the recording played back
// off-screen ends in the same states, up to the frame the window manager's close ended the session.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/desktop_tools.h"
#include "tests/support/run_dir.h"

extern char** environ;

namespace {

using desktop_test::RunDirectory;
using desktop_test::RunTool;
using desktop_test::WaitUntil;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

void Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

TEST(RecordingDesktop, RealKeysAndClicksAreRecordedAndPlayBackToTheSameStates) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "runs on a desktop of its own (scripts/with-desktop)";
  const frame_test::GameProcessTurn turn;
  frame_test::RunDir dir("korvathel_recording_desktop");
  fs::create_directory_symlink(fs::path(RunDirectory()) / "base", dir.Path() / "base");
  dir.Write("vyr.cfg",
            "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n"
            "Setup=vyrConfig\nEXE=Korvathel\n[Korvathel]\nCheats=1\n");
  // The script only starts the flight and reports every 50 frames; the player does the rest.
  std::string script = "2 console rate 3\n30 point 650 310\n32 click 0\n60 point 1150 100\n62 click 0\n";
  for (int frame = 100; frame <= 200000; frame += 50) script += std::to_string(frame) + " report\n";
  dir.Write("script.txt", script);
  const std::vector<std::string> args = {"--script", "script.txt", "--resolution", "640x480"};
  std::vector<std::string> recordArgs = args;
  recordArgs.insert(recordArgs.end(), {"--record", "real.rec"});
  pid_t pid = dir.Start(RunDirectory() + "/Korvathel", recordArgs,
                        {{"DISPLAY", std::getenv("DISPLAY")}, {"SDL_VIDEODRIVER", "x11"}});
  struct Reap {
    pid_t& pid;
    ~Reap() {
      if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  } reap{pid};
  ASSERT_TRUE(WaitUntil([&] { return dir.Read("stdout.txt").find("scene=play") != std::string::npos; }, 120))
      << dir.Read("stderr.txt");
  std::string window;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto found = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Korvathel$"}, 10);
        if (found && !found->empty()) window = found->substr(0, found->find('\n'));
        return !window.empty();
      },
      30));
  ASSERT_TRUE(RunTool({"xdotool", "windowactivate", "--sync", window}));
  // Full speed, a slide left, the gun held, a slide right, the gun let go, and the window closed.
  ASSERT_TRUE(RunTool({"xdotool", "keydown", "w"}));
  Sleep(400);
  ASSERT_TRUE(RunTool({"xdotool", "keydown", "a"}));
  Sleep(600);
  ASSERT_TRUE(RunTool({"xdotool", "keyup", "a"}));
  ASSERT_TRUE(RunTool({"xdotool", "mousedown", "1"}));
  Sleep(2500);
  ASSERT_TRUE(RunTool({"xdotool", "keydown", "d"}));
  Sleep(500);
  ASSERT_TRUE(RunTool({"xdotool", "keyup", "d"}));
  Sleep(1500);
  ASSERT_TRUE(RunTool({"xdotool", "mouseup", "1"}));
  ASSERT_TRUE(RunTool({"xdotool", "keyup", "w"}));
  Sleep(300);
  ASSERT_TRUE(RunTool({"xdotool", "key", "--clearmodifiers", "alt+F4"}));
  int status = -1;
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (::waitpid(pid, &status, WNOHANG) != pid) return false;
        pid = -1;
        return true;
      },
      60));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.Read("stderr.txt");
  const std::vector<std::string> states = Lines(dir.Read("stdout.txt"), "state ");
  ASSERT_GT(states.size(), 3u);
  const std::string recording = dir.Read("real.rec");
  // W, A and D by their scan codes, and the left button, as the X server sent them.
  for (const char* event : {" key 17 down", " key 17 up", " key 30 down", " key 30 up", " key 32 down",
                            " key 32 up", " button 0 down", " button 0 up"})
    EXPECT_NE(recording.find(event), std::string::npos) << event;
  EXPECT_EQ(states.back().find("ammo=2000 "), std::string::npos) << "the gun fired: " << states.back();

  fs::rename(dir.File("stdout.txt"), dir.File("recorded.txt"));
  const pid_t replay =
      dir.Start(RunDirectory() + "/Korvathel", {"--script", "real.rec", "--resolution", "640x480"});
  ASSERT_EQ(frame_test::RunDir::Wait(replay, 300), 0) << dir.Read("stderr.txt");
  EXPECT_EQ(Lines(dir.Read("stdout.txt"), "state "), states);
}

}  // namespace
