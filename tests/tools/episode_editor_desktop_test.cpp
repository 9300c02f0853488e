// EpisodeForge as a user meets it on a desktop: the built program under a window manager, closed
// with the window manager's Alt+F4 and answered with real key presses, on an episode that cannot be
// written, with Save As, and on a damaged episode.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/episode/episode.h"
#include "platform/system/atomic_file.h"
#include "tests/frame/run_dir.h"
#include "tests/support/file_io.h"

namespace {

namespace fs = std::filesystem;
using frame_test::RunDir;

// Runs a program to its end and gives its standard output.
std::string Capture(const std::vector<std::string>& command) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<std::string> store = command;
    std::vector<char*> argv;
    for (auto& s : store) argv.push_back(s.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

// The first window whose title contains `name`, waited for up to 20 seconds; empty when none came.
std::string WaitForWindow(const std::string& name) {
  for (int i = 0; i < 200; ++i) {
    const std::string ids = Capture({"xdotool", "search", "--onlyvisible", "--name", name});
    if (!ids.empty()) return ids.substr(0, ids.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// Keys go to the window the window manager gives the focus, as a user's do.
void Keys(const std::string& window, const std::vector<std::string>& keys) {
  Capture({"xdotool", "windowactivate", "--sync", window});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (const std::string& key : keys) {
    Capture({"xdotool", "key", "--clearmodifiers", key});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
}

void Type(const std::string& window, const std::string& text) {
  Capture({"xdotool", "windowactivate", "--sync", window});
  Capture({"xdotool", "type", "--delay", "20", text});
}

// A window as a PNG in the build folder, for a look. Grabbed by its id: message boxes over the
// dialog do not show in a grab of the whole screen under Xvfb.
void Screenshot(const std::string& name, const std::string& window) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let it paint
  const std::string base = std::string(VYR_SCREENSHOT_DIR) + "/" + name;
  fs::create_directories(VYR_SCREENSHOT_DIR);
  const std::string xwd = Capture({"xwd", "-id", window, "-silent"});
  ASSERT_FALSE(xwd.empty());
  ASSERT_TRUE(platform::WriteFileAtomically(base + ".xwd", std::string_view(xwd)));
  const std::string ppm = Capture({"xwdtopnm", base + ".xwd"});
  ASSERT_TRUE(platform::WriteFileAtomically(base + ".ppm", std::string_view(ppm)));
  const std::string png = Capture({"pnmtopng", base + ".ppm"});
  ASSERT_TRUE(platform::WriteFileAtomically(base + ".png", std::string_view(png)));
  fs::remove(base + ".xwd");
  fs::remove(base + ".ppm");
}

Episode OneMission(const std::string& name) {
  Episode episode;
  Mission m;
  m.name = name;
  m.landmarkCount = 30;
  m.enemies = {{0, 0, 0, -2000}};
  episode.missions.push_back(m);
  return episode;
}

void WriteEpisode(const std::string& path, const Episode& episode) {
  std::string bytes;
  ASSERT_TRUE(SerializeEpisode(episode, bytes));
  ASSERT_TRUE(platform::WriteFileAtomically(path, std::string_view(bytes)));
}

// A folder nothing can be written into, even by root (immutable flag) where the file system allows;
// elsewhere the folder is moved away, which fails the write the same way. Undone by the destructor.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(fs::path folder) : folder_(std::move(folder)) {
    if (::geteuid() != 0) {
      fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    } else {
      Capture({"chattr", "+i", folder_.string()});
    }
    if (Writable()) {
      Undo();
      moved_ = folder_.string() + ".away";
      fs::rename(folder_, moved_);
    }
  }
  ~UnwritableFolder() { Undo(); }
  void Undo() {
    if (!moved_.empty()) {
      fs::rename(moved_, folder_);
      moved_.clear();
      return;
    }
    if (::geteuid() == 0) Capture({"chattr", "-i", folder_.string()});
    fs::permissions(folder_, fs::perms::owner_all);
  }

 private:
  bool Writable() const {
    const fs::path probe = folder_ / "probe";
    { std::ofstream(probe) << "x"; }
    const bool written = fs::exists(probe);
    std::error_code ignored;
    fs::remove(probe, ignored);
    return written;
  }
  fs::path folder_;
  std::string moved_;
};

class EpisodeEditorDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on a desktop of its own (scripts/with-desktop)";
    folder_ = run_.Path() / "campaign";
    fs::create_directories(folder_);
    path_ = (folder_ / "episode1.kep").string();
  }

  pid_t Start() {
    return run_.Start(VYR_EPISODEFORGE, {path_},
                      {{"DISPLAY", std::getenv("DISPLAY")}, {"QT_QPA_PLATFORM", "xcb"}});
  }

  Episode Load(const std::string& path) {
    Episode episode;
    EXPECT_TRUE(LoadEpisode(path, episode).Ok()) << path;
    return episode;
  }

  RunDir run_{"episodeforge_desktop_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
  fs::path folder_;
  std::string path_;
};

// Saving and closing an episode whose folder cannot be written: Save reports it, the close keeps the
// editor open and offers Retry, Save As and Discard; Retry writes once the folder can be written.
TEST_F(EpisodeEditorDesktopTest, ClosingOnAnUnwritableFileKeepsTheEditsAndRetryWritesThem) {
  WriteEpisode(path_, OneMission("Alpha"));
  auto folder = std::make_unique<UnwritableFolder>(folder_);
  const pid_t pid = Start();
  const std::string editor = WaitForWindow("Korvathel Episode Editor");
  ASSERT_FALSE(editor.empty());
  Keys(editor, {"Return"});  // Save, the default button: stores "Unnamed Mission"
  const std::string saveError = WaitForWindow("Uh-oh!");
  ASSERT_FALSE(saveError.empty()) << "Save reports the failed write";
  Keys(saveError, {"Return"});

  Keys(editor, {"alt+F4"});
  std::string choice = WaitForWindow("Uh-oh!");
  ASSERT_FALSE(choice.empty()) << "the close offers a way out";
  Screenshot("episodeforge_write_failed", choice);
  Keys(choice, {"alt+r"});  // Retry while the folder is still closed: asked again
  choice = WaitForWindow("Uh-oh!");
  ASSERT_FALSE(choice.empty());
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the editor is still running";

  folder.reset();
  Keys(choice, {"alt+r"});
  EXPECT_EQ(RunDir::Wait(pid, 30), 0);
  const Episode written = Load(path_);
  ASSERT_EQ(written.missions.size(), 2u);
  EXPECT_EQ(written.missions[0].name, "Alpha");
  EXPECT_EQ(written.missions[1].name, "Unnamed Mission");
}

// Save As writes the session's episode where the user types in the file dialog.
TEST_F(EpisodeEditorDesktopTest, SaveAsWritesTheEpisodeWhereTheUserSays) {
  WriteEpisode(path_, OneMission("Alpha"));
  const std::string other = (run_.Path() / "rescued.kep").string();
  UnwritableFolder folder(folder_);
  const pid_t pid = Start();
  const std::string editor = WaitForWindow("Korvathel Episode Editor");
  ASSERT_FALSE(editor.empty());
  Keys(editor, {"alt+F4"});
  const std::string choice = WaitForWindow("Uh-oh!");
  ASSERT_FALSE(choice.empty());
  Keys(choice, {"Return"});  // Save As is the default
  const std::string files = WaitForWindow("Save Episode As");
  ASSERT_FALSE(files.empty());
  Keys(files, {"ctrl+a"});
  Type(files, other);
  Screenshot("episodeforge_save_as", files);
  Keys(files, {"Return"});
  EXPECT_EQ(RunDir::Wait(pid, 30), 0);
  const Episode written = Load(other);
  ASSERT_EQ(written.missions.size(), 1u);
  EXPECT_EQ(written.missions[0].name, "Alpha");
}

// A damaged episode: the message says what was kept, the original is kept as ".damaged", and the
// close writes the missions that were read without touching that copy.
TEST_F(EpisodeEditorDesktopTest, ADamagedEpisodeIsReportedAndKeptAside) {
  Episode two = OneMission("Alpha");
  two.missions.push_back(two.missions[0]);
  two.missions[1].name = "Bravo";
  std::string bytes;
  ASSERT_TRUE(SerializeEpisode(two, bytes));
  const std::string damaged = bytes.substr(0, bytes.size() - 6);  // Bravo's last placement is cut
  ASSERT_TRUE(platform::WriteFileAtomically(path_, std::string_view(damaged)));
  const pid_t pid = Start();
  const std::string box = WaitForWindow("Damaged Episode");
  ASSERT_FALSE(box.empty());
  Screenshot("episodeforge_damaged", box);
  Keys(box, {"Return"});  // Yes: keep the copy
  const std::string editor = WaitForWindow("Korvathel Episode Editor");
  ASSERT_FALSE(editor.empty());
  Keys(editor, {"alt+F4"});
  EXPECT_EQ(RunDir::Wait(pid, 30), 0);
  EXPECT_EQ(test_support::ReadFile(path_ + ".damaged"), damaged);
  const Episode written = Load(path_);
  ASSERT_EQ(written.missions.size(), 1u);
  EXPECT_EQ(written.missions[0].name, "Alpha");
}

}  // namespace
