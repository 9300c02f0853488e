// The kept campaign in the real game, played by scripts in a run directory of its own and started
// again between the scripts: the shop keeps the campaign, a new start offers "Continue" and continues
// with the same mission, credits and missiles; "New Game" replaces the record only at the shop after
// its first flight; a damaged record is told in the log and ignored; winning the campaign removes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/episode/episode.h"
#include "tests/support/game_process.h"
#include "tests/support/run_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr char Settings[] =
    "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n"
    "Setup=vyrConfig\nEXE=Korvathel\n[Korvathel]\nCheats=1\n";

// The title menu's controls and the shop's, in the 1280 x 1024 screen with y upward.
constexpr char ClickNewGame[] = "point 650 310";
constexpr char ClickContinue[] = "point 650 415";

// A script line at a frame.
std::string At(int frame, const std::string& what) {
  return std::to_string(frame) + " " + what + "\n";
}

// From the shop: a jump to the mission, self destruction in flight and the loss's continue, back to
// the shop of the same mission with half the credits; the frames from `from` to `from + 420`.
std::string LoseMission(int from, int mission) {
  std::string s = At(from, "console jumpto " + std::to_string(mission));
  for (int k = 0; k < 22; ++k) s += At(from + 90 + 6 * k, "tap 63");
  s += At(from + 380, "point 1120 125") + At(from + 382, "click 0");
  return s;
}

struct Report {
  std::string scene, kinds, difficulty;
  int credits = -1, missiles = -1, mission = -1, ammo = -1, armour = -1;
};

std::vector<Report> Reports(const std::string& out) {
  std::vector<Report> reports;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("state ", 0) != 0) continue;
    Report r;
    std::istringstream words(line.substr(6));
    for (std::string w; words >> w;) {
      const auto eq = w.find('=');
      const std::string key = w.substr(0, eq), value = w.substr(eq + 1);
      if (key == "scene") r.scene = value;
      if (key == "kinds") r.kinds = value;
      if (key == "credits") r.credits = std::stoi(value);
      if (key == "missiles") r.missiles = std::stoi(value);
      if (key == "mission") r.mission = std::stoi(value);
      if (key == "ammo") r.ammo = std::stoi(value);
      if (key == "armour") r.armour = std::stoi(value);
      if (key == "difficulty") r.difficulty = value;
    }
    reports.push_back(r);
  }
  return reports;
}

class KeptCampaign : public ::testing::Test {
 protected:
  KeptCampaign() : dir_("korvathel_kept") {
    fs::create_directory_symlink(fs::path(VYR_BUILD_RUN_DIR) / "base", dir_.Path() / "base");
    dir_.Write("vyr.cfg", Settings);
  }

  // Starts the game with the script; its reports, with the log and the exit status kept.
  std::vector<Report> Play(const std::string& script, const std::vector<std::string>& extra = {}) {
    dir_.Write("script.txt", script);
    std::error_code ignored;
    fs::remove(dir_.File("stdout.txt"), ignored);
    std::vector<std::string> args = {"--script", "script.txt", "--frame-ms", "20", "--resolution", "640x480"};
    args.insert(args.end(), extra.begin(), extra.end());
    status_ = test_support::RunGame(dir_, args, 300);
    log_ = dir_.Read("output.html");
    return Reports(dir_.Read("stdout.txt"));
  }

  // The record files in the run directory.
  std::vector<fs::path> Records() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("campaign-", 0) == 0 && entry.path().extension() == ".sav")
        found.push_back(entry.path());
    }
    return found;
  }
  std::string Record() const {
    const std::vector<fs::path> records = Records();
    return records.size() == 1 ? dir_.Read(records[0].filename().string()) : "";
  }

  // A new game with ten dumbfire missiles bought, mission 3 lost and continued: the shop of mission 3
  // kept, then the program quits there.
  Report KeepThirdMission() {
    const std::string script = At(10, ClickNewGame) + At(12, "click 0") + At(30, "point 250 862") +
                               At(32, "click 0") + At(40, "point 716 453") + At(42, "click 0") +
                               At(46, "point 1087 420") + At(48, "click 0") + At(55, "report") +
                               LoseMission(60, 2) + At(500, "report") + At(510, "quit");
    const std::vector<Report> r = Play(script);
    EXPECT_EQ(status_, 0);
    if (r.size() != 2u) {
      ADD_FAILURE() << log_;
      return {};
    }
    EXPECT_EQ(r[0].kinds, "10,0,0,0") << "ten dumbfire missiles bought";
    EXPECT_EQ(r[1].scene, "shop");
    EXPECT_EQ(r[1].mission, 2);
    EXPECT_EQ(r[1].credits, r[0].credits / 2) << "a lost mission halves the credits";
    return r[1];
  }

  frame_test::RunDir dir_;
  int status_ = -1;
  std::string log_;
};

TEST_F(KeptCampaign, ContinueAfterAQuitHasTheSameMissionCreditsAndMissiles) {
  EXPECT_TRUE(Records().empty());
  const Report kept = KeepThirdMission();
  ASSERT_EQ(Records().size(), 1u) << "the shop keeps the campaign";
  const std::string record = Record();
  EXPECT_EQ(record.rfind("Korvathel campaign 1\n", 0), 0u) << record;
  EXPECT_NE(record.find("\nmission 2\n"), std::string::npos) << record;
  EXPECT_NE(record.find("\ncredits " + std::to_string(kept.credits) + "\n"), std::string::npos) << record;

  // Started again: Continue leads to the kept shop.
  std::vector<Report> r = Play(At(10, "report") + At(20, ClickContinue) + At(22, "click 0") +
                               At(60, "report") + At(62, "tap 1") + At(66, "texts") + At(70, "quit"));
  ASSERT_EQ(status_, 0);
  ASSERT_EQ(r.size(), 2u) << log_;
  EXPECT_EQ(r[0].scene, "menu");
  EXPECT_EQ(r[1].scene, "shop");
  EXPECT_EQ(r[1].mission, kept.mission);
  EXPECT_EQ(r[1].credits, kept.credits);
  EXPECT_EQ(r[1].ammo, kept.ammo);
  EXPECT_EQ(r[1].kinds, kept.kinds);
  EXPECT_NE(log_.find("Continuing the kept campaign at mission 3 with " + std::to_string(kept.credits) +
                      " credits."),
            std::string::npos);
  // Escape there asks, and says that Continue comes back.
  EXPECT_NE(log_.find("Continue on the title menu brings you back here."), std::string::npos) << log_;
  EXPECT_EQ(log_.find("Your credits, missiles and mission are lost."), std::string::npos) << log_;

  // New Game starts afresh and its first shop keeps nothing: the record still holds mission 3.
  r = Play(At(10, ClickNewGame) + At(12, "click 0") + At(40, "report") + At(42, "tap 1") + At(46, "texts") +
           At(50, "quit"));
  ASSERT_EQ(r.size(), 1u) << log_;
  EXPECT_EQ(r[0].mission, 0);
  EXPECT_EQ(r[0].credits, 200000);
  EXPECT_EQ(Record(), record);
  // Quitting this shop would lose the new game: the question says so.
  EXPECT_NE(log_.find("Your credits, missiles and mission are lost."), std::string::npos) << log_;

  // Once the new game has flown, its shop replaces the record.
  r = Play(At(10, ClickNewGame) + At(12, "click 0") + LoseMission(30, 0) + At(470, "report") +
           At(480, "quit"));
  ASSERT_EQ(r.size(), 1u) << log_;
  EXPECT_EQ(r[0].scene, "shop");
  EXPECT_EQ(r[0].mission, 0);
  EXPECT_EQ(r[0].credits, 100000);
  EXPECT_NE(Record().find("\nmission 0\ncredits 100000\n"), std::string::npos) << Record();
}

TEST_F(KeptCampaign, ADamagedRecordIsToldAndIgnoredAndTheGameStarts) {
  KeepThirdMission();
  ASSERT_EQ(Records().size(), 1u);
  const std::string name = Records()[0].filename().string();
  const std::string record = dir_.Read(name);
  struct Damage {
    const char* what;
    std::string bytes;
  };
  std::string edited = record;
  edited.replace(edited.find("\ncredits ") + 9, 1, "9");
  const Damage damages[] = {{"cut short", record.substr(0, record.size() / 2)},
                            {"edited", edited},
                            {"not text", std::string("\x7f"
                                                     "ELF\x02\x01\x01\0\0\0",
                                                     10)}};
  for (const Damage& d : damages) {
    dir_.Write(name, d.bytes);
    const std::vector<Report> r =
        Play(At(10, ClickContinue) + At(12, "click 0") + At(40, "report") + At(50, ClickNewGame) +
             At(52, "click 0") + At(80, "report") + At(90, "quit"));
    EXPECT_EQ(status_, 0) << d.what;
    ASSERT_EQ(r.size(), 2u) << d.what << "\n" << log_;
    EXPECT_EQ(r[0].scene, "menu") << d.what << ": no Continue to click";
    EXPECT_EQ(r[1].scene, "shop") << d.what << ": a new game starts";
    EXPECT_EQ(r[1].credits, 200000) << d.what;
    EXPECT_NE(log_.find("The kept campaign ./" + name + " is damaged"), std::string::npos) << d.what << log_;
    EXPECT_EQ(dir_.Read(name), d.bytes) << d.what << ": a fresh game's shop leaves the file as it was";
  }
}

TEST_F(KeptCampaign, WinningTheCampaignRemovesTheRecord) {
  Episode episode;
  LoadEpisode(std::string(VYR_BUILD_RUN_DIR) + "/base/episode1.kep", episode);
  ASSERT_FALSE(episode.missions.empty());
  const int last = static_cast<int>(episode.missions.size()) - 1;
  KeepThirdMission();
  ASSERT_EQ(Records().size(), 1u);
  // Continue, then the last mission flown with god mode and unlimited ammunition at full speed with the
  // gun held; a click every 100 frames at the won mission's continue.
  std::string script = At(10, ClickContinue) + At(12, "click 0") + At(40, "console godmode") +
                       At(41, "console madammo") + At(42, "console jumpto " + std::to_string(last)) +
                       At(80, "key 17 down");
  int frame = 100;
  for (; frame < 2000; frame += 100)
    script += At(frame, "point 1120 125") + At(frame + 1, "click 0") + At(frame + 5, "button 0 down") +
              At(frame + 95, "button 0 up");
  script += At(frame, "report") + At(frame + 10, "quit");
  const std::vector<Report> r = Play(script, {"--frame-ms", "200"});
  ASSERT_EQ(status_, 0);
  ASSERT_EQ(r.size(), 1u) << log_;
  EXPECT_EQ(r[0].scene, "victory");
  EXPECT_TRUE(Records().empty()) << Record();

  // Started again, there is nothing to continue.
  const std::vector<Report> again =
      Play(At(10, ClickContinue) + At(12, "click 0") + At(40, "report") + At(50, "quit"));
  ASSERT_EQ(again.size(), 1u) << log_;
  EXPECT_EQ(again[0].scene, "menu");
}

// The difficulty comes from the settings (a value out of range is told and read as normal), reaches the
// flight, and a kept campaign plays on at its own.
TEST_F(KeptCampaign, TheDifficultyComesFromTheSettingsAndTheKeptCampaign) {
  dir_.Write("vyr.cfg", std::string(Settings) + "Difficulty=7\n");
  std::vector<Report> r = Play(At(10, "report") + At(20, "quit"));
  ASSERT_EQ(r.size(), 1u) << log_;
  EXPECT_EQ(r[0].difficulty, "normal");
  EXPECT_NE(log_.find("Difficulty=7 is not 0 (easy), 1 (normal) or 2 (hard)"), std::string::npos) << log_;

  // The first mission flown by a pilot who touches nothing for two minutes: enemy fire costs more
  // armour the harder the game.
  const std::string idle = At(10, ClickNewGame) + At(12, "click 0") + At(30, "point 1150 100") +
                           At(32, "click 0") + At(2400, "report") + At(2410, "quit");
  int armour[3] = {};
  for (int d = 0; d < 3; ++d) {
    dir_.Write("vyr.cfg", std::string(Settings) + "Difficulty=" + std::to_string(d) + "\n");
    r = Play(idle, {"--frame-ms", "50"});
    ASSERT_EQ(r.size(), 1u) << log_;
    EXPECT_EQ(r[0].scene, "play");
    EXPECT_EQ(r[0].difficulty, d == 0 ? "easy" : d == 1 ? "normal" : "hard");
    armour[d] = r[0].armour;
  }
  std::printf("armour of an idle pilot after two minutes: easy %d, normal %d, hard %d\n", armour[0],
              armour[1], armour[2]);
  EXPECT_LT(armour[1], 100) << "enemy fire reaches an idle pilot";
  EXPECT_GT(armour[0], armour[1]) << "easy";
  EXPECT_LT(armour[2], armour[1]) << "hard";

  // Kept on hard, continued with easy chosen since: the campaign goes on at hard.
  dir_.Write("vyr.cfg", std::string(Settings) + "Difficulty=2\n");
  KeepThirdMission();
  EXPECT_NE(Record().find("\ndifficulty hard\n"), std::string::npos) << Record();
  dir_.Write("vyr.cfg", std::string(Settings) + "Difficulty=0\n");
  r = Play(At(10, "report") + At(20, ClickContinue) + At(22, "click 0") + At(60, "report") + At(70, "quit"));
  ASSERT_EQ(r.size(), 2u) << log_;
  EXPECT_EQ(r[0].difficulty, "easy");
  EXPECT_EQ(r[1].difficulty, "hard");
  EXPECT_NE(dir_.Read("vyr.cfg").find("Difficulty=2"), std::string::npos) << dir_.Read("vyr.cfg");
}

}  // namespace
