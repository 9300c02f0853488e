// The game's screen on the running engine: keeps the control records of ControlBoard (which decide
// where clicks land) and draws them with the graphics services: textured quads for buttons and
// images, FreeType text for labels, radio buttons and scene texts, the application's fader.
#pragma once

#include <memory>
#include <vector>

#include "game/control_board.h"

class Fader;
class GameApp;
class TextRenderer;
class VertexBuffer;

class EngineScreen : public ControlBoard {
 public:
  explicit EngineScreen(GameApp* app);
  ~EngineScreen() override;

  void DrawGui() override;
  void SetGuiSounds(const char* hover, const char* click) override;
  // The click sound, when the GUI has one, for a click a button took.
  void PlayClickSound();

  void FaderTexture(const char* path) override;
  void FaderDuration(float seconds) override;
  void FaderOpaque() override;
  void FaderClear() override;
  void FaderAlpha(float alpha) override;
  void FaderFadeToColour() override;
  void FaderFadeFromColour() override;
  void FaderUpdate() override;

  int CreateFont(const char* face, float size) override;
  void ReleaseFont(int font) override;
  float DrawText(int font, float x, float y, std::uint32_t colour, const std::string& text) override;

  void SetConsoleOverlay(bool on) override;
  void DrawConsole() override;
  void Begin2D() override;
  void DrawQuad(const char* texture, float x, float y, float width, float height,
                std::uint32_t colour) override;

  // Frees the fonts and buffers while the device still exists; the screen keeps its records and
  // draws nothing afterwards (the application's teardown destroys scenes after the device).
  void ReleaseDevice();

  // Quads and texts drawn since the screen was made, for checks of what reached the device.
  int QuadsDrawn() const { return quadsDrawn_; }
  int TextsDrawn() const { return textsDrawn_; }

 private:
  // The renderer of a font handle; the GUI font when the handle has none. Null when no face loads.
  TextRenderer* Renderer(int font);
  int Texture(const char* path);
  // A quad in pixels, y up, with texture coordinates u0, v0, u1, v1 and a texture-pool index.
  void DrawRect(int texture, float left, float top, float right, float bottom, const float uv[4],
                std::uint32_t colour);
  bool Live() const;
  Fader* LiveFader() const;

  GameApp* app_;
  std::vector<std::unique_ptr<TextRenderer>> renderers_;
  std::unique_ptr<TextRenderer> guiFont_;
  bool guiFontTried_ = false;
  std::unique_ptr<VertexBuffer> quad_;
  int quadsDrawn_ = 0;
  int textsDrawn_ = 0;
  bool released_ = false;
  int hoverSound_ = -1, clickSound_ = -1;
  int hovered_ = -1;  // the button the cursor is over, by index
};
