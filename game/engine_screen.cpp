// Drawing of the game's screen with the engine's graphics services.
#include "game/engine_screen.h"

#include "engine/graphics/fader.h"
#include "engine/graphics/text.h"
#include "engine/graphics/vertex_buffer.h"
#include "game/game_app.h"
#include "platform/gpu/device.h"

namespace {
// Also the face that CreateFont falls back to when its caller passes a null name.
constexpr char GuiFace[] = "Arial";
constexpr float GuiFontSize = 20.0f;
constexpr std::uint32_t ButtonColour = 0xFFFFFFFFu;
constexpr std::uint32_t White = 0xFFFFFFFFu;
// The GUI atlas: a 3 x 3 grid of pictures, cell edges at 0, 0.33, 0.66 and 1; u0, v0, u1, v1.
constexpr char AtlasTexture[] = "./base/tex/TexPack.tex";
// Column 0 of the top row; the selected picture is its neighbour in column 1, so both share v from
// 0 to 0.33.
constexpr float RadioOffCell[4] = {0.0f, 0.0f, 0.33f, 0.33f};
constexpr float RadioOnCell[4] = {0.33f, 0.0f, 0.66f, 0.33f};
// Column 2, row 1 of the grid.
constexpr float CursorCell[4] = {0.66f, 0.33f, 1.0f, 0.66f};
constexpr float FullTexture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
// In virtual-screen units; DrawGui multiplies it by the layout's scale to get pixels.
constexpr float CursorSize = 50.0f;
}  // namespace

// One vertex buffer serves all rectangles: DrawRect refills it for each quad, hence the dynamic,
// write-only usage, set here before the first Create.
EngineScreen::EngineScreen(GameApp* app) : app_(app), quad_(std::make_unique<VertexBuffer>(app)) {
  quad_->SetUsage(platform::gpu::usage::Dynamic | platform::gpu::usage::WriteOnly);
}

// Defined here because the header only forward-declares TextRenderer and VertexBuffer, and
// destroying the unique_ptr members needs the complete types.
EngineScreen::~EngineScreen() = default;

// The flag is tested first, so after ReleaseDevice the application is no longer asked for its
// device.
bool EngineScreen::Live() const {
  return !released_ && app_->GetDevice() != nullptr;
}

// Does not look at the device. Callers must test for null, which they get after ReleaseDevice or
// when the application has no fader.
Fader* EngineScreen::LiveFader() const {
  return released_ ? nullptr : app_->GetFader();
}

// Raising the flag makes Live and LiveFader refuse from here on. With the renderers gone, Renderer
// returns null and DrawText falls back to the value ControlBoard recorded.
void EngineScreen::ReleaseDevice() {
  released_ = true;
  renderers_.clear();
  guiFont_.reset();
  quad_.reset();
}

// Gives -1, the index used for "no texture", for a null or empty path and when there is no live
// device.
int EngineScreen::Texture(const char* path) {
  if (!path || !*path || !Live()) return -1;
  return app_->LoadTexture(path);
}

// Tries three sources in order: the console's renderer for the console handle, the handle's own
// renderer, then the GUI font, which is created on first need.
TextRenderer* EngineScreen::Renderer(int font) {
  if (font == ConsoleFont() && Live()) {
    // The qualified name selects the member of the vyrConsole base directly. A null result falls
    // through to the lookups below.
    if (TextRenderer* console = app_->vyrConsole::GetTextRenderer()) return console;
  }
  if (font >= 0 && static_cast<std::size_t>(font) < renderers_.size() && renderers_[font]) {
    return renderers_[static_cast<std::size_t>(font)].get();
  }
  // The flag is set before the attempt, so a face that fails to load is not tried again on later
  // draws. It stays unset while no device is live, which keeps the one attempt for later.
  if (!guiFontTried_ && Live()) {
    guiFontTried_ = true;
    auto renderer = std::make_unique<TextRenderer>(app_);
    if (renderer->CreateFont(GuiFace, GuiFontSize, false, false, false)) guiFont_ = std::move(renderer);
  }
  return guiFont_.get();
}

void EngineScreen::DrawRect(int texture, float left, float top, float right, float bottom, const float uv[4],
                            std::uint32_t colour) {
  // The corners run in a zigzag: top left, top right, bottom left, bottom right. The first three
  // and the last three each form a triangle, and together they cover the rectangle; another order
  // would leave a gap or an overlap.
  const float corners[4][4] = {{left, top, uv[0], uv[1]},
                               {right, top, uv[2], uv[1]},
                               {left, bottom, uv[0], uv[3]},
                               {right, bottom, uv[2], uv[3]}};
  QuadVertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].x = corners[i][0];
    v[i].y = corners[i][1];
    v[i].u = corners[i][2];
    v[i].v = corners[i][3];
    v[i].color = colour;
  }
  // The buffer is null after ReleaseDevice. A quad whose vertices could not be stored is skipped
  // and not counted.
  if (!quad_ || !quad_->Create(4, 2, v)) return;
  quad_->SetTexture(texture);
  quad_->Draw();
  ++quadsDrawn_;
}

// Here x and y are the centre, in virtual units. With x 100, width 50 and scaleX 2, the quad runs
// from pixel 150 to pixel 250. The base class is called first, so it is told of the quad even when
// nothing can be drawn.
void EngineScreen::DrawQuad(const char* texture, float x, float y, float width, float height,
                            std::uint32_t colour) {
  ControlBoard::DrawQuad(texture, x, y, width, height, colour);
  if (!Live()) return;
  const float sx = app_->GetScreenLayout().scaleX;
  const float sy = app_->GetScreenLayout().scaleY;
  // The corners are already final positions, so a world transform left by earlier drawing must not
  // move them.
  app_->GetDevice()->SetTransform(platform::gpu::TransformState::World, Matrix{});
  DrawRect(texture ? Texture(texture) : -1, (x - width * 0.5f) * sx, (y + height * 0.5f) * sy,
           (x + width * 0.5f) * sx, (y - height * 0.5f) * sy, FullTexture, colour);
}

// Submits images, buttons, labels, radio buttons and finally the cursor. Control positions are in
// virtual units and are scaled to pixels on the way to DrawRect.
void EngineScreen::DrawGui() {
  if (!Live()) return;
  platform::gpu::Device& device = *app_->GetDevice();
  const ScreenLayout& layout = app_->GetScreenLayout();
  const float sx = layout.scaleX;
  const float sy = layout.scaleY;
  device.SetRenderState(platform::gpu::RenderState::CullMode,
                        static_cast<std::uint32_t>(platform::gpu::CullMode::None));
  device.SetTransform(platform::gpu::TransformState::World, Matrix{});
  // Images hang down and right from their top-left corner.
  for (const Image& i : images) {
    if (!i.shown) continue;
    // With y pointing up, hanging down means subtracting the height: y 500 and height 100 cover
    // 400 to 500.
    DrawRect(Texture(i.texture.c_str()), i.x * sx, i.y * sy, (i.x + i.width) * sx, (i.y - i.height) * sy,
             FullTexture, i.colour);
  }
  // Buttons stand on their lower-left corner; the first added lies on top. A button under the
  // cursor shows its hover face.
  const float cx = layout.ToVirtualX(app_->GetCursorX());
  // The cursor is converted to virtual units so that it can be compared with the button records
  // unscaled.
  const float cy = layout.ToVirtualY(app_->GetCursorY());
  // The hover sound plays once as the cursor enters a button.
  int entered = -1;
  // Searching forwards finds the topmost button first, since drawing runs backwards. With the GUI
  // disabled nothing is found, so hovered_ falls back to -1 and the sound can play again once it
  // is enabled.
  for (std::size_t k = 0; k < buttons.size() && IsGuiEnabled(); ++k) {
    const Button& b = buttons[k];
    if (b.shown && cx >= b.x && cx <= b.x + b.width && cy >= b.y && cy <= b.y + b.height) {
      entered = static_cast<int>(k);
      break;
    }
  }
  // Resting on button 2 stays silent because hovered_ is already 2; moving straight to button 0,
  // or leaving and coming back, plays the sound.
  if (entered >= 0 && entered != hovered_ && hoverSound_ >= 0) app_->PlaySound(hoverSound_, false);
  hovered_ = entered;
  for (auto b = buttons.rbegin(); b != buttons.rend(); ++b) {
    if (!b->shown) continue;
    const bool over =
        IsGuiEnabled() && cx >= b->x && cx <= b->x + b->width && cy >= b->y && cy <= b->y + b->height;
    DrawRect(Texture((over ? b->hover : b->normal).c_str()), b->x * sx, (b->y + b->height) * sy,
             (b->x + b->width) * sx, b->y * sy, FullTexture, ButtonColour);
  }
  // Null when no face could be loaded; labels and radio captions are then left out, but the
  // pictures are still drawn.
  TextRenderer* text = Renderer(-1);
  if (text) {
    for (const Label& l : labels) {
      if (!l.shown) continue;
      // Text positions are passed in virtual units, unlike the scaled corners given to DrawRect.
      text->Draw(l.x, l.y, l.colour, l.text);
      texts.push_back({-1, l.x, l.y, l.colour, l.text});
    }
  }
  // Radio buttons hang down from their top-left corner, their picture from the GUI atlas.
  const int atlas = Texture(AtlasTexture);
  for (const Radio& r : radios) {
    if (!r.shown) continue;
    const float* cell = r.selected ? RadioOnCell : RadioOffCell;
    DrawRect(atlas, r.x * sx, r.y * sy, (r.x + r.width) * sx, (r.y - r.height) * sy, cell, White);
    if (text && !r.text.empty()) {
      // The caption starts 15 units right of the picture: x 100 and width 30 put it at 145.
      text->Draw(r.x + r.width + 15.0f, r.y, White, r.text);
      texts.push_back({-1, r.x + r.width + 15.0f, r.y, White, r.text});
    }
  }
  // The cursor's picture hangs below and right of its hot spot.
  if (IsGuiEnabled()) {
    // The cursor lives in back-buffer pixels; 2D drawing starts at the virtual screen's corner.
    const float x = app_->GetCursorX() - layout.left, y = app_->GetCursorY() - layout.bottom;
    // Only the size is scaled, as the position is already in pixels: at a scale of 1.5 the picture
    // is 75 pixels wide.
    DrawRect(atlas, x, y, x + CursorSize * sx, y - CursorSize * sy, CursorCell, White);
  }
}

void EngineScreen::SetGuiSounds(const char* hover, const char* click) {
  ControlBoard::SetGuiSounds(hover, click);
  // An index of -1 means no sound, and the playing code tests for it.
  hoverSound_ = hover && Live() ? app_->LoadSound(hover, false, 2) : -1;
  clickSound_ = click && Live() ? app_->LoadSound(click, false, 2) : -1;
  // Forgetting the hovered button lets the new sound play for a button already under the cursor at
  // the next DrawGui.
  hovered_ = -1;
}

void EngineScreen::PlayClickSound() {
  if (clickSound_ >= 0 && Live()) app_->PlaySound(clickSound_, false);
}

// Like the other fader setters, this informs ControlBoard first and then the real fader if there
// is one, so the base class still gets the call after ReleaseDevice.
void EngineScreen::FaderTexture(const char* path) {
  ControlBoard::FaderTexture(path);
  if (Fader* f = LiveFader()) f->SetTexture(Texture(path));
}

void EngineScreen::FaderDuration(float seconds) {
  ControlBoard::FaderDuration(seconds);
  if (Fader* f = LiveFader()) f->SetDuration(seconds);
}

void EngineScreen::FaderOpaque() {
  ControlBoard::FaderOpaque();
  if (Fader* f = LiveFader()) f->Opaque();
}

void EngineScreen::FaderClear() {
  ControlBoard::FaderClear();
  if (Fader* f = LiveFader()) f->Clear();
}

void EngineScreen::FaderAlpha(float alpha) {
  ControlBoard::FaderAlpha(alpha);
  if (Fader* f = LiveFader()) f->SetAlpha(alpha);
}

void EngineScreen::FaderFadeToColour() {
  ControlBoard::FaderFadeToColour();
  if (Fader* f = LiveFader()) f->FadeToColour();
}

void EngineScreen::FaderFadeFromColour() {
  ControlBoard::FaderFadeFromColour();
  if (Fader* f = LiveFader()) f->FadeFromColour();
}

// Here data flows the other way: the real fader advances, and its state is copied into the
// inherited fields. Without a fader those fields keep their values.
void EngineScreen::FaderUpdate() {
  Fader* f = LiveFader();
  if (!f) return;
  f->Update();
  faderAlpha = f->GetAlpha();
  faderFadingIn = f->IsFadingIn();
  faderFadingOut = f->IsFadingOut();
}

// The handle comes from ControlBoard and doubles as the index into renderers_, so that vector is
// resized to match fonts. The handle is returned even if no renderer could be made; its slot stays
// null and Renderer substitutes the GUI font.
int EngineScreen::CreateFont(const char* face, float size) {
  const int handle = ControlBoard::CreateFont(face, size);
  renderers_.resize(fonts.size());
  if (Live()) {
    auto renderer = std::make_unique<TextRenderer>(app_);
    if (renderer->CreateFont(face ? face : GuiFace, size, false, false, false)) {
      renderers_[static_cast<std::size_t>(handle)] = std::move(renderer);
    } else {
      app_->Item(std::string("Font not available, the screen font is used: ") + (face ? face : ""));
    }
  }
  return handle;
}

// The slot is emptied, not erased, so other handles keep their positions.
void EngineScreen::ReleaseFont(int font) {
  ControlBoard::ReleaseFont(font);
  if (font >= 0 && static_cast<std::size_t>(font) < renderers_.size())
    renderers_[static_cast<std::size_t>(font)].reset();
}

// Returns the right edge reported by the renderer, or the value from ControlBoard when there is
// none.
float EngineScreen::DrawText(int font, float x, float y, std::uint32_t colour, const std::string& text) {
  const float recorded = ControlBoard::DrawText(font, x, y, colour, text);
  TextRenderer* renderer = Renderer(font);
  if (!renderer) return recorded;
  ++textsDrawn_;
  return static_cast<float>(renderer->Draw(x, y, colour, text).right);
}

void EngineScreen::SetConsoleOverlay(bool on) {
  ControlBoard::SetConsoleOverlay(on);
  app_->SetOverlay(on);
}

void EngineScreen::DrawConsole() {
  if (Live()) app_->vyrConsole::Draw();
}

void EngineScreen::Begin2D() {
  ControlBoard::Begin2D();
  if (Live()) app_->vyrCamera::Begin2D();
}
