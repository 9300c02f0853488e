// The GUI's controls, cursor, clicks, keys and layout; the device side (text renderer, batch and
// drawing) is in gui_draw.cpp.
#include "engine/graphics/gui.h"

#include <algorithm>
#include <cmath>

#include "engine/frame/vyr.h"

namespace {

// The virtual keys an edit box takes.
enum EditKey : unsigned {
  KeyBack = 8,
  KeyPageUp = 0x21,
  KeyPageDown = 0x22,
  KeyLeft = 0x25,
  KeyRight = 0x27,
  KeyDelete = 0x2E
};

// The atlas is a 3 x 3 grid whose inner edges sit at 0.33 and 0.66.
constexpr float AtlasEdges[4] = {0.0f, 0.33f, 0.66f, 1.0f};

// Virtual units added above and below an edit box when testing for a click, not to its picture.
constexpr float EditBoxHitMargin = 15.0f;
constexpr float ThumbHalfWidth = 15.0f;
constexpr float ThumbHalfHeight = 25.0f;

// Two triangles covering left..right, bottom..top (pixels, y up) with the texture rectangle's
// top-left at the top-left corner.
GuiQuad MakeQuad(float left, float top, float right, float bottom, const GuiCell& cell,
                 std::uint32_t colour) {
  // The triangles share the diagonal from top right to bottom left. GuiQuad reads its edges from
  // v[0], v[1] and v[2], so these three corners must keep their places.
  GuiQuad q;
  auto vertex = [colour](float x, float y, float u, float v) {
    QuadVertex out;
    out.x = x;
    out.y = y;
    out.color = colour;
    out.u = u;
    out.v = v;
    return out;
  };
  q.v[0] = vertex(left, top, cell.u0, cell.v0);
  q.v[1] = vertex(right, top, cell.u1, cell.v0);
  q.v[2] = vertex(left, bottom, cell.u0, cell.v1);
  q.v[3] = vertex(right, top, cell.u1, cell.v0);
  q.v[4] = vertex(right, bottom, cell.u1, cell.v1);
  q.v[5] = vertex(left, bottom, cell.u0, cell.v1);
  return q;
}

// Whether a point lies in a rectangle given by any two opposite corners, edges included.
bool Inside(float x, float y, float x0, float y0, float x1, float y1) {
  // Sorting the corners lets callers pass y-up rectangles from the top down or from the bottom up.
  return x >= std::min(x0, x1) && x <= std::max(x0, x1) && y >= std::min(y0, y1) && y <= std::max(y0, y1);
}

// An index outside the list gives null, and the -1 that means "no focus" is such an index, so the
// keyboard methods need just a null check. Controls are held by pointer, so a returned address
// stays valid while the list grows, until Clear.
template <typename T>
T* At(std::vector<std::unique_ptr<T>>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<std::size_t>(index)].get();
}

}  // namespace

// Clamping keeps `column + 1` and `row + 1` inside the four edges. Cell (2, 1) covers u 0.66 to 1
// and v 0.33 to 0.66.
GuiCell vyrGUI::AtlasCell(int column, int row) {
  column = std::clamp(column, 0, 2);
  row = std::clamp(row, 0, 2);
  return GuiCell{AtlasEdges[column], AtlasEdges[row], AtlasEdges[column + 1], AtlasEdges[row + 1]};
}

// Virtual units become pixels through the application's scale; without an application one unit is
// one pixel.
float vyrGUI::Sx(float x) const {
  return guiApp_ ? guiApp_->ScaleX(x) : x;
}
float vyrGUI::Sy(float y) const {
  return guiApp_ ? guiApp_->ScaleY(y) : y;
}
// The GUI works in the virtual screen's pixels, from its lower-left corner (Begin2D's origin).
float vyrGUI::ScreenWidth() const {
  return guiApp_ ? guiApp_->GetScreenLayout().Width() : 1280.0f;
}
float vyrGUI::ScreenHeight() const {
  return guiApp_ ? guiApp_->GetScreenLayout().Height() : 1024.0f;
}

std::uint32_t vyrGUI::GuiNow() const {
  if (clock_) return clock_();
  return guiApp_ ? guiApp_->GetMilliseconds() : 0u;
}

// The application is stored first because scaling and screen size go through it. Edit boxes belong
// after this call, since their layout measures the label with the text renderer made in
// CreateGraphics.
void vyrGUI::Initialize(VYR* app, float sensitivity, float cursorWidth, float cursorHeight, int atlas) {
  guiApp_ = app;
  sensitivity_ = sensitivity;
  cursorWidth_ = cursorWidth;
  cursorHeight_ = cursorHeight;
  atlas_ = atlas;
  CreateGraphics();
  BuildCursor();
  cursor_.x = ScreenWidth() * 0.5f;
  cursor_.y = ScreenHeight() * 0.5f;
}

// The quad is built around (0, 0) instead of the cursor's position, so moving the cursor needs no
// rebuild.
void vyrGUI::BuildCursor() {
  cursor_.z = 0.0f;
  cursor_.width = Sx(cursorWidth_);
  cursor_.height = -Sy(cursorHeight_);
  cursor_.quad = MakeQuad(0.0f, 0.0f, cursor_.width, cursor_.height, AtlasCell(2, 1), 0xFFFFFFFFu);
}

// A button's y is its bottom edge while an image's is its top: with y = 100 and height = 40 a
// button spans 100 to 140, an image 60 to 100. The default cell shows the whole texture.
void vyrGUI::BuildButton(GuiButton& b) {
  b.quad = MakeQuad(Sx(b.x), Sy(b.y + b.height), Sx(b.x + b.width), Sy(b.y), GuiCell{}, 0xFFFFFFFFu);
}

void vyrGUI::BuildImage(GuiImage& image) {
  image.quad = MakeQuad(Sx(image.x), Sy(image.y), Sx(image.x + image.width), Sy(image.y - image.height),
                        GuiCell{}, image.colour);
}

// The box starts 10 virtual units right of its label. At scale 1, y = 300 and a box height of 20
// put the top at 305 and the bottom at 280.
void vyrGUI::BuildEditBox(GuiEditBox& box) {
  box.labelWidth = box.label.empty() ? 0.0f : MeasureWidth(box.label);
  // This width is in pixels and does not pass through Sx: ten characters give 20 * 10 * 0.85 =
  // 170.
  box.boxWidth = FontSize * 1.0f * static_cast<float>(box.maxLength) * 0.85f;
  const float left = Sx(box.x) + Sx(box.labelWidth + 10.0f);
  const float right = left + box.boxWidth;
  const float top = Sy(box.y) + Sy(5.0f);
  const float bottom = top - box.boxHeight - Sy(5.0f);
  box.quad = MakeQuad(left, top, right, bottom, AtlasCell(2, 0), EditBoxColour);
}

// Serves radio buttons too, as both are the same type; just their cells differ.
void vyrGUI::BuildCheckBox(GuiCheckBox& box) {
  box.quad = MakeQuad(Sx(box.x), Sy(box.y), Sx(box.x + box.width), Sy(box.y - box.height),
                      box.checked ? box.checkedCell : box.uncheckedCell, 0xFFFFFFFFu);
}

void vyrGUI::BuildSlider(GuiSlider& s) {
  s.track =
      MakeQuad(Sx(s.x), Sy(s.y), Sx(s.x + s.width), Sy(s.y - s.trackHeight), AtlasCell(1, 2), 0xFFFFFFFFu);
  // Centred on (0, 0) like the cursor's quad, so the thumb can move without being rebuilt.
  s.thumb = MakeQuad(-Sx(ThumbHalfWidth), Sy(ThumbHalfHeight), Sx(ThumbHalfWidth), -Sy(ThumbHalfHeight),
                     AtlasCell(0, 2), 0xFFFFFFFFu);
  const float width = Sx(s.width);
  // A width of 200 pixels, an offset of 50 and a range of 0 to 10 give 2.5. A new slider has
  // offset 0 and so starts at its minimum; a width of zero also gives the minimum and avoids the
  // division.
  s.value = width > 0.0f ? s.minimum + s.thumbOffset / width * (s.maximum - s.minimum) : s.minimum;
}

// The returned index is the position in the list. Controls leave the lists by Clear alone, so an
// index stays good until then; the other Add methods work the same way.
int vyrGUI::AddButton(float x, float y, float width, float height, int id, int normalTexture,
                      int hoverTexture) {
  auto b = std::make_unique<GuiButton>();
  b->x = x;
  b->y = y;
  b->width = width;
  b->height = height;
  b->id = id;
  b->normalTexture = normalTexture;
  b->hoverTexture = hoverTexture;
  b->currentTexture = normalTexture;
  BuildButton(*b);
  buttons_.push_back(std::move(b));
  return ButtonCount() - 1;
}

int vyrGUI::AddImage(float x, float y, float width, float height, int texture, std::uint32_t colour) {
  auto image = std::make_unique<GuiImage>();
  image->x = x;
  image->y = y;
  image->width = width;
  image->height = height;
  image->texture = texture;
  image->colour = colour;
  BuildImage(*image);
  images_.push_back(std::move(image));
  return ImageCount() - 1;
}

int vyrGUI::AddLabel(float x, float y, std::uint32_t colour, const std::string& text) {
  auto label = std::make_unique<GuiLabel>();
  label->x = x;
  label->y = y;
  label->colour = colour;
  label->text = text;
  labels_.push_back(std::move(label));
  return LabelCount() - 1;
}

int vyrGUI::AddEditBox(float x, float y, int maxLength, const std::string& label) {
  auto box = std::make_unique<GuiEditBox>();
  box->x = x;
  box->y = y;
  // A negative length would turn into a huge number when SetEditText and Paste cast it to an
  // unsigned type.
  box->maxLength = std::max(maxLength, 0);
  box->label = label;
  // Must be set before BuildEditBox, which reads it for the bottom edge.
  box->boxHeight = FontSize;
  BuildEditBox(*box);
  editBoxes_.push_back(std::move(box));
  return EditBoxCount() - 1;
}

int vyrGUI::AddCheckBox(float x, float y, float width, float height, const std::string& text) {
  auto box = std::make_unique<GuiCheckBox>();
  box->x = x;
  box->y = y;
  box->width = width;
  box->height = height;
  box->text = text;
  // Both cells come before BuildCheckBox, which picks one of them for the quad.
  box->uncheckedCell = AtlasCell(0, 1);
  box->checkedCell = AtlasCell(1, 1);
  BuildCheckBox(*box);
  checkBoxes_.push_back(std::move(box));
  return CheckBoxCount() - 1;
}

int vyrGUI::AddRadioButton(float x, float y, float width, float height, int group, const std::string& text) {
  auto box = std::make_unique<GuiRadioButton>();
  box->x = x;
  box->y = y;
  box->width = width;
  box->height = height;
  box->group = group;
  box->text = text;
  box->uncheckedCell = AtlasCell(0, 0);
  box->checkedCell = AtlasCell(1, 0);
  BuildCheckBox(*box);
  radioButtons_.push_back(std::move(box));
  return RadioButtonCount() - 1;
}

int vyrGUI::AddSlider(float x, float y, float width, float minimum, float maximum, int steps) {
  auto s = std::make_unique<GuiSlider>();
  s->x = x;
  s->y = y;
  s->width = width;
  s->minimum = minimum;
  s->maximum = maximum;
  // Negative step counts become 0, which means a continuous slider.
  s->steps = std::max(steps, 0);
  BuildSlider(*s);
  sliders_.push_back(std::move(s));
  return SliderCount() - 1;
}

GuiButton* vyrGUI::GetButton(int index) {
  return At(buttons_, index);
}
GuiImage* vyrGUI::GetImage(int index) {
  return At(images_, index);
}
GuiLabel* vyrGUI::GetLabel(int index) {
  return At(labels_, index);
}
GuiEditBox* vyrGUI::GetEditBox(int index) {
  return At(editBoxes_, index);
}
GuiCheckBox* vyrGUI::GetCheckBox(int index) {
  return At(checkBoxes_, index);
}
GuiRadioButton* vyrGUI::GetRadioButton(int index) {
  return At(radioButtons_, index);
}
GuiSlider* vyrGUI::GetSlider(int index) {
  return At(sliders_, index);
}

// The one place where a box changes state after it is built, keeping `checked`, the picture and
// the attached bool in agreement. The quad is remade from its own corners, so the position stays
// and just the atlas cell changes.
void vyrGUI::SetBoxState(GuiCheckBox& box, bool checked) {
  box.checked = checked;
  box.quad = MakeQuad(box.quad.Left(), box.quad.Top(), box.quad.Right(), box.quad.Bottom(),
                      checked ? box.checkedCell : box.uncheckedCell, 0xFFFFFFFFu);
  if (box.flag) *box.flag = checked;
}

// At attachment the caller's bool wins over the box's state. The box keeps the raw pointer, so the
// bool must outlive it or be detached by passing null, which leaves the state alone.
void vyrGUI::AttachFlag(int checkBox, bool* flag) {
  GuiCheckBox* box = GetCheckBox(checkBox);
  if (!box) return;
  box->flag = flag;
  if (flag) SetBoxState(*box, *flag);
}

void vyrGUI::SetChecked(int checkBox, bool checked) {
  if (GuiCheckBox* box = GetCheckBox(checkBox)) SetBoxState(*box, checked);
}

// Does nothing without a focused box. The cut keeps the text within maxLength, which Paste relies
// on.
void vyrGUI::SetEditText(const std::string& text) {
  GuiEditBox* box = GetEditBox(focusedEditBox_);
  if (!box) return;
  box->text = text.substr(0, static_cast<std::size_t>(box->maxLength));
  box->caret = static_cast<int>(box->text.size());
}

// The result is an index into the list of all radio buttons, not a position within the group.
int vyrGUI::GetSelectedRadio(int group) const {
  for (std::size_t i = 0; i < radioButtons_.size(); ++i) {
    if (radioButtons_[i]->group == group && radioButtons_[i]->checked) return static_cast<int>(i);
  }
  return -1;
}

// `index` counts through the whole list as well. An index outside the group, such as -1, leaves
// the group with nothing selected.
void vyrGUI::SelectRadio(int group, int index) {
  for (std::size_t i = 0; i < radioButtons_.size(); ++i) {
    GuiRadioButton& radio = *radioButtons_[i];
    if (radio.group != group) continue;
    SetBoxState(radio, static_cast<int>(i) == index);
  }
}

// -1 stands for no sound, and PlayGuiSound skips negative indices.
void vyrGUI::SetSounds(const std::string& hoverFile, const std::string& clickFile) {
  hoverSound_ = hoverFile.empty() || !guiApp_ ? -1 : guiApp_->LoadSound(hoverFile, false, 2);
  clickSound_ = clickFile.empty() || !guiApp_ ? -1 : guiApp_->LoadSound(clickFile, false, 2);
}

void vyrGUI::PlayGuiSound(int sound) {
  if (sound >= 0 && soundsEnabled_ && guiApp_) guiApp_->PlaySound(sound, false);
}

// Mouse motion counts downwards and the cursor upwards, hence the minus: dy = 10 takes y from 500
// to 490.
void vyrGUI::MoveCursor(float dx, float dy) {
  cursor_.x = std::clamp(cursor_.x + dx, 0.0f, ScreenWidth());
  cursor_.y = std::clamp(cursor_.y - dy, 0.0f, ScreenHeight());
}

void vyrGUI::SetCursorPosition(float x, float y) {
  cursor_.x = std::clamp(x, 0.0f, ScreenWidth());
  cursor_.y = std::clamp(y, 0.0f, ScreenHeight());
}

void vyrGUI::UpdateHover() {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    GuiButton& b = *buttons_[i];
    const int index = static_cast<int>(i);
    if (!b.hidden && Inside(cursor_.x, cursor_.y, Sx(b.x), Sy(b.y), Sx(b.x + b.width), Sy(b.y + b.height))) {
      // The index of the button that last sounded is remembered, so the sound plays on entering
      // and not on each frame the cursor rests there.
      if (hoverSound_ >= 0 && soundsEnabled_ && hoveredButton_ != index) {
        PlayGuiSound(hoverSound_);
        hoveredButton_ = index;
      }
      b.currentTexture = b.hoverTexture;
    } else {
      b.currentTexture = b.normalTexture;
      // Leaving the button, or hiding it under the cursor, forgets it, so the next entry sounds
      // again.
      if (hoveredButton_ == index) hoveredButton_ = -1;
    }
  }
}

// Where visible buttons overlap, the one added first wins, as in the other searches below.
int vyrGUI::ButtonUnderCursor() const {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const GuiButton& b = *buttons_[i];
    if (!b.hidden && Inside(cursor_.x, cursor_.y, Sx(b.x), Sy(b.y), Sx(b.x + b.width), Sy(b.y + b.height)))
      return static_cast<int>(i);
  }
  return -1;
}

// Tests the box's pixel quad, so a click on the label misses. A box from 280 to 305 takes clicks
// from 265 to 320 at scale 1.
int vyrGUI::EditBoxUnderCursor() const {
  const float margin = Sy(EditBoxHitMargin);
  for (std::size_t i = 0; i < editBoxes_.size(); ++i) {
    const GuiEditBox& box = *editBoxes_[i];
    if (box.hidden) continue;
    if (Inside(cursor_.x, cursor_.y, box.quad.Left(), box.quad.Top() + margin, box.quad.Right(),
               box.quad.Bottom() - margin))
      return static_cast<int>(i);
  }
  return -1;
}

// Takes the list as a parameter so that check boxes and radio buttons share one test.
int vyrGUI::CheckBoxUnderCursor(const std::vector<std::unique_ptr<GuiCheckBox>>& boxes) const {
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const GuiCheckBox& box = *boxes[i];
    if (!box.hidden &&
        Inside(cursor_.x, cursor_.y, Sx(box.x), Sy(box.y), Sx(box.x + box.width), Sy(box.y - box.height)))
      return static_cast<int>(i);
  }
  return -1;
}

// The track is the hit area; the parts of the thumb that stick out above and below it do not
// count.
int vyrGUI::SliderUnderCursor() const {
  for (std::size_t i = 0; i < sliders_.size(); ++i) {
    const GuiSlider& s = *sliders_[i];
    if (!s.disabled &&
        Inside(cursor_.x, cursor_.y, Sx(s.x), Sy(s.y), Sx(s.x + s.width), Sy(s.y - s.trackHeight)))
      return static_cast<int>(i);
  }
  return -1;
}

// Control kinds are tried in a fixed order, buttons first and sliders last, and the first hit
// takes the click. While the GUI is disabled nothing changes, focus included.
bool vyrGUI::OnClick() {
  if (!enabled_) return false;
  // Focus is dropped before any search, so a click elsewhere, even on empty screen, ends text
  // entry.
  focusedEditBox_ = -1;

  if (const int b = ButtonUnderCursor(); b >= 0) {
    // Copied out because the button may no longer exist once the scene has handled the command.
    const int id = buttons_[static_cast<std::size_t>(b)]->id;
    if (clickSound_ >= 0 && soundsEnabled_) PlayGuiSound(clickSound_);
    // The scene may clear the GUI while it handles the command; nothing here is touched after it.
    if (guiApp_ && guiApp_->GetScene()) guiApp_->GetScene()->OnCommand(id);
    return true;
  }
  if (const int e = EditBoxUnderCursor(); e >= 0) {
    focusedEditBox_ = e;
    GuiEditBox& box = *editBoxes_[static_cast<std::size_t>(e)];
    box.caret = static_cast<int>(box.text.size());
    return true;
  }
  if (const int c = CheckBoxUnderCursor(checkBoxes_); c >= 0) {
    GuiCheckBox& box = *checkBoxes_[static_cast<std::size_t>(c)];
    const std::uint32_t now = GuiNow();
    // After a toggle at 1000 ms further clicks are ignored until 1200 ms. They still return true,
    // so they do not fall through to another control.
    if (now >= box.nextToggle) {
      SetBoxState(box, !box.checked);
      box.nextToggle = now + ToggleDelayMs;
    }
    return true;
  }
  if (const int r = CheckBoxUnderCursor(radioButtons_); r >= 0) {
    SelectRadio(radioButtons_[static_cast<std::size_t>(r)]->group, r);
    return true;
  }
  if (const int s = SliderUnderCursor(); s >= 0) {
    GuiSlider& slider = *sliders_[static_cast<std::size_t>(s)];
    const float width = Sx(slider.width);
    float offset = cursor_.x - Sx(slider.x);
    if (slider.steps > 0 && width > 0.0f) {
      const float step = width / static_cast<float>(slider.steps);
      // Rounds down to the start of a step: with 200 pixels and 4 steps an offset of 130 becomes
      // 100, half the range. The maximum is reached only at the right edge itself.
      offset = std::floor(offset / step) * step;
    }
    slider.thumbOffset = offset;
    slider.value =
        width > 0.0f ? slider.minimum + offset / width * (slider.maximum - slider.minimum) : slider.minimum;
    return true;
  }
  return false;
}

// Uses the same searches as OnClick and has to be extended with it when a new kind of control is
// added.
bool vyrGUI::IsOverControl() const {
  if (!enabled_) return false;
  return ButtonUnderCursor() >= 0 || EditBoxUnderCursor() >= 0 || CheckBoxUnderCursor(checkBoxes_) >= 0 ||
         CheckBoxUnderCursor(radioButtons_) >= 0 || SliderUnderCursor() >= 0;
}

// Characters and virtual keys arrive through the same method, and `isCharacter` tells which `code`
// is. The caret stays within 0 to the text's length, which the insert and erase calls depend on.
bool vyrGUI::OnKey(unsigned code, bool isCharacter) {
  GuiEditBox* box = GetEditBox(focusedEditBox_);
  if (!box) return false;
  const int length = static_cast<int>(box->text.size());
  if (isCharacter) {
    // Text is stored as single bytes, so codes from 256 up are dropped. Control characters and
    // input to a full box are dropped too but still count as taken; erasing happens through the
    // key codes below.
    if (code >= 32 && code < 256 && length < box->maxLength) {
      box->text.insert(static_cast<std::size_t>(box->caret), 1, static_cast<char>(code));
      ++box->caret;
    }
    return true;
  }
  switch (code) {
    case KeyBack:
      if (box->caret > 0) {
        box->text.erase(static_cast<std::size_t>(box->caret - 1), 1);
        --box->caret;
      }
      return true;
    // Page Up and Page Down jump to the start and end of the text.
    case KeyPageUp:
      box->caret = 0;
      return true;
    case KeyPageDown:
      box->caret = length;
      return true;
    case KeyLeft:
      if (box->caret > 0) --box->caret;
      return true;
    case KeyRight:
      if (box->caret < length) ++box->caret;
      return true;
    // Removes the character after the caret, so the caret stays put.
    case KeyDelete:
      if (box->caret < length) box->text.erase(static_cast<std::size_t>(box->caret), 1);
      return true;
    default:
      return false;
  }
}

// Inserts at the caret and drops bytes below 32, line breaks and tabs among them. The unsigned
// cast keeps bytes from 128 up, which would be negative where char is signed.
void vyrGUI::Paste(const std::string& text) {
  GuiEditBox* box = GetEditBox(focusedEditBox_);
  if (!box) return;
  std::string printable;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 32) printable += c;
  // Relies on the text being no longer than maxLength, or the unsigned subtraction would wrap;
  // code that writes the text through GetEditBox must respect this. With a maximum of 10 and 7
  // characters present, pasting "abcdef" inserts "abc".
  const std::size_t room = static_cast<std::size_t>(box->maxLength) - box->text.size();
  box->text.insert(static_cast<std::size_t>(box->caret), printable.substr(0, room));
  box->caret += static_cast<int>(std::min(room, printable.size()));
}

// The controls stay in their lists, so their indices remain valid and single ones can be shown
// again.
void vyrGUI::HideAll() {
  for (auto& b : buttons_) b->hidden = true;
  for (auto& i : images_) i->hidden = true;
  for (auto& l : labels_) l->hidden = true;
  for (auto& e : editBoxes_) e->hidden = true;
  for (auto& c : checkBoxes_) c->hidden = true;
  for (auto& r : radioButtons_) r->hidden = true;
  for (auto& s : sliders_) s->disabled = true;
}

// Pointers from the Get methods dangle after this. Focus and hover go back to -1 so that an old
// index cannot pick out a control added later.
void vyrGUI::Clear() {
  buttons_.clear();
  images_.clear();
  labels_.clear();
  editBoxes_.clear();
  checkBoxes_.clear();
  radioButtons_.clear();
  sliders_.clear();
  focusedEditBox_ = -1;
  hoveredButton_ = -1;
}

void vyrGUI::Invalidate() {
  InvalidateGraphics();
}

// The graphics come back first because BuildEditBox measures its label with the text renderer. The
// cursor is clamped since the new screen may be smaller. Labels hold no quad and need no rebuild.
void vyrGUI::Restore() {
  RestoreGraphics();
  BuildCursor();
  cursor_.x = std::clamp(cursor_.x, 0.0f, ScreenWidth());
  cursor_.y = std::clamp(cursor_.y, 0.0f, ScreenHeight());
  for (auto& b : buttons_) BuildButton(*b);
  for (auto& i : images_) BuildImage(*i);
  for (auto& e : editBoxes_) BuildEditBox(*e);
  for (auto& c : checkBoxes_) BuildCheckBox(*c);
  for (auto& r : radioButtons_) BuildCheckBox(*r);
  for (auto& s : sliders_) BuildSlider(*s);
}

void vyrGUI::Release() {
  Clear();
  DestroyGraphics();
}

void vyrGUI::FollowMouse() {
  if (!guiApp_) return;
  // Each poll's motion is taken once: frames without a poll (the console is open, the scene loads)
  // move nothing, and motion while the GUI is disabled is let go.
  const std::uint64_t polls = guiApp_->GetPollCount();
  if (polls == polls_) return;
  polls_ = polls;
  if (enabled_) MoveCursor(guiApp_->GetMouseDX(), guiApp_->GetMouseDY());
}

// Hover is worked out after the cursor has moved, so the button textures match the position drawn
// in this frame.
void vyrGUI::Draw() {
  FollowMouse();
  if (enabled_) UpdateHover();
  DrawControls();
}
