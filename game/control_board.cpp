// The control records and their click rules.
#include "game/control_board.h"

#include <cstddef>

// Keeps each control as a record in a list and hands out its position there as the index that the
// later show, text and selection calls take. Those calls ignore an index outside the list, and the
// queries answer it with false or an empty string. Click tests the records by their shown flags
// and can change the radio selection. Drawn texts and quads collect apart from the controls until
// Begin2D empties them.
template <typename T>
T* ControlBoard::At(std::vector<T>& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<std::size_t>(index)];
}

// Buttons are tested before radio buttons, so a button wins where the two overlap; within a list
// the earlier added record wins.
int ControlBoard::Click(float x, float y) {
  if (!enabled_) return NoHit;
  for (const Button& b : buttons) {
    if (b.shown && x >= b.x && x <= b.x + b.width && y >= b.y && y <= b.y + b.height) return b.id;
  }
  // Radio buttons hang down from their top-left corner.
  for (std::size_t i = 0; i < radios.size(); ++i) {
    const Radio& r = radios[i];
    // The y range runs downwards from r.y: with y 100 and height 20 it takes clicks from 80 to
    // 100, where a button would take 100 to 120.
    if (r.shown && x >= r.x && x <= r.x + r.width && y <= r.y && y >= r.y - r.height) {
      SelectRadio(r.group, static_cast<int>(i));
      return RadioHit;
    }
  }
  return NoHit;
}

// Indices start again at 0 afterwards, so those handed out earlier must not be kept. Fonts,
// sounds, fader and the enabled flag stay as they were.
void ControlBoard::ClearControls() {
  buttons.clear();
  images.clear();
  labels.clear();
  radios.clear();
}

void ControlBoard::SetGuiSounds(const char* hover, const char* click) {
  hoverSound = hover ? hover : "";
  clickSound = click ? click : "";
}

// The result is the position in the list, not the id that Click reports. A null picture name is
// stored as an empty string.
int ControlBoard::AddButton(float x, float y, float width, float height, int id, const char* normal,
                            const char* hover) {
  buttons.push_back({x, y, width, height, id, normal ? normal : "", hover ? hover : ""});
  return static_cast<int>(buttons.size()) - 1;
}

int ControlBoard::AddImage(float x, float y, float width, float height, const char* texture,
                           std::uint32_t colour) {
  images.push_back({x, y, width, height, texture ? texture : "", colour});
  return static_cast<int>(images.size()) - 1;
}

int ControlBoard::AddLabel(float x, float y, std::uint32_t colour, const std::string& text) {
  labels.push_back({x, y, colour, text});
  return static_cast<int>(labels.size()) - 1;
}

int ControlBoard::AddRadioButton(float x, float y, float width, float height, int group,
                                 const std::string& text) {
  radios.push_back({x, y, width, height, group, text});
  return static_cast<int>(radios.size()) - 1;
}

void ControlBoard::ShowButton(int index, bool show) {
  if (Button* b = At(buttons, index)) b->shown = show;
}
void ControlBoard::ShowImage(int index, bool show) {
  if (Image* i = At(images, index)) i->shown = show;
}
void ControlBoard::ShowLabel(int index, bool show) {
  if (Label* l = At(labels, index)) l->shown = show;
}
void ControlBoard::ShowRadio(int index, bool show) {
  if (Radio* r = At(radios, index)) r->shown = show;
}
// The range is checked here because At takes a list it may change, which a const method cannot
// pass.
bool ControlBoard::IsButtonShown(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < buttons.size() &&
         buttons[static_cast<std::size_t>(index)].shown;
}
bool ControlBoard::IsLabelShown(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < labels.size() &&
         labels[static_cast<std::size_t>(index)].shown;
}
void ControlBoard::SetLabelText(int index, const std::string& text) {
  if (Label* l = At(labels, index)) l->text = text;
}
std::string ControlBoard::GetLabelText(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= labels.size()) return {};
  return labels[static_cast<std::size_t>(index)].text;
}

void ControlBoard::HideAll() {
  for (Button& b : buttons) b.shown = false;
  for (Image& i : images) i.shown = false;
  for (Label& l : labels) l.shown = false;
  for (Radio& r : radios) r.shown = false;
}

// The index counts through the radios of all groups. With groups 1, 1, 2, selecting index 1 in
// group 1 clears radio 0, sets radio 1 and leaves radio 2 alone. An index outside the group leaves
// that group with nothing selected.
void ControlBoard::SelectRadio(int group, int index) {
  for (std::size_t i = 0; i < radios.size(); ++i) {
    if (radios[i].group == group) radios[i].selected = static_cast<int>(i) == index;
  }
}

int ControlBoard::GetSelectedRadio(int group) const {
  for (std::size_t i = 0; i < radios.size(); ++i) {
    if (radios[i].group == group && radios[i].selected) return static_cast<int>(i);
  }
  return -1;
}

void ControlBoard::FaderFadeToColour() {
  // A running fade is not restarted, and full alpha has nowhere to go. A partial alpha such as 120
  // drops to 1.
  if (faderFadingIn || faderFadingOut || faderAlpha >= 255) return;
  faderFadingIn = true;
  faderAlpha = 1;
}

void ControlBoard::FaderFadeFromColour() {
  if (faderFadingIn || faderFadingOut || faderAlpha <= 0) return;
  faderFadingOut = true;
  faderAlpha = 255;
}

int ControlBoard::CreateFont(const char* face, float size) {
  fonts.push_back({face ? face : "", size, true});
  return static_cast<int>(fonts.size()) - 1;
}

void ControlBoard::ReleaseFont(int font) {
  // The record stays in its place so that the other fonts keep their indices.
  if (Font* f = At(fonts, font)) f->live = false;
}

float ControlBoard::DrawText(int font, float x, float y, std::uint32_t colour, const std::string& text) {
  texts.push_back({font, x, y, colour, text});
  // An index without a font record, such as the -2 of ConsoleFont, is measured at size 25.
  float size = 25.0f;
  if (font >= 0 && static_cast<std::size_t>(font) < fonts.size())
    size = fonts[static_cast<std::size_t>(font)].size;
  // Gives the x where the text ends: five characters at size 20 from x 10 end at 60.
  return x + static_cast<float>(text.size()) * size * 0.5f;
}

void ControlBoard::Begin2D() {
  texts.clear();
  quads.clear();
}

void ControlBoard::DrawQuad(const char* texture, float x, float y, float width, float height,
                            std::uint32_t colour) {
  quads.push_back({texture ? texture : "", x, y, width, height, colour});
}

const ControlBoard::Text* ControlBoard::FindText(const std::string& prefix) const {
  for (const Text& t : texts) {
    // Searching back from position 0 can match only at the start; an empty prefix matches the
    // first text. The pointer lasts only until the list of texts changes.
    if (t.text.rfind(prefix, 0) == 0) return &t;
  }
  return nullptr;
}
