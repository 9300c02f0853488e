// EpisodeForge as a user meets it on a desktop: the built program under a window manager, driven
// with real clicks and key presses, closed with the window manager's Alt+F4: an episode that cannot
// be written, Save As, a damaged episode, a file that is not an episode, fog colours and numbers the
// form must keep, leaving a changed form, the chart, and the installed program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "game/episode/episode.h"
#include "platform/system/atomic_file.h"
#include "tests/support/file_io.h"
#include "tests/support/run_dir.h"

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

// The pixels of a window, 8 bits a channel.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  unsigned char At(int x, int y, int channel) const {
    return rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                   3 +
               static_cast<std::size_t>(channel)];
  }
};

// Reads what xwd writes for a true-colour window: a header of big-endian 32-bit fields, the colour
// map, then the rows of 24- or 32-bit pixels in the byte order the header names.
bool ReadXwd(const std::string& xwd, Picture& out) {
  const auto u32 = [&xwd](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(xwd[at + i]);
    return v;
  };
  if (xwd.size() < 100) return false;
  const std::size_t headerSize = u32(0), width = u32(16), height = u32(20), msbFirst = u32(28),
                    bitsPerPixel = u32(44), bytesPerLine = u32(48), colors = u32(76);
  const std::uint32_t masks[3] = {u32(56), u32(60), u32(64)};
  if ((bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0) return false;
  const std::size_t start = headerSize + colors * 12, bytes = bitsPerPixel / 8;
  if (xwd.size() < start + bytesPerLine * height) return false;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.rgb.resize(width * height * 3);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t at = start + y * bytesPerLine + x * bytes;
      std::uint32_t pixel = 0;
      for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint32_t byte = static_cast<unsigned char>(xwd[at + i]);
        pixel = msbFirst ? (pixel << 8) | byte : pixel | (byte << (8 * i));
      }
      for (int c = 0; c < 3; ++c) {
        std::uint32_t mask = masks[c], value = pixel & mask;
        while (mask != 0 && (mask & 1) == 0) mask >>= 1, value >>= 1;
        out.rgb[(y * width + x) * 3 + static_cast<std::size_t>(c)] = static_cast<unsigned char>(value);
      }
    }
  }
  return true;
}

// A PNG of the picture, its image data in stored (uncompressed) deflate blocks: no library needed.
std::string EncodePng(const Picture& picture) {
  const auto crcOf = [](const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
      crc ^= static_cast<unsigned char>(c);
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
  };
  const auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  std::string rows;
  const std::size_t stride = static_cast<std::size_t>(picture.width) * 3;
  for (int y = 0; y < picture.height; ++y) {
    rows += '\0';  // no filter
    rows.append(reinterpret_cast<const char*>(picture.rgb.data()) + static_cast<std::size_t>(y) * stride,
                stride);
  }
  std::string zlib = "\x78\x01";
  std::uint32_t a = 1, b = 0;
  for (const char c : rows) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  for (std::size_t at = 0; at < rows.size() || at == 0; at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, rows.size() - at);
    zlib += static_cast<char>(at + n >= rows.size() ? 1 : 0);
    zlib += static_cast<char>(n & 0xFF);
    zlib += static_cast<char>(n >> 8);
    zlib += static_cast<char>(~n & 0xFF);
    zlib += static_cast<char>((~n >> 8) & 0xFF);
    zlib.append(rows, at, n);
    if (rows.empty()) break;
  }
  zlib += be32((b << 16) | a);
  std::string png = "\x89PNG\r\n\x1a\n";
  const auto chunk = [&](const std::string& type, const std::string& data) {
    png += be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crcOf(type + data));
  };
  chunk("IHDR", be32(static_cast<std::uint32_t>(picture.width)) +
                    be32(static_cast<std::uint32_t>(picture.height)) +
                    std::string("\x08\x02\x00\x00\x00", 5));
  chunk("IDAT", zlib);
  chunk("IEND", "");
  return png;
}

// A window as a PNG in the build folder, for a look; gives its pixels. Grabbed by its id: message
// boxes over the dialog do not show in a grab of the whole screen under Xvfb.
Picture Screenshot(const std::string& name, const std::string& window) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let it paint
  fs::create_directories(VYR_SCREENSHOT_DIR);
  Picture picture;
  const std::string xwd = Capture({"xwd", "-id", window, "-silent"});
  EXPECT_TRUE(ReadXwd(xwd, picture)) << "xwd gave " << xwd.size() << " bytes";
  const std::string png = EncodePng(picture);
  EXPECT_TRUE(platform::WriteFileAtomically(std::string(VYR_SCREENSHOT_DIR) + "/" + name + ".png",
                                            std::string_view(png)));
  return picture;
}

// The dialog's template is 455 x 206 dialog units; a point given in them lands where the dialog
// put its control, in a window of any pixel size.
void ClickAt(const std::string& window, int unitsX, int unitsY) {
  const std::string shell = Capture({"xdotool", "getwindowgeometry", "--shell", window});
  int width = 0, height = 0;
  const auto value = [&shell](const std::string& key) {
    const auto at = shell.find(key + "=");
    return at == std::string::npos ? 0 : std::atoi(shell.c_str() + at + key.size() + 1);
  };
  width = value("WIDTH");
  height = value("HEIGHT");
  ASSERT_GT(width, 0) << shell;
  Capture({"xdotool", "windowactivate", "--sync", window});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Capture({"xdotool", "mousemove", "--window", window, std::to_string(unitsX * width / 455),
           std::to_string(unitsY * height / 206), "click", "1"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// Places in the dialog, in dialog units.
constexpr int FirstMissionX = 50, FirstMissionY = 19;  // the first line of the mission list
constexpr int NameFieldX = 240, NameFieldY = 11;
constexpr int NewButtonX = 64, NewButtonY = 146;

std::string WindowName(const std::string& window) {
  std::string name = Capture({"xdotool", "getwindowname", window});
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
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

  // An editor a failed test leaves running would answer the next test's window searches.
  void TearDown() override {
    for (const pid_t pid : started_) {
      if (::waitpid(pid, nullptr, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  }

  pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                     std::map<std::string, std::string> env = {}) {
    env["DISPLAY"] = std::getenv("DISPLAY");
    env["QT_QPA_PLATFORM"] = "xcb";
    const pid_t pid = run_.Start(program, args, env);
    started_.push_back(pid);
    return pid;
  }

  pid_t Start() { return StartProgram(VYR_EPISODEFORGE, {path_}); }

  // Starts the editor on the episode, waits for its window and gives it.
  std::string StartOn(const Episode& episode, pid_t& pid) {
    WriteEpisode(path_, episode);
    pid = Start();
    return WaitForWindow("Korvathel Episode Editor");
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
  std::vector<pid_t> started_;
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

// The campaign's own fog colours are not in the editor's list: opened and saved, with no change,
// twice over, each mission's fog is written as it was.
TEST_F(EpisodeEditorDesktopTest, FogColoursOutsideTheListSurviveSaves) {
  Episode episode = OneMission("Dusk");
  episode.missions[0].fogColorIndex = -1;
  episode.missions[0].fogColor = 0xFFC07850;
  episode.missions.push_back(OneMission("Night").missions[0]);
  episode.missions[1].fogColorIndex = -1;
  episode.missions[1].fogColor = 0xFF3A4650;
  pid_t pid = 0;
  const std::string editor = StartOn(episode, pid);
  ASSERT_FALSE(editor.empty());
  const std::string original = test_support::ReadFile(path_);
  ClickAt(editor, FirstMissionX, FirstMissionY);
  Screenshot("episodeforge_custom_fog", editor);
  Keys(editor, {"Return"});  // Save
  ClickAt(editor, FirstMissionX, FirstMissionY);
  Keys(editor, {"Down", "Return"});  // the second mission, saved
  ClickAt(editor, FirstMissionX, FirstMissionY);
  Keys(editor, {"Return", "alt+F4"});
  EXPECT_EQ(RunDir::Wait(pid, 30), 0);
  const Episode written = Load(path_);
  ASSERT_EQ(written.missions.size(), 2u);
  EXPECT_EQ(written.missions[0].fogColor, 0xFFC07850u);
  EXPECT_EQ(written.missions[1].fogColor, 0xFF3A4650u);
  EXPECT_EQ(written.missions[0].fogColorIndex, -1);
  EXPECT_EQ(test_support::ReadFile(path_), original);
}

// Fog density, scales and rotation finer than two decimals are written back as they were.
TEST_F(EpisodeEditorDesktopTest, UneditedNumbersKeepTheirValues) {
  Episode episode = OneMission("Fine");
  episode.missions[0].fogDensity = 0.123456f;
  episode.missions[0].landmarkMinScale = 0.3333333f;
  episode.missions[0].landmarkMaxScale = 1.005f;
  episode.missions[0].landmarkRotation = 6.2831855f;
  pid_t pid = 0;
  const std::string editor = StartOn(episode, pid);
  ASSERT_FALSE(editor.empty());
  const std::string original = test_support::ReadFile(path_);
  ClickAt(editor, FirstMissionX, FirstMissionY);
  Keys(editor, {"Return", "alt+F4"});
  EXPECT_EQ(RunDir::Wait(pid, 30), 0);
  EXPECT_EQ(test_support::ReadFile(path_), original);
}

// Leaving a changed form by New or by another mission asks first: Escape (Cancel) keeps the change
// in the form, No lets it go and shows the mission chosen.
TEST_F(EpisodeEditorDesktopTest, LeavingAChangedFormAsksFirst) {
  Episode episode = OneMission("Alpha");
  episode.missions.push_back(OneMission("Bravo").missions[0]);
  pid_t pid = 0;
  const std::string editor = StartOn(episode, pid);
  ASSERT_FALSE(editor.empty());
  ClickAt(editor, FirstMissionX, FirstMissionY);
  ClickAt(editor, NameFieldX, NameFieldY);
  Keys(editor, {"ctrl+a"});
  Type(editor, "Alpha Changed");
  ClickAt(editor, NewButtonX, NewButtonY);
  std::string box = WaitForWindow("Unsaved Changes");
  ASSERT_FALSE(box.empty()) << "New asks before it clears a changed form";
  Screenshot("episodeforge_leave_form", box);
  Keys(box, {"Escape"});  // Cancel: the form keeps the change
  ClickAt(editor, FirstMissionX, FirstMissionY);
  Keys(editor, {"Down"});  // another mission
  box = WaitForWindow("Unsaved Changes");
  ASSERT_FALSE(box.empty()) << "choosing another mission asks too";
  Keys(box, {"alt+n"});
  Keys(editor, {"alt+F4"});  // the form shows Bravo unchanged: nothing to ask
  EXPECT_EQ(RunDir::Wait(pid, 30), 0);
  const Episode written = Load(path_);
  ASSERT_EQ(written.missions.size(), 2u);
  EXPECT_EQ(written.missions[0].name, "Alpha");
  EXPECT_EQ(written.missions[1].name, "Bravo");
}

// Closing on a file that is not an episode and keeping it: the editor offers Save As, and the
// session's missions are written where the user says while the file stays as it was.
TEST_F(EpisodeEditorDesktopTest, KeepingAFileThatIsNotAnEpisodeOffersSaveAs) {
  const std::string notes = "KOEX: my notes, not an episode";
  ASSERT_TRUE(platform::WriteFileAtomically(path_, std::string_view(notes)));
  const std::string other = (run_.Path() / "missions.kep").string();
  const pid_t pid = Start();
  const std::string wrong = WaitForWindow("Uh-oh!");
  ASSERT_FALSE(wrong.empty());
  Keys(wrong, {"Return"});
  const std::string editor = WaitForWindow("Korvathel Episode Editor");
  ASSERT_FALSE(editor.empty());
  Keys(editor, {"Return"});  // Save: stores "Unnamed Mission" and asks about the file
  std::string keep = WaitForWindow("Keep File?");
  ASSERT_FALSE(keep.empty());
  Keys(keep, {"alt+n"});
  Keys(editor, {"alt+F4"});
  keep = WaitForWindow("Keep File?");
  ASSERT_FALSE(keep.empty());
  Keys(keep, {"alt+n"});
  const std::string choice = WaitForWindow("Uh-oh!");
  ASSERT_FALSE(choice.empty()) << "keeping the file offers a way out";
  Screenshot("episodeforge_kept_file", choice);
  Keys(choice, {"Return"});  // Save As is the default
  const std::string files = WaitForWindow("Save Episode As");
  ASSERT_FALSE(files.empty());
  Keys(files, {"ctrl+a"});
  Type(files, other);
  Keys(files, {"Return"});
  EXPECT_EQ(RunDir::Wait(pid, 30), 0);
  EXPECT_EQ(test_support::ReadFile(path_), notes);
  const Episode written = Load(other);
  ASSERT_EQ(written.missions.size(), 1u);
  EXPECT_EQ(written.missions[0].name, "Unnamed Mission");
}

// The chart draws a higher enemy above the start mark and a lower one below it; after Save the
// stored mission's line can be clicked again at once and its fields come back.
TEST_F(EpisodeEditorDesktopTest, TheChartShowsHeightsUprightAndTheStoredMissionReopens) {
  Episode episode = OneMission("Alpha");
  episode.missions[0].enemies = {{0, 0, 100, -9000}, {1, 0, -100, -18000}};
  pid_t pid = 0;
  const std::string editor = StartOn(episode, pid);
  ASSERT_FALSE(editor.empty());
  Screenshot("episodeforge_start", editor);
  ClickAt(editor, FirstMissionX, FirstMissionY);
  const Picture shot = Screenshot("episodeforge_chart", editor);
  ASSERT_GT(shot.width, 0);
  // The marks: red for enemies (the nearer one is the higher), blue for the start.
  long redLeftY = 0, redLeftN = 0, redRightY = 0, redRightN = 0, blueY = 0, blueN = 0;
  int firstRedX = shot.width;
  for (int pass = 0; pass < 2; ++pass) {
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const int r = shot.At(x, y, 0), g = shot.At(x, y, 1), b = shot.At(x, y, 2);
        const bool red = r > 200 && g < 60 && b<60, blue = b> 200 && r < 60 && g < 60;
        if (pass == 0) {
          if (red) firstRedX = std::min(firstRedX, x);
          continue;
        }
        if (blue) blueY += y, ++blueN;
        if (red && x < firstRedX + 40) redLeftY += y, ++redLeftN;
        if (red && x >= firstRedX + 40) redRightY += y, ++redRightN;
      }
    }
  }
  ASSERT_GT(blueN, 0);
  ASSERT_GT(redLeftN, 0);
  ASSERT_GT(redRightN, 0);
  EXPECT_LT(redLeftY / redLeftN, blueY / blueN - 10) << "y 100 is drawn above the start mark";
  EXPECT_GT(redRightY / redRightN, blueY / blueN + 10) << "y -100 is drawn below it";

  Keys(editor, {"Return"});  // Save
  ClickAt(editor, FirstMissionX, FirstMissionY);
  ClickAt(editor, NameFieldX, NameFieldY);
  Keys(editor, {"ctrl+a"});
  Type(editor, "Alpha Again");
  Keys(editor, {"Return", "alt+F4"});
  EXPECT_EQ(RunDir::Wait(pid, 30), 0);
  const Episode written = Load(path_);
  ASSERT_EQ(written.missions.size(), 1u) << "the second Save stored into the reopened mission";
  EXPECT_EQ(written.missions[0].name, "Alpha Again");
  EXPECT_EQ(written.missions[0].enemies, episode.missions[0].enemies);
}

// Installed (programs in PREFIX/bin, data in PREFIX/share/korvathel) and started as the menu
// entry starts it, from another folder and without a path: the editor opens the episode the game
// reads, and Save writes it.
TEST_F(EpisodeEditorDesktopTest, InstalledTheEditorOpensThePlayersEpisode) {
  const fs::path prefix = run_.Path() / "prefix";
  const fs::path installed = prefix / "share" / "korvathel" / "base" / "episode1.kep";
  fs::create_directories(prefix / "bin");
  fs::create_directories(installed.parent_path());
  fs::copy_file(VYR_EPISODEFORGE, prefix / "bin" / "EpisodeForge");
  fs::permissions(prefix / "bin" / "EpisodeForge", fs::perms::owner_all);
  WriteEpisode(installed.string(), OneMission("Installed One"));
  const std::string data = (run_.Path() / "xdg" / "data").string();
  const pid_t pid = StartProgram((prefix / "bin" / "EpisodeForge").string(), {},
                                 {{"HOME", (run_.Path() / "home").string()},
                                  {"XDG_CONFIG_HOME", (run_.Path() / "xdg" / "config").string()},
                                  {"XDG_DATA_HOME", data}});
  const std::string editor = WaitForWindow("Korvathel Episode Editor");
  ASSERT_FALSE(editor.empty());
  EXPECT_EQ(WindowName(editor), "Korvathel Episode Editor - [" + data + "/korvathel/base/episode1.kep]");
  Keys(editor, {"Return"});  // Save: appends "Unnamed Mission" to the installed episode
  Keys(editor, {"alt+F4"});
  EXPECT_EQ(RunDir::Wait(pid, 30), 0);
  const Episode written = Load(installed.string());
  ASSERT_EQ(written.missions.size(), 2u);
  EXPECT_EQ(written.missions[0].name, "Installed One");
  EXPECT_EQ(written.missions[1].name, "Unnamed Mission");
}

// SIGTERM with unsaved edits: the edits are kept aside at once and the editor asks as its close box
// does; when the session is then cut off, the next start offers the kept edits and a close writes
// them. With nothing unsaved, SIGHUP closes at once.
TEST_F(EpisodeEditorDesktopTest, AStopSignalKeepsTheEditsAsideAndTheNextStartOffersThem) {
  pid_t pid = 0;
  std::string editor = StartOn(OneMission("Alpha"), pid);
  ASSERT_FALSE(editor.empty());
  ClickAt(editor, FirstMissionX, FirstMissionY);
  ClickAt(editor, NameFieldX, NameFieldY);
  Keys(editor, {"ctrl+a"});
  Type(editor, "Alpha Edited");
  ::kill(pid, SIGTERM);
  const std::string question = WaitForWindow("Unsaved Changes");
  ASSERT_FALSE(question.empty()) << "the signal closes as the close box does";
  const std::string kept = path_ + ".recovery";
  EXPECT_TRUE(fs::exists(kept));
  ::kill(pid, SIGKILL);  // the session ends before anyone answers
  RunDir::Wait(pid, 10);
  EXPECT_EQ(Load(path_).missions.at(0).name, "Alpha");

  pid = Start();
  const std::string offer = WaitForWindow("Recover Changes");
  ASSERT_FALSE(offer.empty());
  Screenshot("episodeforge_recover", offer);
  Keys(offer, {"Return"});  // Yes
  editor = WaitForWindow("Korvathel Episode Editor");
  ASSERT_FALSE(editor.empty());
  Keys(editor, {"alt+F4"});
  EXPECT_EQ(RunDir::Wait(pid, 30), 0);
  EXPECT_EQ(Load(path_).missions.at(0).name, "Alpha Edited");
  EXPECT_FALSE(fs::exists(kept));

  pid = Start();
  ASSERT_FALSE(WaitForWindow("Korvathel Episode Editor").empty());
  ::kill(pid, SIGHUP);
  EXPECT_EQ(RunDir::Wait(pid, 30), 0);
  EXPECT_FALSE(fs::exists(kept));
}

// Under a file size limit (as a full disk or a quota gives) Save reports the failed write and the
// close offers Retry, Save As and Discard instead of the program dying; the file stays whole.
TEST_F(EpisodeEditorDesktopTest, UnderAFileSizeLimitAFailedWriteOffersTheWaysOut) {
  Episode big = OneMission("Big");
  big.missions[0].enemies.assign(2000, EnemyPlacement{0, 1, 2, -3000});
  WriteEpisode(path_, big);
  const std::string original = test_support::ReadFile(path_);
  ASSERT_TRUE(fs::exists("/usr/bin/prlimit")) << "util-linux's prlimit sets the limit";
  const pid_t pid = StartProgram("/usr/bin/prlimit", {"--fsize=4096", "--", VYR_EPISODEFORGE, path_});
  const std::string editor = WaitForWindow("Korvathel Episode Editor");
  ASSERT_FALSE(editor.empty());
  Keys(editor, {"Return"});  // Save
  const std::string failed = WaitForWindow("Uh-oh!");
  ASSERT_FALSE(failed.empty()) << "Save reports the write that went past the limit";
  Keys(failed, {"Return"});
  Keys(editor, {"alt+F4"});
  const std::string choice = WaitForWindow("Uh-oh!");
  ASSERT_FALSE(choice.empty());
  Screenshot("episodeforge_file_size_limit", choice);
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the editor is still running";
  Keys(choice, {"alt+d"});  // Discard
  EXPECT_EQ(RunDir::Wait(pid, 30), 0);
  EXPECT_EQ(test_support::ReadFile(path_), original);
}

}  // namespace
