// The screen's controls kept as plain records: which are shown, label texts, radio selections and
// where a click lands. It draws nothing; it stands in for the engine's GUI and text where those are
// not available, and lets tests read what the scenes put on the screen.
#pragma once

#include <string>
#include <vector>

#include "game/game_screen.h"

class ControlBoard : public GameScreen {
 public:
  struct Button {
    float x, y, width, height;
    int id;
    std::string normal, hover;
    bool shown = true;
  };
  struct Image {
    float x, y, width, height;
    std::string texture;
    std::uint32_t colour;
    bool shown = true;
  };
  struct Label {
    float x, y;
    std::uint32_t colour;
    std::string text;
    bool shown = true;
  };
  struct Radio {
    float x, y, width, height;
    int group;
    std::string text;
    bool selected = false;
    bool shown = true;
  };
  struct Text {
    int font;
    float x, y;
    std::uint32_t colour;
    std::string text;
  };
  struct Quad {
    std::string texture;  // empty for an untextured quad
    float x, y, width, height;
    std::uint32_t colour;
  };
  struct Font {
    std::string face;
    float size;
    bool live;
  };

  // Where a click at a virtual-screen point lands: the id of the first shown button under it (edges
  // included); else it selects the first shown radio button under it and gives RadioHit; NoHit for
  // nothing. A disabled GUI takes no click.
  static constexpr int NoHit = -1;
  static constexpr int RadioHit = -2;
  int Click(float x, float y);

  // GameScreen
  void ClearControls() override;
  void SetGuiEnabled(bool enabled) override { enabled_ = enabled; }
  bool IsGuiEnabled() const override { return enabled_; }
  void SetGuiSounds(const char* hover, const char* click) override;
  int AddButton(float x, float y, float width, float height, int id, const char* normal,
                const char* hover) override;
  int AddImage(float x, float y, float width, float height, const char* texture,
               std::uint32_t colour) override;
  int AddLabel(float x, float y, std::uint32_t colour, const std::string& text) override;
  int AddRadioButton(float x, float y, float width, float height, int group,
                     const std::string& text) override;
  void ShowButton(int index, bool show) override;
  void ShowImage(int index, bool show) override;
  void ShowLabel(int index, bool show) override;
  void ShowRadio(int index, bool show) override;
  bool IsButtonShown(int index) const override;
  bool IsLabelShown(int index) const override;
  void SetLabelText(int index, const std::string& text) override;
  std::string GetLabelText(int index) const override;
  void HideAll() override;
  void SelectRadio(int group, int index) override;
  int GetSelectedRadio(int group) const override;
  void DrawGui() override {}

  void FaderTexture(const char* path) override { faderTexture = path ? path : ""; }
  void FaderDuration(float seconds) override { faderDuration = seconds; }
  void FaderOpaque() override { faderAlpha = 255; }
  void FaderClear() override { faderAlpha = 0; }
  void FaderAlpha(float alpha) override { faderAlpha = alpha; }
  void FaderFadeToColour() override;
  void FaderFadeFromColour() override;
  void FaderUpdate() override {}

  int CreateFont(const char* face, float size) override;
  void ReleaseFont(int font) override;
  int ConsoleFont() override { return -2; }
  // Records the text; its width is taken as half the font size per character.
  float DrawText(int font, float x, float y, std::uint32_t colour, const std::string& text) override;

  void SetConsoleOverlay(bool on) override { consoleOverlay = on; }
  void DrawConsole() override {}
  // Starts a frame's 2D drawing: the records of drawn texts and quads hold one frame's.
  void Begin2D() override;
  // Records the quad.
  void DrawQuad(const char* texture, float x, float y, float width, float height, std::uint32_t colour) override;

  // The first recorded text that starts with the prefix, or nullptr.
  const Text* FindText(const std::string& prefix) const;

  std::vector<Button> buttons;
  std::vector<Image> images;
  std::vector<Label> labels;
  std::vector<Radio> radios;
  std::vector<Font> fonts;
  std::vector<Text> texts;  // the texts drawn since the frame's 2D drawing started
  std::vector<Quad> quads;  // the quads drawn since then
  std::string hoverSound, clickSound;
  std::string faderTexture;
  float faderDuration = 1.0f;
  float faderAlpha = 0.0f;
  bool faderFadingIn = false, faderFadingOut = false;
  bool consoleOverlay = true;

 private:
  template <typename T>
  static T* At(std::vector<T>& list, int index);
  bool enabled_ = true;
};
