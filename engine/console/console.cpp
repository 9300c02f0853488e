// The console's lines, command line, commands and the layout of what it draws; the device side
// (text renderer and background quad) is in console_draw.cpp.
#include "engine/console/console.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/digest.h"
#include "engine/frame/vyr.h"
#include "platform/gpu/types.h"

namespace {

// These are key-down codes and are compared only after OnKey has dealt with character events,
// because the same numbers mean other things there: 33 is page up as a key but "!" as a character.
constexpr unsigned KeyBack = 8;
constexpr unsigned KeyReturn = 13;
constexpr unsigned KeyEscape = 27;
constexpr unsigned KeyPageUp = 33;
constexpr unsigned KeyPageDown = 34;
constexpr unsigned KeyEnd = 35;
constexpr unsigned KeyHome = 36;
constexpr unsigned KeyLeft = 37;
constexpr unsigned KeyUp = 38;
constexpr unsigned KeyRight = 39;
constexpr unsigned KeyDown = 40;
constexpr unsigned KeyDelete = 46;

// Where the drop-down draws its lines and its command line, in the virtual text space.
constexpr float LinesLeft = 0.5f;
// Larger y is higher on the screen: BuildText starts here and subtracts the line height for each
// further line.
constexpr float LinesTop = 1014.0f;
constexpr float PanelHeight = 512.0f;
constexpr float InputLeft = 40.0f;
constexpr float FpsX = 1100.0f;
constexpr float FpsY = 1020.0f;

// The bytes go through unsigned char because std::tolower is undefined for negative values, and
// typed text may hold codes up to 255.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (std::tolower(ca) != std::tolower(cb)) return false;
  }
  return true;
}

// An argument converted to an integer, truncated toward zero; values beyond the range of int
// (and NaN) would be undefined to convert, so they stop at the range's ends (NaN gives 0).
int ToInt(double value) {
  // NaN must be caught first: both range tests below are false for it, so it would reach the cast.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// An argument narrowed to single precision; beyond its range it becomes an infinity.
double ToSingle(double value) {
  // The range is tested before the cast because converting an out-of-range double to float is
  // undefined. NaN fails both tests and passes through unchanged.
  constexpr double Largest = static_cast<double>(std::numeric_limits<float>::max());
  if (value > Largest) return std::numeric_limits<float>::infinity();
  if (value < -Largest) return -std::numeric_limits<float>::infinity();
  return static_cast<double>(static_cast<float>(value));
}

// The number of arguments in an argument text: none when it is empty, else one more than its spaces.
int CountArguments(const std::string& arguments) {
  // Spaces are counted, not words, so a doubled or trailing space adds an argument: "5  7" counts
  // as 3 and ParseNumbers reads it as 5, 0, 7.
  if (arguments.empty()) return 0;
  int count = 1;
  for (char c : arguments) count += (c == ' ') ? 1 : 0;
  return count;
}

// The numbers of an argument text, one per space-separated token; a token that does not start with
// a number, and an empty token, give 0.
std::vector<double> ParseNumbers(const std::string& arguments, int count) {
  std::vector<double> numbers;
  std::size_t position = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t space = arguments.find(' ', position);
    const std::string token =
        arguments.substr(position, space == std::string::npos ? std::string::npos : space - position);
    numbers.push_back(token.empty() ? 0.0 : std::atof(token.c_str()));
    // After the last token the position rests at the end of the text, where substr still yields an
    // empty token instead of throwing.
    position = space == std::string::npos ? arguments.size() : space + 1;
  }
  return numbers;
}

// Kinds without a fixed number of numeric arguments give -1, which no count from CountArguments
// can equal, so RunRegistered never calls them by this route.
int RequiredArguments(int kind) {
  switch (kind) {
    case CommandInt1:
    case CommandFloat1:
      return 1;
    case CommandInt2:
    case CommandFloat2:
      return 2;
    case CommandInt3:
    case CommandFloat3:
      return 3;
    default:
      return -1;
  }
}

}  // namespace

void vyrConsole::Initialize(VYR* app, std::uint32_t inputColour, int maxLines, int activator,
                            float transparency) {
  consoleApp_ = app;
  inputColour_ = inputColour;
  maxLines_ = maxLines;
  activator_ = activator;
  transparency_ = transparency;
  CreateGraphics();
  Layout();
}

// Laying out again also closes the console, so it starts closed after Initialize.
void vyrConsole::Layout() {
  LayoutGraphics();
  open_ = false;
}

void vyrConsole::Invalidate() {
  InvalidateGraphics();
}

// Registered commands go along with the lines and the typed text, so they have to be registered
// again before the console can run them.
void vyrConsole::Release() {
  DestroyGraphics();
  lines_.clear();
  input_.clear();
  cursor_ = 0;
  scroll_ = 0;
  maxScroll_ = 0;
  commands_.clear();
}

// Without an application the clock stands at 0, so line stamps and the current time agree and
// overlay lines do not expire.
std::uint32_t vyrConsole::ConsoleNow() const {
  return consoleApp_ ? consoleApp_->GetMilliseconds() : 0u;
}

void vyrConsole::Print(const std::string& text, std::uint32_t color) {
  // A full list loses its oldest line before the new one is added. The size is widened to a signed
  // type so that a negative limit is not turned into a huge unsigned one.
  if (!lines_.empty() && static_cast<long long>(lines_.size()) >= maxLines_) lines_.pop_front();
  if (text.empty()) return;
  lines_.push_back(ConsoleLine{color, text, ConsoleNow()});
}

void vyrConsole::Printf(std::uint32_t color, const char* format, ...) {
  // Text beyond 511 characters is cut off, as vsnprintf keeps the last byte for the terminator.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  Print(buffer, color);
}

bool vyrConsole::OnKey(unsigned code, bool isCharacter) {
  // The activator is a character: the key-down code of the same number (96 is the number pad's 0,
  // which a player may bind) is an ordinary key.
  if (isCharacter && static_cast<long long>(code) == activator_) {
    open_ = !open_;
    return true;
  }
  // A closed console leaves every event but the activator to the caller.
  if (!open_) return false;

  const int length = static_cast<int>(input_.size());
  if (isCharacter) {
    // Control characters are swallowed but not inserted: backspace and return do their work
    // through their key-down codes below.
    if (length < MaxInput && code > 31 && code < 256) {
      input_.insert(input_.begin() + cursor_, static_cast<char>(code));
      ++cursor_;
    }
    return true;
  }
  switch (code) {
    case KeyBack:
      if (cursor_ > 0) {
        input_.erase(static_cast<std::size_t>(cursor_ - 1), 1);
        --cursor_;
      }
      break;
    case KeyReturn:
      if (!input_.empty()) {
        // A line entered while another command runs stays in the input, so it can be sent again
        // later.
        if (busy_) {
          Print("Please wait...", WaitColour);
        } else {
          // The line is copied out and the input emptied before the command runs, so the command
          // finds a fresh command line and its own text stays valid.
          const std::string line = input_;
          input_.clear();
          cursor_ = 0;
          Execute(line);
        }
      }
      break;
    case KeyEscape:
      open_ = false;
      // False although the key closed the console, so the caller may act on escape as well.
      return false;
    case KeyPageUp:
      // The scroll counts lines back from the newest; its upper limit is the one the last
      // BuildText of the open console worked out.
      scroll_ = maxScroll_;
      break;
    case KeyPageDown:
      scroll_ = 0;
      break;
    case KeyEnd:
      cursor_ = length;
      break;
    case KeyHome:
      cursor_ = 0;
      break;
    case KeyLeft:
      if (cursor_ > 0) --cursor_;
      break;
    case KeyRight:
      if (cursor_ < length) ++cursor_;
      break;
    case KeyUp:
      if (scroll_ < maxScroll_) ++scroll_;
      break;
    case KeyDown:
      if (scroll_ > 0) --scroll_;
      break;
    case KeyDelete:
      if (cursor_ < length) input_.erase(static_cast<std::size_t>(cursor_), 1);
      break;
    default:
      break;
  }
  return true;
}

void vyrConsole::Paste(const std::string& text) {
  // The cursor stays in front of the pasted text. What exceeds MaxInput is cut from the end of the
  // whole line, which can include text that stood after the cursor.
  input_.insert(static_cast<std::size_t>(cursor_), text);
  if (input_.size() > static_cast<std::size_t>(MaxInput)) input_.resize(MaxInput);
}

void vyrConsole::Execute(const std::string& line) {
  busy_ = true;
  const std::size_t space = line.find(' ');
  const std::string command = line.substr(0, space);
  const std::string arguments = space == std::string::npos ? std::string() : line.substr(space + 1);
  // Built-in names win over registered ones and ignore their arguments: "quit now" quits. A
  // registered command called with the wrong number of arguments also ends in the invalid-command
  // message.
  if (!RunBuiltIn(command) && !RunRegistered(command, arguments)) {
    Printf(InvalidColour, "Invalid command: %s(%s)", command.c_str(), arguments.c_str());
  }
  busy_ = false;
}

bool vyrConsole::RunBuiltIn(const std::string& command) {
  if (EqualsIgnoringCase(command, "down")) {
    open_ = false;
  } else if (EqualsIgnoringCase(command, "up")) {
    open_ = true;
  } else if (EqualsIgnoringCase(command, "help")) {
    Print("VYRConsole v1.3", BannerColour);
  } else if (EqualsIgnoringCase(command, "quit")) {
    // Without an application the command still counts as handled, so no invalid-command message
    // appears.
    if (consoleApp_) consoleApp_->RequestQuit();
  } else if (EqualsIgnoringCase(command, "texture")) {
    if (consoleApp_) consoleApp_->PrintTextureMemory();
  } else if (EqualsIgnoringCase(command, "sound")) {
    Print("VYRSound v1.3", BannerColour);
  } else if (EqualsIgnoringCase(command, "wire")) {
    if (consoleApp_) consoleApp_->SetFillMode(static_cast<std::uint32_t>(platform::gpu::FillMode::Wireframe));
  } else if (EqualsIgnoringCase(command, "solid")) {
    if (consoleApp_) consoleApp_->SetFillMode(static_cast<std::uint32_t>(platform::gpu::FillMode::Solid));
  } else {
    return false;
  }
  return true;
}

bool vyrConsole::RunRegistered(const std::string& command, const std::string& arguments) {
  const int count = CountArguments(arguments);
  const std::vector<double> numbers = ParseNumbers(arguments, count);
  auto number = [&](int i) { return i < count ? numbers[static_cast<std::size_t>(i)] : 0.0; };
  bool called = false;
  // A command may register or unregister others; walk by index over the records present at the start.
  const std::size_t records = commands_.size();
  for (std::size_t i = 0; i < records && i < commands_.size(); ++i) {
    // A copy, because the call below may change the command list and leave a reference dangling.
    const ConsoleCommand record = commands_[i];
    // The walk goes on after a match, so several records of the same name can all run, in the
    // order of registration.
    if (!EqualsIgnoringCase(record.name, command)) continue;
    if (!consoleApp_) continue;
    const int kind = record.kind;
    if (kind == CommandPlain) {
      consoleApp_->OnConsoleCommand(record.id);
      called = true;
    } else if (kind == CommandText) {
      if (!arguments.empty()) {
        consoleApp_->OnConsoleCommandText(record.id, arguments.c_str());
        called = true;
      }
    } else if (RequiredArguments(kind) == count) {
      // This relies on the integer kinds being numbered up to CommandInt3 and the float kinds
      // after it. Arguments a kind does not take are passed as 0.
      if (kind <= CommandInt3) {
        consoleApp_->OnConsoleCommandInt(record.id, ToInt(number(0)), ToInt(number(1)), ToInt(number(2)));
      } else {
        consoleApp_->OnConsoleCommandFloat(record.id, ToSingle(number(0)), ToSingle(number(1)),
                                           ToSingle(number(2)));
      }
      called = true;
    }
  }
  return called;
}

void vyrConsole::RegisterCommand(const std::string& name, int id, int kind) {
  commands_.push_back(ConsoleCommand{kind, name, id});
}

// Removes only the first record of that name; a duplicate registered later stays.
void vyrConsole::UnregisterCommand(const std::string& name) {
  for (auto it = commands_.begin(); it != commands_.end(); ++it) {
    if (EqualsIgnoringCase(it->name, name)) {
      commands_.erase(it);
      return;
    }
  }
}

void vyrConsole::AdvanceCursorAlpha(double seconds) {
  // The caret brightens by 255 a second and falls back to 100 once past 255: from 250, a frame of
  // 0.1 s gives 275.5 and so 100.
  cursorAlpha_ += static_cast<float>(255.0 * seconds);
  if (cursorAlpha_ > 255.0f) cursorAlpha_ = 100.0f;
}

std::vector<ConsoleText> vyrConsole::BuildText(std::uint32_t now) {
  std::vector<ConsoleText> text;
  const float lineHeight = GetLineHeight();
  if (open_) {
    const int visible = static_cast<int>(std::floor(PanelHeight / lineHeight)) - 1;
    const int count = static_cast<int>(lines_.size());
    maxScroll_ = count > visible ? count - visible : 0;
    if (scroll_ > maxScroll_) scroll_ = maxScroll_;  // lines were cleared since the user scrolled
    const int first = maxScroll_ - scroll_;
    float y = LinesTop;
    for (int i = first, drawn = 0; i < count && drawn < visible; ++i, ++drawn) {
      const ConsoleLine& line = lines_[static_cast<std::size_t>(i)];
      text.push_back(ConsoleText{LinesLeft, y, line.colour, line.text});
      y -= lineHeight;
    }

    const float inputY = PanelHeight + lineHeight;
    text.push_back(ConsoleText{0.0f, inputY, PromptColour, scroll_ != 0 ? "^" : ">"});
    // The input is split at the cursor, which must lie within it, so the caret can be placed where
    // the first part ends.
    const std::string before = input_.substr(0, static_cast<std::size_t>(cursor_));
    const std::string after = input_.substr(static_cast<std::size_t>(cursor_));
    text.push_back(ConsoleText{InputLeft, inputY, inputColour_, before});
    const float caretX = MeasureRight(InputLeft, inputY, before);
    const auto alpha = static_cast<std::uint32_t>(cursorAlpha_) & 0xFFu;
    // The alpha goes into the top byte over green: 100 gives 0x6400FF00.
    text.push_back(ConsoleText{caretX, inputY - 1.0f, (alpha << 24) | 0x0000FF00u, "_"});
    text.push_back(ConsoleText{caretX, inputY, inputColour_, after});
  } else if (overlay_) {
    float y = LinesTop;
    for (const ConsoleLine& line : lines_) {
      // The sum is taken in 64 bits; in 32 bits a stamp near the top of the range would wrap and
      // hide the line at once. Expired lines leave no gap, since y moves only for drawn ones.
      if (static_cast<std::uint64_t>(line.timeStamp) + OverlayMs < now) continue;
      text.push_back(ConsoleText{LinesLeft, y, line.colour, line.text});
      y -= lineHeight;
    }
  }
  if (consoleApp_ && consoleApp_->GetShowFps()) {
    char rate[64];
    std::snprintf(rate, sizeof(rate), "%.2f", consoleApp_->GetFrameRate());
    text.push_back(ConsoleText{FpsX, FpsY, 0xFFFFFFFFu, rate});
  }
  return text;
}

// The digest covers the open flag and each text's place, colour and content. While the console is
// open it therefore also changes with the caret's alpha, which Draw advances.
std::uint64_t vyrConsole::BeginFrame() {
  frameText_ = BuildText(ConsoleNow());
  frameBegun_ = true;
  Digest d;
  d.Add(open_);
  for (const ConsoleText& t : frameText_) {
    d.Add(t.x);
    d.Add(t.y);
    d.Add(t.colour);
    d.Add(t.text);
  }
  return d.Value();
}

void vyrConsole::Draw() {
  if (open_ && consoleApp_) AdvanceCursorAlpha(consoleApp_->GetFrameTime());
  // The open console shows what is typed now; the closed one the lines the frame began with, and a
  // line printed while the frame is drawn shows from the next frame on.
  DrawGraphics(frameBegun_ && !open_ ? frameText_ : BuildText(ConsoleNow()));
  // The stored text serves one Draw; another without a new BeginFrame lays the text out afresh.
  frameBegun_ = false;
}
