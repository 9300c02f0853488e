// A virtual game pad plays the game in a scripted run: picked up while the game runs, it clicks
// through the menus and the shop with its south button, flies the first mission to a win with the
// left stick and the right trigger, and rebinds an action in the options, which the settings keep.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/run_dir.h"

namespace {

namespace fs = std::filesystem;

// The value of `key=` in the n-th report line of the log ("" when missing).
std::string Reported(const std::string& log, int n, const std::string& key) {
  std::size_t at = 0;
  for (int k = 0; k <= n; ++k) {
    at = log.find("state frame=", at);
    if (at == std::string::npos) return "";
    if (k < n) ++at;
  }
  const std::size_t end = log.find('\n', at);
  const std::string line = log.substr(at, end - at);
  const std::size_t v = line.find(" " + key + "=");
  if (v == std::string::npos) return "";
  const std::size_t from = v + key.size() + 2;
  return line.substr(from, line.find_first_of(" <", from) - from);
}

TEST(Pad, AVirtualPadFliesTheFirstMissionAndRebindsAnAction) {
  frame_test::RunDir dir("korvathel_pad");
  fs::create_directory_symlink(fs::path(VYR_BUILD_RUN_DIR) / "base", dir.Path() / "base");
  dir.Write("vyr.cfg", "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n");
  dir.Write("script.txt",
            "3 report\n"
            "4 pad plug\n"
            "6 report\n"
            "10 point 650 310\n12 pad tap 0\n"  // new game, clicked with the pad
            "30 report\n"
            "32 point 1120 125\n34 pad tap 0\n"  // go
            "90 report\n"
            "100 pad axis 1 -1000\n110 pad axis 5 1000\n"  // full speed, gun held
            "4600 report\n4600 texts\n"
            "4602 pad axis 5 0\n4604 pad axis 1 0\n"
            "4610 point 1120 125\n4612 pad tap 0\n"  // continue
            "4640 report\n"
            "4642 tap 1\n"                          // Escape in the shop: "Really quit?"
            "4650 point 560 355\n4652 pad tap 0\n"  // yes: to the title
            "4670 point 650 205\n4672 pad tap 0\n"  // options
            "4680 pad button 3 down\n4680 point 700 680\n4682 pad tap 0\n4688 pad button 3 up\n"  // Speed Up
            "4690 texts\n"
            "4692 point 950 125\n4694 pad tap 0\n"  // save
            "4700 report\n"
            "4702 point 650 100\n4704 click 0\n");  // quit
  int status = -1;
  {
    const frame_test::GameProcessTurn turn;
    status = frame_test::RunDir::Wait(
        dir.Start(std::string(VYR_BUILD_RUN_DIR) + "/Korvathel",
                  {"--script", "script.txt", "--frame-ms", "20", "--resolution", "640x480"}),
        480);
  }
  ASSERT_EQ(status, 0) << dir.Read("stderr.txt");
  const std::string out = dir.Read("stdout.txt");

  EXPECT_EQ(Reported(out, 0, "pads"), "0") << out;
  EXPECT_EQ(Reported(out, 1, "pads"), "1") << out;  // plugged in while the game runs
  EXPECT_EQ(Reported(out, 2, "scene"), "shop") << out;
  EXPECT_EQ(Reported(out, 3, "scene"), "play") << out;
  EXPECT_EQ(Reported(out, 4, "scene"), "play") << out;
  EXPECT_NE(out.find("text You win!"), std::string::npos) << out;
  // The gun fired: less ammunition than the 2000 the mission started with.
  EXPECT_LT(std::stoi(Reported(out, 4, "ammo")), 2000) << out;
  EXPECT_EQ(Reported(out, 5, "scene"), "shop") << out;
  EXPECT_EQ(Reported(out, 5, "mission"), "1") << out;
  EXPECT_NE(out.find("text Pad Y"), std::string::npos) << out;
  EXPECT_EQ(Reported(out, 6, "scene"), "menu") << out;
  const std::string cfg = dir.Read("vyr.cfg");
  EXPECT_NE(cfg.find("ACTION0=603"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("ACTION1=30"), std::string::npos) << cfg;
}

}  // namespace
