// Drawing of the game's screen with the engine's graphics services.
#include "game/app/engine_screen.h"

#include <algorithm>
#include <string_view>

#include "engine/core/log.h"
#include "engine/frame/vyr.h"
#include "engine/graphics/fader.h"
#include "engine/graphics/text.h"
#include "engine/graphics/vertex_buffer.h"

EngineScreen::EngineScreen(VYR& engine) : app_(&engine), quad_(std::make_unique<VertexBuffer>(&engine)) {
  // One buffer serves all flat quads: DrawQuad refills it with new corners on each call, hence the
  // dynamic usage.
  quad_->SetUsage(platform::gpu::usage::Dynamic | platform::gpu::usage::WriteOnly);
}

// Defined here because the header only forward-declares TextRenderer and VertexBuffer, and
// unique_ptr needs the complete types to delete them.
EngineScreen::~EngineScreen() = default;

bool EngineScreen::Live() const {
  return !released_ && app_->GetDevice() != nullptr;
}

// Asks only whether the screen was released, not whether a device exists, so callers must still
// test the result for null.
Fader* EngineScreen::LiveFader() const {
  return released_ ? nullptr : app_->GetFader();
}

// Must run while the device exists; GameApp's destructor calls it before Release. Scenes may still
// use the screen afterwards: with released_ set, Live and LiveFader turn drawing away while the
// base class goes on recording.
void EngineScreen::ReleaseDevice() {
  released_ = true;
  renderers_.clear();
  quad_.reset();
}

void EngineScreen::Invalidate() {
  for (auto& r : renderers_) {
    // A slot is null when its font could not be created or was released.
    if (r) r->Invalidate();
  }
}

void EngineScreen::Restore() {
  if (!Live()) return;
  for (auto& r : renderers_) {
    if (r) r->Restore();
  }
}

// Gives -1 for a null or empty path or without a live device, the same value DrawQuad passes for
// an untextured quad.
int EngineScreen::Texture(const char* path) {
  if (!path || !*path || !Live()) return -1;
  return app_->LoadTexture(path);
}

TextRenderer* EngineScreen::Renderer(int font) {
  if (!Live()) return nullptr;
  // The console and the GUI each have a GetTextRenderer, so the calls must name the base they
  // mean.
  if (font == ConsoleFont()) return app_->vyrConsole::GetTextRenderer();
  if (font >= 0 && static_cast<std::size_t>(font) < renderers_.size() &&
      renderers_[static_cast<std::size_t>(font)])
    return renderers_[static_cast<std::size_t>(font)].get();
  return app_->vyrGUI::GetTextRenderer();
}

void EngineScreen::DrawQuad(const char* texture, float x, float y, float width, float height,
                            std::uint32_t colour) {
  // Recorded before the device check, so the base's record holds quads that never reach the
  // device; quadsDrawn_ counts only those drawn.
  GameScreen::DrawQuad(texture, x, y, width, height, colour);
  if (!Live() || !quad_) return;
  // Quads are placed on the virtual screen; 2D drawing starts at its lower-left corner.
  const float sx = app_->GetScreenLayout().scaleX;
  const float sy = app_->GetScreenLayout().scaleY;
  // x and y are the quad's centre, with y pointing up. With x 100, width 40 and sx 2, left is 160
  // and right is 240.
  const float left = (x - width * 0.5f) * sx, right = (x + width * 0.5f) * sx;
  const float top = (y + height * 0.5f) * sy, bottom = (y - height * 0.5f) * sy;
  // A strip: top-left, top-right, bottom-left, bottom-right, the texture's top at the top.
  const float corners[4][4] = {
      {left, top, 0, 0}, {right, top, 1, 0}, {left, bottom, 0, 1}, {right, bottom, 1, 1}};
  QuadVertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].x = corners[i][0];
    v[i].y = corners[i][1];
    v[i].u = corners[i][2];
    v[i].v = corners[i][3];
    v[i].color = colour;
  }
  app_->ResetWorld();
  // Four strip vertices make two triangles. If the buffer cannot be filled, nothing is drawn or
  // counted.
  if (!quad_->Create(4, 2, v)) return;
  quad_->SetTexture(texture ? Texture(texture) : -1);
  quad_->Draw();
  ++quadsDrawn_;
}

void EngineScreen::FaderTexture(const char* path) {
  GameScreen::FaderTexture(path);
  if (Fader* f = LiveFader()) f->SetTexture(Texture(path));
}

void EngineScreen::FaderDuration(float seconds) {
  GameScreen::FaderDuration(seconds);
  if (Fader* f = LiveFader()) f->SetDuration(seconds);
}

void EngineScreen::FaderOpaque() {
  GameScreen::FaderOpaque();
  if (Fader* f = LiveFader()) f->Opaque();
}

void EngineScreen::FaderClear() {
  GameScreen::FaderClear();
  if (Fader* f = LiveFader()) f->Clear();
}

void EngineScreen::FaderAlpha(float alpha) {
  GameScreen::FaderAlpha(alpha);
  if (Fader* f = LiveFader()) f->SetAlpha(alpha);
}

void EngineScreen::FaderFadeToColour() {
  GameScreen::FaderFadeToColour();
  if (Fader* f = LiveFader()) f->FadeToColour();
}

void EngineScreen::FaderFadeFromColour() {
  GameScreen::FaderFadeFromColour();
  if (Fader* f = LiveFader()) f->FadeFromColour();
}

// Copies the engine fader's state into the inherited fields after advancing it, so both agree
// within the frame. Without a live fader those fields keep their last values.
void EngineScreen::FaderUpdate() {
  Fader* f = LiveFader();
  if (!f) return;
  f->Update();
  faderAlpha = f->GetAlpha();
  faderFadingIn = f->IsFadingIn();
  faderFadingOut = f->IsFadingOut();
}

int EngineScreen::CreateFont(const char* face, float size) {
  const int handle = GameScreen::CreateFont(face, size);
  // The base hands out the handle, and the same number indexes renderers_, so the vector must
  // follow the length of fonts even when no renderer gets made.
  renderers_.resize(fonts.size());
  if (Live() && face) {
    auto renderer = std::make_unique<TextRenderer>(app_);
    if (renderer->CreateFont(face, size, false, false, false)) {
      renderers_[static_cast<std::size_t>(handle)] = std::move(renderer);
    } else {
      // The slot stays null, which makes Renderer fall back to the GUI's font. The log takes HTML,
      // so the face name is escaped.
      app_->Item("Font not available, the GUI's font is used: " + EscapeHtml(face));
    }
  }
  return handle;
}

void EngineScreen::ReleaseFont(int font) {
  GameScreen::ReleaseFont(font);
  // The slot is emptied, not erased, so other handles keep their index.
  if (font >= 0 && static_cast<std::size_t>(font) < renderers_.size())
    renderers_[static_cast<std::size_t>(font)].reset();
}

float EngineScreen::DrawText(int font, float x, float y, std::uint32_t colour, const std::string& text) {
  const float recorded = GameScreen::DrawText(font, x, y, colour, text);
  TextRenderer* renderer = Renderer(font);
  // Without a renderer the caller gets the base's value; otherwise the result is the right edge of
  // the text as drawn.
  if (!renderer) return recorded;
  ++textsDrawn_;
  return static_cast<float>(renderer->Draw(x, y, colour, text).right);
}

float EngineScreen::DrawOutlinedText(int font, float x, float y, std::uint32_t colour, std::uint32_t outline,
                                     const std::string& text) {
  const float recorded = GameScreen::DrawOutlinedText(font, x, y, colour, outline, text);
  TextRenderer* renderer = Renderer(font);
  if (!renderer) return recorded;
  ++textsDrawn_;
  return static_cast<float>(renderer->DrawOutlined(x, y, colour, outline, text).right);
}

GameScreen::TextSize EngineScreen::MeasureText(int font, const std::string& text) {
  TextRenderer* renderer = Renderer(font);
  if (!renderer) return GameScreen::MeasureText(font, text);
  // The renderer's rectangle runs on across line breaks, so each line is measured on its own; each
  // break moves down by the height of the font's glyph cell, as drawing does.
  float width = 0;
  int lines = 0;
  // The <= lets empty text count as one line and a trailing break add one: "ab\n" has size 3, so
  // start takes 0 and then 3, giving two lines.
  for (std::size_t start = 0; start <= text.size(); ++lines) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const TextRect r = renderer->Measure(0, 1024, std::string_view(text).substr(start, end - start));
    width = std::max(width, static_cast<float>(r.right - r.left));
    start = end + 1;
  }
  const Glyph& cell = renderer->GetGlyphs()[0];
  // v0 and v1 are fractions of the texture's height: a cell from 0 to 0.125 in a texture 256 high
  // is 32 high.
  const float lineHeight = (cell.v1 - cell.v0) * static_cast<float>(renderer->GetTextureHeight());
  return {width, static_cast<float>(lines) * lineHeight};
}

void EngineScreen::SetConsoleOverlay(bool on) {
  GameScreen::SetConsoleOverlay(on);
  app_->SetOverlay(on);
}

void EngineScreen::DrawConsole() {
  if (Live()) app_->vyrConsole::Draw();
}

void EngineScreen::Begin2D() {
  GameScreen::Begin2D();
  if (Live()) app_->vyrCamera::Begin2D();
}
