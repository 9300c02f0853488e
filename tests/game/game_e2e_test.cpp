// The Korvathel program played by an input script in a temporary run directory, on the real device
// (llvmpipe, off-screen), the real OpenAL null device and real input events: buying missiles, flying,
// quitting from play with Escape and yes, a new game, rebinding an action in the options, and what
// the log and the settings file hold afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "tests/frame/run_dir.h"

namespace {

namespace fs = std::filesystem;

struct State {
  std::string scene;
  int credits = -1, missiles = -1, mission = -1, fog = -1, paused = -1;
  int god = -1, madammo = -1, moolah = -1;
};

// The "state ..." lines the script's report events printed, in order.
std::vector<State> States(const std::string& out) {
  std::vector<State> states;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("state ", 0) != 0) continue;
    State s;
    std::istringstream words(line.substr(6));
    std::string w;
    while (words >> w) {
      const auto eq = w.find('=');
      const std::string key = w.substr(0, eq), value = w.substr(eq + 1);
      if (key == "scene") s.scene = value;
      if (key == "credits") s.credits = std::stoi(value);
      if (key == "missiles") s.missiles = std::stoi(value);
      if (key == "mission") s.mission = std::stoi(value);
      if (key == "fog") s.fog = std::stoi(value);
      if (key == "paused") s.paused = std::stoi(value);
      if (key == "god") s.god = std::stoi(value);
      if (key == "madammo") s.madammo = std::stoi(value);
      if (key == "moolah") s.moolah = std::stoi(value);
    }
    states.push_back(s);
  }
  return states;
}

// The "state ..." lines of the log's items.
std::vector<State> LoggedStates(const std::string& log) {
  std::string reports;
  for (const std::string& line : frame_test::LogLines(log)) {
    if (line.rfind("state ", 0) == 0) reports += line + "\n";
  }
  return States(reports);
}

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// A pixel of an uncompressed 24- or 32-bit bitmap file, counted from the top-left; nullopt when the
// file is not one or the point lies outside.
std::optional<Rgb> BitmapPixel(const std::string& bytes, double fx, double fy, int* width = nullptr) {
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
      v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
    return v;
  };
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  const std::uint32_t offset = u32(10);
  const auto w = static_cast<std::int32_t>(u32(18)), h = static_cast<std::int32_t>(u32(22));
  const int bpp = static_cast<unsigned char>(bytes[28]) | (static_cast<unsigned char>(bytes[29]) << 8);
  if (w <= 0 || h == 0 || (bpp != 24 && bpp != 32)) return std::nullopt;
  if (width) *width = w;
  const int rows = h < 0 ? -h : h;
  const int x = static_cast<int>(fx * w), y = static_cast<int>(fy * rows);
  if (x < 0 || x >= w || y < 0 || y >= rows) return std::nullopt;
  const std::size_t stride =
      (static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp / 8) + 3) & ~std::size_t{3};
  const std::size_t row = static_cast<std::size_t>(h > 0 ? rows - 1 - y : y);
  const std::size_t at =
      offset + row * stride + static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp / 8);
  if (at + 3 > bytes.size()) return std::nullopt;
  return Rgb{static_cast<unsigned char>(bytes[at + 2]), static_cast<unsigned char>(bytes[at + 1]),
             static_cast<unsigned char>(bytes[at])};
}

class GameRun : public ::testing::Test {
 protected:
  GameRun() : dir_("korvathel_e2e") {
    fs::copy(fs::path(VYR_BUILD_RUN_DIR) / "base", dir_.Path() / "base", fs::copy_options::recursive);
    dir_.Write("vyr.cfg",
               "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n"
               "Setup=vyrConfig\nEXE=Korvathel\n");
  }
  int Play(const std::string& script) {
    dir_.Write("script.txt", script);
    // The game runs one instance per user; runs of these tests in parallel take turns.
    const int lock = ::open((fs::temp_directory_path() / "korvathel_process_test.lock").c_str(),
                            O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    struct Unlock {
      int fd;
      ~Unlock() {
        if (fd >= 0) ::close(fd);
      }
    } unlock{lock};
    return frame_test::RunDir::Wait(dir_.Start(std::string(VYR_BUILD_RUN_DIR) + "/Korvathel",
                                               {"--script", "script.txt", "--frame-ms", "20"}, {}),
                                    300);
  }
  frame_test::RunDir dir_;
};

TEST_F(GameRun, BuyFlyQuitNewGameRebindAndSave) {
  const std::string script =
      "5 report\n"
      "10 point 650 310\n12 click 0\n"  // new game
      "30 report\n"
      "32 point 250 712\n34 click 0\n"   // homing missile
      "40 point 716 453\n42 click 0\n"   // 10 missiles
      "46 point 1087 420\n48 click 0\n"  // purchase
      "60 report\n"
      "62 point 1150 100\n64 click 0\n"  // go
      "90 report\n"
      "100 shot\n"
      "150 tap 1\n"  // Escape: "Really quit?"
      "160 report\n"
      "162 point 490 425\n164 click 0\n"  // yes
      "190 report\n"
      "192 point 650 205\n194 click 0\n"                                  // options
      "200 key 16 down\n200 point 740 775\n202 click 0\n206 key 16 up\n"  // rebind Speed Up to Q
      "210 point 995 595\n212 click 0\n"                                  // Vertex Fog
      "216 point 950 125\n218 click 0\n"                                  // save
      "230 report\n"
      "232 point 650 100\n234 click 0\n";  // quit
  ASSERT_EQ(Play(script), 0) << dir_.Read("stderr.txt");
  // The script's reports go to the log as items too.
  const std::string log = dir_.Read("output.html");
  std::string reports;
  for (const std::string& line : frame_test::LogLines(log)) {
    if (line.rfind("state ", 0) == 0) reports += line + "\n";
  }
  const std::vector<State> s = States(reports);
  ASSERT_EQ(s.size(), 7u) << reports;
  EXPECT_EQ(s[0].scene, "menu");
  EXPECT_EQ(s[0].credits, 200000);
  EXPECT_EQ(s[1].scene, "shop");
  EXPECT_EQ(s[2].credits, 0);  // 10 homing missiles at 20,000
  EXPECT_EQ(s[2].missiles, 10);
  EXPECT_EQ(s[3].scene, "play");
  EXPECT_EQ(s[3].mission, 0);
  EXPECT_EQ(s[4].paused, 1);
  EXPECT_EQ(s[5].scene, "menu");
  EXPECT_EQ(s[5].credits, 200000);
  EXPECT_EQ(s[5].missiles, 0);
  EXPECT_EQ(s[6].fog, 2);
  EXPECT_TRUE(dir_.Exists("Shot.bmp"));

  const std::string cfg = dir_.Read("vyr.cfg");
  EXPECT_NE(cfg.find("IsSetup=1"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("ACTION0=16"), std::string::npos) << cfg;
  for (const char* kept : {"ACTION1=30", "ACTION4=46", "ACTION8=256", "ACTION9=257", "Fog=2"}) {
    EXPECT_NE(cfg.find(kept), std::string::npos) << kept << "\n" << cfg;
  }
}

TEST_F(GameRun, CheatsFromTheConsoleReachTheGameAndTheScreen) {
  dir_.Write("vyr.cfg",
             "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n"
             "Setup=vyrConfig\nEXE=Korvathel\n[Korvathel]\nCheats=1\n");
  const std::string script =
      "5 report\n"
      "10 console godmode\n12 console madammo\n14 console moolah\n"
      "16 report\n"
      "20 console jumpto 1\n"
      "60 report\n"
      "80 shot\n"
      "90 console jumpto 99\n"  // no such mission: the game stays where it is
      "100 report\n"
      "102 console godmode\n"
      "104 report\n"
      "110 quit\n";
  ASSERT_EQ(Play(script), 0) << dir_.Read("stderr.txt");
  const std::string log = dir_.Read("output.html");
  // Every model and font the play scene drew with was found.
  EXPECT_EQ(log.find("could not be loaded"), std::string::npos);
  EXPECT_EQ(log.find("Font not available"), std::string::npos);
  const std::vector<State> s = LoggedStates(log);
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].god, 0);
  EXPECT_EQ(s[0].credits, 200000);
  EXPECT_EQ(s[1].god, 1);
  EXPECT_EQ(s[1].madammo, 1);
  EXPECT_EQ(s[1].moolah, 1);
  EXPECT_EQ(s[1].credits, 200000 + 10000000);
  EXPECT_EQ(s[2].scene, "play");
  EXPECT_EQ(s[2].mission, 1);
  EXPECT_EQ(s[3].scene, "play");
  EXPECT_EQ(s[3].mission, 1);
  EXPECT_EQ(s[4].god, 0);

  // The shot shows the play scene drawn: the armour bar in god mode's yellow at its place on the HUD
  // (centred at 143, 981 of the 1280 x 1024 screen, y up), and a world that is not one flat colour.
  const std::string shot = dir_.Read("Shot.bmp");
  int width = 0;
  const std::optional<Rgb> bar = BitmapPixel(shot, 150.0 / 1280.0, 1.0 - 981.0 / 1024.0, &width);
  ASSERT_TRUE(bar.has_value()) << "no readable screenshot";
  EXPECT_GT(bar->r, 150);
  EXPECT_GT(bar->g, 150);
  EXPECT_LT(bar->b, 100);
  std::set<std::tuple<int, int, int>> colours;
  for (int gy = 1; gy < 20; ++gy) {
    for (int gx = 1; gx < 20; ++gx) {
      if (const auto p = BitmapPixel(shot, gx / 20.0, gy / 20.0)) colours.insert({p->r, p->g, p->b});
    }
  }
  // A screen with nothing drawn but the clear colour and the HUD gives a handful of colours.
  EXPECT_GT(colours.size(), 12u) << "the play screen is nearly one colour";
}

TEST_F(GameRun, FirstMissionWonWithCheatsPaysBonusesAndLeadsToTheShop) {
  dir_.Write("vyr.cfg",
             "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n"
             "Setup=vyrConfig\nEXE=Korvathel\n[Korvathel]\nCheats=1\n");
  const std::string script =
      "20 console godmode\n22 console madammo\n"
      "30 point 650 310\n32 click 0\n"        // new game
      "60 point 1150 100\n62 click 0\n"       // go, no missiles bought
      "100 key 17 down\n110 button 0 down\n"  // full speed, gun held down
      "2000 report\n"
      "2002 button 0 up\n"
      "2010 point 1050 137\n2012 click 0\n"  // continue
      "2060 report\n"
      "2070 quit\n";
  ASSERT_EQ(Play(script), 0) << dir_.Read("stderr.txt");
  const std::vector<State> s = LoggedStates(dir_.Read("output.html"));
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].scene, "play");
  EXPECT_EQ(s[0].mission, 0);
  // Kills pay during the flight and the win adds the ammunition, missile and kill-ratio bonuses.
  EXPECT_GT(s[0].credits, 200000 + 2000 * 10);
  EXPECT_EQ(s[1].scene, "shop");
  EXPECT_EQ(s[1].mission, 1);
  EXPECT_EQ(s[1].credits, s[0].credits);
}

TEST_F(GameRun, CheatsNeedTheSetting) {
  const std::string script = "5 console godmode\n7 console moolah\n10 report\n12 quit\n";
  ASSERT_EQ(Play(script), 0) << dir_.Read("stderr.txt");
  const std::vector<State> s = LoggedStates(dir_.Read("output.html"));
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].god, 0);
  EXPECT_EQ(s[0].moolah, 0);
  EXPECT_EQ(s[0].credits, 200000);
}

}  // namespace
