#include "platform/system/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path FreshDir(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("vyr_atomic_" + name + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace

TEST(AtomicFile, WritesNewFileAndReplacesOldOneWithoutLeftovers) {
  const fs::path dir = FreshDir("replace");
  const std::string path = (dir / "vyr.cfg").string();
  ASSERT_TRUE(platform::WriteFileAtomically(path, std::string_view("first")));
  ASSERT_TRUE(platform::WriteFileAtomically(path, std::string_view("second, longer")));
  std::string content;
  ASSERT_TRUE(platform::ReadWholeFile(path, content));
  EXPECT_EQ(content, "second, longer");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(AtomicFile, KeepsPermissionsOfReplacedFile) {
  const fs::path dir = FreshDir("mode");
  const std::string path = (dir / "episode.kep").string();
  ASSERT_TRUE(platform::WriteFileAtomically(path, std::string_view("a")));
  ::chmod(path.c_str(), 0600);
  ASSERT_TRUE(platform::WriteFileAtomically(path, std::string_view("b")));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  fs::remove_all(dir);
}

TEST(AtomicFile, FailsWithoutTouchingAnythingWhenFolderIsMissing) {
  std::string error;
  EXPECT_FALSE(platform::WriteFileAtomically("/nonexistent-folder/x/vyr.cfg", std::string_view("x"), &error));
  EXPECT_FALSE(error.empty());
  std::string content;
  EXPECT_FALSE(platform::ReadWholeFile("/nonexistent-folder/x/vyr.cfg", content));
}
