// What the game's scenes draw on the screen besides the 3D world and the engine's GUI controls: the
// screen fader, text in the scenes' fonts, the console and flat HUD quads. Positions are in the
// 1280 x 1024 virtual screen with y growing upward. This base keeps a record of what a frame drew
// and draws nothing; the engine screen (engine_screen.h) draws it on the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GameScreen {
 public:
  struct Text {
    int font;
    float x, y;
    std::uint32_t colour;
    std::string text;
    std::uint32_t outline = 0;  // the outline's colour; 0 for none
  };
  struct Quad {
    std::string texture;  // empty for an untextured quad
    float x, y, width, height;
    std::uint32_t colour;
  };
  struct Font {
    std::string face;
    float size;
  };

  virtual ~GameScreen() = default;

  // ---- Screen fader ----
  virtual void FaderTexture(const char* path) { faderTexture = path ? path : ""; }
  virtual void FaderDuration(float seconds) { faderDuration = seconds; }
  virtual void FaderOpaque() { faderAlpha = 255; }
  virtual void FaderClear() { faderAlpha = 0; }
  virtual void FaderAlpha(float alpha) { faderAlpha = alpha; }
  virtual void FaderFadeToColour();
  virtual void FaderFadeFromColour();
  virtual void FaderUpdate() {}

  // ---- Text ----
  // A font handle, or -1. ConsoleFont is the console's own renderer.
  virtual int CreateFont(const char* face, float size);
  virtual void ReleaseFont(int font);
  int ConsoleFont() const { return ConsoleFontHandle; }
  // Draws text whose top-left corner is at x, y; returns the right edge of the drawn block. The
  // record takes a text's width as half the font size per character.
  virtual float DrawText(int font, float x, float y, std::uint32_t colour, const std::string& text);
  // The same over an outline of the given colour, so that it reads on any background.
  virtual float DrawOutlinedText(int font, float x, float y, std::uint32_t colour, std::uint32_t outline,
                                 const std::string& text);
  // The width and height a text block takes in the font, in virtual units; the record takes half the
  // font size per character and the font size per line.
  struct TextSize {
    float width, height;
  };
  virtual TextSize MeasureText(int font, const std::string& text);

  // ---- Console and 2D ----
  virtual void SetConsoleOverlay(bool on) { consoleOverlay = on; }
  virtual void DrawConsole() {}
  // Starts a frame's 2D drawing: the records of drawn texts and quads hold one frame's.
  virtual void Begin2D();
  // A flat quad of the given size centred on x, y; texture nullptr draws it untextured.
  virtual void DrawQuad(const char* texture, float x, float y, float width, float height,
                        std::uint32_t colour);

  // ---- Device loss ----
  // Before and after a device reset: the fonts' and quads' device objects go and come back.
  virtual void Invalidate() {}
  virtual void Restore() {}
  // Frees what lives on the device while the device still exists; the screen keeps its records and
  // draws nothing afterwards (the application's teardown destroys scenes after the device).
  virtual void ReleaseDevice() {}

  // The first text of the frame that starts with the prefix, or nullptr.
  const Text* FindText(const std::string& prefix) const;

  static constexpr int ConsoleFontHandle = -2;

  std::vector<Font> fonts;  // by handle; a released font keeps its slot with an empty face
  std::vector<Text> texts;  // the texts drawn since the frame's 2D drawing started
  std::vector<Quad> quads;  // the quads drawn since then
  std::string faderTexture;
  float faderDuration = 1.0f;
  float faderAlpha = 0.0f;
  bool faderFadingIn = false, faderFadingOut = false;
  bool consoleOverlay = true;
};

class vyrGUI;

// Showing and hiding the GUI's controls by their index in their own list; an index that names no
// control is ignored.
void ShowButton(vyrGUI& gui, int index, bool show);
void ShowImage(vyrGUI& gui, int index, bool show);
void ShowLabel(vyrGUI& gui, int index, bool show);
void ShowRadioButton(vyrGUI& gui, int index, bool show);
