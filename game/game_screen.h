// What the game's scenes draw and read on the screen besides the 3D world: GUI controls, the screen
// fader, text in the scenes' fonts, the console overlay and flat HUD quads. Positions are in the
// 1280 x 1024 virtual screen with y growing upward. Controls are addressed by their index in their
// own list (buttons, images, labels, radio buttons), in the order they were added.
#pragma once

#include <cstdint>
#include <string>

class GameScreen {
 public:
  virtual ~GameScreen() = default;

  // ---- GUI controls ----
  virtual void ClearControls() = 0;
  virtual void SetGuiEnabled(bool enabled) = 0;
  virtual bool IsGuiEnabled() const = 0;
  // Hover and click sounds; nullptr for none.
  virtual void SetGuiSounds(const char* hover, const char* click) = 0;
  virtual int AddButton(float x, float y, float width, float height, int id, const char* normal,
                        const char* hover) = 0;
  virtual int AddImage(float x, float y, float width, float height, const char* texture,
                       std::uint32_t colour) = 0;
  virtual int AddLabel(float x, float y, std::uint32_t colour, const std::string& text) = 0;
  virtual int AddRadioButton(float x, float y, float width, float height, int group,
                             const std::string& text) = 0;
  virtual void ShowButton(int index, bool show) = 0;
  virtual void ShowImage(int index, bool show) = 0;
  virtual void ShowLabel(int index, bool show) = 0;
  virtual void ShowRadio(int index, bool show) = 0;
  virtual bool IsButtonShown(int index) const = 0;
  virtual bool IsLabelShown(int index) const = 0;
  virtual void SetLabelText(int index, const std::string& text) = 0;
  virtual std::string GetLabelText(int index) const = 0;
  virtual void HideAll() = 0;
  virtual void SelectRadio(int group, int index) = 0;
  // Index of the selected radio button of the group, or -1.
  virtual int GetSelectedRadio(int group) const = 0;
  virtual void DrawGui() = 0;

  // ---- Screen fader ----
  virtual void FaderTexture(const char* path) = 0;
  virtual void FaderDuration(float seconds) = 0;
  virtual void FaderOpaque() = 0;
  virtual void FaderClear() = 0;
  virtual void FaderAlpha(float alpha) = 0;
  virtual void FaderFadeToColour() = 0;
  virtual void FaderFadeFromColour() = 0;
  virtual void FaderUpdate() = 0;

  // ---- Text ----
  // A font handle, or -1. ConsoleFont is the console's own renderer.
  virtual int CreateFont(const char* face, float size) = 0;
  virtual void ReleaseFont(int font) = 0;
  virtual int ConsoleFont() = 0;
  // Draws text whose top-left corner is at x, y; returns the right edge of the drawn block.
  virtual float DrawText(int font, float x, float y, std::uint32_t colour, const std::string& text) = 0;

  // ---- Console and 2D ----
  virtual void SetConsoleOverlay(bool on) = 0;
  virtual void DrawConsole() = 0;
  virtual void Begin2D() = 0;
  // A flat quad of the given size centred on x, y; texture nullptr draws it untextured.
  virtual void DrawQuad(const char* texture, float x, float y, float width, float height,
                        std::uint32_t colour) = 0;
};
