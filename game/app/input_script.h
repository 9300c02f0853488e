// Input scripts: timed input events at scene-frame numbers, so that a whole game can be played
// without a person and repeat the same way. One event a line, "<frame> <what> <arguments>"; '#'
// starts a comment. Events:
//   key <code> down|up      a key by its scan code        tap <code>        down now, up 2 frames later
//   button <n> down|up      mouse button n (0 left)       click <n>         down now, up 2 frames later
//   move <dx> <dy>          relative mouse motion (pixels, dy grows downward)
//   point <x> <y>           move the cursor to a point of the 1280 x 1024 screen (y upward)
//   text <characters>       typed characters (the rest of the line)
//   console <command line>  a line run by the console as if typed there and entered
//   shot                    screenshot             report            the game state to the log and stdout
//   texts                   every text the last frame drew on the screen, a "text ..." line each, to
//                           the log and stdout (line feeds within a text shown as " | ")
//   quit                    end the program
//   pad plug|unplug         plug in (or pull out) a virtual game pad
//   pad button <n> down|up  its button n (0 south, 1 east, 2 west, 3 north, 6 start, 9 and 10 the
//                           shoulders, 11 to 14 the d-pad)          pad tap <n>   down now, up 2 frames later
//   pad axis <n> <value>    its axis n (0, 1 left stick x, y; 2, 3 right stick; 4, 5 left and right
//                           trigger) at -1000 to 1000 (y grows downward; triggers 0 to 1000)
//   wheel <notches>         mouse wheel notches (away from the user positive)
//   typed <hex>             typed characters as the hex digits of their bytes (any bytes: spaces, '#')
//   time <microseconds>     from this frame on, each frame moves the game clock on by this much (1 to
//                           1000000), as a recording of a session gives them
//   seed <n>                at frame 0 only, once: the random generators' seed (0 to 4294967295), used
//                           unless the command line gives one
//   kept none|<hex>         at frame 0 only, once: the kept campaign the session started with (the
//                           record file's bytes in hex), which the played script uses in place of the
//                           player's own record, reading and writing no record file
//   difficulty easy|normal|hard   at frame 0 only, once: the difficulty the session is played on
//   bind <action> <code>    at frame 0 only, once an action: the input code (as the settings' ACTIONn
//                           give it) bound to the action, one of speed-up, strafe-left, slow-down,
//                           strafe-right, change-view, self-destruct, pause, missile-select,
//                           fire-machine-gun, fire-rocket; actions without a line keep the player's
// The difficulty and bind lines apply to the played session alone: the player's settings keep their
// own values. A recording of a session (--record) is a script of these lines: the seed, the kept
// campaign, the difficulty and every binding, the frames' times and every input event, so that playing
// it repeats the session.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/app/player_actions.h"
#include "game/world/difficulty.h"

enum class ScriptAction {
  Key,
  Button,
  Move,
  Point,
  Text,
  Shot,
  Report,
  Texts,
  Quit,
  Console,
  PadPlug,
  PadButton,
  PadAxis,
  Wheel,
  Time
};

struct ScriptEvent {
  std::uint64_t frame = 0;
  ScriptAction action = ScriptAction::Report;
  int a = 0, b = 0;  // key/button: code or index, and 1 for down; move/point: x, y; pad plug: 1 for
                     // plug; pad axis: axis and value; wheel: notches; time: microseconds
  std::string text;

  bool operator==(const ScriptEvent&) const = default;
};

struct InputScript {
  std::vector<ScriptEvent> events;       // sorted by frame, stable for events of one frame
  std::optional<std::uint32_t> seed;     // the seed line's
  std::optional<std::string> kept;       // the kept line's record bytes; empty for "none"
  std::optional<Difficulty> difficulty;  // the difficulty line's
  std::array<std::optional<int>, PlayerActionCount> bindings{};  // the bind lines' codes, by action
  // Whether the script gives the difficulty or a binding, which the played session then uses.
  bool HasSettings() const;
  std::string error;  // the first bad line ("line N: ..."); events stay empty then
};

// Longest script accepted, in bytes and events.
// A recording holds a time line for every frame whose time differs from the one before: hours of play.
inline constexpr std::size_t MaxScriptBytes = 32u << 20;
inline constexpr std::size_t MaxScriptEvents = 2000000;
inline constexpr std::uint64_t MaxScriptFrame = 100000000;

InputScript ParseInputScript(std::span<const char> text);
// The kept line of a record's bytes (empty: none), as a recording starts with.
std::string FormatKeptLine(std::string_view recordBytes);
// The difficulty line and the bind lines of every action, as a recording starts with.
std::string FormatSettingsLines(Difficulty difficulty, const ActionBindings& bindings);
// The word of an action in bind lines.
std::string_view ScriptActionWord(PlayerAction action);
// The line (without its line feed) that parses back to the event; typed text that a text line would
// not keep exactly (spaces at either end, '#', control characters) becomes a typed line.
std::string FormatScriptEvent(const ScriptEvent& event);
// Reads and parses the file; a file that is missing, unreadable, longer than MaxScriptBytes or no
// regular file (a folder, a pipe, a device) gives an error naming it.
InputScript LoadInputScript(const std::string& path);
