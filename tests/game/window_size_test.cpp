// The windowed game on a desktop (Xvfb with a window manager): it opens its window at the chosen
// resolution, renders at the window's own size, and follows a resize of the window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/frame/run_dir.h"

namespace {

namespace fs = std::filesystem;

int BitmapWidth(const std::string& bytes) {
  if (bytes.size() < 54 || bytes[0] != 'B') return 0;
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k)
    v = (v << 8) | static_cast<unsigned char>(bytes[18 + static_cast<std::size_t>(k)]);
  return static_cast<int>(v);
}

TEST(WindowSize, TheWindowRendersAtItsOwnSizeAndFollowsAResize) {
  const char* display = std::getenv("DISPLAY");
  ASSERT_NE(display, nullptr) << "runs on a desktop of its own (scripts/with-desktop)";
  frame_test::RunDir dir("korvathel_window");
  fs::create_directory_symlink(fs::path(VYR_BUILD_RUN_DIR) / "base", dir.Path() / "base");
  dir.Write("vyr.cfg", "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n");
  // A shot early, another well after the resize below, then quit.
  dir.Write("script.txt", "20 shot\n900 shot\n905 quit\n");
  const std::map<std::string, std::string> desktop = {{"DISPLAY", display}, {"SDL_VIDEODRIVER", "x11"}};
  const pid_t game =
      dir.Start(std::string(VYR_BUILD_RUN_DIR) + "/Korvathel", {"--script", "script.txt"}, desktop);
  // Once the first shot exists the window is up: make it 800 x 600.
  ASSERT_TRUE(dir.WaitFor("Shot.bmp", 240));
  EXPECT_EQ(dir.Run("/usr/bin/xdotool",
                    {"search", "--sync", "--name", "^Korvathel$", "windowsize", "800", "600"}, desktop),
            0);
  ASSERT_EQ(frame_test::RunDir::Wait(game, 480), 0) << dir.Read("stderr.txt");

  // At first the window has the chosen resolution (the desktop's own mode here, as far as the window
  // manager lets it), far more than 640 x 480, and renders at exactly its size.
  const std::string log = dir.Read("output.html");
  const std::size_t at = log.find("BackBufferWidth: ");
  ASSERT_NE(at, std::string::npos) << log;
  const int first = std::atoi(log.c_str() + at + 17);
  EXPECT_GT(first, 1000);
  EXPECT_EQ(BitmapWidth(dir.Read("Shot.bmp")), first);
  // After the resize the device was reset at the window's new size.
  EXPECT_NE(log.find("Now Resetting!"), std::string::npos) << log;
  EXPECT_EQ(BitmapWidth(dir.Read("Shot0.bmp")), 800);
}

}  // namespace
