// cmake --install into a temporary prefix, then the installed game played headless by a script: it
// reads its data from the prefix and writes its settings, log and screenshot to the XDG folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/file_io.h"
#include "tests/support/run_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(Install, TheInstalledGameReadsThePrefixAndWritesTheUserFolders) {
  frame_test::RunDir dir("korvathel_install");
  const fs::path prefix = dir.Path() / "prefix";
  ASSERT_EQ(dir.Run(VYR_CMAKE_COMMAND, {"--install", VYR_BUILD_DIR, "--prefix", prefix.string()}, {}), 0)
      << dir.Read("stderr.txt");

  for (const char* file : {"bin/Korvathel", "share/korvathel/base/episode1.kep",
                           "share/korvathel/base/tex/TexPack.tex", "share/applications/korvathel.desktop",
                           "share/applications/episodeforge.desktop", "share/applications/vyrconfig.desktop"})
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  const std::string entry = test_support::ReadFile(prefix / "share/applications/korvathel.desktop");
  EXPECT_NE(entry.find("Exec=Korvathel"), std::string::npos);
  EXPECT_NE(entry.find("Icon=korvathel"), std::string::npos);

  // The player's settings, as the configuration tool leaves them.
  const fs::path config = dir.Path() / "config", data = dir.Path() / "data";
  fs::create_directories(config / "korvathel");
  dir.Write("config/korvathel/vyr.cfg",
            "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n");
  // Started from a folder without base/: the title menu, a screenshot, then quit.
  fs::create_directories(dir.Path() / "elsewhere");
  dir.Write("elsewhere/script.txt", "5 report\n8 shot\n10 point 650 100\n12 click 0\n");

  const int lock = ::open((fs::temp_directory_path() / "korvathel_process_test.lock").c_str(),
                          O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  const int status = frame_test::RunDir::Wait(
      dir.Start((prefix / "bin/Korvathel").string(),
                {"--script", (dir.Path() / "elsewhere/script.txt").string(), "--frame-ms", "20",
                 "--resolution", "640x480"},
                {{"XDG_CONFIG_HOME", config.string()}, {"XDG_DATA_HOME", data.string()}}),
      480);
  if (lock >= 0) ::close(lock);
  ASSERT_EQ(status, 0) << dir.Read("stderr.txt");

  const fs::path user = data / "korvathel";
  const std::string log = test_support::ReadFile(user / "output.html");
  EXPECT_NE(log.find("scene=menu"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(user / "Shot.bmp"));
  EXPECT_EQ(fs::read_symlink(user / "base"), prefix / "share/korvathel/base");
  const std::string settings = test_support::ReadFile(config / "korvathel/vyr.cfg");
  EXPECT_NE(settings.find("IsSetup=1"), std::string::npos) << settings;
  // Nothing lands beside the programs or where the game was started.
  EXPECT_FALSE(fs::exists(prefix / "bin/vyr.cfg"));
  EXPECT_FALSE(fs::exists(prefix / "share/korvathel/output.html"));
  EXPECT_FALSE(fs::exists(dir.Path() / "output.html"));
}

}  // namespace
