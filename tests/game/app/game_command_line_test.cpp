// Korvathel started as a process with options it cannot honour: a script that is missing, a folder, a
// device, a pipe, too long or with a bad line, values out of range, a trace with nowhere to go, a
// mission the episode does not have. Each ends the program by itself with status 2 and a line on stderr
// naming the option and the reason; before, a bad script was ignored and a headless run never ended.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/app/input_script.h"
#include "tests/support/run_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the built game once per row of a table, or once with a valid script, each time in its own
// run directory, and judges it from outside by exit status and captured output. A row's make
// function first puts the files its options name into that directory, then args go to the process
// and told is searched for in stderr. Because the search accepts a match anywhere, told may stop
// early where the rest of the message varies, as in "it has ".
struct Case {
  const char* what;
  std::function<void(frame_test::RunDir&)> make;  // files the options name
  std::vector<std::string> args;
  std::string told;  // on stderr, after "Korvathel: "
};

}  // namespace

TEST(GameOptions, OptionsThatCannotBeHonouredEndTheProgramWithStatusTwoAndTheReason) {
  const Case cases[] = {
      {"missing script",
       [](frame_test::RunDir&) {},
       {"--script", "none.txt"},
       "--script: none.txt does not exist"},
      {"script is a folder",
       [](frame_test::RunDir& d) { fs::create_directory(d.Path() / "folder"); },
       {"--script", "folder"},
       "--script: folder is a folder, not a file"},
      {"script is a link to /dev/zero",
       [](frame_test::RunDir& d) { fs::create_symlink("/dev/zero", d.Path() / "zero.txt"); },
       {"--script", "zero.txt"},
       "--script: zero.txt is a character device, not a regular file"},
      {"script is a named pipe",
       [](frame_test::RunDir& d) { ::mkfifo(d.File("pipe.txt").c_str(), 0600); },
       {"--script", "pipe.txt"},
       "--script: pipe.txt is a named pipe, not a regular file"},
      {"script with a bad line",
       [](frame_test::RunDir& d) { d.Write("bad.txt", "10 report\n20 jump high\n"); },
       {"--script", "bad.txt"},
       "--script: bad.txt: line 2: "},
      {"script too long",
       [](frame_test::RunDir& d) { d.Write("long.txt", std::string(MaxScriptBytes + 1, '#')); },
       {"--script", "long.txt"},
       "--script: long.txt is too large ("},
      {"script without its file", [](frame_test::RunDir&) {}, {"--script"}, "--script: needs a value"},
      {"unknown option", [](frame_test::RunDir&) {}, {"--fly"}, "--fly: unknown option"},
      {"frame time out of range",
       [](frame_test::RunDir&) {},
       {"--frame-ms", "0"},
       "--frame-ms: '0' is not a whole number from 1 to 1000"},
      {"resolution too small",
       [](frame_test::RunDir&) {},
       {"--resolution", "10x10"},
       "--resolution: '10x10' is not WxH with both sides from 64 to 8192"},
      {"seed not a number", [](frame_test::RunDir&) {}, {"--seed", "abc"}, "--seed: 'abc' is not a seed"},
      {"trace into a missing folder",
       [](frame_test::RunDir&) {},
       {"--timedemo", "--trace", "no/such/trace.tsv"},
       "--trace: the folder "},
      {"trace is a folder",
       [](frame_test::RunDir& d) { fs::create_directory(d.Path() / "traces"); },
       {"--timedemo", "--trace", "traces"},
       "--trace: traces is a folder, not a file"},
      {"mission the episode lacks",
       [](frame_test::RunDir&) {},
       {"--timedemo", "--mission", "999", "--frames", "5", "--resolution", "320x240"},
       "--mission: 999 is not a mission of the episode (it has "},
  };
  // The checks are EXPECT, not ASSERT, so a failing row does not hide the ones after it; c.what
  // tells them apart.
  for (const Case& c : cases) {
    frame_test::RunDir dir("korvathel_options");
    // Without the recursive option, copy would take just the files directly inside base and leave
    // out its subfolders. It throws if the source is missing, which fails the test before any
    // process starts.
    fs::copy(fs::path(VYR_BUILD_RUN_DIR) / "base", dir.Path() / "base", fs::copy_options::recursive);
    dir.Write("vyr.cfg", "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n");
    // Must run before Start, since the process looks for these files by relative name.
    c.make(dir);
    int status = 0;
    {
      // The inner block ends the turn as soon as the process has been waited for, before the
      // output is read and checked.
      frame_test::GameProcessTurn turn;
      status =
          frame_test::RunDir::Wait(dir.Start(std::string(VYR_BUILD_RUN_DIR) + "/Korvathel", c.args), 120);
    }
    EXPECT_EQ(status, 2) << c.what << "\n" << dir.Read("stderr.txt");
    EXPECT_NE(dir.Read("stderr.txt").find("Korvathel: " + c.told), std::string::npos)
        << c.what << "\n"
        << dir.Read("stderr.txt");
  }
}

// The counterpart of the table: it would fail if the option checks turned away valid scripts too.
TEST(GameOptions, AGoodScriptStillPlays) {
  frame_test::RunDir dir("korvathel_options");
  fs::copy(fs::path(VYR_BUILD_RUN_DIR) / "base", dir.Path() / "base", fs::copy_options::recursive);
  dir.Write("vyr.cfg", "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n");
  // The report at frame 10 comes before the quit at frame 12, about 240 ms of game time at 20 ms a
  // frame.
  dir.Write("script.txt", "# a comment\n10 report\n12 quit\n");
  int status = 0;
  {
    frame_test::GameProcessTurn turn;
    status = frame_test::RunDir::Wait(dir.Start(std::string(VYR_BUILD_RUN_DIR) + "/Korvathel",
                                                {"--script", "script.txt", "--frame-ms", "20"}),
                                      120);
  }
  EXPECT_EQ(status, 0) << dir.Read("stderr.txt");
  // Exit status 0 alone would not show that the script was played; this text comes from its report
  // event.
  EXPECT_NE(dir.Read("stdout.txt").find(" scene=menu "), std::string::npos) << dir.Read("stdout.txt");
}
