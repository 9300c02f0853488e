// The drop-down command console: a scroll-back of coloured lines any part of the engine prints to,
// a command line typed with simple editing, built-in commands and the commands a program registers,
// which reach the application's console operations. It also draws the frame-rate counter.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class VYR;
class TextRenderer;
struct ConsoleGraphics;

struct ConsoleLine {
  std::uint32_t colour = 0;
  std::string text;
  std::uint32_t timeStamp = 0;  // milliseconds of the application clock when printed
};

// Kinds of registered commands: what arguments they take and which application operation they call.
enum ConsoleCommandKind : std::int32_t {
  CommandPlain = 0,   // any arguments (ignored): OnConsoleCommand(id)
  CommandInt1 = 1,    // exactly 1 number: OnConsoleCommandInt(id, a, 0, 0)
  CommandInt2 = 2,    // exactly 2 numbers
  CommandInt3 = 3,    // exactly 3 numbers
  CommandFloat1 = 4,  // exactly 1 number: OnConsoleCommandFloat(id, a, 0, 0)
  CommandFloat2 = 5,
  CommandFloat3 = 6,
  CommandText = 7,  // a non-empty argument text: OnConsoleCommandText(id, text)
};

struct ConsoleCommand {
  std::int32_t kind = CommandPlain;
  std::string name;  // compared ignoring letter case
  std::int32_t id = 0;
};

// One piece of text the console draws this frame, in the virtual 1280 x 1024 text space (y up).
struct ConsoleText {
  float x = 0.0f;
  float y = 0.0f;
  std::uint32_t colour = 0;
  std::string text;
};

class vyrConsole {
 public:
  static constexpr float FontSize = 25.0f;
  static constexpr int MaxInput = 60;
  static constexpr std::uint32_t BannerColour = 0xFFFFFFB8u;
  static constexpr std::uint32_t WaitColour = 0xFFFFFFCEu;
  static constexpr std::uint32_t InvalidColour = 0xFFFFCCCCu;
  static constexpr std::uint32_t PromptColour = 0xFF00FF00u;
  static constexpr std::uint32_t OverlayMs = 3000;

  vyrConsole();
  virtual ~vyrConsole();
  vyrConsole(const vyrConsole&) = delete;
  vyrConsole& operator=(const vyrConsole&) = delete;

  // Input colour, scroll-back size, activator key and background transparency (0..1). Creates the
  // text renderer and the background quad when the application has a device, then lays out.
  void Initialize(VYR* app, std::uint32_t inputColour, int maxLines, int activator, float transparency);
  // The texture-pool index of the background image.
  void SetBackgroundTexture(int index);
  int GetBackgroundTexture() const { return backgroundTexture_; }
  // After start-up and every device reset: rebuilds the renderer's buffer and the background quad
  // for the back-buffer size, and closes the console.
  void Layout();
  // Before a device reset: releases the renderer's and the quad's buffers.
  void Invalidate();
  // At shutdown: deletes the quad and the renderer; clears the lines, the input and the commands.
  void Release();

  // A key-down (virtual-key code) or a character. Returns whether the console consumed it; an open
  // console takes every key except Escape, which closes it and goes on to the GUI. Only the
  // activator character opens and closes it, never a key-down of the same number.
  bool OnKey(unsigned code, bool isCharacter);
  // Clipboard text, inserted at the cursor and cut to the maximum input; the cursor stays.
  void Paste(const std::string& text);
  // Runs one command line: built-ins first, then every matching registered command.
  void Execute(const std::string& line);
  // Called by the application before a frame it may draw in part: takes the text the closed
  // console's Draw will draw this frame (the overlay's recent lines) and returns a digest of it and of
  // whether the console is open, so that frames of equal digests draw the same console.
  std::uint64_t BeginFrame();
  // Called by each scene at the end of its frame.
  void Draw();
  // What Draw puts on screen at `now` (application milliseconds); also updates the scroll limit.
  // Drawing adds the background quad behind it while the console is open.
  std::vector<ConsoleText> BuildText(std::uint32_t now);
  // The blinking caret's alpha grows 255 a second and starts again at 100 after passing 255.
  void AdvanceCursorAlpha(double seconds);

  // Appends a line (an empty text adds none); the oldest line goes when the scroll-back is full.
  void Print(const std::string& text, std::uint32_t color);
  // Formats into a 512-byte buffer (at most 511 characters kept) and prints it.
  void Printf(std::uint32_t color, const char* format, ...) __attribute__((format(printf, 3, 4)));

  void RegisterCommand(const std::string& name, int id, int kind);
  // Removes the first command of that name (ignoring case).
  void UnregisterCommand(const std::string& name);

  void SetOverlay(bool on) { overlay_ = on; }
  bool GetOverlay() const { return overlay_; }
  bool IsOpen() const { return open_; }
  void SetOpen(bool open) { open_ = open; }
  // The console's text renderer (the game's HUD draws with it too); null without a device.
  TextRenderer* GetTextRenderer() const;

  const std::deque<ConsoleLine>& GetLines() const { return lines_; }
  const std::vector<ConsoleCommand>& GetCommands() const { return commands_; }
  const std::string& GetInput() const { return input_; }
  int GetCursor() const { return cursor_; }
  int GetScroll() const { return scroll_; }
  int GetMaxScroll() const { return maxScroll_; }
  int GetMaxLines() const { return maxLines_; }
  int GetActivator() const { return activator_; }
  bool IsBusy() const { return busy_; }
  float GetCursorAlpha() const { return cursorAlpha_; }
  // The renderer's line spacing (1.5 times the font size).
  float GetLineHeight() const;

 private:
  bool RunBuiltIn(const std::string& command);
  bool RunRegistered(const std::string& command, const std::string& arguments);
  // Device side, in console_draw.cpp.
  void CreateGraphics();
  void LayoutGraphics();
  void InvalidateGraphics();
  void DestroyGraphics();
  void DrawGraphics(const std::vector<ConsoleText>& text);
  // The right edge of `text` drawn at (x, y) by the console's renderer (x without a renderer).
  float MeasureRight(float x, float y, const std::string& text) const;
  std::uint32_t ConsoleNow() const;

  VYR* consoleApp_ = nullptr;
  std::unique_ptr<ConsoleGraphics> graphics_;  // text renderer and background quad
  std::deque<ConsoleLine> lines_;              // oldest first
  std::vector<ConsoleCommand> commands_;
  int maxLines_ = 200;
  float width_ = 0.0f;
  float bottom_ = 0.0f;
  std::string input_;
  int cursor_ = 0;
  bool open_ = false;
  int activator_ = 96;
  float heightFraction_ = 0.5f;
  std::uint32_t inputColour_ = 0xFF000000u;
  int backgroundTexture_ = -1;
  bool busy_ = false;
  bool overlay_ = false;
  std::vector<ConsoleText> frameText_;  // what BeginFrame took for this frame's Draw
  bool frameBegun_ = false;
  float transparency_ = 0.75f;
  int scroll_ = 0;
  int maxScroll_ = 0;
  float cursorAlpha_ = 50.0f;
};
