// Korvathel started as a process on content files a modder or a packager can leave in base/, and on
// settings files likewise: each kind of content (texture, model, sound, music, episode, settings)
// missing, empty, garbage, a folder, a named pipe, a link to /dev/zero and past its size bound. Every
// run ends by itself (the game plays on, or stops with a message) with the file named in its log line
// or message; the table of what happened is printed at the end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/episode/episode.h"
#include "tests/support/file_io.h"
#include "tests/support/run_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string Windowed =
    "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n";

// The title menu, then a quit.
const char* const MenuScript = "20 report\n25 quit\n";
// New game, into the first mission, a report from the flight, a quit.
const char* const MissionScript =
    "30 point 650 310\n32 click 0\n60 point 1150 100\n62 click 0\n90 report\n95 quit\n";

// A text .x model of a strip of triangles at least `bytes` long: real geometry, larger than a
// model may be.
std::string LargeModel(std::size_t bytes) {
  std::string text = "xof 0303txt 0032\nMesh {\n";
  const std::size_t pairs = bytes / 100 + 2;  // about 100 bytes of vertices and faces each
  text += std::to_string(2 * pairs) + ";\n";
  char line[96];
  for (std::size_t i = 0; i < pairs; ++i) {
    std::snprintf(line, sizeof line, "%.6f;0.000000;0.000000;,\n%.6f;1.000000;0.000000;%s\n", i * 0.001,
                  i * 0.001, i + 1 == pairs ? ";" : ",");
    text += line;
  }
  const std::size_t faces = 2 * (pairs - 1);
  text += std::to_string(faces) + ";\n";
  for (std::size_t i = 0; i + 1 < pairs; ++i) {
    const std::size_t a = 2 * i;
    std::snprintf(line, sizeof line, "3;%zu,%zu,%zu;,\n3;%zu,%zu,%zu;%s\n", a, a + 1, a + 2, a + 1, a + 3,
                  a + 2, i + 2 == pairs ? ";" : ",");
    text += line;
  }
  return text + "}\n";
}

// A RIFF WAVE file of 16-bit mono samples at `rate` with `samples` bytes of data.
std::string Wave(std::uint32_t rate, std::uint32_t samples) {
  std::string b;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char(v >> (8 * i));
  };
  auto u16 = [&](std::uint16_t v) { b += char(v), b += char(v >> 8); };
  b += "RIFF";
  u32(36 + samples);
  b += "WAVEfmt ";
  u32(16);
  u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  b += "data";
  u32(samples);
  return b + std::string(samples, '\0');
}

// Bytes that are no format at all.
std::string Garbage() {
  std::string bytes;
  std::uint32_t x = 12345;
  for (int i = 0; i < 4096; ++i) {
    x = x * 1103515245u + 12345u;
    bytes += char(x >> 24);
  }
  return bytes;
}

// A file of `size` bytes that takes no room on disk, starting with `head`.
void Sparse(const fs::path& path, const std::string& head, std::uintmax_t size) {
  test_support::WriteFile(path, head);
  fs::resize_file(path, size);
}

struct Kind {
  const char* name;
  std::string path;  // relative to the run directory
  const char* script;
  // Writes a file past the kind's bound (or, where there is none, a very large one).
  std::function<void(const fs::path&)> overBound;
  const char* bound;
};

struct FileCase {
  const char* name;
  std::function<void(const fs::path&)> make;
};

struct Expected {
  int status;
  // Each must stand in the log or on stderr (message boxes are written there in a headless run).
  std::vector<std::string> evidence;
  bool flies = false;  // the report from the mission's flight is printed
};

struct Row {
  std::string kind, file, outcome;
  int status;
  double seconds;
};

class ContentFiles : public ::testing::Test {
 protected:
  // A run directory with the game beside its base/ (every file a link to the staged one, so that a
  // case replaces one link only) and a stand-in for the configuration tool.
  void Stage(frame_test::RunDir& dir) {
    const fs::path source = fs::path(VYR_BUILD_RUN_DIR) / "base";
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(source)) {
      const fs::path to = dir.Path() / "base" / fs::relative(e.path(), source);
      if (e.is_directory()) {
        fs::create_directories(to);
      } else {
        fs::create_directories(to.parent_path());
        fs::create_symlink(e.path(), to);
      }
    }
    std::error_code linked;
    fs::create_hard_link(fs::path(VYR_BUILD_RUN_DIR) / "Korvathel", dir.Path() / "Korvathel", linked);
    if (linked) fs::copy_file(fs::path(VYR_BUILD_RUN_DIR) / "Korvathel", dir.Path() / "Korvathel");
    dir.WriteScript("vyrConfig", "echo started > '" + dir.File("tool_started") + "'\n");
    dir.Write("vyr.cfg", Windowed);
  }

  Row Run(const Kind& kind, const FileCase& file, const Expected& expected) {
    frame_test::RunDir dir(std::string("content_") + kind.name);
    Stage(dir);
    const fs::path target = dir.Path() / kind.path;
    fs::remove_all(target);  // the link to the staged file, never the file itself
    file.make(target);
    dir.Write("script.txt", kind.script);

    int status = 0;
    double seconds = 0;
    {
      frame_test::GameProcessTurn turn;
      const auto start = std::chrono::steady_clock::now();
      status = frame_test::RunDir::Wait(
          dir.Start(dir.File("Korvathel"), {"--script", "script.txt", "--frame-ms", "20"}), 120);
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const std::string what = std::string(kind.name) + ", " + file.name;
    const std::string log = Unescape(dir.Read("output.html")), errors = dir.Read("stderr.txt");
    const std::string out = dir.Read("stdout.txt");
    EXPECT_NE(status, -1) << what << ": did not end by itself";
    EXPECT_EQ(status, expected.status) << what << "\n" << errors << "\n" << log;
    std::string outcome;
    for (const std::string& e : expected.evidence) {
      const bool inLog = log.find(e) != std::string::npos;
      const bool found = inLog || errors.find(e) != std::string::npos;
      EXPECT_TRUE(found) << what << ": no \"" << e << "\"\n" << errors << "\n" << log;
      if (found && outcome.empty()) outcome = LineAt(inLog ? log : errors, e);
    }
    if (expected.flies) {
      EXPECT_NE(out.find(" scene=play "), std::string::npos) << what << "\n" << out;
      outcome += outcome.empty() ? "the mission flies" : "; the mission flies";
    }
    if (dir.Exists("tool_started")) outcome += outcome.empty() ? "the configuration tool is started" : "";
    return {kind.name, file.name, outcome, status, seconds};
  }

  // The whole line that holds `text`, without its markup, for the table.
  static std::string LineAt(const std::string& all, const std::string& text) {
    const std::size_t at = all.find(text);
    const std::size_t begin = all.rfind('\n', at) == std::string::npos ? 0 : all.rfind('\n', at) + 1;
    const std::string line = all.substr(begin, all.find('\n', at) - begin);
    std::string plain;
    bool inTag = false;
    for (const char c : line) {
      if (c == '<') inTag = true;
      if (!inTag && c != '|' && (c != ' ' || !plain.empty())) plain += c;
      if (c == '>') inTag = false;
    }
    return plain;
  }

  // The log's texts with HTML's escapes undone (its markup stays).
  static std::string Unescape(const std::string& html) {
    static const std::pair<const char*, char> Entities[] = {
        {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
    std::string out;
    for (std::size_t i = 0; i < html.size(); ++i) {
      bool replaced = false;
      for (const auto& [entity, c] : Entities) {
        if (html.compare(i, std::strlen(entity), entity) == 0) {
          out += c;
          i += std::strlen(entity) - 1;
          replaced = true;
          break;
        }
      }
      if (!replaced) out += html[i];
    }
    return out;
  }

  static void PrintTable(const std::vector<Row>& rows) {
    std::printf("\n| content | file | exit | seconds | what happens |\n|---|---|---|---|---|\n");
    for (const Row& r : rows)
      std::printf("| %s | %s | %d | %.1f | %s |\n", r.kind.c_str(), r.file.c_str(), r.status, r.seconds,
                  r.outcome.c_str());
  }
};

const FileCase Missing{"missing", [](const fs::path&) {}};
const FileCase Empty{"empty", [](const fs::path& p) { test_support::WriteFile(p, std::string()); }};
const FileCase Junk{"garbage", [](const fs::path& p) { test_support::WriteFile(p, Garbage()); }};
const FileCase Folder{"a folder", [](const fs::path& p) { fs::create_directory(p); }};
const FileCase Pipe{"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }};
const FileCase Zero{"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }};
FileCase OverBound(const Kind& k) {
  return {k.bound, k.overBound};
}

std::string Mission0(std::string Mission::*field) {
  Episode episode;
  EXPECT_TRUE(LoadEpisode(std::string(VYR_BUILD_RUN_DIR) + "/base/episode1.kep", episode).Ok());
  return episode.missions.empty() ? std::string() : episode.missions[0].*field;
}

}  // namespace

TEST_F(ContentFiles, EveryKindOfBadFileEndsInARunningGameOrAClearMessage) {
  const std::string landmark = Mission0(&Mission::landmarkModel);
  const std::string music = Mission0(&Mission::music);
  ASSERT_EQ(landmark, "./base/mdl/pine.x");
  ASSERT_FALSE(music.empty());
  const std::string texture = "./base/tex/title.tex", sound = "./base/sfx/buy.sfx";
  const std::string episode = "./base/episode1.kep";
  auto notAFile = [](const std::string& path, const char* kind) {
    return path + " is " + kind + ", not a regular file";
  };

  const Kind textures{"texture", texture, MenuScript,
                      [](const fs::path& p) { Sparse(p, "\x89PNG", (256u << 20) + 1); }, "over 256 MB"};
  const Kind models{"model", landmark, MissionScript,
                    [](const fs::path& p) {
                      const std::string model = LargeModel(9u << 20);
                      ASSERT_GT(model.size(), 8u << 20);
                      ASSERT_LT(model.size(), 12u << 20);
                      test_support::WriteFile(p, model);
                    },
                    "a generated 9 MB model (over 8 MB)"};
  const Kind sounds{"sound", sound, MenuScript,
                    [](const fs::path& p) { Sparse(p, Wave(22050, 0), (64u << 20) + 1); }, "over 64 MB"};
  const Kind musics{"music", music, MissionScript, [](const fs::path& p) { Sparse(p, "fLaC", 300u << 20); },
                    "300 MB (streamed, no bound)"};
  const Kind episodes{"episode", episode, MenuScript,
                      [](const fs::path& p) { Sparse(p, "KOEP", (64u << 20) + 1); }, "over 64 MB"};
  const Kind settings{"settings", "vyr.cfg", MenuScript,
                      [](const fs::path& p) { Sparse(p, Windowed, (4u << 20) + 1); }, "over 4 MB"};

  const std::string textureLine = "Texture not loaded:</font> \"" + texture + "\" (";
  const std::string modelLine = "Model refused: " + landmark + ": ";
  const std::string soundLine = "Sound not loaded:</font> \"" + sound + "\" (";
  const std::string musicLine = "Failed opening stream: \"" + music + " (";
  const std::string box = "message box \"Uh-oh!\": \"The episode cannot be loaded: ";

  struct Case {
    const Kind* kind;
    FileCase file;
    Expected expected;
  };
  const std::vector<Case> cases = {
      {&textures, Missing, {0, {textureLine + texture + " does not exist)"}}},
      {&textures, Empty, {0, {textureLine}}},
      {&textures, Junk, {0, {textureLine}}},
      {&textures, Folder, {0, {textureLine + texture + " is a folder, not a file)"}}},
      {&textures, Pipe, {0, {textureLine + notAFile(texture, "a named pipe") + ")"}}},
      {&textures, Zero, {0, {textureLine + notAFile(texture, "a character device") + ")"}}},
      {&textures, OverBound(textures), {0, {textureLine + texture + " is too large ("}}},

      {&models, Missing, {0, {modelLine + landmark + " does not exist"}, true}},
      {&models, Empty, {0, {modelLine + "not a .x file"}, true}},
      {&models, Junk, {0, {modelLine + "not a .x file"}, true}},
      {&models, Folder, {0, {modelLine + landmark + " is a folder, not a file"}, true}},
      {&models, Pipe, {0, {modelLine + notAFile(landmark, "a named pipe")}, true}},
      {&models, Zero, {0, {modelLine + notAFile(landmark, "a character device")}, true}},
      {&models,
       OverBound(models),
       {0, {modelLine + landmark + " is too large (", "models are at most 8 MB"}, true}},

      {&sounds, Missing, {0, {soundLine + sound + " does not exist)"}}},
      {&sounds, Empty, {0, {soundLine + "not a RIFF WAVE file)"}}},
      {&sounds, Junk, {0, {soundLine + "not a RIFF WAVE file)"}}},
      {&sounds, Folder, {0, {soundLine + sound + " is a folder, not a file)"}}},
      {&sounds, Pipe, {0, {soundLine + notAFile(sound, "a named pipe") + ")"}}},
      {&sounds, Zero, {0, {soundLine + notAFile(sound, "a character device") + ")"}}},
      {&sounds, OverBound(sounds), {0, {soundLine + sound + " is too large ("}}},
      {&sounds,
       {"rate 0", [](const fs::path& p) { test_support::WriteFile(p, Wave(0, 400)); }},
       {0, {soundLine + "the sample rate is 0)"}}},
      {&sounds,
       {"empty data chunk", [](const fs::path& p) { test_support::WriteFile(p, Wave(22050, 0)); }},
       {0, {soundLine + "the \"data\" chunk is empty)"}}},

      {&musics, Missing, {0, {musicLine + music + " does not exist)"}, true}},
      {&musics, Empty, {0, {musicLine + "Format not recognised.)"}, true}},
      {&musics, Junk, {0, {musicLine + "Format not recognised.)"}, true}},
      {&musics, Folder, {0, {musicLine + music + " is a folder, not a file)"}, true}},
      {&musics, Pipe, {0, {musicLine + notAFile(music, "a named pipe") + ")"}, true}},
      {&musics, Zero, {0, {musicLine + notAFile(music, "a character device") + ")"}, true}},
      {&musics, OverBound(musics), {0, {musicLine}, true}},

      {&episodes, Missing, {1, {box + episode + " does not exist"}}},
      {&episodes, Empty, {1, {"message box \"Uh-oh!\": \"Not a valid Korvathel episode file."}}},
      {&episodes, Junk, {1, {"message box \"Uh-oh!\": \"Not a valid Korvathel episode file."}}},
      {&episodes, Folder, {1, {box + episode + " is a folder, not a file"}}},
      {&episodes, Pipe, {1, {box + notAFile(episode, "a named pipe")}}},
      {&episodes, Zero, {1, {box + notAFile(episode, "a character device")}}},
      {&episodes, OverBound(episodes), {1, {box + episode + " is too large ("}}},

      {&settings, Missing, {0, {"Running external configuration utility."}}},
      {&settings, Empty, {0, {"Running external configuration utility."}}},
      {&settings, Junk, {0, {"Running external configuration utility."}}},
      {&settings, Folder, {0, {"Running external configuration utility."}}},
      {&settings, Pipe, {0, {"Running external configuration utility."}}},
      {&settings, Zero, {0, {"Running external configuration utility."}}},
      {&settings, OverBound(settings), {0, {"Running external configuration utility."}}},
  };
  std::vector<Row> rows;
  for (const Case& c : cases) rows.push_back(Run(*c.kind, c.file, c.expected));
  PrintTable(rows);
}
