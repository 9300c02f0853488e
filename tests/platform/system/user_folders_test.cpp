// Where the programs find their data and keep the player's files: a run directory, or an installed
// prefix with the XDG user folders.
#include "platform/system/user_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class Folders : public ::testing::Test {
 protected:
  Folders() : root_(fs::temp_directory_path() / ("vyr_folders_" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "run" / "base");
    fs::create_directories(root_ / "prefix" / "bin");
    fs::create_directories(root_ / "prefix" / "share" / "korvathel" / "base");
    start_ = fs::current_path();
  }
  ~Folders() override {
    fs::current_path(start_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string At(const std::string& p) const { return (root_ / p).string(); }
  fs::path root_, start_;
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
  std::stringstream first;
  first << std::ifstream(f.settings).rdbuf();
  EXPECT_NE(first.str().find("[VYR]\nSetup="), std::string::npos) << first.str();
  EXPECT_EQ(first.str().find("IsSetup"), std::string::npos);

  // A second start keeps the player's settings and the link.
  std::ofstream(f.settings) << "[VYR]\nIsSetup=1\n";
  ASSERT_TRUE(platform::EnterProgramFolders(f, error)) << error;
  std::stringstream kept;
  kept << std::ifstream(f.settings).rdbuf();
  EXPECT_EQ(kept.str(), "[VYR]\nIsSetup=1\n");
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
