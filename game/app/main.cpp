// Korvathel: the game's entry point. Without options it starts the engine with the game's
// application object and runs the title menu. Options for scripted and measured runs:
//   --script FILE        play the input script FILE (timed input events at scene-frame numbers)
//   --frame-ms MS        advance the game clock by exactly MS milliseconds every scene frame
//   --timedemo           fly a mission on autopilot and print frame-time statistics
//   --mission N          the timed demo's mission (default 0)
//   --frames N           the timed demo's frame count (default 600)
//   --trace FILE         the timed demo also writes each frame's times to FILE (tab-separated)
//   --resolution WxH     a windowed back buffer of W x H pixels instead of the desktop's size
//   --seed N             seed of the random generators (scripted runs and timed demos use 1 unless
//                        given), so that a run repeats exactly
//   --record FILE        record the session into FILE as an input script that --script plays again
// The exit status is 0 after a clean run (and when the start handed over to the configuration tool or
// to the instance already running), 1 when the start or the run failed, 2 for options that cannot be
// honoured (unknown, without their value, out of range, or naming a script that cannot be played or
// a trace that cannot be written), each told on stderr with the option and the reason.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/files.h"
#include "engine/frame/message.h"
#include "game/app/game_app.h"
#include "game/app/input_script.h"
#include "game/app/timedemo_stats.h"
#include "game/world/asset_names.h"

namespace {

constexpr const char* ContentFolder = "./base";
constexpr const char* NoContentMessage = "base/ not found: start the game from its folder";

bool ToInt(const char* text, int& out) {
  const char* end = text + std::strlen(text);
  const auto [p, ec] = std::from_chars(text, end, out);
  return ec == std::errc() && p == end;
}

// "WxH" with both sides from 64 to 8192.
bool ParseResolution(const char* text, int& width, int& height) {
  const char* x = std::strchr(text, 'x');
  if (!x) return false;
  const std::string w(text, x);
  int wv = 0, hv = 0;
  if (!ToInt(w.c_str(), wv) || !ToInt(x + 1, hv)) return false;
  if (wv < 64 || hv < 64 || wv > 8192 || hv > 8192) return false;
  width = wv;
  height = hv;
  return true;
}

// Says why an option cannot be honoured, naming it, on stderr; the program then ends with status 2.
bool Refuse(std::string_view option, const std::string& reason) {
  std::fprintf(stderr, "Korvathel: %.*s: %s\n", static_cast<int>(option.size()), option.data(),
               reason.c_str());
  return false;
}

bool ParseOptions(int argc, char** argv, GameOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const bool takesValue = a == "--script" || a == "--frame-ms" || a == "--mission" || a == "--frames" ||
                            a == "--trace" || a == "--resolution" || a == "--seed" || a == "--record";
    if (!takesValue && a != "--timedemo") return Refuse(a, "unknown option");
    if (takesValue && i + 1 >= argc) return Refuse(a, "needs a value");
    const char* value = takesValue ? argv[++i] : "";
    const std::string quoted = std::string("'") + value + "'";
    int n = 0;
    if (a == "--script") {
      if (!*value) return Refuse(a, "needs a file name");
      o.scriptPath = value;
    } else if (a == "--frame-ms") {
      if (!ToInt(value, n) || n <= 0 || n > 1000)
        return Refuse(a, quoted + " is not a whole number from 1 to 1000");
      o.fixedFrameMs = n;
    } else if (a == "--timedemo") {
      o.timedemo = true;
    } else if (a == "--mission") {
      if (!ToInt(value, n) || n < 0) return Refuse(a, quoted + " is not a mission number (0 or more)");
      o.timedemoMission = n;
    } else if (a == "--frames") {
      if (!ToInt(value, n) || n <= 0) return Refuse(a, quoted + " is not a frame count (1 or more)");
      o.timedemoFrames = n;
    } else if (a == "--trace") {
      if (!*value) return Refuse(a, "needs a file name");
      o.tracePath = value;
    } else if (a == "--record") {
      if (!*value) return Refuse(a, "needs a file name");
      o.recordPath = value;
    } else if (a == "--resolution") {
      if (!ParseResolution(value, o.width, o.height))
        return Refuse(a, quoted + " is not WxH with both sides from 64 to 8192");
    } else if (a == "--seed") {
      if (!ToInt(value, n) || n < 0) return Refuse(a, quoted + " is not a seed (a whole number, 0 or more)");
      o.seed = static_cast<std::uint32_t>(n);
    }
  }
  return true;
}

// The files the options name, checked before anything starts: a script that cannot be played (missing,
// a folder, a pipe or device, unreadable, or with a bad line) or a trace that has nowhere to go would
// otherwise leave a run that never ends or measures for nothing.
bool CheckOptionFiles(const GameOptions& o) {
  if (!o.scriptPath.empty()) {
    const InputScript script = LoadInputScript(o.scriptPath);
    if (!script.error.empty()) {
      const bool namesFile = script.error.find(o.scriptPath) != std::string::npos;
      return Refuse("--script", namesFile ? script.error : o.scriptPath + ": " + script.error);
    }
  }
  const auto writable = [](const char* option, const std::string& path, const std::string& input) {
    std::string target, error;
    if (!ResolveOutputPath(path, input, target, error)) return Refuse(option, error);
    std::error_code code;
    const std::filesystem::path folder = std::filesystem::absolute(target, code).parent_path();
    if (!std::filesystem::is_directory(folder, code))
      return Refuse(option, "the folder " + folder.string() + " of " + path + " does not exist");
    return true;
  };
  if (!o.tracePath.empty() && !writable("--trace", o.tracePath, "")) return false;
  // A recording never replaces the script being played.
  if (!o.recordPath.empty() && !writable("--record", o.recordPath, o.scriptPath)) return false;
  return true;
}

// The game finds its content in ./base. Started from any other folder it says so and leaves before
// it writes a settings file or a log there.
bool HasContentFolder() {
  std::error_code error;
  return std::filesystem::is_directory(ContentFolder, error);
}

}  // namespace

int main(int argc, char** argv) {
  GameOptions options;
  if (!ParseOptions(argc, argv, options) || !CheckOptionFiles(options)) return 2;

  // Installed, the game reads its data from the prefix and keeps the player's files in the user's
  // folders; in a run directory everything stays beside it.
  const ProgramFolders folders = LocateProgramFolders();
  // A script named relative to where the game was started still plays after the change of folder.
  if (folders.installed && !options.scriptPath.empty())
    options.scriptPath = std::filesystem::absolute(options.scriptPath).string();
  if (folders.installed && !options.tracePath.empty())
    options.tracePath = std::filesystem::absolute(options.tracePath).string();
  if (folders.installed && !options.recordPath.empty())
    options.recordPath = std::filesystem::absolute(options.recordPath).string();
  if (std::string error; !EnterFolders(folders, error)) {
    std::fprintf(stderr, "Korvathel: %s\n", error.c_str());
    return 1;
  }
  if (!HasContentFolder()) {
    ShowErrorMessage(NoContentMessage, "Korvathel");
    return 1;
  }

  InitRecord record;
  record.caption = "Korvathel";
  record.iconResource = 101;
  record.consoleTexture = asset::ConsoleTexture;
  record.settingsFile = folders.settings;
  record.logFile = "./output.html";
  record.logTitle = "Korvathel Log";
  record.cursorTexture = asset::GuiAtlas;
  record.cameraUpdate = false;
  record.music = true;  // each mission plays its own music

  // The window's icon ships beside the game's other pictures.
  vyrTexPool::RegisterResourceImageFile(record.iconResource, asset::WindowIcon);

  int status = 0;
  {
    GameApp game(std::string(DefaultEpisodePath), options);
    game.SetWindowedBackBuffer(static_cast<unsigned>(options.width), static_cast<unsigned>(options.height));
    if (Succeeded(game.Initialize(record))) {
      // The mission count is known once the episode is loaded.
      if (options.timedemo && options.timedemoMission >= game.State().MissionCount()) {
        Refuse("--mission", std::to_string(options.timedemoMission) +
                                " is not a mission of the episode (it has " +
                                std::to_string(game.State().MissionCount()) + ")");
        return 2;
      }
      game.MainLoop(game.MakeFirstScene());
      if (game.GetRunState() == RunState::Failed) status = 1;
    } else if (game.GetRunState() != RunState::StartTool && !game.GaveWayToOtherInstance()) {
      status = 1;
    }
    if (options.timedemo) {
      PrintTimedemo(game.Timedemo(), game.GetWidth(), game.GetHeight(), stdout);
      if (!options.tracePath.empty() && !WriteTimedemoTrace(game.Timedemo(), options.tracePath))
        std::fprintf(stderr, "Korvathel: could not write the trace to %s\n", options.tracePath.c_str());
    }
  }
  return status;
}
