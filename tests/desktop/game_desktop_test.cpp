// The built game on a desktop of its own (Xvfb with the openbox window manager, scripts/with-desktop),
// driven with real X events through xdotool: window resizes in each scene, minimising and restoring,
// focus loss in full screen, a second start, the window manager's close button, and the title menu's
// fonts with the URW base fonts installed. The game plays an input script for what a player would
// click; the test waits for the script's state reports before it acts on the window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/episode/episode.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/run_dir.h"

extern char** environ;

namespace {

using desktop_test::RunDirectory;
using desktop_test::RunTool;
using desktop_test::WaitUntil;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

constexpr char Reset[] = "Objects reinitialized...";

class DesktopGame : public ::testing::Test {
 protected:
  DesktopGame() : dir_("korvathel_desktop") {
    fs::copy(fs::path(RunDirectory()) / "base", dir_.Path() / "base", fs::copy_options::recursive);
  }
  ~DesktopGame() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "runs on a desktop of its own (scripts/with-desktop)";
    // The game runs one instance per user; the process tests and these take turns.
    turn_.emplace();
  }

  void WriteSettings(bool fullScreen, const std::string& extra = "") {
    dir_.Write("vyr.cfg",
               std::string("[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=") +
                   (fullScreen ? "1" : "0") + "\nSetup=vyrConfig\nEXE=Korvathel\n" + extra);
  }

  // Starts the game on this desktop with the script and waits for its window.
  void Start(const std::string& script, std::vector<std::string> options = {}) {
    dir_.Write("script.txt", script);
    options.insert(options.begin(), {"--script", "script.txt"});
    pid_ = dir_.Start(RunDirectory() + "/Korvathel", options,
                      {{"DISPLAY", std::getenv("DISPLAY")}, {"SDL_VIDEODRIVER", "x11"}});
    ASSERT_TRUE(WaitUntil([&] { return !(window_ = FindWindow()).empty() || Exited(); }, 60))
        << "no window: " << dir_.Read("stderr.txt");
    ASSERT_FALSE(window_.empty()) << "the game ended: " << dir_.Read("stderr.txt") << Log();
  }

  // The id of the game's visible window, or empty.
  std::string FindWindow() const {
    const auto found = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Korvathel$"}, 10);
    if (!found || found->empty()) return {};
    return found->substr(0, found->find('\n'));
  }

  bool Exited() {
    if (pid_ <= 0) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  }

  // Waits for the game to end by itself; its exit status.
  int WaitForExit(int seconds = 60) {
    WaitUntil([&] { return Exited(); }, seconds);
    return pid_ > 0 ? -2 : exitStatus_;
  }

  std::string Log() const { return dir_.Read("output.html"); }
  std::string Out() const { return dir_.Read("stdout.txt"); }

  // Waits for the script's state report of that frame.
  void WaitForReport(int frame, const std::string& expect) {
    const std::string line = "state frame=" + std::to_string(frame) + " ";
    ASSERT_TRUE(WaitUntil([&] { return Out().find(line) != std::string::npos || Exited(); }, 120))
        << "no report of frame " << frame << Out();
    const std::string out = Out();
    const std::size_t at = out.find(line);
    ASSERT_NE(at, std::string::npos) << "the game ended before frame " << frame << ": " << Log();
    const std::string report = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(report.find(expect), std::string::npos) << report;
  }

  // Resizes the window and waits until the game has reset its device for the new size.
  void Resize(int width, int height) {
    const std::size_t before = Count(Log(), Reset);
    ASSERT_TRUE(RunTool({"xdotool", "windowsize", window_, std::to_string(width), std::to_string(height)}));
    ASSERT_TRUE(WaitUntil([&] { return Count(Log(), Reset) > before || Exited(); }, 60))
        << "no reset: " << Log();
    ASSERT_FALSE(Exited()) << "the game ended on a resize: " << Log();
  }

  // The window manager's close: openbox closes the focused window on Alt+F4.
  void CloseWithWindowManager() {
    ASSERT_TRUE(RunTool({"xdotool", "windowactivate", "--sync", window_}));
    ASSERT_TRUE(RunTool({"xdotool", "key", "--clearmodifiers", "alt+F4"}));
  }

  std::string Settings() const { return dir_.Read("vyr.cfg"); }

  // The state report of that frame, or empty.
  std::string Report(int frame) const {
    const std::string out = Out();
    const std::size_t at = out.find("state frame=" + std::to_string(frame) + " ");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
  }

  // Real keys and clicks of the X server, to the focused game window.
  void Keys(const std::vector<std::string>& keys) {
    ASSERT_TRUE(RunTool({"xdotool", "windowactivate", "--sync", window_}));
    for (const std::string& k : keys) {
      ASSERT_TRUE(RunTool({"xdotool", "key", "--clearmodifiers", k}));
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  }
  void Click() {
    ASSERT_TRUE(RunTool({"xdotool", "windowactivate", "--sync", window_}));
    ASSERT_TRUE(RunTool({"xdotool", "click", "1"}));
  }

  // The window's size as the X server has it: "WxH".
  std::string Geometry() const {
    const auto out = RunTool({"xdotool", "getwindowgeometry", window_}, 10);
    if (!out) return {};
    const std::size_t at = out->find("Geometry: ");
    return at == std::string::npos ? std::string() : out->substr(at + 10, out->find('\n', at) - at - 10);
  }

  // The staged campaign with its first mission emptied of enemies: flown, it is won at once.
  void EmptyTheFirstMission() {
    const std::string path = (dir_.Path() / "base" / "episode1.kep").string();
    Episode episode;
    ASSERT_TRUE(LoadEpisode(path, episode).Ok());
    ASSERT_FALSE(episode.missions.empty());
    episode.missions[0].enemies.clear();
    ASSERT_TRUE(SaveEpisode(path, episode).ok);
  }

  // The window manager closes the game: it ends at once with status 0, having reset its device every
  // time without a failure, and records a clean run.
  void CloseAndExpectACleanEnd() {
    ASSERT_FALSE(Exited()) << Log();
    CloseWithWindowManager();
    EXPECT_EQ(WaitForExit(), 0) << Log();
    EXPECT_EQ(Count(Log(), "Failed to reset the device!"), 0u) << Log();
    EXPECT_NE(Settings().find("IsSetup=1"), std::string::npos) << Settings();
  }

  frame_test::RunDir dir_;
  pid_t pid_ = -1;
  int exitStatus_ = -1;
  std::optional<frame_test::GameProcessTurn> turn_;
  std::string window_;
};

// A state report every so many frames keeps the script and the test in step: the test acts on the
// window after the report of one step and before the next step's input, which comes later.
constexpr int Gap = 400;

TEST_F(DesktopGame, ResizesInTheTitleMenuAndInFlightThenTheCloseButtonQuitsCleanly) {
  WriteSettings(false);
  const int title = 10, shop = title + Gap, flight = shop + Gap;
  Start(std::to_string(title) + " report\n" +  //
            std::to_string(shop - 20) + " point 650 310\n" + std::to_string(shop - 18) +
            " click 0\n" +                        // new game
            std::to_string(shop) + " report\n" +  //
            std::to_string(flight - 20) + " point 1150 100\n" + std::to_string(flight - 18) +
            " click 0\n" +  // go
            std::to_string(flight) + " report\n",
        {"--resolution", "800x600"});
  WaitForReport(title, "scene=menu");
  Resize(900, 700);
  Resize(500, 400);
  Resize(1024, 768);
  WaitForReport(shop, "scene=shop");
  WaitForReport(flight, "scene=play");
  Resize(700, 500);
  Resize(1280, 1024);
  Resize(640, 480);
  CloseAndExpectACleanEnd();
  EXPECT_GE(Count(Log(), Reset), 6u);
  EXPECT_NE(Settings().find("ACTION0="), std::string::npos)
      << "the game's settings were written: " << Settings();
}

// With the URW base fonts installed, fontconfig's best guess for a face it does not know can be a
// dingbat face; the menu's "Impact" and the GUI's "Verdana" must come out in faces with letters.
TEST_F(DesktopGame, TitleMenuFontsAreLatinFacesWithTheUrwFontsInstalled) {
  ASSERT_TRUE(fs::exists("/usr/share/fonts/X11/Type1/D050000L.pfb") ||
              fs::exists("/usr/share/fonts/opentype/urw-base35/D050000L.otf"))
      << "the URW base fonts are not installed (scripts/install-deps installs them)";
  WriteSettings(false);
  Start("10 report\n20 shot\n30 quit\n", {"--resolution", "800x600"});
  EXPECT_EQ(WaitForExit(), 0) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("Font \"Impact\" 28 pt: DejaVu Sans Condensed Bold, standing in ("), std::string::npos)
      << log;
  EXPECT_NE(log.find("Font \"Verdana\" 20 pt: DejaVu Sans, standing in ("), std::string::npos) << log;
  EXPECT_NE(log.find("Font \"Verdana\" 25 pt: DejaVu Sans, standing in ("), std::string::npos) << log;
  EXPECT_EQ(log.find("D050000L"), std::string::npos) << log;
  EXPECT_TRUE(dir_.Exists("Shot.bmp"));
}

// A resize in every other scene: the options, the shop, the loading screen, flight paused and lost,
// and back in the title menu; the game goes on from where it was each time.
TEST_F(DesktopGame, ResizesInEveryScene) {
  WriteSettings(false);
  const int title = 10, options = title + Gap, shop = options + Gap, flight = shop + Gap,
            paused = flight + Gap, lost = paused + Gap, back = lost + Gap;
  std::string script = std::to_string(title) + " report\n";
  auto at = [&](int frame, const std::string& event) {
    script += std::to_string(frame) + " " + event + "\n";
  };
  at(options - 20, "point 650 205");  // options
  at(options - 18, "click 0");
  at(options, "report");
  at(shop - 40, "point 700 125");  // cancel
  at(shop - 38, "click 0");
  at(shop - 20, "point 650 310");  // new game
  at(shop - 18, "click 0");
  at(shop, "report");
  at(flight - 20, "point 1150 100");  // go
  at(flight - 18, "click 0");
  at(flight, "report");
  at(paused - 20, "tap 25");  // the pause key
  at(paused, "report");
  at(lost - 30, "tap 25");
  for (int k = 0; k < 22; ++k) at(lost - 300 + 6 * k, "tap 63");  // self destruct
  at(lost, "report");
  at(back - 30, "tap 1");          // Escape: "Really quit?"
  at(back - 20, "point 490 425");  // yes
  at(back - 18, "click 0");
  at(back, "report");
  Start(script, {"--resolution", "800x600", "--frame-ms", "20"});

  WaitForReport(title, "scene=menu");
  Resize(900, 700);
  WaitForReport(options, "scene=menu");
  Resize(700, 560);
  WaitForReport(shop, "scene=shop credits=200000");
  Resize(1000, 800);
  // The play scene loads for a while after go: the resize lands on the loading screen.
  const std::size_t switches = Count(Log(), "Destroyed scene ");
  ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "Destroyed scene ") > switches; }, 120)) << Log();
  Resize(820, 620);
  WaitForReport(flight, "scene=play");
  Resize(640, 480);
  WaitForReport(paused, "paused=1");
  Resize(800, 600);
  WaitForReport(lost, "armour=0");
  Resize(960, 720);
  WaitForReport(back, "scene=menu credits=200000");
  Resize(800, 600);
  CloseAndExpectACleanEnd();
}

// Minimised in flight, the game pauses; restored, it resets its device and flies on.
TEST_F(DesktopGame, MinimiseAndRestoreInFlight) {
  WriteSettings(false);
  Start("10 point 650 310\n12 click 0\n200 point 1150 100\n202 click 0\n" + std::to_string(200 + Gap) +
            " report\n",
        {"--resolution", "800x600"});
  WaitForReport(200 + Gap, "scene=play");
  const std::size_t resets = Count(Log(), Reset);
  ASSERT_TRUE(RunTool({"xdotool", "windowminimize", "--sync", window_}));
  ASSERT_TRUE(WaitUntil([&] { return FindWindow().empty(); }, 30)) << "still shown";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_FALSE(Exited()) << Log();
  ASSERT_TRUE(RunTool({"xdotool", "windowactivate", "--sync", window_}));
  ASSERT_TRUE(WaitUntil([&] { return Count(Log(), Reset) > resets || Exited(); }, 60)) << Log();
  CloseAndExpectACleanEnd();
}

// Full screen: another window takes the focus and the game is suspended (it pauses); its window
// comes back, the device is tested (and reset when it asks for it), and the game draws on.
TEST_F(DesktopGame, FocusLossAndReturnInFullScreen) {
  WriteSettings(true);
  Start("10 report\n" + std::to_string(10 + Gap) + " report\n");
  WaitForReport(10, "paused=0");
  const pid_t other = dir_.Start("/usr/bin/xclock", {}, {{"DISPLAY", std::getenv("DISPLAY")}});
  std::string clock;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto found = RunTool({"xdotool", "search", "--onlyvisible", "--class", "xclock"}, 10);
        if (found && !found->empty()) clock = found->substr(0, found->find('\n'));
        return !clock.empty();
      },
      30));
  // The keyboard focus moves to the clock (the window manager will not activate another window over
  // a full-screen one that holds the pointer).
  const std::size_t resets = Count(Log(), Reset);
  ASSERT_TRUE(RunTool({"xdotool", "windowfocus", "--sync", clock}));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_FALSE(Exited()) << Log();
  ASSERT_TRUE(RunTool({"xdotool", "windowactivate", "--sync", window_}));
  // The suspension paused the game; frames go on after the focus came back.
  WaitForReport(10 + Gap, "paused=1");
  EXPECT_GT(Count(Log(), Reset), resets) << "the device was not reset: " << Log();
  ::kill(other, SIGTERM);
  ::waitpid(other, nullptr, 0);
  CloseAndExpectACleanEnd();
}

// A lost mission: the wreck is down and "continue after a lost mission" shows. Escape opens "Really
// quit?" and Escape closes it again, both real key presses; the continue button then takes a real
// click and the game goes on in the shop for the same mission with half the credits.
TEST_F(DesktopGame, ContinueAfterALossWorksOnceReallyQuitIsClosed) {
  WriteSettings(false);
  const int flight = 200 + Gap, lost = flight + Gap, aimed = lost + Gap, shop = aimed + Gap;
  std::string script = "10 point 650 310\n12 click 0\n200 point 1150 100\n202 click 0\n" +
                       std::to_string(flight) + " report\n";
  for (int k = 0; k < 22; ++k) script += std::to_string(flight + 20 + 6 * k) + " tap 63\n";  // self destruct
  script += std::to_string(lost) + " report\n";
  script += std::to_string(aimed - 20) + " point 1050 137\n" + std::to_string(aimed) + " report\n";
  script += std::to_string(shop) + " report\n";
  Start(script, {"--resolution", "800x600", "--frame-ms", "20"});
  WaitForReport(flight, "scene=play credits=200000");
  WaitForReport(lost, "armour=0");
  Keys({"Escape", "Escape"});
  WaitForReport(aimed, "scene=play");
  Click();
  WaitForReport(shop, "scene=shop credits=100000");
  EXPECT_NE(Report(shop).find("mission=0"), std::string::npos) << Report(shop);
  CloseAndExpectACleanEnd();
}

// A won mission stays won: Self Destruct and the pause key (real key presses) change nothing, and
// the won screen comes back unchanged after the window was minimised and restored: "You win!" and
// the bonus list, no "Paused!"; its continue button then leads on to the next mission.
TEST_F(DesktopGame, WonMissionStaysWonThroughSelfDestructAndMinimiseRestore) {
  WriteSettings(false);
  EmptyTheFirstMission();
  const int won = 200 + Gap, restored = won + Gap, aimed = restored + Gap, shop = aimed + Gap;
  Start("10 point 650 310\n12 click 0\n200 point 1150 100\n202 click 0\n" + std::to_string(won) +
            " report\n" + std::to_string(restored) + " report\n" + std::to_string(restored + 1) + " texts\n" +
            std::to_string(restored + 2) + " shot\n" + std::to_string(aimed - 20) + " point 1050 137\n" +
            std::to_string(aimed - 18) + " click 0\n" + std::to_string(shop) + " report\n",
        {"--resolution", "800x600", "--frame-ms", "20"});
  WaitForReport(won, "scene=play");
  const std::string atWin = Report(won);
  ASSERT_NE(atWin.find("armour=100"), std::string::npos) << atWin;
  Keys({"F5", "F5", "F5", "F5", "F5", "F5", "F5", "F5", "F5", "F5", "p"});
  const std::size_t resets = Count(Log(), Reset);
  ASSERT_TRUE(RunTool({"xdotool", "windowminimize", "--sync", window_}));
  ASSERT_TRUE(WaitUntil([&] { return FindWindow().empty(); }, 30)) << "still shown";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(RunTool({"xdotool", "windowactivate", "--sync", window_}));
  ASSERT_TRUE(WaitUntil([&] { return Count(Log(), Reset) > resets || Exited(); }, 60)) << Log();
  WaitForReport(restored, "paused=0");
  EXPECT_NE(Report(restored).find("armour=100"), std::string::npos) << Report(restored);
  ASSERT_TRUE(WaitUntil([&] { return Out().find("Total Credits: $") != std::string::npos || Exited(); }, 60));
  const std::string out = Out();
  EXPECT_NE(out.find("text You win!"), std::string::npos) << out;
  EXPECT_NE(out.find("text Ammo Bonus: $"), std::string::npos) << out;
  EXPECT_EQ(out.find("text Paused!"), std::string::npos) << out;
  EXPECT_EQ(out.find("text Game Over!"), std::string::npos) << out;
  WaitForReport(shop, "scene=shop");
  EXPECT_NE(Report(shop).find("mission=1"), std::string::npos) << Report(shop);
  CloseAndExpectACleanEnd();
}

// Alt+Enter, a real key press, takes the window to full screen over the whole desktop and back to a
// window of its own size, each time through a device reset; the game plays on.
TEST_F(DesktopGame, AltEnterSwitchesBetweenWindowAndFullScreen) {
  WriteSettings(false);
  const int title = 10, full = title + Gap, back = full + Gap, flight = back + Gap;
  Start(std::to_string(title) + " report\n" + std::to_string(full) + " report\n" + std::to_string(back) +
            " report\n" + std::to_string(flight - 40) + " point 650 310\n" + std::to_string(flight - 38) +
            " click 0\n" + std::to_string(flight) + " report\n",
        {"--resolution", "800x600", "--frame-ms", "20"});
  WaitForReport(title, "scene=menu");
  const std::string windowed = Geometry();
  ASSERT_FALSE(windowed.empty());
  ASSERT_NE(windowed, "1920x1080");
  std::size_t resets = Count(Log(), Reset);
  Keys({"alt+Return"});
  ASSERT_TRUE(WaitUntil([&] { return Count(Log(), Reset) > resets || Exited(); }, 60)) << Log();
  ASSERT_TRUE(WaitUntil([&] { return Geometry() == "1920x1080" || Exited(); }, 30)) << Geometry();
  EXPECT_NE(Log().find("Alt+Enter: full screen."), std::string::npos);
  WaitForReport(full, "scene=menu");
  resets = Count(Log(), Reset);
  Keys({"alt+Return"});
  ASSERT_TRUE(WaitUntil([&] { return Count(Log(), Reset) > resets || Exited(); }, 60)) << Log();
  ASSERT_TRUE(WaitUntil([&] { return Geometry() == windowed || Exited(); }, 30)) << Geometry();
  EXPECT_NE(Log().find("Alt+Enter: window."), std::string::npos);
  WaitForReport(back, "scene=menu");
  WaitForReport(flight, "scene=shop");
  CloseAndExpectACleanEnd();
}

// A second start raises the running game's window, restoring it from the task bar, and ends at
// once without writing a log or touching the settings file.
TEST_F(DesktopGame, SecondStartRaisesTheRunningWindow) {
  WriteSettings(false);
  Start("10 report\n");
  WaitForReport(10, "scene=menu");
  ASSERT_TRUE(RunTool({"xdotool", "windowminimize", "--sync", window_}));
  ASSERT_TRUE(WaitUntil([&] { return FindWindow().empty(); }, 30)) << "still shown";

  // The second copy starts from a folder of its own that holds the game's content, as a player's
  // second start from a launcher would.
  frame_test::RunDir second("korvathel_desktop_second");
  const std::string settings = "[VYR]\nIsSetup=1\nFullScreen=0\n";
  second.Write("vyr.cfg", settings);
  std::filesystem::create_directory_symlink(RunDirectory() + "/base", second.Path() / "base");
  const int status =
      second.Wait(second.Start(RunDirectory() + "/Korvathel", {},
                               {{"DISPLAY", std::getenv("DISPLAY")}, {"SDL_VIDEODRIVER", "x11"}}),
                  60);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(second.Exists("output.html"));
  EXPECT_EQ(second.Read("vyr.cfg"), settings);

  ASSERT_TRUE(WaitUntil([&] { return FindWindow() == window_; }, 30))
      << "the running window stayed minimised";
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto active = RunTool({"xdotool", "getactivewindow"}, 10);
        return active && active->substr(0, active->find('\n')) == window_;
      },
      30))
      << "the running window has no focus";
  CloseAndExpectACleanEnd();
}

}  // namespace
