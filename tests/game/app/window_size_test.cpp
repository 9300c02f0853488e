// The windowed game on a desktop (Xvfb with a window manager): it opens its window at the chosen
// resolution, renders at the window's own size, and follows a resize of the window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "tests/support/run_dir.h"

namespace {

namespace fs = std::filesystem;

int BitmapWidth(const std::string& bytes) {
  if (bytes.size() < 54 || bytes[0] != 'B') return 0;
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k)
    v = (v << 8) | static_cast<unsigned char>(bytes[18 + static_cast<std::size_t>(k)]);
  return static_cast<int>(v);
}

// Plays `script` in a window on the desktop; when `resizeTo` is not empty, resizes the window to it
// once the first screenshot exists. The game's exit status.
int PlayOnDesktop(frame_test::RunDir& dir, const std::string& script, const std::string& resizeTo = {}) {
  const char* display = std::getenv("DISPLAY");
  if (!display) return -2;
  fs::create_directory_symlink(fs::path(VYR_BUILD_RUN_DIR) / "base", dir.Path() / "base");
  dir.Write("vyr.cfg", "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n");
  dir.Write("script.txt", script);
  const std::map<std::string, std::string> desktop = {{"DISPLAY", display}, {"SDL_VIDEODRIVER", "x11"}};
  const frame_test::GameProcessTurn turn;
  const pid_t game =
      dir.Start(std::string(VYR_BUILD_RUN_DIR) + "/Korvathel", {"--script", "script.txt"}, desktop);
  if (!resizeTo.empty() && dir.WaitFor("Shot.bmp", 240)) {
    const std::string w = resizeTo.substr(0, resizeTo.find('x')), h = resizeTo.substr(resizeTo.find('x') + 1);
    dir.Run("/usr/bin/xdotool", {"search", "--sync", "--name", "^Korvathel$", "windowsize", w, h}, desktop);
  }
  return frame_test::RunDir::Wait(game, 480);
}

TEST(WindowSize, TheWindowOpensAtTheChosenResolutionAndRendersAtItsOwnSize) {
  frame_test::RunDir dir("korvathel_window");
  ASSERT_EQ(PlayOnDesktop(dir, "20 shot\n25 quit\n"), 0) << dir.Read("stderr.txt");
  // The chosen resolution (the desktop's own mode here, as far as the window manager lets it), far
  // more than the 640 x 480 a window used to open at; the picture has exactly the window's size.
  const std::string log = dir.Read("output.html");
  const std::size_t at = log.find("BackBufferWidth: ");
  ASSERT_NE(at, std::string::npos) << log;
  const int width = std::atoi(log.c_str() + at + 17);
  EXPECT_GT(width, 1000);
  EXPECT_EQ(BitmapWidth(dir.Read("Shot.bmp")), width);
}

TEST(WindowSize, AResizeResetsTheDeviceAtTheWindowsNewSize) {
  frame_test::RunDir dir("korvathel_resize");
  ASSERT_EQ(PlayOnDesktop(dir, "20 shot\n900 shot\n905 quit\n", "800x600"), 0) << dir.Read("stderr.txt");
  const std::string log = dir.Read("output.html");
  EXPECT_NE(log.find("Now Resetting!"), std::string::npos) << log;
  EXPECT_EQ(log.find("Failed to reset the device!"), std::string::npos) << dir.Read("stderr.txt");
  EXPECT_EQ(BitmapWidth(dir.Read("Shot0.bmp")), 800);
}

}  // namespace
