// The frame started as a process in a temporary run directory: the run-state flag, the
// configuration tool, start-up failures, and (with a device) scenes, device loss and screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/ini.h"
#include "tests/support/file_io.h"
#include "tests/support/run_dir.h"

using frame_test::LogLines;
using frame_test::RunDir;

namespace {

// The path comes from the build. Running the program at this path leaves it without a
// configuration tool beside it; tests that need the tool start the copy made by InstallBesideTool
// instead.
const std::string TestApp = FRAME_TESTAPP_PATH;

// A caption of its own for every test, so tests running side by side are not one another's
// "second instance".
std::string Caption() {
  // current_test_info() is null when no test is running, so this must be called from inside a test
  // body and not to initialise a constant at namespace scope.
  return std::string("Frame Test ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Opens the file anew on each call, so it sees what the finished process wrote. The default
// "<missing>" keeps an absent key apart from a key holding "0" or nothing.
std::string Setting(const RunDir& dir, const char* section, const char* key) {
  vyrINI ini;
  const std::string path = dir.File("vyr.cfg");
  ini.SetFile(path.c_str());
  return ini.ReadString(section, key, "<missing>");
}

// Checks that every pattern matches a log line, in this order (other lines may come between).
::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                   const std::vector<std::string>& patterns) {
  // The position carries over from one pattern to the next, so each search starts where the last
  // one ended. Taking the earliest match is enough: for lines A, B, A the patterns B, A match at 1
  // and 2, while A, A, A runs off the end and fails.
  std::size_t at = 0;
  for (const std::string& pattern : patterns) {
    // regex_match needs the pattern to cover the whole line, so literal dots, brackets and plus
    // signs in a pattern must be escaped, and a pattern for part of a line finds nothing.
    const std::regex re(pattern);
    while (at < lines.size() && !std::regex_match(lines[at], re)) ++at;
    if (at == lines.size()) {
      // The whole log goes into the message, since the run directory may no longer be there to
      // look at when the failure is read.
      std::string all;
      for (const auto& l : lines) all += "  " + l + "\n";
      return ::testing::AssertionFailure() << "no line matching \"" << pattern << "\" in order in:\n" << all;
    }
    // Steps past the matched line so that one line cannot serve two patterns. The tests that list
    // the same "Destroy" line twice depend on this to prove two calls.
    ++at;
  }
  return ::testing::AssertionSuccess();
}

// Compares the plain text for equality, so nothing is escaped here, unlike the patterns of
// InOrder. Most callers check that a line is absent, and such a check also passes when the wording
// differs, so the text must be kept equal to what the program logs.
bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines) {
    if (l == text) return true;
  }
  return false;
}

// The settings of a set-up machine: windowed on the desktop format, the virtual screen stretched over
// the whole back buffer (the probes below look at its edges).
const char* const SetUpSettings =
    "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\nKeepAspect=0\n";

// Copies the test program into the run directory with a fake configuration tool beside it, as in
// an installed game folder.
std::string InstallBesideTool(const RunDir& dir) {
  // The copy makes the run directory the program's own folder as well, which is where the built-in
  // tool name is looked up. The fake tool leaves the file "tool_started" as the sign that it ran;
  // the quotes keep a path with spaces in one piece.
  const std::string program = dir.File("frame_testapp");
  std::filesystem::copy_file(TestApp, program);
  dir.WriteScript("vyrConfig", "echo started > '" + dir.File("tool_started") + "'\n");
  return program;
}

}  // namespace

// No vyr.cfg is written beforehand, so the run finds no state at all. The process still exits with
// 0, so the outcome has to be read from the recorded state, the log and the marker files.
TEST(FrameProcess, FirstStartWithoutSettingsStartsTheToolAndRecordsZero) {
  RunDir dir("first_start");
  const std::string program = InstallBesideTool(dir);
  ASSERT_EQ(dir.Run(program, {"quit", Caption()}), 0);
  // The tool is a process of its own and may write its marker after the game has exited, so the
  // test waits for the file and does not just look once.
  EXPECT_TRUE(dir.WaitFor("tool_started", 10));
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "0");
  const auto log = LogLines(dir.Read("output.html"));
  EXPECT_TRUE(InOrder(log, {"VYR::Initialize\\(\\)", "Running external configuration utility\\.",
                            "<font color=\"red\">Failed run state check\\.</font>", "VYR::Release\\(\\)",
                            "Destroyed DInput", "Deleted GUI\\.", "Uninitialized COM\\."}));
  // The start must stop before the game's own initialisation. It also counts as a first start and
  // not as a failed run, so the state is 0 and no log viewer opens.
  EXPECT_FALSE(HasLine(log, "Test game initialised"));
  EXPECT_FALSE(dir.Exists("viewer_opened"));
}

// Both tools are installed in both cases, and each leaves its own marker, so the marker tells
// which one was started. "mytool" is started as named; "./no-such-tool" cannot be, so vyrConfig
// runs and leaves "tool_started".
TEST(FrameProcess, SetupKeyNamesTheToolAndAnUnstartableOneFallsBackToTheBuiltInName) {
  struct Case {
    const char* setup;
    const char* expectedMarker;
  };
  const Case cases[] = {{"mytool", "mytool_started"}, {"./no-such-tool", "tool_started"}};
  for (const Case& c : cases) {
    RunDir dir(std::string("setup_key_") + c.expectedMarker);
    const std::string program = InstallBesideTool(dir);
    dir.WriteScript("mytool", "echo started > '" + dir.File("mytool_started") + "'\n");
    // There is no "IsSetup" key here, and the 0 expected below shows that a missing state leads to
    // the tool just as a stored 0 does.
    dir.Write("vyr.cfg", std::string("[VYR]\nSetup=") + c.setup + "\n");
    ASSERT_EQ(dir.Run(program, {"quit", Caption()}), 0);
    EXPECT_TRUE(dir.WaitFor(c.expectedMarker, 10)) << c.setup;
    EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "0");
  }
}

// Both the configured name and the built-in one have to fail before the message appears, which is
// why the program runs from its own folder and not from a copy beside the fake tool.
TEST(FrameProcess, MissingToolIsReportedWithTheMakersAddress) {
  RunDir dir("no_tool");
  dir.Write("vyr.cfg", "[VYR]\nIsSetup=0\nSetup=./no-such-tool\n");
  // The test program's own folder holds no configuration tool.
  ASSERT_EQ(dir.Run(TestApp, {"quit", Caption()}, {{"VYR_MESSAGEBOX_ANSWER", "ok"}}), 0);
  // The text of the message box is read from the process's error output, and the environment
  // variable supplies the answer, so no one has to press a button.
  const std::string asked = dir.Read("stderr.txt");
  EXPECT_NE(asked.find("Uh oh!"), std::string::npos) << asked;
  EXPECT_NE(asked.find("We could not locate the setup utility program."), std::string::npos) << asked;
  EXPECT_NE(asked.find(VYR_MAKER_WEB_ADDRESS), std::string::npos) << asked;
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "0");
}

// A run state no run writes (a hand edit, a damaged file) is not a silent exit: it is logged and
// treated as a first start, so the configuration tool opens and sets the game up again.
TEST(FrameProcess, UnknownRunStateIsTreatedAsAFirstStart) {
  // The states used elsewhere in these tests are 0 (not set up), 1 (clean) and 2 (failed), so the
  // values here lie just above, below and well outside that range.
  for (const char* value : {"5", "-1", "3"}) {
    RunDir dir("is_setup_unknown");
    const std::string program = InstallBesideTool(dir);
    dir.Write("vyr.cfg", std::string("[VYR]\nIsSetup=") + value + "\nFormat=22\n\n[Korvathel]\nFog=1\n");
    ASSERT_EQ(dir.Run(program, {"quit", Caption()}), 0) << value;
    EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "0") << value;
    // The key in another section shows that rewriting "IsSetup" leaves the rest of the file as it
    // was.
    EXPECT_EQ(Setting(dir, "Korvathel", "Fog"), "1") << value;
    const auto log = LogLines(dir.Read("output.html"));
    EXPECT_TRUE(InOrder(log, {std::string("Run state \"IsSetup\" ") + value +
                                  " is none the game writes; treated as a first start\\.",
                              "Running external configuration utility\\.",
                              "<font color=\"red\">Failed run state check\\.</font>", "VYR::Release\\(\\)"}))
        << value;
    // The cases share one directory name, so each waits for its tool's marker before the RunDir
    // goes out of scope and the next case begins.
    ASSERT_TRUE(dir.WaitFor("tool_started", 10)) << value;
    EXPECT_FALSE(dir.Exists("viewer_opened")) << value;
  }
}

// State 2 is what a failed run leaves behind. The next start then asks about Safe Mode, and "yes"
// goes the way of a first start: the tool opens and the state returns to 0.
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
  // A video driver that does not exist: no window and no device can be made.
  dir.Write("vyr.cfg", "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\n");
  // A failed start also exits with 0; the failure shows in the recorded state 2, the red log line
  // and the opened viewer.
  ASSERT_EQ(dir.Run(TestApp, {"quit", Caption()}, {{"SDL_VIDEODRIVER", "no_such_driver"}}), 0);
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "2");
  const auto log = LogLines(dir.Read("output.html"));
  EXPECT_TRUE(
      InOrder(log, {"DirectX Initialization", "<font color=\"red\">DirectX Initialize has failed!</font>",
                    "VYR::Release\\(\\)", "Uninitialized COM\\."}));
  // The failure carried no system error: no errno read at shutdown is passed off as its cause.
  for (const auto& line : log) EXPECT_EQ(line.find("Windows Reports Error: "), std::string::npos) << line;
  // The viewer is started as a separate process, so its marker must be waited for before it is
  // read. The marker holds the argument the viewer was given, which is the path of the log.
  ASSERT_TRUE(dir.WaitFor("viewer_opened", 10));
  EXPECT_EQ(dir.Read("viewer_opened"), "./output.html\n");
}

// ---- With a device: the frame's own runs ----

namespace {

// The banner line as the log item list shows it.
std::string Banner(const std::string& text) {
  // Returns plain markup, not a pattern; callers that hand it to InOrder pass it through Escaped
  // first.
  return "<br /><br /><span class=\"banner\">" + text + "</span>";
}

// Puts a backslash before each character that has a meaning in a regular expression, so "a.b"
// becomes "a\.b" and matches only itself. In the replacement, "$&" stands for the matched
// character.
std::string Escaped(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

}  // namespace

// Pins the order of the start and the shutdown. The scene is still current when the program quits,
// so Release destroys it, after the managed resources are evicted but before the GUI, the sound
// and the device go.
TEST(FrameProcess, NormalStartAndQuitWritesEveryStartAndShutdownLineInOrder) {
  RunDir dir("normal");
  dir.Write("vyr.cfg", SetUpSettings);
  ASSERT_EQ(dir.Run(TestApp, {"quit", Caption()}), 0);
  // The raw text is kept beside the split lines because the nesting checks below look at the list
  // tags around the items.
  const std::string html = dir.Read("output.html");
  const auto log = LogLines(html);
  // Values that depend on the machine or the run, such as handles, sizes and the time, are matched
  // by shape. The depth format may be one of four, since adapters differ in what they offer, and
  // the bump mapping line may go either way.
  EXPECT_TRUE(InOrder(log, {"<html>",
                            "<head>",
                            "<title>Frame Test Log</title>",
                            "Quillbrook Log Generator",
                            "QBLG Version 1\\.07",
                            "Log Created at \\d\\d:\\d\\d:\\d\\d [AP]M on \\d\\d/\\d\\d/\\d{4}",
                            "VYR::Initialize\\(\\)",
                            "Icon Resource: 0",
                            "Show FPS: false",
                            "Performance Counter Frequency: 1000000000",
                            "DirectX Initialization",
                            "32-Bit Format: true",
                            "MakeD3DWindow\\(\\)",
                            "Window Caption \"" + Escaped(Caption()) + "\"",
                            "Successfully registered the class \"VYRMainWindow\"",
                            "Created window successfully with handle -?\\d+",
                            "Retrieved caps\\.",
                            "ZBuffer Format: .*",
                            "Presentation Parameters",
                            "Window: -?\\d+",
                            "Windowed: true",
                            "SwapEffect: 2",
                            "EnableAutoDepthStencil: true",
                            "AutoDepthStencilFormat: (83|79|77|80)",
                            "BackBufferFormat: \\d+",
                            "BackBufferCount: 1",
                            "BackBufferWidth: [1-9]\\d*",
                            "BackBufferHeight: [1-9]\\d*",
                            "FullScreen_RefreshRateInHz: 0",
                            "PresentationInterval: -2147483648",
                            "No anti-aliasing\\.",
                            "Creating a device on window -?\\d+",
                            "Created a device!",
                            "(DOT3 Bump mapping available|No DOT3 bump mapping available\\.)",
                            "Console Successfully Created",
                            "Scrollback Buffer Size: 200",
                            "Activator Key: 96",
                            "Transparency: 0\\.75",
                            "Background Texture Index: 4294967295",
                            "Fader created",
                            "GUI Created",
                            "Cursor Width: 50",
                            "Cursor Height: 50",
                            "Initialized Sound Subsystem",
                            "Game::Initialize",
                            "Test game initialised",
                            Escaped(Banner("VYR Successfully Initialized, Let's Go!")),
                            "Main Loop",
                            "Quit Scene Initialize",
                            Escaped(Banner("Cleaning Up!")),
                            "VYR::Release\\(\\)",
                            "Destroyed DInput",
                            "Evicted managed resources\\.",
                            "Last-Chance Deleted Scene -?\\d+",
                            "Quit Scene Destroy",
                            "Deleted GUI\\.",
                            "Deleted DirectSound and DirectMusic Interfaces\\.",
                            "Fader destroyed\\.",
                            "Released device\\.",
                            "Released Direct3D Interface\\.",
                            "Uninitialized COM\\.",
                            "</body>",
                            "</html>"}));
  // The groups nest and close: start-up, main loop and shutdown each end at the top level.
  EXPECT_TRUE(std::regex_search(
      html, std::regex("  </ul>\n  </ul>\n<br /><br /><span class=\"banner\">VYR Successfully")));
  EXPECT_TRUE(
      std::regex_search(html, std::regex("     <li>Uninitialized COM\\.</li>\n  </ul>\n</body>\n</html>$")));
  // An error report with empty quotes would mean that a report was logged although there was no
  // error text to show.
  EXPECT_FALSE(HasLine(log, "Windows Reports Error: \"\""));
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "1");
  EXPECT_FALSE(dir.Exists("viewer_opened"));
}

// Scenes A and B are each destroyed by the switch that replaces them, before the next one
// initialises. Scene C is still current at the quit, so it goes through the last-chance path in
// Release.
TEST(FrameProcess, TwoSceneSwitchesDestroyTheOldSceneAndShowLoadingProgress) {
  RunDir dir("switch");
  dir.Write("vyr.cfg", SetUpSettings);
  ASSERT_EQ(dir.Run(TestApp, {"switch", Caption()}), 0);
  const auto log = LogLines(dir.Read("output.html"));
  EXPECT_TRUE(
      InOrder(log, {"Main Loop", "Scene A Initialize", "Scene A Destroy", "Destroyed scene -?\\d+",
                    "Scene B Initialize", "Scene B Destroy", "Destroyed scene -?\\d+", "Scene C Initialize",
                    Escaped(Banner("Cleaning Up!")), "Last-Chance Deleted Scene -?\\d+", "Scene C Destroy"}));
  // The loading screen showed Scene B's four steps and Scene C's two, each rising to 100.
  const std::string progress = dir.Read("loading.txt");
  // Four steps rise by 100 / 4 = 25 and two steps by 100 / 2 = 50. The 0 between the two scenes is
  // optional, and the leading newline means that something was recorded before the first 25.
  EXPECT_TRUE(std::regex_search(progress, std::regex("\n25\n50\n75\n100\n(0\n)?50\n100\n$"))) << progress;
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "1");
}

// The scene is destroyed once when its Initialize fails and again in Release, because it is still
// the current scene there. A scene's Destroy must therefore stand being called a second time, also
// after an Initialize that did not finish.
TEST(FrameProcess, SceneFailingInitializeIsDestroyedTwiceAndRecordsAFailedRun) {
  RunDir dir("fail_init");
  dir.Write("vyr.cfg", SetUpSettings);
  ASSERT_EQ(dir.Run(TestApp, {"failinit", Caption()}), 0);
  const auto log = LogLines(dir.Read("output.html"));
  std::smatch failed;
  std::string address;
  for (const auto& line : log) {
    // The match refers to the characters of the log line, so the address is copied into a string
    // of its own. It is then built into the patterns below to prove that both destructions concern
    // the same scene.
    if (std::regex_match(line, failed, std::regex("Failed initializing scene (-?\\d+)"))) address = failed[1];
  }
  ASSERT_FALSE(address.empty());
  EXPECT_TRUE(InOrder(
      log, {"Failing Scene Initialize", "Failed initializing scene " + address, "Failing Scene Destroy",
            Escaped(Banner("Cleaning Up!")), "VYR::Release\\(\\)", "Last-Chance Deleted Scene " + address,
            "Failing Scene Destroy", "Uninitialized COM\\."}));
  // The scene reported the failure itself, so no system error may be logged as its cause.
  for (const auto& line : log) EXPECT_EQ(line.find("Windows Reports Error: "), std::string::npos) << line;
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "2");
  ASSERT_TRUE(dir.WaitFor("viewer_opened", 10));
  EXPECT_EQ(dir.Read("viewer_opened"), "./output.html\n");
}

TEST(FrameProcess, QuitFromASceneEndsCleanly) {
  RunDir dir("quit");
  // The setting in another section must survive the writes the frame makes to "IsSetup" during a
  // run that ends well.
  dir.Write("vyr.cfg", std::string(SetUpSettings) + "\n[Korvathel]\nFog=2\n");
  ASSERT_EQ(dir.Run(TestApp, {"quit", Caption()}), 0);
  const auto log = LogLines(dir.Read("output.html"));
  EXPECT_TRUE(InOrder(log, {"Quit Scene Initialize", Escaped(Banner("Cleaning Up!")), "Quit Scene Destroy"}));
  // InOrder lets other lines come between, so it would not notice a second destruction; the count
  // does. A scene that initialised is destroyed once, unlike one that failed.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Quit Scene Destroy"), 1);
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "1");
  EXPECT_EQ(Setting(dir, "Korvathel", "Fog"), "2");
}

// The windowed case resets the device without telling the program, and the full-screen case
// brackets the same steps with the two notices. In both, the scene gives up its objects before the
// reset and restores them after the depth format has been chosen again.
TEST(FrameProcess, DeviceLossInvalidatesResetsAndRestoresInOrder) {
  struct Case {
    const char* scenario;
    const char* settings;
    const char* scene;
    bool notified;  // full screen tells the program when the device is usable again
  };
  const Case cases[] = {
      {"reset", SetUpSettings, "Reset Scene", false},
      {"focus", "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\nFullScreen=1\n", "Focus Scene", true},
  };
  for (const Case& c : cases) {
    RunDir dir(std::string("loss_") + c.scenario);
    dir.Write("vyr.cfg", c.settings);
    // Both cases run within one test and would share its caption, so the scenario is added to keep
    // them apart.
    ASSERT_EQ(dir.Run(TestApp, {c.scenario, Caption() + c.scenario}), 0);
    const auto log = LogLines(dir.Read("output.html"));
    const std::string scene = c.scene;
    std::vector<std::string> expected = {scene + " Initialize"};
    if (c.notified) expected.push_back("Test app device lost: true");
    for (const char* line : {"Now Resetting!", "%s Invalidate", "Objects Invalidated\\.\\.\\.",
                             "ZBuffer Format: .*", "%s Restore", "Objects reinitialized\\.\\.\\."}) {
      // Fills in the scene's name: "%s Invalidate" becomes "Reset Scene Invalidate" in the first
      // case. The result is used as a pattern, so a scene name with special characters would need
      // Escaped.
      expected.push_back(std::regex_replace(line, std::regex("%s"), scene));
    }
    if (c.notified) expected.push_back("Test app device lost: false");
    expected.push_back(Escaped(Banner("Cleaning Up!")));
    EXPECT_TRUE(InOrder(log, expected)) << c.scenario;
    EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "1") << c.scenario;
  }
}

// Both processes get the same caption, and that is what makes the second one a second instance. It
// must exit with 0 and leave the shared log and settings alone, down to the file time.
TEST(FrameProcess, SecondInstanceIsRefusedAndAsksTheFirstToComeForward) {
  RunDir dir("second_instance");
  dir.Write("vyr.cfg", SetUpSettings);
  const pid_t first = dir.Start(TestApp, {"wait", Caption()});
  // The log is compared with a snapshot, so the first instance has to be past its start-up lines
  // before the snapshot is taken.
  ASSERT_TRUE(dir.WaitFor("running", 60));
  const std::string logBefore = dir.Read("output.html");
  const auto settingsTime = std::filesystem::last_write_time(dir.File("vyr.cfg"));

  EXPECT_EQ(dir.Run(TestApp, {"quit", Caption()}), 0);
  EXPECT_EQ(dir.Read("output.html"), logBefore);
  EXPECT_EQ(std::filesystem::last_write_time(dir.File("vyr.cfg")), settingsTime);
  // The file still equals the settings written by the test, so the running first instance has not
  // touched it either.
  EXPECT_EQ(dir.Read("vyr.cfg"), SetUpSettings);
  EXPECT_TRUE(dir.WaitFor("raised", 30));

  // The first instance runs until this file appears, so it must be written before the wait, which
  // would otherwise not return.
  dir.Write("stop", "");
  EXPECT_EQ(RunDir::Wait(first), 0);
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "1");
  EXPECT_TRUE(
      InOrder(LogLines(dir.Read("output.html")), {"Waiting Scene Initialize", "Waiting Scene Destroy"}));
}

// The scene logs a line after Alt+Enter to show that it lived on, and would log "Alt+F4 was
// ignored" if the second key did not end the run.
TEST(FrameProcess, AltEnterDoesNothingAndAltF4Quits) {
  RunDir dir("hot_keys");
  dir.Write("vyr.cfg", SetUpSettings);
  ASSERT_EQ(dir.Run(TestApp, {"keys", Caption()}), 0);
  const auto log = LogLines(dir.Read("output.html"));
  EXPECT_TRUE(InOrder(
      log, {"Keys Scene Initialize", "Still running after Alt\\+Enter", Escaped(Banner("Cleaning Up!"))}));
  EXPECT_FALSE(HasLine(log, "Alt+F4 was ignored"));
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "1");
}

TEST(FrameProcess, SafeModeAnsweredNoStartsNormallyAndACleanExitRecordsOne) {
  RunDir dir("safe_mode_no");
  // The tool is installed although it must not start; without it, the missing marker would prove
  // nothing.
  const std::string program = InstallBesideTool(dir);
  // Takes the usual settings and changes the state alone, so the run differs from a normal start
  // just in the question asked. The clean exit then replaces the 2 with 1.
  dir.Write("vyr.cfg", std::regex_replace(SetUpSettings, std::regex("IsSetup=1"), "IsSetup=2"));
  ASSERT_EQ(dir.Run(program, {"quit", Caption()}, {{"VYR_MESSAGEBOX_ANSWER", "no"}}), 0);
  EXPECT_FALSE(dir.Exists("tool_started"));
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "1");
  EXPECT_TRUE(InOrder(LogLines(dir.Read("output.html")), {"Quit Scene Initialize", "Quit Scene Destroy"}));
}

namespace {

// A 24-bit bottom-up BMP as the screenshot writes it.
struct Bitmap {
  // rowSize is the length of a row in the file, padding included, so it can be larger than width *
  // 3.
  std::uint32_t width = 0, height = 0, rowSize = 0;
  std::string bytes;

  // Reads four bytes, lowest first, and needs at + 3 to lie inside the data. Each char goes
  // through uint8_t because a signed char of 0xFF would widen to 0xFFFFFFFF and spoil the other
  // bytes; the top byte is made unsigned before the shift so that it does not run into the sign
  // bit of an int.
  std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint8_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3])) << 24;
  }
  std::uint16_t U16(std::size_t at) const {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
  }
  // RGB of the pixel x pixels from the left and y rows from the bottom.
  std::uint32_t Pixel(std::uint32_t x, std::uint32_t y) const {
    // Pixels follow the 54 header bytes, and rows are stored from the bottom up, so y needs no
    // flipping. With a width of 101 and a rowSize of 304, pixel (2, 1) starts at 54 + 304 + 6 =
    // 364. The file holds blue, green, red, so the bytes are taken in reverse to give 0xRRGGBB.
    const std::size_t at = 54 + static_cast<std::size_t>(y) * rowSize + x * 3;
    return static_cast<std::uint8_t>(bytes[at + 2]) << 16 | static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint8_t>(bytes[at]);
  }
};

::testing::AssertionResult ReadBitmap(const std::string& path, Bitmap& out) {
  out.bytes = test_support::ReadFile(path);
  // Must come first, because the header reads below do not check the length themselves.
  if (out.bytes.size() < 54)
    return ::testing::AssertionFailure() << path << " is " << out.bytes.size() << " bytes";
  out.width = out.U32(18);
  out.height = out.U32(22);
  // Rounds a row up to a multiple of four bytes, as BMP requires: a width of 101 gives 303 + 3 =
  // 306, cut down to 304, while a width of 100 stays at 300.
  out.rowSize = (out.width * 3 + 3) & ~3u;
  const std::uint32_t image = out.rowSize * out.height;
  if (out.bytes.substr(0, 2) != "BM") return ::testing::AssertionFailure() << "type";
  // Pairs of byte offset and expected value. They cover the file size, the start of the pixels at
  // 54, the 40-byte info header, no compression, the image size, and zero for the resolution and
  // palette fields.
  const std::uint32_t header[][2] = {{2, 54 + image}, {6, 0},  {10, 54}, {14, 40}, {30, 0},
                                     {34, image},     {38, 0}, {42, 0},  {46, 0},  {50, 0}};
  for (const auto& [at, value] : header) {
    if (out.U32(at) != value)
      return ::testing::AssertionFailure() << "field at " << at << " is " << out.U32(at);
  }
  // These two fields are 16 bits wide, so they cannot be in the table above, which is read with
  // U32.
  if (out.U16(26) != 1 || out.U16(28) != 24) return ::testing::AssertionFailure() << "planes or bit count";
  // An exact size is what lets the padding loop and later Pixel calls index the data without a
  // check of their own, as long as x and y are inside the image.
  if (out.bytes.size() != 54 + image) return ::testing::AssertionFailure() << "size " << out.bytes.size();
  // Row padding is zero.
  for (std::uint32_t y = 0; y < out.height; ++y) {
    // Looks at the bytes between the end of the pixels and the end of the row: for a width of 101
    // that is byte 303 alone, and for a width of 100 there are none.
    for (std::uint32_t p = out.width * 3; p < out.rowSize; ++p) {
      if (out.bytes[54 + y * out.rowSize + p] != 0)
        return ::testing::AssertionFailure() << "padding in row " << y;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(FrameProcess, ScreenshotsHoldWhatWasDrawn) {
  RunDir dir("screenshot");
  dir.Write("vyr.cfg", SetUpSettings);
  ASSERT_EQ(dir.Run(TestApp, {"screenshot", Caption()}), 0);
  const auto log = LogLines(dir.Read("output.html"));
  EXPECT_TRUE(InOrder(log, {"Wrote screenshot to file: \"\\./Shot\\.bmp\"",
                            "Wrote screenshot to file: \"\\./Shot0\\.bmp\""}));

  // The loading screen at half progress: along the bottom edge a white bar 25 rows high, and the
  // red progress bar 20 rows high over its left half; black above.
  Bitmap loading;
  ASSERT_TRUE(ReadBitmap(dir.File("Shot.bmp"), loading));
  // The probes sit a few pixels to either side of the middle and the edges, so the picture has to
  // be wide enough to keep them apart.
  ASSERT_GT(loading.width, 100u);
  const std::uint32_t w = loading.width, h = loading.height;
  struct Probe {
    std::uint32_t x, y, rgb;
  };
  // y counts from the bottom. At x = w / 4, rows 0 and 24 are the white rim, rows 4 and 20 lie in
  // the red bar and row 27 is already black. The pair at w / 2 - 4 and w / 2 + 4 brackets the end
  // of the half-full bar.
  const Probe loadingProbes[] = {
      {4, 12, 0x990000},     {w / 2 - 4, 12, 0x990000}, {w / 2 + 4, 12, 0xFFFFFF}, {w - 4, 12, 0xFFFFFF},
      {w / 4, 0, 0xFFFFFF},  {w / 4, 24, 0xFFFFFF},     {w / 4, 4, 0x990000},      {w / 4, 20, 0x990000},
      {w / 4, 27, 0x000000}, {w / 2, h / 2, 0x000000},  {w / 2, h - 2, 0x000000},
  };
  for (const Probe& p : loadingProbes) {
    EXPECT_EQ(loading.Pixel(p.x, p.y), p.rgb) << "loading screen at " << p.x << "," << p.y;
  }

  // The scene: cleared to its colour, with a red square over the middle quarter.
  Bitmap scene;
  ASSERT_TRUE(ReadBitmap(dir.File("Shot0.bmp"), scene));
  EXPECT_EQ(scene.width, w);
  EXPECT_EQ(scene.height, h);
  // The square reaches from 3/8 to 5/8 of each side. At a width of 800 that is 300 to 500, so x =
  // 302 and 498 are red and 298 has the clear colour. The last probe repeats a spot of the loading
  // bar to show that nothing of it is left in the scene.
  const Probe sceneProbes[] = {
      {w / 2, h / 2, 0xFF0000},
      {w * 3 / 8 + 2, h * 3 / 8 + 2, 0xFF0000},
      {w * 5 / 8 - 2, h * 5 / 8 - 2, 0xFF0000},
      {w * 3 / 8 - 2, h / 2, 0x2040C0},
      {w / 2, h * 5 / 8 + 2, 0x2040C0},
      {1, 1, 0x2040C0},
      {w - 1, h - 1, 0x2040C0},
      {4, 12, 0x2040C0},
  };
  for (const Probe& p : sceneProbes) {
    EXPECT_EQ(scene.Pixel(p.x, p.y), p.rgb) << "scene at " << p.x << "," << p.y;
  }
}

// Failing sound is not a failed start: the red line is logged, the game initialises and runs, the
// shutdown still logs its sound step, and the run is recorded as clean.
TEST(FrameProcess, WithoutASoundDeviceTheProgramRunsSilently) {
  RunDir dir("no_sound");
  dir.Write("vyr.cfg", SetUpSettings);
  ASSERT_EQ(dir.Run(TestApp, {"quit", Caption()}, {{"ALSOFT_DRIVERS", "no-such-driver"}}), 0);
  const auto log = LogLines(dir.Read("output.html"));
  EXPECT_TRUE(
      InOrder(log, {"GUI Created", "<font color=\"red\">Sound Init Failed!</font>", "Game::Initialize",
                    "Quit Scene Initialize", "Deleted DirectSound and DirectMusic Interfaces\\."}));
  EXPECT_FALSE(HasLine(log, "Initialized Sound Subsystem"));
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "1");
}

// The exception is caught and described in the log, then takes the same way as an Initialize that
// reports failure: the scene is destroyed at once and again at the last chance, and the state
// becomes 2.
TEST(FrameProcess, AnExceptionFromASceneInitializeIsReportedAsAFailedScene) {
  RunDir dir("throw_init");
  dir.Write("vyr.cfg", SetUpSettings);
  ASSERT_EQ(dir.Run(TestApp, {"throwinit", Caption()}), 0);
  const auto log = LogLines(dir.Read("output.html"));
  EXPECT_TRUE(InOrder(
      log, {"Throwing Scene Initialize", "Exception Information:", "Caught: \"broken scene file\"",
            "Type: \"std::runtime_error\"", "Extra: Run-Time Error\\.", "Failed initializing scene -?\\d+",
            "Throwing Scene Destroy", "Last-Chance Deleted Scene -?\\d+", "Throwing Scene Destroy"}));
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "2");
}

// The replacement is asked for while the first scene is still loading. "First Scene loaded" before
// its Destroy shows that the switch waits until Initialize is through, so a scene is not torn down
// half built.
TEST(FrameProcess, ASceneReplacedWhileLoadingFinishesLoadingBeforeItIsDestroyed) {
  RunDir dir("replace_loading");
  dir.Write("vyr.cfg", SetUpSettings);
  ASSERT_EQ(dir.Run(TestApp, {"replace", Caption()}), 0);
  const auto log = LogLines(dir.Read("output.html"));
  EXPECT_TRUE(InOrder(
      log, {"First Scene Initialize", "First Scene loaded", "First Scene Destroy", "Destroyed scene -?\\d+",
            "Second Scene Initialize", Escaped(Banner("Cleaning Up!")), "Second Scene Destroy"}));
  // The replaced scene is destroyed by the switch alone; a second line would mean that Release
  // still held it.
  EXPECT_EQ(std::count(log.begin(), log.end(), "First Scene Destroy"), 1);
  EXPECT_EQ(Setting(dir, "VYR", "IsSetup"), "1");
}
