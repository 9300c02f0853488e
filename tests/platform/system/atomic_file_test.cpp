/*
 * Checks whole-file saves on the real file system by looking at what is left afterwards: the
 * content read back, the number of folder entries, the permission bits and the temporary files
 * that survive. Tests that save successfully do so in a temporary folder of their own, so counts
 * and name matches see just the files that test made. The last test relies on a save also sweeping
 * old temporary files beside its target, then calls that sweep directly.
 */
#include "platform/system/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

TEST(AtomicFile, WritesNewFileAndReplacesOldOneWithoutLeftovers) {
  const test_support::TempDir temp("atomic_replace");
  const fs::path& dir = temp.Path();
  const std::string path = (dir / "vyr.cfg").string();
  ASSERT_TRUE(platform::WriteFileAtomically(path, std::string_view("first")));
  ASSERT_TRUE(platform::WriteFileAtomically(path, std::string_view("second, longer")));
  std::string content;
  ASSERT_TRUE(platform::ReadWholeFile(path, content));
  EXPECT_EQ(content, "second, longer");
  // One entry means both saves left nothing but vyr.cfg itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(AtomicFile, KeepsPermissionsOfReplacedFile) {
  const test_support::TempDir temp("atomic_mode");
  const fs::path& dir = temp.Path();
  const std::string path = (dir / "episode.kep").string();
  ASSERT_TRUE(platform::WriteFileAtomically(path, std::string_view("a")));
  ::chmod(path.c_str(), 0600);
  // The mode is changed between the two saves, so 0600 survives only if the second save carries it
  // over to the new content.
  ASSERT_TRUE(platform::WriteFileAtomically(path, std::string_view("b")));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFile, FailsWithoutTouchingAnythingWhenFolderIsMissing) {
  std::string error;
  EXPECT_FALSE(platform::WriteFileAtomically("/nonexistent-folder/x/vyr.cfg", std::string_view("x"), &error));
  EXPECT_FALSE(error.empty());
  std::string content;
  EXPECT_FALSE(platform::ReadWholeFile("/nonexistent-folder/x/vyr.cfg", content));
}

TEST(AtomicFile, RemovesTemporaryFilesOfInterruptedSavesButNotFreshOrForeignOnes) {
  const test_support::TempDir temp("atomic_stale");
  const fs::path& dir = temp.Path();
  const std::string path = (dir / "vyr.cfg").string();
  const auto write = [&](const std::string& name) { std::ofstream(dir / name) << std::string(100, 'x'); };
  const auto age = [&](const std::string& name, int seconds) {
    // Backdates the modification time, which decides whether a leftover counts as stale.
    fs::last_write_time(dir / name, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
  };
  // Left by saves that were killed an hour ago, by one in progress now, and files that only look alike.
  write("vyr.cfg.tmpAb12Cd");
  age("vyr.cfg.tmpAb12Cd", 3600);
  write("vyr.cfg.tmpZZZZZ9");
  age("vyr.cfg.tmpZZZZZ9", 120);
  write("vyr.cfg.tmpNow123");
  // Eight characters follow ".tmp" here instead of six, so age alone must not get a file removed.
  write("vyr.cfg.tmpToolong1");
  age("vyr.cfg.tmpToolong1", 3600);
  write("episode1.kep.tmpAb12Cd");
  age("episode1.kep.tmpAb12Cd", 3600);
  write("vyr.cfg.tmp-b12Cd");
  age("vyr.cfg.tmp-b12Cd", 3600);
  // "Folder" is a well-formed six-character suffix and the entry is old, so being a directory is
  // what spares it.
  fs::create_directory(dir / "vyr.cfg.tmpFolder");
  fs::last_write_time(dir / "vyr.cfg.tmpFolder", fs::file_time_type::clock::now() - std::chrono::hours(1));

  ASSERT_TRUE(platform::WriteFileAtomically(path, std::string_view("[VYR]\nIsSetup=1\n")));
  EXPECT_FALSE(fs::exists(dir / "vyr.cfg.tmpAb12Cd"));
  EXPECT_FALSE(fs::exists(dir / "vyr.cfg.tmpZZZZZ9"));
  EXPECT_TRUE(fs::exists(dir / "vyr.cfg.tmpNow123"));
  EXPECT_TRUE(fs::exists(dir / "vyr.cfg.tmpToolong1"));
  EXPECT_TRUE(fs::exists(dir / "episode1.kep.tmpAb12Cd"));
  EXPECT_TRUE(fs::exists(dir / "vyr.cfg.tmp-b12Cd"));
  EXPECT_TRUE(fs::is_directory(dir / "vyr.cfg.tmpFolder"));
  EXPECT_EQ(platform::RemoveStaleTemporaryFiles(path, 0), 1);  // the fresh one, once old enough
  EXPECT_FALSE(fs::exists(dir / "vyr.cfg.tmpNow123"));
}
