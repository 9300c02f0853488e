// Recorded sessions of the real game, played by scripts in run directories of their own: a flight on
// the real clock recorded with --record and played back with --script ends in the same state, frame
// for frame; the console starts a recording at the title menu and stops it; a recording that has
// nowhere to go is refused before the game starts; a recording plays with the difficulty and bindings
// it was made with, leaving the player's own settings alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_process.h"
#include "tests/support/run_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr char Settings[] =
    "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n"
    "Setup=vyrConfig\nEXE=Korvathel\n[Korvathel]\nCheats=1\n";

struct GameRun {
  int status = -1;
  std::string out, err, log;
};

GameRun Play(const frame_test::RunDir& dir, const std::vector<std::string>& args) {
  std::error_code ignored;
  fs::remove(dir.File("stdout.txt"), ignored);
  fs::remove(dir.File("stderr.txt"), ignored);
  GameRun run;
  run.status = test_support::RunGame(dir, args, 300);
  run.out = dir.Read("stdout.txt");
  run.err = dir.Read("stderr.txt");
  run.log = dir.Read("output.html");
  return run;
}

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

// A state line without its frame number.
std::string WithoutFrame(std::string line) {
  const std::size_t at = line.find("frame=");
  if (at == std::string::npos) return line;
  line.erase(at, line.find(' ', at) - at + 1);
  return line;
}

int Field(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(" " + key + "=");
  return at == std::string::npos ? -1 : std::stoi(line.substr(at + key.size() + 2));
}

class SessionRecording : public ::testing::Test {
 protected:
  SessionRecording() : dir_("korvathel_recording") {
    fs::create_directory_symlink(fs::path(VYR_BUILD_RUN_DIR) / "base", dir_.Path() / "base");
    dir_.Write("vyr.cfg", Settings);
  }
  frame_test::RunDir dir_;
};

// The first mission flown on the real clock at three times the speed: full speed, the gun held, a slide
// left and back, a rest with the gun quiet, reports along the way. Every frame's time is the machine's
// own, so only a recording that holds them (and the seed, and every event) plays back the same.
TEST_F(SessionRecording, ARecordedFlightPlaysBackToTheSameEnd) {
  dir_.Write("flight.txt",
             "2 console rate 3\n"
             "30 point 650 310\n32 click 0\n"   // new game
             "60 point 1150 100\n62 click 0\n"  // into the first mission
             "100 key 17 down\n110 button 0 down\n"
             "400 report\n"
             "500 key 30 down\n560 key 30 up\n600 key 32 down\n660 key 32 up\n"
             "800 report\n"
             "900 button 0 up\n1000 button 0 down\n"
             "1200 report\n1500 report\n1800 report\n1801 quit\n");
  const GameRun recorded = Play(dir_, {"--script", "flight.txt", "--record", "flight.rec"});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const std::vector<std::string> states = Lines(recorded.out, "state ");
  ASSERT_EQ(states.size(), 5u) << recorded.out;
  EXPECT_EQ(Field(states.back(), "mission"), 0);
  // Something happened that the replay has to repeat: credits earned or armour lost.
  EXPECT_TRUE(Field(states.back(), "credits") != 200000 || Field(states.back(), "armour") < 100)
      << states.back();

  const std::string recording = dir_.Read("flight.rec");
  EXPECT_EQ(Lines(recording, "0 seed ").size(), 1u) << recording.substr(0, 300);
  std::set<std::string> times;
  for (const std::string& line : Lines(recording, "")) {
    if (line.find(" time ") != std::string::npos) times.insert(line.substr(line.find(" time ")));
  }
  EXPECT_GT(times.size(), 10u) << "the frames of a real clock take times of their own";
  EXPECT_NE(recording.find("1801 quit"), std::string::npos);
  EXPECT_NE(recorded.log.find("Recording the session to flight.rec"), std::string::npos);

  const GameRun played = Play(dir_, {"--script", "flight.rec"});
  ASSERT_EQ(played.status, 0) << played.err;
  EXPECT_EQ(Lines(played.out, "state "), states) << "recorded:\n"
                                                 << recorded.out << "played:\n"
                                                 << played.out;
}

// A player opens the console, types "record console.rec" and Return: the session starts again at the
// title menu and is recorded until "stoprecord". Played back, the recording repeats it from the menu.
TEST_F(SessionRecording, TheConsoleStartsAndStopsARecording) {
  dir_.Write("session.txt",
             "5 console godmode\n"
             "10 text `\n20 text record console.rec\n30 tap 28\n"
             "60 report\n"
             "90 point 650 310\n92 click 0\n"     // new game
             "120 point 1150 100\n122 click 0\n"  // into the first mission
             "160 key 17 down\n170 button 0 down\n"
             "300 report\n"
             "400 key 30 down\n440 key 30 up\n"
             "600 report\n"
             "700 text `\n710 text stoprecord\n720 tap 28\n730 text `\n"
             "800 report\n810 quit\n");
  const GameRun session = Play(dir_, {"--script", "session.txt"});
  ASSERT_EQ(session.status, 0) << session.err;
  const std::vector<std::string> states = Lines(session.out, "state ");
  ASSERT_EQ(states.size(), 4u) << session.out;
  EXPECT_EQ(Field(states[0], "god"), 0) << "a recorded session starts without cheats";
  EXPECT_NE(states[0].find("scene=menu"), std::string::npos) << states[0];
  EXPECT_NE(states[2].find("scene=play"), std::string::npos) << states[2];
  EXPECT_NE(session.log.find("Recording the session to console.rec"), std::string::npos);
  EXPECT_NE(session.log.find("Recording ended: console.rec"), std::string::npos);

  const std::string recording = dir_.Read("console.rec");
  ASSERT_FALSE(recording.empty());
  EXPECT_EQ(recording.find("godmode"), std::string::npos) << "typed before the recording began";
  EXPECT_NE(recording.find("text stoprecord"), std::string::npos);
  const GameRun played = Play(dir_, {"--script", "console.rec"});
  ASSERT_EQ(played.status, 0) << played.err;
  const std::vector<std::string> replayed = Lines(played.out, "state ");
  // The three reports while recording, the same but for the frame numbers, counted from the menu.
  ASSERT_EQ(replayed.size(), 3u) << played.out;
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(WithoutFrame(replayed[i]), WithoutFrame(states[i]));
  EXPECT_EQ(Field(states[0], "frame") - Field(replayed[0], "frame"),
            Field(states[2], "frame") - Field(replayed[2], "frame"));
}

// A session that continues the kept campaign is recorded with that campaign: played back after the
// player's record is gone, it continues the same, and the playback leaves the player's files alone.
TEST_F(SessionRecording, APlayedBackRecordingCarriesItsKeptCampaign) {
  std::string keep = "10 point 650 310\n12 click 0\n30 console jumpto 1\n";        // new game, mission 2
  for (int k = 0; k < 22; ++k) keep += std::to_string(120 + 6 * k) + " tap 63\n";  // self destruct
  keep += "410 point 1120 125\n412 click 0\n460 report\n470 quit\n";               // continue: the shop
  dir_.Write("keep.txt", keep);
  const GameRun kept = Play(dir_, {"--script", "keep.txt", "--frame-ms", "20"});
  ASSERT_EQ(kept.status, 0) << kept.err;
  ASSERT_EQ(Lines(kept.out, "state ").size(), 1u) << kept.out;
  ASSERT_EQ(Field(Lines(kept.out, "state ")[0], "mission"), 1) << kept.out;
  std::vector<fs::path> records;
  for (const auto& e : fs::directory_iterator(dir_.Path()))
    if (e.path().extension() == ".sav") records.push_back(e.path());
  ASSERT_EQ(records.size(), 1u);

  dir_.Write("continue.txt",
             "10 point 650 415\n12 click 0\n"  // continue
             "40 report\n"
             "60 point 1150 100\n62 click 0\n"  // into the second mission
             "100 key 17 down\n110 button 0 down\n"
             "600 report\n601 quit\n");
  const GameRun recorded = Play(dir_, {"--script", "continue.txt", "--record", "continue.rec"});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const std::vector<std::string> states = Lines(recorded.out, "state ");
  ASSERT_EQ(states.size(), 2u) << recorded.out;
  EXPECT_NE(states[0].find("scene=shop"), std::string::npos) << states[0];
  EXPECT_EQ(Field(states[0], "mission"), 1);
  EXPECT_EQ(Lines(dir_.Read("continue.rec"), "0 kept 4b6f7276").size(), 1u) << "the record, in hex";

  fs::remove(records[0]);
  const GameRun played = Play(dir_, {"--script", "continue.rec"});
  ASSERT_EQ(played.status, 0) << played.err;
  EXPECT_EQ(Lines(played.out, "state "), states) << played.out;
  EXPECT_FALSE(fs::exists(records[0])) << "the playback's shop keeps its campaign to itself";
}

// A player flies on Hard with the machine gun on the space bar and records it. Another player, on Normal
// with the built-in bindings, plays the recording back: it flies on Hard with the space bar firing, ends
// the same, and that player's settings file stays exactly as it was.
TEST_F(SessionRecording, ARecordingCarriesItsDifficultyAndBindings) {
  dir_.Write("vyr.cfg", std::string(Settings) + "Difficulty=2\nACTION8=57\n");
  dir_.Write("flight.txt",
             "30 point 650 310\n32 click 0\n"   // new game
             "60 point 1150 100\n62 click 0\n"  // into the first mission
             "100 key 17 down\n110 key 57 down\n"
             "400 report\n"
             "500 key 30 down\n560 key 30 up\n"
             "700 report\n"
             "900 key 57 up\n1000 key 57 down\n"
             "1200 report\n1201 quit\n");
  const GameRun recorded =
      Play(dir_, {"--script", "flight.txt", "--frame-ms", "20", "--record", "flight.rec"});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const std::vector<std::string> states = Lines(recorded.out, "state ");
  ASSERT_EQ(states.size(), 3u) << recorded.out;
  EXPECT_NE(states.back().find("difficulty=hard"), std::string::npos) << states.back();
  EXPECT_NE(states[0].find("scene=play"), std::string::npos) << states[0];
  const int ammo = Field(states[0], "ammo");
  EXPECT_LT(Field(states.back(), "ammo"), ammo) << "the space bar fires the gun";
  const std::string recording = dir_.Read("flight.rec");
  EXPECT_EQ(Lines(recording, "0 difficulty hard").size(), 1u) << recording.substr(0, 600);
  EXPECT_EQ(Lines(recording, "0 bind fire-machine-gun 57").size(), 1u) << recording.substr(0, 600);

  // The other player's settings, as the game itself writes them at quit.
  dir_.Write("vyr.cfg", Settings);
  dir_.Write("quit.txt", "5 quit\n");
  ASSERT_EQ(Play(dir_, {"--script", "quit.txt"}).status, 0);
  const std::string own = dir_.Read("vyr.cfg");
  ASSERT_NE(own.find("Difficulty=1"), std::string::npos) << own;
  ASSERT_NE(own.find("ACTION8=256"), std::string::npos) << own;

  const GameRun played = Play(dir_, {"--script", "flight.rec"});
  ASSERT_EQ(played.status, 0) << played.err;
  EXPECT_EQ(Lines(played.out, "state "), states) << "recorded:\n"
                                                 << recorded.out << "played:\n"
                                                 << played.out;
  EXPECT_EQ(dir_.Read("vyr.cfg"), own) << "the playback keeps the player's settings";
}

TEST_F(SessionRecording, ARecordingWithNowhereToGoIsRefusedBeforeTheStart) {
  dir_.Write("quit.txt", "5 quit\n");
  const GameRun missing = Play(dir_, {"--script", "quit.txt", "--record", "no/such/folder/run.rec"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("--record"), std::string::npos) << missing.err;
  const GameRun over = Play(dir_, {"--script", "quit.txt", "--record", "quit.txt"});
  EXPECT_EQ(over.status, 2);
  EXPECT_NE(over.err.find("--record"), std::string::npos) << over.err;
  EXPECT_EQ(dir_.Read("quit.txt"), "5 quit\n") << "the script is not replaced";
  const GameRun none = Play(dir_, {"--record"});
  EXPECT_EQ(none.status, 2);
}

}  // namespace
