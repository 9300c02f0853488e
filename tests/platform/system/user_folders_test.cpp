// Where the programs find their data and keep the player's files: a run directory, or an installed
// prefix with the XDG user folders.
#include "platform/system/user_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class Folders : public ::testing::Test {
 protected:
  Folders() : start_(fs::current_path()) {
    fs::create_directories(root_.Path() / "run" / "base");
    fs::create_directories(root_.Path() / "prefix" / "bin");
    fs::create_directories(root_.Path() / "prefix" / "share" / "korvathel" / "base");
  }
  // Entering the folders changes the working folder; it is restored before the folders go.
  ~Folders() override { fs::current_path(start_); }
  std::string At(const std::string& p) const { return root_.File(p); }
  test_support::TempDir root_{"folders"};
  fs::path start_;
};

TEST_F(Folders, ARunDirectoryKeepsEverythingInTheWorkingFolder) {
  const auto f = platform::DecideProgramFolders(At("run"), At("xdg/config"), At("xdg/data"), At("home"));
  EXPECT_FALSE(f.installed);
  EXPECT_EQ(f.data, ".");
  EXPECT_EQ(f.settings, "./vyr.cfg");
  EXPECT_EQ(f.userData, ".");
  // A program with no data anywhere works as in a run directory too (and reports missing files).
  EXPECT_FALSE(platform::DecideProgramFolders(At("nowhere"), "", "", At("home")).installed);
}

TEST_F(Folders, AnInstalledProgramUsesThePrefixAndTheXdgFolders) {
  struct Case {
    std::string config, data, settings, userData;
  };
  const Case cases[] = {
      {At("xdg/config"), At("xdg/data"), At("xdg/config/korvathel/vyr.cfg"), At("xdg/data/korvathel")},
      // Unset or relative XDG variables fall back to HOME's folders.
      {"", "", At("home/.config/korvathel/vyr.cfg"), At("home/.local/share/korvathel")},
      {"relative", "relative", At("home/.config/korvathel/vyr.cfg"), At("home/.local/share/korvathel")},
  };
  for (const Case& c : cases) {
    const auto f = platform::DecideProgramFolders(At("prefix/bin"), c.config, c.data, At("home"));
    EXPECT_TRUE(f.installed);
    EXPECT_EQ(f.data, At("prefix/share/korvathel"));
    EXPECT_EQ(f.settings, c.settings);
    EXPECT_EQ(f.userData, c.userData);
  }
}

TEST_F(Folders, EnteringLinksTheDataSeedsTheSettingsAndKeepsAPlayersFile) {
  const auto f = platform::DecideProgramFolders(At("prefix/bin"), At("xdg/config"), At("xdg/data"), "");
  std::string error;
  ASSERT_TRUE(platform::EnterProgramFolders(f, error)) << error;
  EXPECT_EQ(fs::current_path(), fs::path(At("xdg/data/korvathel")));
  EXPECT_TRUE(fs::is_directory("base"));
  EXPECT_EQ(fs::read_symlink("base"), fs::path(At("prefix/share/korvathel/base")));
  const std::string first = test_support::ReadFile(f.settings);
  EXPECT_NE(first.find("[VYR]\nSetup="), std::string::npos) << first;
  EXPECT_EQ(first.find("IsSetup"), std::string::npos);

  // A second start keeps the player's settings and the link.
  std::ofstream(f.settings) << "[VYR]\nIsSetup=1\n";
  ASSERT_TRUE(platform::EnterProgramFolders(f, error)) << error;
  EXPECT_EQ(test_support::ReadFile(f.settings), "[VYR]\nIsSetup=1\n");
}

TEST_F(Folders, AFolderInTheWayOfTheLinkIsReportedNotRemoved) {
  const auto f = platform::DecideProgramFolders(At("prefix/bin"), At("xdg/config"), At("xdg/data"), "");
  fs::create_directories(At("xdg/data/korvathel/base"));
  std::ofstream(At("xdg/data/korvathel/base/mine.txt")) << "keep";
  std::string error;
  EXPECT_FALSE(platform::EnterProgramFolders(f, error));
  EXPECT_NE(error.find("in the way"), std::string::npos) << error;
  EXPECT_TRUE(fs::exists(At("xdg/data/korvathel/base/mine.txt")));
}

}  // namespace
