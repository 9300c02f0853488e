// The Korvathel program played by an input script in a temporary run directory, on the real device
// (llvmpipe, off-screen), the real OpenAL null device and real input events: buying missiles, flying,
// quitting from play with Escape and yes, a new game, rebinding an action in the options, and what
// the log and the settings file hold afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/frame/run_dir.h"

namespace {

namespace fs = std::filesystem;

struct State {
  std::string scene;
  int credits = -1, missiles = -1, mission = -1, fog = -1, paused = -1;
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
    }
    states.push_back(s);
  }
  return states;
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

}  // namespace
