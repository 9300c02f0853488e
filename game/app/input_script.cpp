// Reading input scripts.
#include "game/app/input_script.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <string_view>

#include "engine/core/files.h"
#include "engine/input/pad_codes.h"

namespace {

// The bind lines' action words, in action order: they stay as they are, whatever the options call the
// actions, so that old recordings keep playing.
constexpr std::string_view ActionWords[PlayerActionCount] = {
    "speed-up",      "strafe-left", "slow-down",      "strafe-right",     "change-view",
    "self-destruct", "pause",       "missile-select", "fire-machine-gun", "fire-rocket"};

// What a script's head settles besides its events.
struct ScriptHead {
  // These refer to members of the InputScript being built, so ParseLine stores head values
  // straight into the result. An optional that already holds a value marks a second line of its
  // kind.
  std::optional<std::uint32_t>& seed;
  std::optional<std::string>& kept;
  std::optional<Difficulty>& difficulty;
  std::array<std::optional<int>, PlayerActionCount>& bindings;
};

// Cuts the next word off the front of `line` and leaves the rest there: " 12 key 30 down" gives
// "12" and leaves " key 30 down". An empty result means nothing is left, so callers ask for one
// more word to reject trailing arguments. The word is a view into the caller's text, not a copy.
std::string_view NextWord(std::string_view& line) {
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  std::size_t end = line.find_first_of(" \t");
  std::string_view word = line.substr(0, end);
  // When the word runs to the end of the line, `end` is npos, and removing that many characters
  // would be undefined; the whole size is removed instead.
  line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  return word;
}

// The whole word must be the number: "12x" fails because from_chars stops before its end, and "+5"
// fails because from_chars takes no plus sign. An unsigned T also refuses "-1", and a value too
// large for T sets the error code.
template <typename T>
bool ToNumber(std::string_view word, T& out) {
  if (word.empty()) return false;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && end == word.data() + word.size();
}

bool UpDown(std::string_view word, int& out) {
  // The comma operator stores the value and then yields the result. The failures below use the
  // same form to set `why` and return false in one statement.
  if (word == "down") return out = 1, true;
  if (word == "up") return out = 0, true;
  return false;
}

// Bytes from their hex digits, two a byte; false for none, an odd count or a digit that is none.
bool FromHex(std::string_view hex, std::string& out) {
  if (hex.empty() || hex.size() % 2 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    // Reads exactly two digits, so "4a6f" becomes the bytes 0x4a and 0x6f. The check of `end`
    // matters for a pair such as "4g", where from_chars succeeds on the first digit alone.
    const auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    if (ec != std::errc() || end != hex.data() + i + 2) return false;
    out.push_back(static_cast<char>(value));
  }
  return true;
}

std::string ToHex(std::string_view bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    // Without the cast, a byte from 0x80 up could be a negative char and index outside Digits.
    // Byte 0xe9 gives 'e' from the high half and '9' from the low half.
    hex += Digits[static_cast<unsigned char>(c) >> 4];
    hex += Digits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

// A tap: pressed at its frame, released two frames later, both within the script's frames.
constexpr std::uint64_t TapFrames = 2;
// Works on its own copy of the event, pushing it twice: a tap at frame 100 gives down at 100 and
// up at 102. The last frame a tap may start at is therefore 99999998. The release may land in
// `out` ahead of events for earlier frames; the sort in ParseInputScript puts it in its place.
bool PushTap(ScriptEvent e, std::vector<ScriptEvent>& out, std::string& why) {
  if (e.frame + TapFrames > MaxScriptFrame) return why = "bad frame number", false;
  e.b = 1;
  out.push_back(e);
  e.frame += TapFrames;
  e.b = 0;
  out.push_back(e);
  return true;
}

// The rest of a "pad ..." line.
bool ParsePad(std::string_view line, ScriptEvent e, std::vector<ScriptEvent>& out, std::string& why) {
  // `line` holds what follows the word "pad", and `e` arrives with only its frame set. Each branch
  // fills in the action and arguments and pushes the event only after every check has passed.
  const std::string_view how = NextWord(line);
  if (how == "plug" || how == "unplug") {
    e.action = ScriptAction::PadPlug;
    e.a = how == "plug" ? 1 : 0;
    if (!NextWord(line).empty()) return why = "unexpected argument", false;
    out.push_back(e);
    return true;
  }
  if (how == "button" || how == "tap") {
    e.action = ScriptAction::PadButton;
    if (!ToNumber(NextWord(line), e.a) || e.a < 0 || e.a > 20)
      return why = "expected a pad button 0 to 20", false;
    // Only "button" reads a direction. A tap has none, so a word after its number falls to the
    // next check as an unexpected argument; PushTap fills in `e.b`.
    if (how == "button" && !UpDown(NextWord(line), e.b)) return why = "expected down or up", false;
    if (!NextWord(line).empty()) return why = "unexpected argument", false;
    if (how == "button") {
      out.push_back(e);
      return true;
    }
    return PushTap(e, out, why);
  }
  if (how == "axis") {
    e.action = ScriptAction::PadAxis;
    if (!ToNumber(NextWord(line), e.a) || e.a < 0 || e.a > 5)
      return why = "expected a pad axis 0 to 5", false;
    if (!ToNumber(NextWord(line), e.b) || e.b < -1000 || e.b > 1000)
      return why = "expected a value -1000 to 1000", false;
    if (!NextWord(line).empty()) return why = "unexpected argument", false;
    out.push_back(e);
    return true;
  }
  return why = "expected pad plug, unplug, button, tap or axis", false;
}

// One line into zero, one or two events; false with a reason for a bad line.
bool ParseLine(std::string_view line, std::vector<ScriptEvent>& out, const ScriptHead& head,
               std::string& why) {
  std::optional<std::uint32_t>& seed = head.seed;
  std::optional<std::string>& kept = head.kept;
  // The comment is cut before any word is read, so a '#' ends text and console lines too. Typed
  // characters that include '#' need a typed line.
  if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  std::string_view frameWord = NextWord(line);
  // A blank line or one holding only a comment is valid and adds no event.
  if (frameWord.empty()) return true;
  ScriptEvent e;
  // The upper bound also keeps the addition in PushTap from wrapping around.
  if (!ToNumber(frameWord, e.frame) || e.frame > MaxScriptFrame) return why = "bad frame number", false;
  const std::string_view what = NextWord(line);
  // Reads `count` numbers, the first into `e.a` and the second into `e.b`, and succeeds only if
  // nothing follows them.
  auto ints = [&](int count) {
    for (int i = 0; i < count; ++i) {
      int& slot = i == 0 ? e.a : e.b;
      if (!ToNumber(NextWord(line), slot)) return false;
    }
    return NextWord(line).empty();
  };
  if (what == "key" || what == "button") {
    e.action = what == "key" ? ScriptAction::Key : ScriptAction::Button;
    // The operands run left to right and each NextWord call consumes a word, so their order is the
    // order of the arguments on the line.
    if (!ToNumber(NextWord(line), e.a) || !UpDown(NextWord(line), e.b) || !NextWord(line).empty())
      return why = "expected a code and down or up", false;
    const int limit = e.action == ScriptAction::Key ? 255 : 7;
    // Keys run from 1 to 255 and mouse buttons from 0 to 7, so code 0 is valid for a button but
    // not for a key.
    if (e.a < (e.action == ScriptAction::Key ? 1 : 0) || e.a > limit) return why = "code out of range", false;
    out.push_back(e);
  } else if (what == "tap" || what == "click") {
    e.action = what == "tap" ? ScriptAction::Key : ScriptAction::Button;
    if (!ints(1)) return why = "expected one code", false;
    const int limit = e.action == ScriptAction::Key ? 255 : 7;
    if (e.a < (e.action == ScriptAction::Key ? 1 : 0) || e.a > limit) return why = "code out of range", false;
    if (!PushTap(e, out, why)) return false;
  } else if (what == "move" || what == "point") {
    e.action = what == "move" ? ScriptAction::Move : ScriptAction::Point;
    if (!ints(2)) return why = "expected two numbers", false;
    out.push_back(e);
  } else if (what == "text" || what == "console") {
    e.action = what == "text" ? ScriptAction::Text : ScriptAction::Console;
    // Typed text keeps its spaces after the one separating it; a command line starts at its first word.
    const bool command = e.action == ScriptAction::Console;
    // For text, the break leaves all but the first separator: two spaces before "hi" give " hi",
    // while a console line gives "hi".
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      line.remove_prefix(1);
      if (!command) break;
    }
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    // Trailing spaces are already gone here, so a text line of nothing but spaces is refused as
    // well.
    if (line.empty()) return why = "no text", false;
    e.text = std::string(line);
    out.push_back(e);
  } else if (what == "shot" || what == "report" || what == "texts" || what == "quit") {
    e.action = what == "shot"     ? ScriptAction::Shot
               : what == "report" ? ScriptAction::Report
               : what == "texts"  ? ScriptAction::Texts
                                  : ScriptAction::Quit;
    if (!NextWord(line).empty()) return why = "unexpected argument", false;
    out.push_back(e);
  } else if (what == "pad") {
    return ParsePad(line, e, out, why);
  } else if (what == "wheel") {
    e.action = ScriptAction::Wheel;
    if (!ints(1) || e.a < -1000 || e.a > 1000) return why = "expected notches -1000 to 1000", false;
    out.push_back(e);
  } else if (what == "time") {
    e.action = ScriptAction::Time;
    if (!ints(1) || e.a < 1 || e.a > 1000000) return why = "expected microseconds 1 to 1000000", false;
    out.push_back(e);
  } else if (what == "typed") {
    // Produces the same action as a text line; the two differ only in how the bytes are written in
    // the script.
    e.action = ScriptAction::Text;
    if (!FromHex(NextWord(line), e.text) || !NextWord(line).empty())
      return why = "expected the hex digits of the typed bytes", false;
    out.push_back(e);
  } else if (what == "kept") {
    if (e.frame != 0) return why = "a kept campaign belongs to frame 0", false;
    if (kept) return why = "a second kept campaign", false;
    const std::string_view value = NextWord(line);
    std::string bytes;
    // For "none", `bytes` stays empty but `kept` is still set, which tells "kept none" apart from
    // a script without a kept line. A missing value is an error, as FromHex refuses an empty
    // string.
    if ((value != "none" && !FromHex(value, bytes)) || !NextWord(line).empty())
      return why = "expected none or the hex digits of a record", false;
    kept = std::move(bytes);
  } else if (what == "seed") {
    std::uint32_t value = 0;
    if (e.frame != 0) return why = "a seed belongs to frame 0", false;
    // Tests whether a seed is present, not its value, so a first seed of 0 also blocks a second
    // one.
    if (seed) return why = "a second seed", false;
    if (!ToNumber(NextWord(line), value) || !NextWord(line).empty())
      return why = "expected a seed 0 to 4294967295", false;
    seed = value;
  } else if (what == "difficulty") {
    if (e.frame != 0) return why = "a difficulty belongs to frame 0", false;
    if (head.difficulty) return why = "a second difficulty", false;
    const std::optional<Difficulty> value = DifficultyFromWord(NextWord(line));
    if (!value || !NextWord(line).empty()) return why = "expected easy, normal or hard", false;
    head.difficulty = value;
  } else if (what == "bind") {
    if (e.frame != 0) return why = "a binding belongs to frame 0", false;
    const std::string_view word = NextWord(line);
    const auto* found = std::find(std::begin(ActionWords), std::end(ActionWords), word);
    if (found == std::end(ActionWords)) return why = "unknown action '" + std::string(word) + "'", false;
    // The word's place in ActionWords is the index of its binding, so reordering that table would
    // attach codes to other actions.
    std::optional<int>& code = head.bindings[static_cast<std::size_t>(found - std::begin(ActionWords))];
    if (code) return why = "a second binding of " + std::string(word), false;
    int value = 0;
    if (!ToNumber(NextWord(line), value) || value < 1 || value > InputPadLast || !NextWord(line).empty())
      return why = "expected an input code 1 to " + std::to_string(InputPadLast), false;
    code = value;
  } else {
    return why = "unknown event '" + std::string(what) + "'", false;
  }
  return true;
}

}  // namespace

// Parses line by line into `script`, then sorts. The first failure discards everything gathered so
// far and returns a script holding only the error, so callers never get half a script.
InputScript ParseInputScript(std::span<const char> text) {
  InputScript script;
  if (text.size() > MaxScriptBytes) {
    script.error = "script longer than " + std::to_string(MaxScriptBytes) + " bytes";
    return script;
  }
  const std::string_view all(text.data(), text.size());
  const ScriptHead head{script.seed, script.kept, script.difficulty, script.bindings};
  std::size_t start = 0;
  int lineNumber = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\n', start);
    // The last line may lack a line feed. It then ends at the end of the text, and `start` moves
    // one past it, which ends the loop.
    if (end == std::string_view::npos) end = all.size();
    ++lineNumber;
    std::string_view line = all.substr(start, end - start);
    // NextWord splits only at spaces and tabs, so a carriage return left in place would stick to
    // the last word and "down\r" would not match "down".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string why;
    if (!ParseLine(line, script.events, head, why)) {
      script = InputScript{};
      script.error = "line " + std::to_string(lineNumber) + ": " + why;
      return script;
    }
    // Checked after each line, and a line adds at most two events, so the list never grows more
    // than two past the limit.
    if (script.events.size() > MaxScriptEvents) {
      script = InputScript{};
      script.error = "more than " + std::to_string(MaxScriptEvents) + " events";
      return script;
    }
    start = end + 1;
  }
  // Lines may come in any frame order, and tap releases are pushed early: "10 tap 30" followed by
  // "11 key 31 down" pushes frames 10, 12, 11. Stability keeps events of one frame in the order
  // they were pushed.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const ScriptEvent& x, const ScriptEvent& y) { return x.frame < y.frame; });
  return script;
}

// The seed and the kept campaign do not count as settings here.
bool InputScript::HasSettings() const {
  return difficulty ||
         std::any_of(bindings.begin(), bindings.end(), [](const auto& b) { return b.has_value(); });
}

std::string_view ScriptActionWord(PlayerAction action) {
  return ActionWords[static_cast<std::size_t>(ActionNumber(action))];
}

// Line feeds stand between the lines but not after the last, so whoever appends more must add one.
std::string FormatSettingsLines(Difficulty difficulty, const ActionBindings& bindings) {
  std::string lines = "0 difficulty " + std::string(DifficultyWord(difficulty));
  for (const PlayerActionInfo& a : PlayerActions)
    lines += "\n0 bind " + std::string(ScriptActionWord(a.action)) + " " + std::to_string(bindings[a.action]);
  return lines;
}

std::string FormatKeptLine(std::string_view recordBytes) {
  // An empty record needs the word "none", since the parser refuses a kept line without a value.
  return "0 kept " + (recordBytes.empty() ? std::string("none") : ToHex(recordBytes));
}

// Taps and clicks do not survive as such, because the parser stored them as two events: "12 tap
// 30" comes back as "12 key 30 down" and "14 key 30 up".
std::string FormatScriptEvent(const ScriptEvent& e) {
  std::string line = std::to_string(e.frame) + " ";
  const auto two = [&](const char* what) {
    return line + what + " " + std::to_string(e.a) + " " + std::to_string(e.b);
  };
  const auto upDown = [&](const char* what) {
    return line + what + " " + std::to_string(e.a) + (e.b != 0 ? " down" : " up");
  };
  switch (e.action) {
    case ScriptAction::Key:
      return upDown("key");
    case ScriptAction::Button:
      return upDown("button");
    case ScriptAction::Move:
      return two("move");
    case ScriptAction::Point:
      return two("point");
    case ScriptAction::Text: {
      // Mirrors what ParseLine does to a text line: it strips spaces at the end and cuts at '#'.
      // The unsigned comparison in the loop lets bytes from 0x80 up count as plain; as negative
      // chars they would look like control characters.
      bool plain = !e.text.empty() && e.text.front() != ' ' && e.text.front() != '\t' && e.text.back() != ' ';
      for (const char c : e.text)
        plain = plain && c != '#' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
      if (plain) return line + "text " + e.text;
      return line + "typed " + ToHex(e.text);
    }
    case ScriptAction::Console:
      return line + "console " + e.text;
    case ScriptAction::Shot:
      return line + "shot";
    case ScriptAction::Report:
      return line + "report";
    case ScriptAction::Texts:
      return line + "texts";
    case ScriptAction::Quit:
      return line + "quit";
    case ScriptAction::PadPlug:
      return line + (e.a != 0 ? "pad plug" : "pad unplug");
    case ScriptAction::PadButton:
      return upDown("pad button");
    case ScriptAction::PadAxis:
      return two("pad axis");
    case ScriptAction::Wheel:
      return line + "wheel " + std::to_string(e.a);
    case ScriptAction::Time:
      return line + "time " + std::to_string(e.a);
  }
  // Every enumerator returns above, so only a value outside the enumeration gets here.
  return line + "report";
}

InputScript LoadInputScript(const std::string& path) {
  std::string bytes, error;
  // The limit is given to the reader too, so an oversized file fails here; ParseInputScript
  // repeats the check for text that comes from elsewhere.
  if (!ReadRegularFile(path, MaxScriptBytes, bytes, &error)) {
    InputScript failed;
    failed.error = error;
    return failed;
  }
  return ParseInputScript(bytes);
}
