/*
 * Starts real programs and looks up real files to check how the process helpers behave. Arguments
 * must reach a program without a shell in between, and a program that cannot be found must be
 * reported to the caller. The tests share no state: those that need files make a temporary folder
 * of their own.
 */
#include "platform/system/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

TEST(Process, StartsProgramWithArgumentsVerbatimWithoutShell) {
  const test_support::TempDir temp("process");
  const fs::path& dir = temp.Path();
  // A shell would expand these; passed as one argument they must reach touch unchanged.
  const std::string name = "a b;$(echo x)`y`";
  ASSERT_TRUE(platform::StartProcess("touch", {name}, dir.string()));
  // touch runs as a process of its own and may finish after the call returns, so the file is
  // waited for, up to 200 times 10 ms, or about two seconds.
  for (int i = 0; i < 200 && !fs::exists(dir / name); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(dir / name));
}

TEST(Process, ReportsMissingProgram) {
  EXPECT_FALSE(platform::StartProcess("no-such-program-vyr", {}));
  EXPECT_FALSE(platform::ProgramExists("no-such-program-vyr"));
  EXPECT_TRUE(platform::ProgramExists("sh"));
}

TEST(Process, ExecutableFolderHoldsTheTestProgram) {
  EXPECT_TRUE(fs::exists(fs::path(platform::ExecutableFolder()) / "platform_system_test"));
}

TEST(Process, OnlyRunnableRegularFilesCountAsExecutable) {
  const test_support::TempDir temp("executable");
  const fs::path script = temp.Path() / "run.sh";
  const fs::path plain = temp.Path() / "notes.txt";
  // Both files get the same content, so only their permission bits can make the answers differ.
  for (const fs::path& p : {script, plain}) std::ofstream(p) << "#!/bin/sh\n";
  fs::permissions(script, fs::perms::owner_all);
  fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
  const struct {
    std::string path;
    bool executable;
  } cases[] = {{script.string(), true},
               {plain.string(), false},
               {temp.Path().string(), false},  // a folder may be entered, not run
               {(temp.Path() / "missing").string(), false},
               {"sh", false}};  // a bare name is a path here, never looked up on PATH
  for (const auto& c : cases) EXPECT_EQ(platform::IsExecutableFile(c.path), c.executable) << c.path;
}
