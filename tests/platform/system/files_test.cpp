// Bounded whole-file reads (files of every size class, folders, devices that never end, pipes),
// case-insensitive path matching against real folders, and the checks before an output is replaced.
#include "platform/system/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/system/atomic_file.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Every test works in its own temporary folder, dir_, and builds the paths it reads, links to or
// resolves inside it.
class FilesTest : public ::testing::Test {
 protected:
  // Returns the full path, so that a test can hand it straight to the functions it checks.
  std::string Write(const std::string& name, const std::string& content) {
    // The parent folders come first, so that a nested name such as "Base/SFX/Chopper.sfx" can be
    // written into a folder that is still empty.
    fs::create_directories((dir_.Path() / name).parent_path());
    dir_.Write(name, content);
    return dir_.File(name);
  }
  test_support::TempDir dir_{"files"};
};

}  // namespace

// The cap is inclusive: a file of exactly the limit is read, one byte more is refused. The string
// and vector overloads are run on each case and must give the same status.
TEST_F(FilesTest, ReadsFilesUpToTheCapAndRefusesLargerOnes) {
  struct Case {
    std::size_t size, limit;
    platform::ReadStatus status;
  };
  // Ten bytes against a cap of 10 pass and eleven fail. The 200000-byte pair gives one content a
  // cap above its size and one below it.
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
    EXPECT_EQ(platform::ReadFileBounded(path, c.limit, bytes), c.status) << c.size;
    if (c.status == platform::ReadStatus::Ok) {
      EXPECT_EQ(text, content);
      EXPECT_EQ(bytes.size(), c.size);
    } else {
      EXPECT_TRUE(text.empty());
      // A refusal has to name the file as well as the reason, since the message may be all that a
      // user sees.
      EXPECT_NE(error.find(path), std::string::npos) << error;
      EXPECT_NE(error.find("too large"), std::string::npos) << error;
    }
  }
}

TEST_F(FilesTest, NamesWhatIsWrongWithPathsThatAreNoFile) {
  fs::create_directories(dir_.Path() / "folder.kep");
  // The old content makes clearing visible: after a failed read the buffer must be empty, not
  // still hold what an earlier read left there.
  std::string out = "old", error;
  EXPECT_EQ(platform::ReadFileBounded((dir_.Path() / "folder.kep").string(), 100, out, &error),
            platform::ReadStatus::Folder);
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(platform::ReadFileBounded((dir_.Path() / "missing.kep").string(), 100, out, &error),
            platform::ReadStatus::Missing);
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  // A missing parent folder gives the same status as a missing file. The error argument is left
  // out here, as it is optional.
  EXPECT_EQ(platform::ReadFileBounded((dir_.Path() / "missing" / "x.kep").string(), 100, out),
            platform::ReadStatus::Missing);
}

TEST_F(FilesTest, RefusesPipesAndDevicesWithoutReadingOrWaiting) {
  // Each stands where an episode should be. A pipe without a writer would hold a blocking open for
  // ever, one whose writer never writes would hold the read, a device may never end.
  const std::string pipe = (dir_.Path() / "pipe.kep").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string heldPipe = (dir_.Path() / "held.kep").string();
  ASSERT_EQ(::mkfifo(heldPipe.c_str(), 0600), 0);
  // The reading end has to be opened first, because a non-blocking open for writing fails on a
  // pipe that has no reader. With both ends held, opening the pipe again would succeed and only
  // the read would wait.
  const int reader = ::open(heldPipe.c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = ::open(heldPipe.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  // The devices are reached through links inside the test folder, so the check has to look at what
  // a link leads to and not at the link itself.
  fs::create_symlink("/dev/zero", dir_.Path() / "zero.kep");
  fs::create_symlink("/dev/null", dir_.Path() / "null.kep");
  struct Case {
    std::string path, kind;
  };
  const Case cases[] = {
      {pipe, "a named pipe"},
      {heldPipe, "a named pipe"},
      {(dir_.Path() / "zero.kep").string(), "a character device"},
      {(dir_.Path() / "null.kep").string(), "a character device"},
  };
  for (const Case& c : cases) {
    std::string out = "old", error;
    // One byte to start with, so that an empty vector afterwards shows the refusal cleared it.
    std::vector<std::uint8_t> bytes{1};
    // The cap of 1 MiB is far above anything these paths hold at the start, so the refusal comes
    // from the kind of file. A read of /dev/zero would reach the cap and report TooLarge instead.
    EXPECT_EQ(platform::ReadFileBounded(c.path, 1 << 20, out, &error), platform::ReadStatus::NotAFile)
        << c.path;
    EXPECT_EQ(platform::ReadFileBounded(c.path, 1 << 20, bytes), platform::ReadStatus::NotAFile) << c.path;
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(bytes.empty());
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.kind + ", not a regular file"), std::string::npos) << error;
    // The whole-file reader the other programs use refuses them too.
    EXPECT_FALSE(platform::ReadWholeFile(c.path, out)) << c.path;
    // Zero is a valid descriptor, so finding -1 afterwards shows that the refusal overwrote it.
    int fd = 0;
    EXPECT_EQ(platform::OpenRegularFile(c.path, fd), platform::ReadStatus::NotAFile) << c.path;
    EXPECT_EQ(fd, -1);
  }
  ::close(writer);
  ::close(reader);
}

TEST_F(FilesTest, OpensRegularFilesForBlockingReads) {
  const std::string path = Write("file.bin", "bytes");
  int fd = -1;
  ASSERT_EQ(platform::OpenRegularFile(path, fd), platform::ReadStatus::Ok);
  // The descriptor handed out must be in blocking mode, whatever flags were used to open it,
  // because callers read from it with plain read calls.
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  char buffer[8] = {};
  // The buffer has room for 8 bytes and the file holds 5, so a single read returns the whole
  // content.
  EXPECT_EQ(::read(fd, buffer, sizeof buffer), 5);
  ::close(fd);
  std::string error;
  // fd still holds the number of the descriptor just closed. A failed open must replace it with
  // -1, or a caller could go on to use a number that by then belongs to another file.
  EXPECT_EQ(platform::OpenRegularFile((dir_.Path() / "none").string(), fd, &error),
            platform::ReadStatus::Missing);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(platform::OpenRegularFile(dir_.Path().string(), fd, &error), platform::ReadStatus::Folder);
  EXPECT_EQ(fd, -1);
}

// A path is accepted if it is new, a regular file or a link to one, and is refused if it leads to
// the input by whatever name.
TEST_F(FilesTest, OutputsAreRegularFilesOrWrittenThroughLinksAndNeverTheInput) {
  const std::string input = Write("in.kep", "in");
  const std::string plain = Write("out.txt", "old");
  const std::string target = Write("real/target.txt", "old");
  fs::create_symlink(target, dir_.Path() / "link.txt");
  fs::create_symlink(input, dir_.Path() / "link-to-input.txt");
  // A hard link is a second name for the same file and has no target to follow, so comparing
  // resolved paths would miss it. Only the identity of the file shows that it is the input.
  fs::create_hard_link(input, dir_.Path() / "hard-link.kep");
  fs::create_symlink(dir_.Path() / "nowhere" / "x", dir_.Path() / "dangling.txt");
  fs::create_symlink("/dev/null", dir_.Path() / "null.txt");
  const std::string pipe = (dir_.Path() / "pipe.txt").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directories(dir_.Path() / "folder.txt");
  const std::string root = dir_.Path().string() + "/";
  struct Case {
    std::string path;
    bool ok;
    // The resolved path when ok is true, otherwise a piece of text the error must contain.
    std::string targetOrReason;
  };
  // A path that does not exist yet resolves to itself. A link to a regular file resolves to its
  // target, so that replacing the output changes the target and leaves the link in place.
  const Case cases[] = {
      {root + "new.txt", true, root + "new.txt"},
      {plain, true, plain},
      {root + "link.txt", true, fs::canonical(target).string()},
      {"/dev/null", false, "a character device, not a regular file"},
      {root + "null.txt", false, "a character device, not a regular file"},
      {pipe, false, "a named pipe, not a regular file"},
      {root + "folder.txt", false, "is a folder"},
      {root + "dangling.txt", false, "a link to a file that does not exist"},
      {input, false, "is the input file"},
      {root + "link-to-input.txt", false, "is the input file"},
      {root + "hard-link.kep", false, "is the input file"},
  };
  for (const Case& c : cases) {
    // The stale value shows that a refusal empties the result, so no caller can write to a path
    // left from before.
    std::string resolved = "stale", error;
    EXPECT_EQ(platform::ResolveOutputFile(c.path, input, resolved, error), c.ok) << c.path;
    if (c.ok) {
      EXPECT_EQ(resolved, c.targetOrReason);
    } else {
      EXPECT_TRUE(resolved.empty()) << resolved;
      EXPECT_NE(error.find(c.path), std::string::npos) << error;
      EXPECT_NE(error.find(c.targetOrReason), std::string::npos) << error;
    }
  }
  // Without an input only the kind of file counts.
  std::string resolved, error;
  // The same file was refused in the table above when it was also named as the input.
  EXPECT_TRUE(platform::ResolveOutputFile(input, "", resolved, error));
  EXPECT_EQ(resolved, input);
}

// Folders and file name are each matched against what is on disk, and the result carries the
// spelling found there.
TEST_F(FilesTest, ResolvesEachComponentRegardlessOfCase) {
  Write("Base/SFX/Chopper.sfx", "x");
  const std::string root = dir_.Path().string();
  struct Case {
    std::string given, found;
  };
  // A "." component passes through unchanged. If the last component has no match, the whole path
  // comes back as given, even though /base/sfx alone would have matched /Base/SFX.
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
  // The working folder belongs to the whole process, so it is put back before dir_ is removed and
  // before other tests run.
  fs::current_path(dir_.Path());
  // The result stays relative and keeps the form it was given: a leading "./" is kept, and none is
  // added where there was none.
  EXPECT_EQ(platform::ResolvePathIgnoringCase("./base/sfx/chopper.sfx"), "./Base/SFX/Chopper.sfx");
  EXPECT_EQ(platform::ResolvePathIgnoringCase("base/sfx/CHOPPER.sfx"), "Base/SFX/Chopper.sfx");
  fs::current_path(previous);
}
