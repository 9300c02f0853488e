// Bounded whole-file reads (files of every size class, folders, devices that never end, pipes) and
// case-insensitive path matching against real folders.
#include "platform/system/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/system/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Each test runs on a new fixture object and so gets a folder of its own.
class FilesTest : public ::testing::Test {
 protected:
  // Creates the folders in the name first, so "Base/SFX/Chopper.sfx" works in an empty folder, and
  // returns the full path of the file.
  std::string Write(const std::string& name, const std::string& content) {
    fs::create_directories((dir_.Path() / name).parent_path());
    dir_.Write(name, content);
    return dir_.File(name);
  }
  test_support::TempDir dir_{"files"};
};

}  // namespace

TEST_F(FilesTest, ReadsFilesUpToTheCapAndRefusesLargerOnes) {
  struct Case {
    std::size_t size, limit;
    platform::ReadStatus status;
  };
  // The cap is inclusive: 10 bytes with a cap of 10 are read, 11 are refused. The 200000-byte
  // cases do the same with content far larger than the first three.
  const Case cases[] = {
      {0, 10, platform::ReadStatus::Ok},
      {10, 10, platform::ReadStatus::Ok},
      {11, 10, platform::ReadStatus::TooLarge},
      {200000, 300000, platform::ReadStatus::Ok},
      {200000, 1000, platform::ReadStatus::TooLarge},
  };
  for (const Case& c : cases) {
    const std::string content(c.size, 'k');
    const std::string path = Write("file.bin", content);
    std::string text;
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_EQ(platform::ReadFileBounded(path, c.limit, text, &error), c.status) << c.size;
    // The error argument is optional, and the byte vector overload has to reach the same verdict
    // as the string one.
    EXPECT_EQ(platform::ReadFileBounded(path, c.limit, bytes), c.status) << c.size;
    if (c.status == platform::ReadStatus::Ok) {
      EXPECT_EQ(text, content);
      EXPECT_EQ(bytes.size(), c.size);
    } else {
      // A refused file delivers nothing, not even the part below the cap.
      EXPECT_TRUE(text.empty());
      EXPECT_NE(error.find(path), std::string::npos) << error;
      EXPECT_NE(error.find("too large"), std::string::npos) << error;
    }
  }
}

TEST_F(FilesTest, NamesWhatIsWrongWithPathsThatAreNoFile) {
  fs::create_directories(dir_.Path() / "folder.kep");
  // Starts with old content to show that a failed read clears the output instead of leaving it.
  std::string out = "old", error;
  EXPECT_EQ(platform::ReadFileBounded((dir_.Path() / "folder.kep").string(), 100, out, &error),
            platform::ReadStatus::Folder);
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(platform::ReadFileBounded((dir_.Path() / "missing.kep").string(), 100, out, &error),
            platform::ReadStatus::Missing);
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  // A missing parent folder gives the same status as a missing file.
  EXPECT_EQ(platform::ReadFileBounded((dir_.Path() / "missing" / "x.kep").string(), 100, out),
            platform::ReadStatus::Missing);
}

TEST_F(FilesTest, ADeviceThatNeverEndsIsCutAtTheCap) {
  // A link to /dev/zero stands where an episode should be: the read stops one byte past the cap.
  fs::create_symlink("/dev/zero", dir_.Path() / "episode1.kep");
  std::string out;
  // The device reports no useful size, so the cap has to hold on the bytes actually read; here it
  // is 1 MiB.
  EXPECT_EQ(platform::ReadFileBounded((dir_.Path() / "episode1.kep").string(), 1 << 20, out),
            platform::ReadStatus::TooLarge);
  EXPECT_TRUE(out.empty());
  // The whole-file reader the other programs use has a cap as well.
  EXPECT_FALSE(platform::ReadWholeFile((dir_.Path() / "episode1.kep").string(), out));
  EXPECT_TRUE(out.empty());
}

TEST_F(FilesTest, APipeWithoutWriterReadsAsEmptyInsteadOfWaiting) {
  const std::string path = (dir_.Path() / "pipe").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  std::string out = "old";
  // A plain blocking open of a pipe for reading waits until someone opens it for writing, which
  // would hang the test here. Without a writer the read meets the end at once, and zero bytes
  // count as a successful read.
  EXPECT_EQ(platform::ReadFileBounded(path, 100, out), platform::ReadStatus::Ok);
  EXPECT_TRUE(out.empty());
}

TEST_F(FilesTest, ResolvesEachComponentRegardlessOfCase) {
  Write("Base/SFX/Chopper.sfx", "x");
  const std::string root = dir_.Path().string();
  struct Case {
    std::string given, found;
  };
  // Each component takes the spelling found on disk, and a "." component stays in place. When the
  // last component has no match, the whole path comes back as given: "base/sfx" is not corrected
  // although both folders exist.
  const Case cases[] = {
      {root + "/base/sfx/chopper.sfx", root + "/Base/SFX/Chopper.sfx"},
      {root + "/BASE/sfx/CHOPPER.SFX", root + "/Base/SFX/Chopper.sfx"},
      {root + "/Base/SFX/Chopper.sfx", root + "/Base/SFX/Chopper.sfx"},
      {root + "/base/./sfx/chopper.sfx", root + "/Base/./SFX/Chopper.sfx"},
      {root + "/base/sfx/missing.sfx", root + "/base/sfx/missing.sfx"},  // as given when nothing matches
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ResolvePathIgnoringCase(c.given), c.found) << c.given;

  // Relative paths resolve from the working folder.
  const fs::path previous = fs::current_path();
  // The working folder belongs to the whole process, so it is put back at the end, before the
  // fixture's folder goes away and other tests run.
  fs::current_path(dir_.Path());
  // The result keeps the form of the input: a leading "./" stays, and a path without one gains
  // none.
  EXPECT_EQ(platform::ResolvePathIgnoringCase("./base/sfx/chopper.sfx"), "./Base/SFX/Chopper.sfx");
  EXPECT_EQ(platform::ResolvePathIgnoringCase("base/sfx/CHOPPER.sfx"), "Base/SFX/Chopper.sfx");
  fs::current_path(previous);
}
