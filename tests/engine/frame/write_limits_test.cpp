// The frame started as a process where it cannot write as it would like: under a file size limit (as
// a full disk or a quota gives) and in a folder that takes no files. It runs on, keeps the settings
// file whole, and tells the player once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_dir.h"

using frame_test::RunDir;

namespace {

const std::string TestApp = FRAME_TESTAPP_PATH;

std::string Caption() {
  return std::string("Write Limits ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

std::size_t CountOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

enum class Limit { FileSize, ReadOnlyFolder };

struct Outcome {
  int exitStatus = -1;  // -1: killed by a signal or the time limit
  int signal = 0;
  std::string errorOutput;
};

// Starts the test program in `dir` under the limit. Its error output goes to a pipe, which no file
// size limit reaches. Exit status 125 from the child means the limit could not be set up.
Outcome RunLimited(const RunDir& dir, Limit limit, int seconds = 90) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeEnds[0]);
    ::dup2(pipeEnds[1], 2);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    const std::string folder = dir.Path().string();
    if (limit == Limit::FileSize) {
      const rlimit oneBlock{1024, 1024};  // ulimit -f 1
      if (::setrlimit(RLIMIT_FSIZE, &oneBlock) != 0) ::_exit(125);
    } else if (::geteuid() == 0) {
      // The superuser writes through folder permissions: the folder becomes a read-only mount in a
      // mount namespace of this process alone.
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
          ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        ::_exit(125);
    } else if (::chmod(folder.c_str(), 0555) != 0) {
      ::_exit(125);
    }
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    ::setenv("PATH", (dir.File("bin") + ":" + ::getenv("PATH")).c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const std::string caption = Caption();
    std::vector<char*> argv{const_cast<char*>(TestApp.c_str()), const_cast<char*>("quit"),
                            const_cast<char*>(caption.c_str()), nullptr};
    ::execv(TestApp.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  Outcome outcome;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buffer[4096];
  for (;;) {
    pollfd p{pipeEnds[0], POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      outcome.errorOutput.append(buffer, static_cast<std::size_t>(n));
    }
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid, SIGKILL);
      break;
    }
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (limit == Limit::ReadOnlyFolder && ::geteuid() != 0) ::chmod(dir.Path().c_str(), 0755);
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

// Settings of a set-up machine, padded past one block so that rewriting them needs more.
std::string PaddedSettings() {
  std::string settings =
      "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n[Korvathel]\nFog=2\n";
  for (int line = 0; line < 40; ++line) settings += "; a comment line the player keeps in the file\n";
  return settings;
}

}  // namespace

TEST(WriteLimits, UnderAFileSizeLimitTheLogStopsAndTheSettingsStayWhole) {
  RunDir dir("file_size_limit");
  const std::string settings = PaddedSettings();
  dir.Write("vyr.cfg", settings);
  const Outcome run = RunLimited(dir, Limit::FileSize);
  ASSERT_NE(run.exitStatus, 125) << "no file size limit could be set";
  EXPECT_EQ(run.signal, 0) << "ended by signal " << run.signal << "\n" << run.errorOutput;
  EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
  // The log ran up to the limit and stopped there, saying so once.
  EXPECT_LE(std::filesystem::file_size(dir.File("output.html")), 1024u);
  EXPECT_EQ(CountOf(run.errorOutput, "The log ./output.html stopped: File too large."), 1u)
      << run.errorOutput;
  // The settings could not be rewritten: the old file is whole, nothing is left beside it, and the
  // player was told once.
  EXPECT_EQ(dir.Read("vyr.cfg"), settings);
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().filename().string().find("vyr.cfg.tmp"), std::string::npos) << entry.path();
  EXPECT_EQ(CountOf(run.errorOutput, "message box \"Files not saved\""), 1u) << run.errorOutput;
  EXPECT_NE(run.errorOutput.find("The settings of this run could not be saved (cannot write ./vyr.cfg.tmp"),
            std::string::npos)
      << run.errorOutput;
  EXPECT_NE(run.errorOutput.find("./vyr.cfg keeps the settings it had."), std::string::npos)
      << run.errorOutput;
}

TEST(WriteLimits, AReadOnlyFolderIsToldOnceAndTheGameRuns) {
  RunDir dir("read_only_folder");
  const std::string settings = PaddedSettings();
  dir.Write("vyr.cfg", settings);
  const Outcome run = RunLimited(dir, Limit::ReadOnlyFolder);
  if (run.exitStatus == 125) GTEST_SKIP() << "no read-only folder can be made here";
  EXPECT_EQ(run.signal, 0) << run.errorOutput;
  EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
  EXPECT_FALSE(dir.Exists("output.html"));
  EXPECT_EQ(dir.Read("vyr.cfg"), settings);
  // One message names both files and why; the failed save at the end says nothing more.
  EXPECT_EQ(CountOf(run.errorOutput, "message box \"Files not saved\""), 1u) << run.errorOutput;
  const auto at = run.errorOutput.find("message box \"Files not saved\"");
  ASSERT_NE(at, std::string::npos);
  const std::string box = run.errorOutput.substr(at, run.errorOutput.find('\n', at) - at);
  EXPECT_NE(box.find("This game cannot write in its folder: the log ./output.html cannot be written ("),
            std::string::npos)
      << box;
  EXPECT_NE(box.find("the settings cannot be saved to ./vyr.cfg ("), std::string::npos) << box;
}
