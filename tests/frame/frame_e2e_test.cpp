// The frame started as a process in a temporary run directory: the run-state flag, the
// configuration tool, start-up failures, and (with a device) scenes, device loss and screenshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/frame/ini.h"
#include "tests/frame/run_dir.h"

using frame_test::LogLines;
using frame_test::RunDir;

namespace {

// The build passes this path in. Tests run the program straight from there when no configuration
// tool should lie beside it, or through InstallBesideTool when one should.
const std::string TestApp = FRAME_TESTAPP_PATH;

// A caption of its own for every test, so tests running side by side are not one another's
// "second instance".
std::string Caption() {
  // The test name is known only while a test runs, so call this from a test body, never from a
  // static initialiser. Two starts within one test get the same caption, which
  // SecondInstanceIsRefused relies on and the device-loss cases avoid with a suffix.
  return std::string("Frame Test ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Reads vyr.cfg afresh on each call, so a check made after the process has ended sees what that
// run left behind. The fallback text equals no value that a test expects.
std::string Setting(const RunDir& dir, const char* section, const char* key) {
  vyrINI ini;
  const std::string path = dir.File("vyr.cfg");
  ini.SetFile(path.c_str());
  return ini.ReadString(section, key, "<missing>");
}

// Checks that every pattern matches a log line, in this order (other lines may come between).
::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                   const std::vector<std::string>& patterns) {
  std::size_t at = 0;
  for (const std::string& pattern : patterns) {
    // regex_match needs the whole line to fit, so a pattern must cover tags and punctuation too,
    // with regex characters escaped.
    const std::regex re(pattern);
    while (at < lines.size() && !std::regex_match(lines[at], re)) ++at;
    // Running out of lines is the only failure. An empty log therefore fails at the first pattern,
    // and the whole log goes into the message because the missing line may merely have come too
    // early.
    if (at == lines.size()) {
      std::string all;
      for (const auto& l : lines) all += "  " + l + "\n";
      return ::testing::AssertionFailure() << "no line matching \"" << pattern << "\" in order in:\n" << all;
    }
    // Stepping past the matched line makes two equal patterns need two separate lines, as with the
    // repeated "Destroyed scene" in the scene switch test.
    ++at;
  }
  return ::testing::AssertionSuccess();
}

// Compares literal text, so a plus sign or full stop needs no escaping here, unlike in InOrder.
// Tests use it to prove that a line is absent. An empty log would pass that too, so each of them
// also requires other lines through InOrder.
bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines) {
    if (l == text) return true;
  }
  return false;
}

// The settings of a set-up machine: windowed on the desktop format.
const char* const SetUp = "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n";

// Copies the test program into the run directory with a fake configuration tool beside it, as in
// an installed game folder.
std::string InstallBesideTool(const RunDir& dir) {
  // copy_file throws if the target already exists, so call this once per run directory.
  const std::string program = dir.File("frame_testapp");
  std::filesystem::copy_file(TestApp, program);
  // The fake tool does nothing but leave the file tool_started, which is how a test learns that it
  // ran. The quotes keep a path with spaces in one piece.
  dir.WriteScript("vyrConfig", "echo started > '" + dir.File("tool_started") + "'\n");
  return program;
}

}  // namespace

// No vyr.cfg is written here, which stands for a fresh installation. The process still exits with
// 0: the refusal shows only in the log and in the IsSetup flag.
TEST(FrameProcess, FirstStartWithoutSettingsStartsTheToolAndRecordsZero) {
  RunDir dir("first_start");
  const std::string program = InstallBesideTool(dir);
  ASSERT_EQ(dir.Run(program, {"quit", Caption()}), 0);
  // The tool is a process of its own and may write its marker after the frame has exited, so the
  // test waits instead of looking once.
  EXPECT_TRUE(dir.WaitFor("tool_started", 10));
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "0");
  const auto log = LogLines(dir.Read("output.html"));
  EXPECT_TRUE(InOrder(log, {"VYR::Initialize\\(\\)", "Running external configuration utility\\.",
                            "<font color=\"red\">Failed run state check\\.</font>", "VYR::Release\\(\\)",
                            "Destroyed DInput", "Deleted GUI\\.", "Uninitialized COM\\."}));
  EXPECT_FALSE(HasLine(log, "Test game initialised"));
  // The viewer is for failed runs that got past the run state check. Being sent to the
  // configuration tool does not open the log.
  EXPECT_FALSE(dir.Exists("viewer_opened"));
}

// Both scripts are installed in each case and leave different markers, so the marker tells which
// one was started. "mytool" must give mytool_started, while "./no-such-tool" cannot start and must
// end at vyrConfig, giving tool_started.
TEST(FrameProcess, SetupKeyNamesTheToolAndAnUnstartableOneFallsBackToTheBuiltInName) {
  struct Case {
    const char* setup;
    const char* expectedMarker;
  };
  const Case cases[] = {{"mytool", "mytool_started"}, {"./no-such-tool", "tool_started"}};
  for (const Case& c : cases) {
    // Using the marker in the name gives the two cases separate directories, so a marker from the
    // first cannot satisfy the second.
    RunDir dir(std::string("setup_key_") + c.expectedMarker);
    const std::string program = InstallBesideTool(dir);
    dir.WriteScript("mytool", "echo started > '" + dir.File("mytool_started") + "'\n");
    dir.Write("vyr.cfg", std::string("[VYR]\nSetup=") + c.setup + "\n");
    ASSERT_EQ(dir.Run(program, {"quit", Caption()}), 0);
    EXPECT_TRUE(dir.WaitFor(c.expectedMarker, 10)) << c.setup;
    EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "0");
  }
}

// Both ways to a tool are closed: the Setup key names a file that does not exist, and the program
// runs from its own folder instead of a copy beside vyrConfig. The environment variable answers
// the message box, so the run does not wait for a person.
TEST(FrameProcess, MissingToolIsReportedWithTheMakersAddress) {
  RunDir dir("no_tool");
  dir.Write("vyr.cfg", "[VYR]\nIsSetup=0\nSetup=./no-such-tool\n");
  // The test program's own folder holds no configuration tool.
  ASSERT_EQ(dir.Run(TestApp, {"quit", Caption()}, {{"VYR_MESSAGEBOX_ANSWER", "ok"}}), 0);
  // The text of the message box is read from the captured standard error output.
  const std::string asked = dir.Read("stderr.txt");
  EXPECT_NE(asked.find("Uh oh!"), std::string::npos) << asked;
  EXPECT_NE(asked.find("We could not locate the setup utility program."), std::string::npos) << asked;
  EXPECT_NE(asked.find(VYR_MAKER_WEB_ADDRESS), std::string::npos) << asked;
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "0");
}

// A flag value outside the known ones ends the run like a first start, but without the tool, and
// leaves 1 behind. The next start therefore counts as set up.
TEST(FrameProcess, UnknownRunStateExitsAndRecordsAClean) {
  RunDir dir("is_setup_5");
  const std::string program = InstallBesideTool(dir);
  dir.Write("vyr.cfg", "[VYR]\nIsSetup=5\nFormat=22\n\n[Korvathel]\nFog=1\n");
  ASSERT_EQ(dir.Run(program, {"quit", Caption()}), 0);
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "1");
  // The frame rewrites the flag in a file that also holds the game's own settings. This value
  // shows that other sections survive the rewrite.
  EXPECT_EQ(Setting(dir, "Korvathel", "Fog"), "1");
  const auto log = LogLines(dir.Read("output.html"));
  EXPECT_TRUE(InOrder(log, {"<font color=\"red\">Failed run state check\\.</font>", "VYR::Release\\(\\)"}));
  EXPECT_FALSE(HasLine(log, "Running external configuration utility."));
  EXPECT_FALSE(dir.Exists("tool_started"));
  EXPECT_FALSE(dir.Exists("viewer_opened"));
}

// IsSetup=2 is what a failed run leaves behind, and it makes the next start ask about Safe Mode.
// Yes leads to the tool and resets the flag to 0; SafeModeAnsweredNo covers the other answer.
TEST(FrameProcess, SafeModeAnsweredYesStartsTheTool) {
  RunDir dir("safe_mode_yes");
  const std::string program = InstallBesideTool(dir);
  dir.Write("vyr.cfg", "[VYR]\nIsSetup=2\nFormat=22\n");
  ASSERT_EQ(dir.Run(program, {"quit", Caption()}, {{"VYR_MESSAGEBOX_ANSWER", "yes"}}), 0);
  EXPECT_TRUE(dir.WaitFor("tool_started", 10));
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "0");
  EXPECT_NE(dir.Read("stderr.txt").find("Safe Mode"), std::string::npos);
}

TEST(FrameProcess, DisplayFailureRecordsAFailedRunAndShowsTheLog) {
  RunDir dir("display_failure");
  // No display format: no mode can be read, so no device can be made.
  dir.Write("vyr.cfg", "[VYR]\nIsSetup=1\nFormat=0\n");
  ASSERT_EQ(dir.Run(TestApp, {"quit", Caption()}), 0);
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "2");
  const auto log = LogLines(dir.Read("output.html"));
  EXPECT_TRUE(
      InOrder(log, {"DirectX Initialization", "<font color=\"red\">DirectX Initialize has failed!</font>",
                    "VYR::Release\\(\\)", "Windows Reports Error: \".*\"", "Uninitialized COM\\."}));
  ASSERT_TRUE(dir.WaitFor("viewer_opened", 10));
  EXPECT_EQ(dir.Read("viewer_opened"), "./output.html\n");
}
