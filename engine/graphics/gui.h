// GUI controls drawn on top of a scene: buttons, images, labels, edit boxes, check boxes, radio
// buttons and sliders, with the engine's own mouse cursor. Positions are in the virtual 1280 x 1024
// screen (y up); pictures other than buttons and images come from one 3 x 3 atlas.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/vertex_buffer.h"

class VYR;
class TextRenderer;
struct GuiGraphics;

// One control's picture: two triangles in back-buffer pixels, y up.
struct GuiQuad {
  QuadVertex v[6];
  float Left() const { return v[0].x; }
  float Top() const { return v[0].y; }
  float Right() const { return v[1].x; }
  float Bottom() const { return v[2].y; }
};

// A rectangle of texture coordinates.
struct GuiCell {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct GuiCursor {
  float x = 0, y = 0, z = 0;  // hot spot in pixels, y up
  float width = 0;            // scaled cursor width
  float height = 0;           // scaled cursor height, negative: the picture hangs below the hot spot
  GuiQuad quad;
};

struct GuiButton {
  float x = 0, y = 0, width = 0, height = 0;  // virtual units; x, y is the lower-left corner
  int id = 0;
  int normalTexture = -1, hoverTexture = -1, currentTexture = -1;
  bool hidden = false;
  GuiQuad quad;
};

struct GuiImage {
  float x = 0, y = 0, width = 0, height = 0;  // x, y is the top-left corner
  int texture = -1;
  std::uint32_t colour = 0xFFFFFFFFu;
  bool hidden = false;
  GuiQuad quad;
};

struct GuiLabel {
  float x = 0, y = 0;
  std::uint32_t colour = 0xFFFFFFFFu;
  bool hidden = false;
  std::string text;
};

struct GuiEditBox {
  float x = 0, y = 0;
  int maxLength = 0;
  std::string text;
  int caret = 0;  // 0..length
  std::string label;
  std::uint32_t textColour = 0xFF000000u;
  bool hidden = false;
  float boxWidth = 0, boxHeight = 0;  // pixels
  float labelWidth = 0;               // virtual units
  GuiQuad quad;                       // the box; its edges are the hit area
};

struct GuiCheckBox {
  float x = 0, y = 0, width = 0, height = 0;  // x, y is the top-left corner
  bool checked = false;
  bool* flag = nullptr;  // a caller's bool kept equal to checked
  std::uint32_t nextToggle = 0;
  GuiCell uncheckedCell, checkedCell;
  bool hidden = false;
  std::string text;
  GuiQuad quad;
  int group = 0;  // radio buttons only
};
using GuiRadioButton = GuiCheckBox;

struct GuiSlider {
  float x = 0, y = 0, width = 0;  // virtual units; x, y is the top-left end of the track
  float trackHeight = 30;
  float minimum = 0, maximum = 1;
  int steps = 0;          // 0: continuous
  float thumbOffset = 0;  // pixels from the left end
  bool disabled = false;
  GuiQuad track, thumb;  // the thumb is centred on its point
  // minimum + offset / width x (maximum - minimum), with the width in pixels.
  float value = 0;
};

class vyrGUI {
 public:
  static constexpr float FontSize = 20.0f;
  static constexpr std::uint32_t ToggleDelayMs = 200;
  static constexpr std::uint32_t EditBoxColour = 0x99FFFFFFu;
  static constexpr std::uint32_t CaretColour = 0xFF0000FFu;
  // The application's millisecond clock, unless a test gives another.
  using Clock = std::function<std::uint32_t()>;

  vyrGUI();
  virtual ~vyrGUI();
  vyrGUI(const vyrGUI&) = delete;
  vyrGUI& operator=(const vyrGUI&) = delete;

  // Cursor sensitivity (settings "GUI"), cursor size in virtual units and the atlas texture index.
  // Creates the text renderer and the batch when the application has a device; the cursor starts
  // at the screen centre.
  void Initialize(VYR* app, float sensitivity, float cursorWidth, float cursorHeight, int atlas);

  // Each returns the new control's index in its list.
  int AddButton(float x, float y, float width, float height, int id, int normalTexture, int hoverTexture);
  int AddImage(float x, float y, float width, float height, int texture, std::uint32_t colour);
  int AddLabel(float x, float y, std::uint32_t colour, const std::string& text);
  int AddEditBox(float x, float y, int maxLength, const std::string& label);
  int AddCheckBox(float x, float y, float width, float height, const std::string& text);
  int AddRadioButton(float x, float y, float width, float height, int group, const std::string& text);
  int AddSlider(float x, float y, float width, float minimum, float maximum, int steps);

  // The check box takes the bool's state and from then on writes its own state into it.
  void AttachFlag(int checkBox, bool* flag);
  void SetChecked(int checkBox, bool checked);
  // Text for the focused edit box, cut to its maximum length, caret at the end.
  void SetEditText(const std::string& text);
  // The selected radio button of a group, or -1.
  int GetSelectedRadio(int group) const;
  // Selects that radio button and clears the others of its group.
  void SelectRadio(int group, int index);

  // Null for an index that names no control.
  GuiButton* GetButton(int index);
  GuiImage* GetImage(int index);
  GuiLabel* GetLabel(int index);
  GuiEditBox* GetEditBox(int index);
  GuiCheckBox* GetCheckBox(int index);
  GuiRadioButton* GetRadioButton(int index);
  GuiSlider* GetSlider(int index);
  int GetFocusedEditBox() const { return focusedEditBox_; }
  int GetHoveredButton() const { return hoveredButton_; }
  const GuiCursor& GetCursor() const { return cursor_; }
  TextRenderer* GetTextRenderer() const;

  // Sound files for hovering a button and clicking one (empty for none).
  void SetSounds(const std::string& hoverFile, const std::string& clickFile);
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  void ToggleEnabled() { enabled_ = !enabled_; }
  bool IsEnabled() const { return enabled_; }
  void SetSoundsEnabled(bool enabled) { soundsEnabled_ = enabled; }
  float GetSensitivity() const { return sensitivity_; }
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // Called by scenes while they draw their 2D part: moves the cursor by the mouse's motion since the
  // last frame (not while the GUI is disabled), updates the hovered button, then draws the controls
  // and the cursor.
  void Draw();
  // Brings the cursor and the hovered button up to date for this frame, as Draw does first, and
  // returns a digest of everything Draw will then draw: frames of equal digests draw the same.
  std::uint64_t PrepareFrame();
  // The cursor's part of Draw: takes the motion of the input system's polls since the last call; while
  // the GUI is disabled the motion is let go, so the cursor stays where it was.
  void FollowMouse();
  // Moves the cursor by a mouse motion (y down), clamped to the screen.
  void MoveCursor(float dx, float dy);
  void SetCursorPosition(float x, float y);
  // Hover: the button under the cursor shows its hover texture; entering one plays the hover sound.
  void UpdateHover();

  // A left click at the cursor; returns whether a control took it.
  bool OnClick();
  // Whether the cursor is over a control that would take a click; changes nothing.
  bool IsOverControl() const;
  // Keys the console did not use go to the focused edit box; returns whether it took the key.
  bool OnKey(unsigned code, bool isCharacter);
  // Clipboard text for the focused edit box.
  void Paste(const std::string& text);

  // Hides every control; sliders become disabled.
  void HideAll();
  // Deletes every control and resets focus and hover (at each scene switch).
  void Clear();
  // Around a device reset: release, then rebuild every quad for the new screen size.
  void Invalidate();
  void Restore();
  // Deletes the controls, the cursor and the text renderer (at shutdown).
  void Release();

  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  int ImageCount() const { return static_cast<int>(images_.size()); }
  int LabelCount() const { return static_cast<int>(labels_.size()); }
  int EditBoxCount() const { return static_cast<int>(editBoxes_.size()); }
  int CheckBoxCount() const { return static_cast<int>(checkBoxes_.size()); }
  int RadioButtonCount() const { return static_cast<int>(radioButtons_.size()); }
  int SliderCount() const { return static_cast<int>(sliders_.size()); }

  // Texture coordinates of an atlas cell, column and row from the top-left.
  static GuiCell AtlasCell(int column, int row);

 private:
  float Sx(float x) const;
  float Sy(float y) const;
  float ScreenWidth() const;
  float ScreenHeight() const;
  std::uint32_t GuiNow() const;
  void PlayGuiSound(int sound);
  void BuildCursor();
  void BuildButton(GuiButton& button);
  void BuildImage(GuiImage& image);
  void BuildEditBox(GuiEditBox& box);
  void BuildCheckBox(GuiCheckBox& box);
  void BuildSlider(GuiSlider& slider);
  void SetBoxState(GuiCheckBox& box, bool checked);
  int ButtonUnderCursor() const;
  int EditBoxUnderCursor() const;
  int CheckBoxUnderCursor(const std::vector<std::unique_ptr<GuiCheckBox>>& boxes) const;
  int SliderUnderCursor() const;
  // Device side, in gui_draw.cpp.
  void CreateGraphics();
  void InvalidateGraphics();
  void DestroyGraphics();
  void RestoreGraphics();
  void DrawControls();
  // The width of a text in virtual units as the GUI's renderer draws it (0 without a renderer).
  float MeasureWidth(const std::string& text) const;

  VYR* guiApp_ = nullptr;
  std::unique_ptr<GuiGraphics> graphics_;  // text renderer and triangle batch
  GuiCursor cursor_;
  float cursorWidth_ = 50.0f;
  float cursorHeight_ = 50.0f;
  std::vector<std::unique_ptr<GuiButton>> buttons_;
  std::vector<std::unique_ptr<GuiImage>> images_;
  std::vector<std::unique_ptr<GuiLabel>> labels_;
  std::vector<std::unique_ptr<GuiEditBox>> editBoxes_;
  std::vector<std::unique_ptr<GuiCheckBox>> checkBoxes_;
  std::vector<std::unique_ptr<GuiRadioButton>> radioButtons_;
  std::vector<std::unique_ptr<GuiSlider>> sliders_;
  int focusedEditBox_ = -1;
  int hoveredButton_ = -1;
  int hoverSound_ = -1;
  int clickSound_ = -1;
  bool enabled_ = true;
  bool soundsEnabled_ = true;
  float sensitivity_ = 5.0f;
  int atlas_ = -1;
  Clock clock_;
  // The input system's poll whose motion the cursor took last.
  std::uint64_t polls_ = 0;
};
