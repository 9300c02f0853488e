// The Korvathel program played by an input script in a temporary run directory, on the real device
// (llvmpipe, off-screen), the real OpenAL null device and real input events: buying missiles, winning
// a mission, losing one and continuing, quitting from play with Escape and yes, a new game, rebinding
// an action in the options, the whole campaign to the victory scene, the timed demo, and what the
// log, the screen texts and the settings file hold afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "tests/support/run_dir.h"

namespace {

namespace fs = std::filesystem;

struct State {
  std::string scene, kinds;
  int credits = -1, ammo = -1, missiles = -1, mission = -1, fog = -1, paused = -1;
  int god = -1, madammo = -1, moolah = -1;
  // The screen texts of the frame before, when the script asked for them right after the report.
  std::vector<std::string> texts;

  bool Shows(const std::string& text) const {
    for (const std::string& t : texts)
      if (t == text) return true;
    return false;
  }
  // The number after "$" in the shown text that starts with the prefix, or -1.
  int Amount(const std::string& prefix) const {
    for (const std::string& t : texts) {
      if (t.rfind(prefix, 0) == 0 && t.size() > prefix.size() && t[prefix.size()] == '$')
        return std::stoi(t.substr(prefix.size() + 1));
    }
    return -1;
  }
};

// The "state ..." lines the script's report events printed, in order, each with the "text ..." lines
// that follow it.
std::vector<State> States(const std::string& out) {
  std::vector<State> states;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("text ", 0) == 0 && !states.empty()) states.back().texts.push_back(line.substr(5));
    if (line.rfind("state ", 0) != 0) continue;
    State s;
    std::istringstream words(line.substr(6));
    std::string w;
    while (words >> w) {
      const auto eq = w.find('=');
      const std::string key = w.substr(0, eq), value = w.substr(eq + 1);
      if (key == "scene") s.scene = value;
      if (key == "credits") s.credits = std::stoi(value);
      if (key == "ammo") s.ammo = std::stoi(value);
      if (key == "kinds") s.kinds = value;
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

// The "state ..." and "text ..." lines of the log's items.
std::vector<State> LoggedStates(const std::string& log) {
  std::string reports;
  for (const std::string& line : frame_test::LogLines(log)) {
    if (line.rfind("state ", 0) == 0 || line.rfind("text ", 0) == 0) reports += line + "\n";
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
  // Plays the script with a 20 ms frame unless other options are given; the program's exit status.
  int Play(const std::string& script, std::vector<std::string> options = {"--frame-ms", "20"}) {
    if (!script.empty()) dir_.Write("script.txt", script);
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
    if (!script.empty()) {
      options.insert(options.begin(), "script.txt");
      options.insert(options.begin(), "--script");
    }
    return frame_test::RunDir::Wait(dir_.Start(std::string(VYR_BUILD_RUN_DIR) + "/Korvathel", options, {}),
                                    480);
  }
  frame_test::RunDir dir_;
};

// Twenty-two presses of Self Destruct, one every 6 frames (the action repeats at most every 100 ms).
std::string SelfDestructTaps(int from) {
  std::string taps;
  for (int k = 0; k < 22; ++k) taps += std::to_string(from + 6 * k) + " tap 63\n";
  return taps;
}

// No cheats: missiles bought, the first mission won by holding speed and the gun, the second lost by
// self destruction and continued at half the credits, play left with Escape and yes, a new game, the
// options changed and saved.
TEST_F(GameRun, WinLoseContinueQuitNewGameRebindAndSave) {
  const std::string script =
      "5 report\n"
      "10 point 650 310\n12 click 0\n"  // new game
      "30 report\n"
      "32 point 250 862\n34 click 0\n"   // dumbfire missile
      "40 point 716 453\n42 click 0\n"   // 10 missiles
      "46 point 1087 420\n48 click 0\n"  // purchase
      "55 shot\n"                        // Shot.bmp: the shop
      "60 report\n"
      "62 point 1120 125\n64 click 0\n"  // go
      "90 report\n"
      "100 key 17 down\n110 button 0 down\n"  // full speed, gun held down
      "300 click 1\n400 click 1\n"            // two missiles
      "450 report\n"
      "460 shot\n"  // Shot0.bmp: in flight
      "4600 report\n4600 texts\n"
      "4601 shot\n"  // Shot1.bmp: the mission won
      "4602 button 0 up\n4604 key 17 up\n"
      "4610 point 1120 125\n4612 click 0\n"  // continue
      "4640 report\n"
      "4650 click 0\n"  // go: the second mission
      "4680 report\n" +
      SelfDestructTaps(4700) +
      "4890 report\n4890 texts\n"
      "4891 shot\n"     // Shot2.bmp: the mission lost
      "4900 click 0\n"  // continue
      "4930 report\n"
      "4940 click 0\n"  // go: the second mission again
      "4970 report\n"
      "4980 tap 1\n"  // Escape: "Really quit?"
      "4990 report\n4990 texts\n"
      "4992 point 490 425\n4994 click 0\n"  // yes
      "5020 report\n"
      "5022 point 650 310\n5024 click 0\n"  // new game
      "5050 report\n"
      "5052 tap 1\n"                        // Escape: "Really quit?"
      "5060 point 560 355\n5062 click 0\n"  // yes: back to the title
      "5080 report\n"
      "5082 point 650 205\n5084 click 0\n"                                    // options
      "5090 shot\n"                                                           // Shot3.bmp: the options
      "5092 key 16 down\n5092 point 700 680\n5094 click 0\n5098 key 16 up\n"  // rebind Speed Up to Q
      "5100 point 925 545\n5102 click 0\n"                                    // Vertex Fog
      "5106 point 950 125\n5108 click 0\n"                                    // save
      "5120 report\n"
      "5122 point 650 100\n5124 click 0\n";  // quit
  ASSERT_EQ(Play(script, {"--frame-ms", "20", "--resolution", "640x480"}), 0) << dir_.Read("stderr.txt");
  const std::string log = dir_.Read("output.html");
  const std::vector<State> s = LoggedStates(log);
  ASSERT_EQ(s.size(), 16u) << log;
  const State &title = s[0], &shop = s[1], &bought = s[2], &flying = s[3], &fired = s[4], &won = s[5],
              &shop2 = s[6], &second = s[7], &lost = s[8], &shop2Again = s[9], &secondAgain = s[10],
              &asking = s[11], &leftPlay = s[12], &newGame = s[13], &backToTitle = s[14], &saved = s[15];
  EXPECT_EQ(title.scene, "menu");
  EXPECT_EQ(title.credits, 200000);

  EXPECT_EQ(shop.scene, "shop");
  EXPECT_EQ(bought.credits, 200000 - 10 * 7500);
  EXPECT_EQ(bought.missiles, 10);
  EXPECT_EQ(bought.kinds, "10,0,0,0");

  EXPECT_EQ(flying.scene, "play");
  EXPECT_EQ(flying.mission, 0);
  EXPECT_EQ(flying.ammo, 2000);
  EXPECT_EQ(fired.missiles, 8);

  // Won: the HUD shows the bonuses, which are the ammunition, the rockets left and the kill ratio,
  // and the credits are the total it shows.
  EXPECT_TRUE(won.Shows("You win!")) << log;
  EXPECT_EQ(won.Amount("Ammo Bonus: "), won.ammo * 10);
  EXPECT_EQ(won.Amount("Rocket Bonus: "), 8 * 100);
  const int killBonus = won.Amount("Kill Ratio Bonus: ");
  EXPECT_GT(killBonus, 0);
  EXPECT_LE(killBonus, 10000);
  EXPECT_EQ(won.Amount("Total Credits: "), won.credits);
  // Kills paid during the flight on top of the bonuses.
  EXPECT_GT(won.credits, bought.credits + won.ammo * 10 + 800 + killBonus);

  EXPECT_EQ(shop2.scene, "shop");
  EXPECT_EQ(shop2.mission, 1);
  EXPECT_EQ(shop2.credits, won.credits);
  EXPECT_EQ(second.scene, "play");
  EXPECT_EQ(second.mission, 1);
  EXPECT_EQ(second.ammo, std::min(won.ammo + 2000, 4000));

  EXPECT_TRUE(lost.Shows("Game Over!")) << log;
  EXPECT_EQ(lost.mission, 1);
  EXPECT_EQ(shop2Again.scene, "shop");
  EXPECT_EQ(shop2Again.mission, 1);
  EXPECT_EQ(shop2Again.credits, lost.credits / 2);
  EXPECT_EQ(shop2Again.missiles, 8);
  EXPECT_EQ(secondAgain.scene, "play");
  EXPECT_EQ(secondAgain.mission, 1);

  EXPECT_EQ(asking.paused, 1);
  EXPECT_TRUE(asking.Shows("Really quit?")) << log;
  EXPECT_TRUE(asking.Shows("Paused!")) << log;
  EXPECT_EQ(leftPlay.scene, "menu");

  EXPECT_EQ(newGame.scene, "shop");
  EXPECT_EQ(newGame.credits, 200000);
  EXPECT_EQ(newGame.missiles, 0);
  EXPECT_EQ(newGame.mission, 0);
  EXPECT_EQ(backToTitle.scene, "menu");
  EXPECT_EQ(saved.scene, "menu");
  EXPECT_EQ(saved.fog, 2);

  // In flight the armour bar is drawn full and green at its place on the HUD (centred at 143, 981 of
  // the 1280 x 1024 screen, y up).
  const std::optional<Rgb> bar = BitmapPixel(dir_.Read("Shot0.bmp"), 150.0 / 1280.0, 1.0 - 981.0 / 1024.0);
  ASSERT_TRUE(bar.has_value()) << "no readable screenshot in flight";
  EXPECT_GT(bar->g, 150);
  EXPECT_LT(bar->r, 100);
  // The first mission's grass floor fills the lower right of the screen and its day sky the upper
  // right: most samples there are green or blue first.
  const std::string flight = dir_.Read("Shot0.bmp");
  int grass = 0, sky = 0, samples = 0;
  for (int gy = 0; gy < 5; ++gy) {
    for (int gx = 0; gx < 8; ++gx) {
      ++samples;
      const double x = 0.55 + 0.05 * gx;
      if (const auto p = BitmapPixel(flight, x, 0.78 + 0.04 * gy); p && p->g > p->r && p->g > p->b) ++grass;
      if (const auto p = BitmapPixel(flight, x, 0.02 + 0.04 * gy); p && p->b > p->r && p->b > p->g) ++sky;
    }
  }
  EXPECT_GT(grass * 4, samples * 3) << "the floor is not drawn in its texture's colours";
  EXPECT_GT(sky * 4, samples * 3) << "the sky is not drawn";
  for (const char* shot : {"Shot.bmp", "Shot1.bmp", "Shot2.bmp", "Shot3.bmp"})
    EXPECT_TRUE(dir_.Exists(shot)) << shot;

  const std::string cfg = dir_.Read("vyr.cfg");
  EXPECT_NE(cfg.find("IsSetup=1"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("ACTION0=16"), std::string::npos) << cfg;
  for (const char* kept : {"ACTION1=30", "ACTION4=46", "ACTION8=256", "ACTION9=257", "Fog=2"}) {
    EXPECT_NE(cfg.find(kept), std::string::npos) << kept << "\n" << cfg;
  }
}

// With god mode and unlimited ammunition, every mission flown at full speed with the gun held; one
// click at the spot shared by the won mission's Continue and the shop's Go every 100 frames moves on.
TEST_F(GameRun, WholeCampaignWithCheatsEndsInTheVictoryScene) {
  dir_.Write("vyr.cfg",
             "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n"
             "Setup=vyrConfig\nEXE=Korvathel\n[Korvathel]\nCheats=1\n");
  std::string script = "5 console godmode\n6 console madammo\n10 point 650 310\n12 click 0\n20 key 17 down\n";
  int frame = 40;
  for (; frame < 7000; frame += 100) {
    const std::string f = std::to_string(frame);
    script += f + " report\n" + f + " point 1120 125\n" + std::to_string(frame + 1) + " click 0\n" +
              std::to_string(frame + 5) + " button 0 down\n" + std::to_string(frame + 95) + " button 0 up\n";
  }
  script += std::to_string(frame) + " report\n" + std::to_string(frame) + " texts\n" +
            std::to_string(frame + 1) + " shot\n" + std::to_string(frame + 2) + " tap 1\n" +
            std::to_string(frame + 20) + " report\n" + std::to_string(frame + 22) + " quit\n";
  // Long frames keep the run short: eight missions of one to two minutes each.
  ASSERT_EQ(Play(script, {"--frame-ms", "200", "--resolution", "640x480"}), 0) << dir_.Read("stderr.txt");
  const std::string log = dir_.Read("output.html");
  const std::vector<State> s = LoggedStates(log);
  ASSERT_GE(s.size(), 3u);

  // Every mission was flown, in order, and each paid something.
  std::vector<int> flown;
  std::vector<int> creditsAtStart;
  for (const State& st : s) {
    if (st.scene == "play" && (flown.empty() || flown.back() != st.mission)) {
      flown.push_back(st.mission);
      creditsAtStart.push_back(st.credits);
    }
  }
  EXPECT_EQ(flown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  for (std::size_t k = 1; k < creditsAtStart.size(); ++k) EXPECT_GT(creditsAtStart[k], creditsAtStart[k - 1]);

  const State& end = s[s.size() - 2];
  EXPECT_EQ(end.scene, "victory");
  EXPECT_EQ(end.mission, 8);
  EXPECT_TRUE(end.Shows("YOU WIN!")) << log;
  EXPECT_TRUE(
      end.Shows("Congratulations, you've won and your score is $" + std::to_string(end.credits) + "."))
      << log;
  EXPECT_GT(end.credits, creditsAtStart.back());
  EXPECT_EQ(s.back().scene, "menu") << "Escape leaves the victory scene for the title";
  EXPECT_TRUE(dir_.Exists("Shot.bmp"));
}

// The timed demo flies the last mission on its own and prints its statistics; bad options are refused.
TEST_F(GameRun, TimedDemoPrintsFrameStatisticsAtTheAskedResolution) {
  ASSERT_EQ(Play("", {"--timedemo", "--mission", "5", "--frames", "40", "--resolution", "320x240", "--trace",
                      "trace.tsv"}),
            0)
      << dir_.Read("stderr.txt");
  const std::string out = dir_.Read("stdout.txt");
  EXPECT_NE(out.find("timedemo 320x240 frames=39\n"), std::string::npos) << out;
  for (const char* line : {"\nmission: 5 ", "\nfirst frame ms: ", "\nframe ms: mean ",
                           "\nmain thread cpu ms: mean ", "\nscene work ms: mean ", "\npeak memory: "}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }
  // Everything the flight draws was built while the loading screen showed.
  EXPECT_NE(out.find("\nprograms built in flight: 0\n"), std::string::npos) << out;
  // The trace has a heading and one line per measured frame.
  const std::string trace = dir_.Read("trace.tsv");
  EXPECT_EQ(trace.rfind("frame\tframe_ms\tcpu_ms\tscene_ms\tdrawn\n0\t", 0), 0u) << trace.substr(0, 80);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 40);
  const std::vector<std::vector<std::string>> refused = {
      {"--resolution", "10x10"}, {"--resolution", "800"}, {"--frames", "0"}, {"--seed", "-1"}, {"--mystery"}};
  for (const auto& options : refused) EXPECT_EQ(Play("", options), 2) << options[0];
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
      "4600 report\n"
      "4602 button 0 up\n"
      "4610 point 1050 137\n4612 click 0\n"  // continue
      "4660 report\n"
      "4670 quit\n";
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

// A player opens the console with its activator key (the "`" character), types the cheat and
// presses Return; the console closes with the same key.
TEST_F(GameRun, CheatsTypedIntoTheConsoleTakeEffect) {
  dir_.Write("vyr.cfg",
             "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n"
             "Setup=vyrConfig\nEXE=Korvathel\n[Korvathel]\nCheats=1\n");
  const std::string script =
      "5 report\n10 text `\n20 text moolah\n30 tap 28\n40 report\n50 text `\n"
      "60 text godmode\n70 tap 28\n80 report\n82 quit\n";
  ASSERT_EQ(Play(script, {"--frame-ms", "20", "--resolution", "640x480"}), 0) << dir_.Read("stderr.txt");
  const std::vector<State> s = LoggedStates(dir_.Read("output.html"));
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].moolah, 0);
  EXPECT_EQ(s[1].moolah, 1);
  EXPECT_EQ(s[1].credits, 200000 + 10000000);
  EXPECT_EQ(s[2].god, 0) << "typed after the console was closed again, the line went nowhere";
}

// Escape closes the open console and does nothing else: the shop stays, with its credits.
TEST_F(GameRun, EscapeThatClosesTheConsoleStaysWithTheConsole) {
  const std::string script =
      "10 point 650 310\n12 click 0\n40 report\n50 text `\n60 key 1 down\n66 key 1 up\n80 report\n"
      "90 key 1 down\n96 key 1 up\n100 point 560 355\n102 click 0\n110 report\n112 quit\n";
  ASSERT_EQ(Play(script), 0) << dir_.Read("stderr.txt");
  const std::vector<State> s = LoggedStates(dir_.Read("output.html"));
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].scene, "shop");
  EXPECT_EQ(s[1].scene, "shop") << "the Escape that closed the console also left the shop";
  EXPECT_EQ(s[2].scene, "menu") << "the next Escape is the shop's, and its yes leaves";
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
