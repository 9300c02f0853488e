// The record the game's screen keeps of a frame, and showing and hiding GUI controls by index.
#include "game/app/game_screen.h"

#include <algorithm>

#include "engine/graphics/gui.h"

// Records the fonts, texts, quads and fader state of a frame in plain lists instead of drawing
// them. Begin2D empties the texts and quads, the draw calls append in call order, and FindText
// searches what has gathered since. Fonts outlive the frame. A fade starts only when none is
// running.
void GameScreen::FaderFadeToColour() {
  if (faderFadingIn || faderFadingOut || faderAlpha >= 255) return;
  faderFadingIn = true;
  faderAlpha = 1;
}

void GameScreen::FaderFadeFromColour() {
  if (faderFadingIn || faderFadingOut || faderAlpha <= 0) return;
  faderFadingOut = true;
  faderAlpha = 255;
}

int GameScreen::CreateFont(const char* face, float size) {
  fonts.push_back({face ? face : "", size});
  return static_cast<int>(fonts.size()) - 1;
}

// Handles are indexes into fonts, so the slot stays; erasing it would shift every later handle.
void GameScreen::ReleaseFont(int font) {
  if (font >= 0 && static_cast<std::size_t>(font) < fonts.size())
    fonts[static_cast<std::size_t>(font)].face.clear();
}

float GameScreen::DrawText(int font, float x, float y, std::uint32_t colour, const std::string& text) {
  texts.push_back({font, x, y, colour, text});
  // Handles outside the list, such as the console's -2, fall back to this size.
  float size = 25.0f;
  if (font >= 0 && static_cast<std::size_t>(font) < fonts.size())
    size = fonts[static_cast<std::size_t>(font)].size;
  return x + static_cast<float>(text.size()) * size * 0.5f;
}

float GameScreen::DrawOutlinedText(int font, float x, float y, std::uint32_t colour, std::uint32_t outline,
                                   const std::string& text) {
  // Named with its class to bypass virtual dispatch, so texts.back() is surely the entry just
  // appended.
  const float right = GameScreen::DrawText(font, x, y, colour, text);
  texts.back().outline = outline;
  return right;
}

GameScreen::TextSize GameScreen::MeasureText(int font, const std::string& text) {
  float size = 25.0f;
  if (font >= 0 && static_cast<std::size_t>(font) < fonts.size())
    size = fonts[static_cast<std::size_t>(font)].size;
  // A newline adds a line but no width: "ab", newline, "cde" at size 20 measures 30 by 40. Empty
  // text still counts as one line.
  std::size_t longest = 0, lines = 1, line = 0;
  for (const char c : text) {
    if (c == '\n') {
      ++lines;
      line = 0;
    } else {
      longest = std::max(longest, ++line);
    }
  }
  return {static_cast<float>(longest) * size * 0.5f, static_cast<float>(lines) * size};
}

void GameScreen::Begin2D() {
  texts.clear();
  quads.clear();
}

void GameScreen::DrawQuad(const char* texture, float x, float y, float width, float height,
                          std::uint32_t colour) {
  quads.push_back({texture ? texture : "", x, y, width, height, colour});
}

// The pointer refers into texts, so it holds only until the next text is drawn or Begin2D runs.
const GameScreen::Text* GameScreen::FindText(const std::string& prefix) const {
  for (const Text& t : texts) {
    if (t.text.rfind(prefix, 0) == 0) return &t;
  }
  return nullptr;
}

void ShowButton(vyrGUI& gui, int index, bool show) {
  if (GuiButton* b = gui.GetButton(index)) b->hidden = !show;
}

void ShowImage(vyrGUI& gui, int index, bool show) {
  if (GuiImage* i = gui.GetImage(index)) i->hidden = !show;
}

void ShowLabel(vyrGUI& gui, int index, bool show) {
  if (GuiLabel* l = gui.GetLabel(index)) l->hidden = !show;
}

void ShowRadioButton(vyrGUI& gui, int index, bool show) {
  if (GuiRadioButton* r = gui.GetRadioButton(index)) r->hidden = !show;
}
