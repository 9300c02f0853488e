// The console's device side: its text renderer ("Verdana" at 25 points) and the background quad
// over the top half of the screen. Without a device the console keeps working and draws nothing.
#include <memory>

#include "engine/console/console.h"
#include "engine/frame/vyr.h"
#include "engine/graphics/text.h"
#include "engine/graphics/vertex_buffer.h"

// Holds the console's text renderer and background quad behind one pointer, which stays null until
// there is an application with a device; the drawing and measuring code tests it and otherwise
// does nothing or falls back to plain numbers. CreateGraphics makes both objects, and
// LayoutGraphics must run before the first draw, as it fills the quad for the current screen size.
// Around a device reset InvalidateGraphics comes before and LayoutGraphics after, while the
// objects themselves live on.
struct ConsoleGraphics {
  std::unique_ptr<TextRenderer> text;
  std::unique_ptr<VertexBuffer> background;
};

// Defined here because the unique_ptr member needs the complete ConsoleGraphics to delete it, and
// the header only declares that struct.
vyrConsole::vyrConsole() = default;
vyrConsole::~vyrConsole() {
  DestroyGraphics();
}

TextRenderer* vyrConsole::GetTextRenderer() const {
  return graphics_ ? graphics_->text.get() : nullptr;
}

// Never returns 0, which matters because BuildText divides by it; the fallback is 1.5 * 25 = 37.5.
float vyrConsole::GetLineHeight() const {
  const float height = graphics_ ? graphics_->text->GetLineHeight(1.5f) : 0.0f;
  return height > 0.0f ? height : 1.5f * FontSize;  // a renderer without a font still spaces lines
}

float vyrConsole::MeasureRight(float x, float y, const std::string& text) const {
  if (!graphics_ || text.empty()) return x;
  return static_cast<float>(graphics_->text->Measure(x, y, text).right);
}

void vyrConsole::CreateGraphics() {
  // Drops any earlier objects first, so a repeated Initialize starts afresh, and leaves none
  // behind if the device is gone.
  DestroyGraphics();
  if (!consoleApp_ || !consoleApp_->GetDevice()) return;
  graphics_ = std::make_unique<ConsoleGraphics>();
  graphics_->text = std::make_unique<TextRenderer>(consoleApp_);
  graphics_->text->CreateFont("Verdana", FontSize, false, false, false);
  graphics_->background = std::make_unique<VertexBuffer>(consoleApp_);
  graphics_->background->SetPool(platform::gpu::Pool::Default);
  graphics_->background->SetPrimitiveType(platform::gpu::PrimitiveType::TriangleStrip);
  // An index set before the quad existed was kept in the member and takes effect here.
  graphics_->background->SetTexture(backgroundTexture_);
}

void vyrConsole::LayoutGraphics() {
  if (!consoleApp_) return;
  // The console drops over the virtual screen, which 2D drawing starts at.
  const float height = consoleApp_->GetScreenLayout().Height();
  width_ = consoleApp_->GetScreenLayout().Width();
  // y grows upward, so the panel hangs from the top edge: a height of 1024 and a fraction of 0.5
  // put its lower edge at 512.
  bottom_ = height - height * heightFraction_;
  if (!graphics_) return;
  graphics_->text->Restore();
  // The default 0.75 gives 191.25, cut to 191 (0xBF), in the top byte over white.
  const std::uint32_t alpha = static_cast<std::uint32_t>(transparency_ * 255.0f) & 0xFFu;
  const std::uint32_t colour = (alpha << 24) | 0x00FFFFFFu;
  QuadVertex quad[4];
  // Triangle strip order: top left, top right, bottom left, bottom right, so that the two
  // triangles share the diagonal. The last two numbers are texture coordinates, with v growing
  // downward.
  const float corners[4][4] = {{0.0f, height, 0.0f, 0.0f},
                               {width_, height, 1.0f, 0.0f},
                               {0.0f, bottom_, 0.0f, 1.0f},
                               {width_, bottom_, 1.0f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    quad[i].x = corners[i][0];
    quad[i].y = corners[i][1];
    quad[i].z = 1.0f;
    quad[i].color = colour;
    quad[i].u = corners[i][2];
    quad[i].v = corners[i][3];
  }
  graphics_->background->Create(4, 2, quad);
}

void vyrConsole::InvalidateGraphics() {
  if (!graphics_) return;
  graphics_->text->Invalidate();
  graphics_->background->Invalidate();
}

void vyrConsole::DestroyGraphics() {
  graphics_.reset();
}

void vyrConsole::SetBackgroundTexture(int index) {
  backgroundTexture_ = index;
  if (graphics_) graphics_->background->SetTexture(index);
}

void vyrConsole::DrawGraphics(const std::vector<ConsoleText>& text) {
  if (!graphics_) return;
  if (open_) {
    consoleApp_->ResetWorld();
    // Drawn before the text, which would otherwise be covered by the panel.
    graphics_->background->Draw();
  }
  for (const ConsoleText& item : text) {
    // BuildText emits empty pieces, for instance the text after a cursor that stands at the end.
    if (!item.text.empty()) graphics_->text->Draw(item.x, item.y, item.colour, item.text);
  }
}
