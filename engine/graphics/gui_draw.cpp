// The GUI's device side: its text renderer ("Verdana" at 20 points), the two-triangle batch every
// control's quad goes through, and the drawing order of the controls. Without a device the GUI keeps
// its rules and draws nothing.
#include <cstdint>
#include <memory>

#include "engine/core/digest.h"
#include "engine/frame/vyr.h"
#include "engine/graphics/gui.h"
#include "engine/graphics/text.h"
#include "engine/graphics/triangle_batch.h"
#include "platform/gfx/math.h"

// The text renderer and the batch are made together in CreateGraphics and dropped together in
// DestroyGraphics, so a non-null graphics_ means both exist. The methods below test only that one
// pointer before they use either.
struct GuiGraphics {
  std::unique_ptr<TextRenderer> text;
  std::unique_ptr<TriangleBatch> batch;
};

namespace {
constexpr std::uint32_t White = 0xFFFFFFFFu;
}  // namespace

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// GuiGraphics, which this source file defines.
vyrGUI::vyrGUI() = default;
vyrGUI::~vyrGUI() {
  Release();
}

TextRenderer* vyrGUI::GetTextRenderer() const {
  return graphics_ ? graphics_->text.get() : nullptr;
}

// Lays the text out at the origin and takes right minus left, so the result does not depend on
// where the text will be drawn.
float vyrGUI::MeasureWidth(const std::string& text) const {
  if (!graphics_ || text.empty()) return 0.0f;
  const TextRect r = graphics_->text->Measure(0.0f, 0.0f, text);
  return static_cast<float>(r.right - r.left);
}

// Any earlier pair goes first, so a second call replaces it. With no application or device
// graphics_ stays null. atlas_ must be set before the call, since the batch takes it here.
void vyrGUI::CreateGraphics() {
  DestroyGraphics();
  if (!guiApp_ || !guiApp_->GetDevice()) return;
  graphics_ = std::make_unique<GuiGraphics>();
  graphics_->text = std::make_unique<TextRenderer>(guiApp_);
  graphics_->text->CreateFont("Verdana", FontSize, false, false, false);
  graphics_->batch = std::make_unique<TriangleBatch>(guiApp_, 2, platform::gpu::PrimitiveType::TriangleList);
  graphics_->batch->SetTexture(atlas_);
  graphics_->batch->Create();
}

// Both objects stay alive, so RestoreGraphics can rebuild their device resources in place, with
// the same font and batch settings.
void vyrGUI::InvalidateGraphics() {
  if (!graphics_) return;
  graphics_->batch->Invalidate();
  graphics_->text->Invalidate();
}

void vyrGUI::RestoreGraphics() {
  if (!graphics_) return;
  graphics_->batch->Create();
  graphics_->text->Restore();
}

void vyrGUI::DestroyGraphics() {
  graphics_.reset();
}

namespace {

void AddQuad(Digest& d, const GuiQuad& quad) {
  d.Add(quad.v, sizeof quad.v);
}

}  // namespace

// Everything DrawControls reads, in its order: keep the two together.
std::uint64_t vyrGUI::PrepareFrame() {
  // Called even while the GUI is disabled, so that the motion is used up and the cursor does not
  // jump when it is enabled again.
  FollowMouse();
  // Must run before the buttons are digested, because hovering changes currentTexture.
  if (enabled_) UpdateHover();
  Digest d;
  for (const auto& image : images_) {
    // The flag goes in before the skip, so hiding or showing a control changes the digest, while
    // changes to a hidden one do not.
    d.Add(image->hidden);
    if (image->hidden) continue;
    d.Add(image->texture);
    AddQuad(d, image->quad);
  }
  for (const auto& button : buttons_) {
    d.Add(button->hidden);
    if (button->hidden) continue;
    d.Add(button->currentTexture);
    AddQuad(d, button->quad);
  }
  for (const auto& label : labels_) {
    d.Add(label->hidden);
    if (label->hidden) continue;
    d.Add(label->x);
    d.Add(label->y);
    d.Add(label->colour);
    d.Add(label->text);
  }
  // Focus decides which edit box is drawn with a caret.
  d.Add(focusedEditBox_);
  for (const auto& box : editBoxes_) {
    d.Add(box->hidden);
    if (box->hidden) continue;
    AddQuad(d, box->quad);
    d.Add(box->x);
    d.Add(box->y);
    d.Add(box->labelWidth);
    // Needed although it is not drawn itself: DrawControls shows the caret only while it is below
    // maxLength.
    d.Add(box->maxLength);
    d.Add(box->caret);
    d.Add(box->textColour);
    d.Add(box->label);
    d.Add(box->text);
  }
  for (const auto* list : {&checkBoxes_, &radioButtons_}) {
    for (const auto& box : *list) {
      d.Add(box->hidden);
      if (box->hidden) continue;
      d.Add(box->checked);
      AddQuad(d, box->quad);
      d.Add(box->x);
      d.Add(box->y);
      d.Add(box->width);
      d.Add(box->text);
    }
  }
  for (const auto& slider : sliders_) {
    d.Add(slider->disabled);
    if (slider->disabled) continue;
    AddQuad(d, slider->track);
    AddQuad(d, slider->thumb);
    d.Add(slider->x);
    d.Add(slider->y);
    d.Add(slider->thumbOffset);
  }
  d.Add(enabled_);
  if (enabled_) {
    d.Add(cursor_.x);
    d.Add(cursor_.y);
    AddQuad(d, cursor_.quad);
  }
  d.Add(atlas_);
  return d.Value();
}

void vyrGUI::DrawControls() {
  if (!graphics_ || !guiApp_) return;
  TriangleBatch& batch = *graphics_->batch;
  TextRenderer& text = *graphics_->text;
  guiApp_->SetVertexFormat(QuadVertexFormat);
  // With culling off, a quad shows whichever way its corners wind.
  guiApp_->SetCullMode(static_cast<std::uint32_t>(platform::gpu::CullMode::None));

  for (const auto& image : images_) {
    if (image->hidden) continue;
    batch.SetTexture(image->texture);
    batch.Submit(image->quad.v, 6);
  }
  guiApp_->ResetWorld();
  // The first button added is drawn last, on top of the others.
  for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
    if ((*it)->hidden) continue;
    batch.SetTexture((*it)->currentTexture);
    batch.Submit((*it)->quad.v, 6);
  }
  for (const auto& label : labels_) {
    if (!label->hidden) text.Draw(label->x, label->y, label->colour, label->text);
  }

  // Edit boxes are drawn with texture index -1, so the atlas has to be set again before the check
  // boxes.
  batch.SetTexture(-1);
  for (std::size_t i = 0; i < editBoxes_.size(); ++i) {
    const GuiEditBox& box = *editBoxes_[i];
    if (box.hidden) continue;
    batch.Submit(box.quad.v, 6);
    if (!box.label.empty()) text.Draw(box.x, box.y + 2.0f, White, box.label);
    const float textX = box.x + box.labelWidth + 10.0f;
    const bool focused = static_cast<int>(i) == focusedEditBox_;
    // The caret must lie within 0..length, or substr throws. With "hello" and caret 2, "he" is
    // drawn, then "_" at its right edge, then "llo" from that same x, so the caret takes no room
    // in the text. Once the caret reaches maxLength, the text is drawn whole without it.
    if (focused && box.caret < box.maxLength) {
      const std::string before = box.text.substr(0, static_cast<std::size_t>(box.caret));
      const std::string after = box.text.substr(static_cast<std::size_t>(box.caret));
      const float caretX =
          before.empty() ? textX
                         : static_cast<float>(text.Draw(textX, box.y + 2.0f, box.textColour, before).right);
      text.Draw(caretX, box.y + 1.0f, CaretColour, "_");
      if (!after.empty()) text.Draw(caretX, box.y + 2.0f, box.textColour, after);
    } else if (!box.text.empty()) {
      text.Draw(textX, box.y + 2.0f, box.textColour, box.text);
    }
  }

  batch.SetTexture(atlas_);
  for (const auto* list : {&checkBoxes_, &radioButtons_}) {
    for (const auto& box : *list) {
      if (box->hidden) continue;
      batch.Submit(box->quad.v, 6);
      if (!box->text.empty()) text.Draw(box->x + box->width + 15.0f, box->y, White, box->text);
    }
  }
  for (const auto& slider : sliders_) {
    if (slider->disabled) continue;
    batch.Submit(slider->track.v, 6);
    // The track is stored in final pixels, but the thumb is centred on its own point and placed by
    // the world matrix. thumbOffset is already in pixels, so it is added after Sx: a left end at
    // 400 with offset 50 puts the thumb at 450.
    guiApp_->SetWorld(
        platform::gfx::MatrixTranslation(Sx(slider->x) + slider->thumbOffset, Sy(slider->y), 0.0f));
    batch.Submit(slider->thumb.v, 6);
    // Without this the next slider's track would be shifted by this thumb's translation.
    guiApp_->ResetWorld();
  }

  // Comes last so that the cursor lies over every control. It uses the atlas still set on the
  // batch.
  if (enabled_) {
    guiApp_->SetWorld(platform::gfx::MatrixTranslation(cursor_.x, cursor_.y, 0.0f));
    batch.Submit(cursor_.quad.v, 6);
    guiApp_->ResetWorld();
  }
}
