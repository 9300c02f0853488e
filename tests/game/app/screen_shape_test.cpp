// The game on a 1920 x 1080 back buffer, with the virtual screen kept at its 5:4 shape and stretched:
// the title menu's bars, the flight view filling the screen and the HUD in the screen's corners, read
// from the game's own screenshots.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/episode/episode.h"
#include "tests/support/game_process.h"
#include "tests/support/run_dir.h"

namespace {

namespace fs = std::filesystem;

// A 24-bit bottom-up bitmap as the game writes it.
struct Bitmap {
  std::string bytes;
  int width = 0, height = 0;

  explicit Bitmap(std::string file) : bytes(std::move(file)) {
    if (bytes.size() < 54 || bytes[0] != 'B') return;
    auto u32 = [&](std::size_t at) {
      std::uint32_t v = 0;
      for (int k = 3; k >= 0; --k)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
      return v;
    };
    width = static_cast<int>(u32(18));
    height = static_cast<int>(u32(22));
  }
  // Red, green, blue of the pixel x, y counted from the top-left.
  void At(int x, int y, int& r, int& g, int& b) const {
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    const std::size_t at =
        54 + static_cast<std::size_t>(height - 1 - y) * stride + static_cast<std::size_t>(x) * 3;
    b = static_cast<unsigned char>(bytes[at]);
    g = static_cast<unsigned char>(bytes[at + 1]);
    r = static_cast<unsigned char>(bytes[at + 2]);
  }
  // Pixels of the rectangle that are not black.
  int Lit(int x0, int y0, int x1, int y1) const {
    int lit = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2) {
        int r, g, b;
        At(x, y, r, g, b);
        if (r + g + b > 24) ++lit;
      }
    return lit;
  }
  // Pixels of the rectangle that are plainly green (the armour bar at full armour).
  int Green(int x0, int y0, int x1, int y1) const {
    int green = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        int r, g, b;
        At(x, y, r, g, b);
        if (g > 200 && r < 60 && b < 60) ++green;
      }
    return green;
  }
};

// The game's script run on a 1920 x 1080 back buffer.
int RunWide(const frame_test::RunDir& dir) {
  return test_support::RunGame(dir,
                               {"--script", "script.txt", "--frame-ms", "20", "--resolution", "1920x1080"});
}

// A screenshot kept for looking at by hand when asked to (VYR_KEEP_SHOTS names the folder).
void KeepShot(const frame_test::RunDir& dir, const char* shot, const std::string& as) {
  if (const char* keep = std::getenv("VYR_KEEP_SHOTS"))
    fs::copy_file(dir.File(shot), std::string(keep) + "/" + as, fs::copy_options::overwrite_existing);
}

// The title menu, a new game through the shop into the first mission, a screenshot in flight.
void Shots(int keepAspect, Bitmap& title, Bitmap& flight) {
  frame_test::RunDir dir("korvathel_shape_" + std::to_string(keepAspect));
  fs::create_directory_symlink(fs::path(VYR_BUILD_RUN_DIR) / "base", dir.Path() / "base");
  dir.Write("vyr.cfg",
            "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\nKeepAspect=" +
                std::to_string(keepAspect) + "\n");
  dir.Write("script.txt",
            "5 shot\n"
            "10 point 650 310\n12 click 0\n"   // new game
            "30 point 1120 125\n32 click 0\n"  // go
            "80 shot\n"
            "82 tap 1\n84 point 490 425\n86 click 0\n"  // Escape, yes
            "110 point 650 100\n112 click 0\n");        // quit
  EXPECT_EQ(RunWide(dir), 0) << dir.Read("stderr.txt");
  title = Bitmap(dir.Read("Shot.bmp"));
  flight = Bitmap(dir.Read("Shot0.bmp"));
  KeepShot(dir, "Shot.bmp", "title_keep" + std::to_string(keepAspect) + ".bmp");
  KeepShot(dir, "Shot0.bmp", "flight_keep" + std::to_string(keepAspect) + ".bmp");
}

TEST(ScreenShape, KeptShapeHasBarsInMenusAndFillsTheScreenInFlight) {
  Bitmap title(""), flight("");
  Shots(1, title, flight);
  ASSERT_EQ(title.width, 1920);
  ASSERT_EQ(flight.width, 1920);
  // The 5:4 picture is 1350 wide from x = 285: the bars beside it keep the clear colour.
  EXPECT_EQ(title.Lit(0, 0, 280, 1080), 0);
  EXPECT_EQ(title.Lit(1640, 0, 1920, 1080), 0);
  EXPECT_GT(title.Lit(285, 0, 1635, 1080), 1000);
  // In flight the world reaches both edges, and the armour bar sits in the screen's top-left corner
  // (about 45 to 205 pixels from the left edge, 20 to 70 from the top).
  EXPECT_GT(flight.Lit(0, 300, 200, 1080), 1000);
  EXPECT_GT(flight.Lit(1720, 300, 1920, 1080), 1000);
  EXPECT_GT(flight.Green(60, 30, 200, 60), 500);
  EXPECT_EQ(flight.Green(330, 30, 480, 60), 0);
}

TEST(ScreenShape, StretchedScreenFillsEverythingAsBefore) {
  Bitmap title(""), flight("");
  Shots(0, title, flight);
  ASSERT_EQ(title.width, 1920);
  EXPECT_GT(title.Lit(0, 0, 280, 1080), 1000);
  EXPECT_GT(title.Lit(1640, 0, 1920, 1080), 1000);
  // The armour bar stretched with the screen: 1.5 times as far from the left edge.
  EXPECT_GT(flight.Green(100, 30, 300, 60), 500);
}

// The won mission's picture keeps the 5:4 shape with bars beside it, as every other picture does:
// the live world no longer shows at its sides once it has faded in.
TEST(ScreenShape, WonPictureHasBarsBesideIt) {
  frame_test::RunDir dir("korvathel_shape_won");
  const fs::path base = dir.Path() / "base";
  fs::create_directory(base);
  for (const auto& entry : fs::directory_iterator(fs::path(VYR_BUILD_RUN_DIR) / "base")) {
    if (entry.path().filename() != "episode1.kep")
      fs::create_directory_symlink(entry.path(), base / entry.path().filename());
  }
  // The campaign with its first mission emptied of enemies: it is won on the first frame of flight.
  Episode episode;
  ASSERT_TRUE(LoadEpisode((fs::path(VYR_BUILD_RUN_DIR) / "base" / "episode1.kep").string(), episode).Ok());
  episode.missions.at(0).enemies.clear();
  ASSERT_TRUE(SaveEpisode((base / "episode1.kep").string(), episode).ok);
  dir.Write("vyr.cfg",
            "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\nKeepAspect=1\n");
  // The picture fades in over 5 s, 250 frames of 20 ms.
  dir.Write("script.txt",
            "10 point 650 310\n12 click 0\n"   // new game
            "30 point 1120 125\n32 click 0\n"  // go
            "340 shot\n350 quit\n");
  EXPECT_EQ(RunWide(dir), 0) << dir.Read("stderr.txt");
  const Bitmap won(dir.Read("Shot.bmp"));
  ASSERT_EQ(won.width, 1920);
  KeepShot(dir, "Shot.bmp", "won_keep1.bmp");
  EXPECT_EQ(won.Lit(0, 0, 280, 1080), 0);
  EXPECT_EQ(won.Lit(1640, 0, 1920, 1080), 0);
  EXPECT_GT(won.Lit(285, 0, 1635, 1080), 1000);
}

}  // namespace
