// Korvathel started as a process in a temporary run directory: display settings that name what this
// machine lacks fall back and are written back at the quit; content that is missing, unreadable or
// damaged is told in a message box instead of being recorded as a crash; the exit status says whether
// the start failed; the quit replaces the settings file once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/ini.h"
#include "game/episode/episode.h"
#include "tests/support/file_io.h"
#include "tests/support/file_replacements.h"
#include "tests/support/run_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string Windowed = "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n";

class GameStart : public ::testing::Test {
 protected:
  GameStart() : dir_("korvathel_start") {}

  void StageBase() {
    fs::copy(fs::path(VYR_BUILD_RUN_DIR) / "base", dir_.Path() / "base", fs::copy_options::recursive);
  }

  // Starts the game with a script that quits after a few frames; the exit status.
  int Run(const std::vector<std::string>& extra = {}) {
    dir_.Write("quit.txt", "20 quit\n");
    std::vector<std::string> args = {"--script", "quit.txt", "--frame-ms", "20"};
    args.insert(args.end(), extra.begin(), extra.end());
    // The game runs one instance per user; runs of the process tests in parallel take turns.
    const int lock = ::open((fs::temp_directory_path() / "korvathel_process_test.lock").c_str(),
                            O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    const int status =
        frame_test::RunDir::Wait(dir_.Start(std::string(VYR_BUILD_RUN_DIR) + "/Korvathel", args), 300);
    if (lock >= 0) ::close(lock);
    return status;
  }

  std::string Log() const { return dir_.Read("output.html"); }
  std::string Errors() const { return dir_.Read("stderr.txt"); }
  int Setting(const char* section, const char* key) const {
    vyrINI ini;
    const std::string path = dir_.File("vyr.cfg");
    ini.SetFile(path.c_str());
    return ini.ReadInt(section, key, -100);
  }
  static std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
  }

  frame_test::RunDir dir_;
};

}  // namespace

// Adapter 7 (a second monitor unplugged), the reference device and a mode index past the list: the game
// starts on the default adapter's desktop mode, says what it replaced, and the clean quit keeps values
// that start it again without a word.
TEST_F(GameStart, DisplaySettingsTheMachineLacksFallBackAndAreWrittenBackAtTheQuit) {
  StageBase();
  dir_.Write("vyr.cfg", Windowed + "Adapter=7\nDevice=2\nResolution=999\n");
  ASSERT_EQ(Run(), 0) << Log();
  const std::string log = Log();
  EXPECT_EQ(Count(log, "Display setting \""), 3u) << log;
  EXPECT_EQ(Count(log, "Display setting \"Adapter\" 7: "), 1u) << log;
  EXPECT_EQ(Count(log, "Display setting \"Device\" 2: "), 1u) << log;
  EXPECT_EQ(Count(log, "Display setting \"Resolution\" 999: "), 1u) << log;
  EXPECT_NE(log.find("VYR Successfully Initialized"), std::string::npos) << log;
  EXPECT_EQ(Setting("VYR", "IsSetup"), 1);
  EXPECT_EQ(Setting("VYR", "Adapter"), 0);
  EXPECT_EQ(Setting("VYR", "Device"), 1);
  const int mode = Setting("VYR", "Resolution");
  EXPECT_GE(mode, 0);
  EXPECT_LT(mode, 999);

  ASSERT_EQ(Run(), 0) << Log();
  EXPECT_EQ(Count(Log(), "Display setting \""), 0u) << Log();
  EXPECT_NE(Log().find("VYR Successfully Initialized"), std::string::npos) << Log();
  EXPECT_EQ(Setting("VYR", "Resolution"), mode);
}

TEST_F(GameStart, StartedFromAnotherFolderItSaysSoAndWritesNothingThere) {
  ASSERT_EQ(Run(), 1);
  EXPECT_NE(Errors().find("\"base/ not found: start the game from its folder\""), std::string::npos)
      << Errors();
  EXPECT_FALSE(dir_.Exists("vyr.cfg"));
  EXPECT_FALSE(dir_.Exists("output.html"));
}

// A missing, unreadable or endless episode is the content's fault: a message box says which and why,
// the start fails with status 1, and the settings keep "IsSetup" 1 (no Safe Mode question next time,
// no log opened in the viewer).
TEST_F(GameStart, AnEpisodeThatCannotBeReadIsToldAndNotRecordedAsACrash) {
  StageBase();
  struct Case {
    const char* what;
    void (*make)(const fs::path&);
    const char* told;
  };
  const Case cases[] = {
      {"missing", [](const fs::path& p) { fs::remove(p); }, "./base/episode1.kep does not exist"},
      {"a folder", [](const fs::path& p) { fs::remove(p), fs::create_directory(p); }, "is a folder"},
      {"endless", [](const fs::path& p) { fs::remove_all(p), fs::create_symlink("/dev/zero", p); },
       "is a character device, not a regular file"},
      {"not an episode",
       [](const fs::path& p) { fs::remove_all(p), test_support::WriteFile(p, "KOE?garbage"); },
       "Not a valid Korvathel episode file."},
      {"no missions",
       [](const fs::path& p) {
         fs::remove_all(p), test_support::WriteFile(p, std::string("KOEP\0\0\0\0", 8));
       },
       "holds no missions"},
  };
  for (const Case& c : cases) {
    c.make(dir_.Path() / "base" / "episode1.kep");
    dir_.Write("vyr.cfg", Windowed);
    fs::remove(dir_.Path() / "stderr.txt");
    EXPECT_EQ(Run(), 1) << c.what << "\n" << Log();
    const std::string errors = Errors();
    const auto box = errors.find("message box \"Uh-oh!\": \"");
    ASSERT_NE(box, std::string::npos) << c.what << "\n" << errors;
    EXPECT_NE(errors.substr(box).find(c.told), std::string::npos) << c.what << "\n" << errors;
    EXPECT_NE(Log().find("NO LEVELS LOADED!"), std::string::npos) << c.what;
    EXPECT_EQ(Setting("VYR", "IsSetup"), 1) << c.what;
    EXPECT_FALSE(dir_.Exists("viewer_opened")) << c.what;
  }
}

// An episode cut off in its third mission: the player is told which file and what was kept, and plays it.
TEST_F(GameStart, AnEpisodeReadInPartIsToldAndPlayed) {
  StageBase();
  const fs::path path = dir_.Path() / "base" / "episode1.kep";
  Episode whole;
  ASSERT_TRUE(LoadEpisode(path.string(), whole).Ok());
  ASSERT_GE(whole.missions.size(), 3u);
  Episode two;
  two.missions.assign(whole.missions.begin(), whole.missions.begin() + 2);
  std::string bytes, all;
  ASSERT_TRUE(SerializeEpisode(two, bytes));
  ASSERT_TRUE(SerializeEpisode(whole, all));
  // The whole file's count and its first two missions and a half, as an interrupted copy leaves it.
  const std::size_t cut = bytes.size() + 20;
  test_support::WriteFile(path.string(), all.substr(0, cut));
  dir_.Write("vyr.cfg", Windowed);
  EXPECT_EQ(Run(), 0) << Log();
  const std::string errors = Errors();
  const auto box = errors.find("message box \"Uh-oh!\": \"./base/episode1.kep: ");
  ASSERT_NE(box, std::string::npos) << errors;
  EXPECT_NE(errors.find("kept the 2 complete missions", box), std::string::npos) << errors;
  EXPECT_NE(Log().find("VYR Successfully Initialized"), std::string::npos) << Log();
}

// Landmark counts far beyond what a mission may place are cut, with a log line, and the mission flies.
TEST_F(GameStart, LandmarkCountsAreBounded) {
  StageBase();
  const fs::path path = dir_.Path() / "base" / "episode1.kep";
  Episode episode;
  ASSERT_TRUE(LoadEpisode(path.string(), episode).Ok());
  episode.missions[0].landmarkCount = 2147483647;
  ASSERT_TRUE(SaveEpisode(path.string(), episode).ok);
  dir_.Write("vyr.cfg", Windowed);
  EXPECT_EQ(Run({"--timedemo", "--mission", "0", "--frames", "30", "--resolution", "320x240"}), 0) << Log();
  EXPECT_NE(Log().find("landmark count 2147483647 is more than " + std::to_string(MaxLandmarkCount) +
                       "; using " + std::to_string(MaxLandmarkCount) + "."),
            std::string::npos)
      << Log();
}

// Everything the quit keeps (bindings, fog, run state) goes into the settings file in one replacement.
TEST_F(GameStart, TheQuitReplacesTheSettingsFileOnce) {
  StageBase();
  dir_.Write("vyr.cfg", Windowed);
  frame_test::FileReplacements replaced(dir_.Path().string());
  ASSERT_EQ(Run(), 0) << Log();
  EXPECT_EQ(replaced.Of("vyr.cfg"), 1);
  EXPECT_EQ(Setting("Korvathel", "ACTION0"), 17);
  EXPECT_EQ(Setting("Korvathel", "Fog"), 1);
  EXPECT_EQ(Setting("VYR", "IsSetup"), 1);
}
