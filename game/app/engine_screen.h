// The game's screen on the running engine: scene texts in the scenes' fonts, flat HUD quads, the
// application's fader and console. It keeps the record of its base (what a frame drew) and draws
// it with the graphics services; the GUI's controls are the engine's own.
#pragma once

#include <memory>
#include <vector>

#include "game/app/game_screen.h"

class Fader;
class VYR;
class TextRenderer;
class VertexBuffer;

class EngineScreen : public GameScreen {
 public:
  explicit EngineScreen(VYR& engine);
  ~EngineScreen() override;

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
  float DrawOutlinedText(int font, float x, float y, std::uint32_t colour, std::uint32_t outline,
                         const std::string& text) override;
  TextSize MeasureText(int font, const std::string& text) override;

  void SetConsoleOverlay(bool on) override;
  void DrawConsole() override;
  void Begin2D() override;
  void DrawQuad(const char* texture, float x, float y, float width, float height,
                std::uint32_t colour) override;

  // The fonts' vertex buffers live in default device memory.
  void Invalidate() override;
  void Restore() override;

  // Frees the fonts and buffers.
  void ReleaseDevice() override;

  // Quads and texts drawn since the screen was made, for checks of what reached the device.
  int QuadsDrawn() const { return quadsDrawn_; }
  int TextsDrawn() const { return textsDrawn_; }

 private:
  // The renderer of a font handle: the console's for ConsoleFont, else the handle's own, else the
  // GUI's. Null when none exists.
  TextRenderer* Renderer(int font);
  int Texture(const char* path);
  bool Live() const;
  Fader* LiveFader() const;

  VYR* app_;
  std::vector<std::unique_ptr<TextRenderer>> renderers_;
  std::unique_ptr<VertexBuffer> quad_;
  int quadsDrawn_ = 0;
  int textsDrawn_ = 0;
  bool released_ = false;
};
