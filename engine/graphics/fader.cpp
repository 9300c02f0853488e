// The fader's quad, its alpha ramp and its drawing.
#include "engine/graphics/fader.h"

#include <cmath>

#include "engine/frame/vyr.h"
#include "engine/graphics/vertex_buffer.h"
#include "platform/gpu/device.h"
#include "platform/gpu/resources.h"

namespace gpu = platform::gpu;

// Components run from 0 to 255 and are packed as alpha, red, green, blue from the top byte down:
// (255, 255, 0, 0) gives 0xFFFF0000. Fractions are cut off, and clamping stops an overshooting
// ramp from spilling into the neighbouring byte.
std::uint32_t PackColour(float a, float r, float g, float b) {
  auto part = [](float v) {
    const float clamped = std::fmax(0.0f, std::fmin(255.0f, v));
    return static_cast<std::uint32_t>(clamped);
  };
  return (part(a) << 24) | (part(r) << 16) | (part(g) << 8) | part(b);
}

Fader::Fader(VYR* app) : app_(app), target_(TargetOf(app)), buffer_(std::make_unique<VertexBuffer>(target_)) {
  if (app) {
    width_ = app->GetScreenLayout().Width();
    height_ = app->GetScreenLayout().Height();
  }
  // Usage, pool and lock flags must be in place before Restore creates the buffer.
  buffer_->SetUsage(gpu::usage::Dynamic | gpu::usage::WriteOnly);
  buffer_->SetPool(gpu::Pool::Default);
  buffer_->SetLockFlags(0x800);
  Restore();
}

// For use without an application: the caller supplies the size and a clock in milliseconds. The
// clock and its context must stay valid as long as the fader uses them.
Fader::Fader(GraphicsTarget target, float width, float height, std::uint32_t (*clock)(void*),
             void* clockContext)
    : target_(target),
      clock_(clock),
      clockContext_(clockContext),
      width_(width),
      height_(height),
      buffer_(std::make_unique<VertexBuffer>(target)) {
  buffer_->SetUsage(gpu::usage::Dynamic | gpu::usage::WriteOnly);
  buffer_->SetPool(gpu::Pool::Default);
  buffer_->SetLockFlags(0x800);
  Restore();
}

Fader::~Fader() = default;

// The supplied clock wins over the application's. With neither, time stands still at 0 and a fade
// does not advance.
std::uint32_t Fader::Now() const {
  if (clock_) return clock_(clockContext_);
  return app_ ? app_->GetMilliseconds() : 0;
}

std::uint32_t Fader::GetColour() const {
  return PackColour(alpha_, r_, g_, b_);
}

// The quad's corners are written in Restore, so a new size reaches them there. With an
// application, Restore takes the size from its screen layout again.
void Fader::SetScreenSize(float width, float height) {
  pictureKept_ = false;
  width_ = width;
  height_ = height;
}

// Default-pool resources have to be released before a device reset; Restore builds the quad again
// afterwards, and the picture is recreated on demand.
void Fader::Invalidate() {
  buffer_->Invalidate();
  picture_.reset();
  pictureKept_ = false;
}

bool Fader::Restore() {
  pictureKept_ = false;
  if (app_) {
    width_ = app_->GetScreenLayout().Width();
    height_ = app_->GetScreenLayout().Height();
  }
  const std::uint32_t c = GetColour();
  const float w = width_, h = height_;
  QuadVertex v[4];
  // Corners go top left, top right, bottom left, bottom right, with y upwards and the texture's v
  // downwards. The small overhang, -0.001 to 800.001 on a width of 800, keeps the screen's edges
  // covered.
  const float corners[4][4] = {{-0.001f, h + 0.001f, 0, 0},
                               {w + 0.001f, h + 0.001f, 1, 0},
                               {-0.001f, -0.001f, 0, 1},
                               {w + 0.001f, -0.001f, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    v[i].x = corners[i][0];
    v[i].y = corners[i][1];
    v[i].u = corners[i][2];
    v[i].v = corners[i][3];
    v[i].color = c;
  }
  return buffer_->Create(4, 2, v);
}

void Fader::WriteColours() {
  void* memory = buffer_->Lock(0, 0);
  // A failed lock leaves the old vertex colours; the members still hold the new ones for the next
  // write or Restore.
  if (!memory) return;
  auto* v = static_cast<QuadVertex*>(memory);
  const std::uint32_t c = GetColour();
  for (int i = 0; i < 4; ++i) v[i].color = c;
  buffer_->Unlock();
}

void Fader::SetTexture(int index) {
  buffer_->SetTexture(index);
  WriteColours();
}

void Fader::SetDuration(float seconds) {
  duration_ = seconds;
  // Alpha units per second: 2 seconds gives 127.5. Zero or a negative duration falls back to the
  // rate of a one-second fade.
  rate_ = seconds > 0.0f ? 255.0f / seconds : 255.0f;
  WriteColours();
}

void Fader::SetColour(float r, float g, float b) {
  r_ = r;
  g_ = g;
  b_ = b;
  WriteColours();
}

// Does not stop a running fade, whose next Update overwrites this value; Clear and Opaque do stop
// it.
void Fader::SetAlpha(float a) {
  alpha_ = a;
  WriteColours();
}

void Fader::Clear() {
  fadingIn_ = fadingOut_ = false;
  alpha_ = 0;
  WriteColours();
}

void Fader::Opaque() {
  fadingIn_ = fadingOut_ = false;
  alpha_ = 255;
  WriteColours();
}

// Ignored while a fade runs or when the colour is already full. A partial alpha is not continued:
// the ramp starts again from the bottom.
void Fader::FadeToColour() {
  if (fadingIn_ || fadingOut_ || alpha_ >= 255.0f) return;
  fadingIn_ = true;
  alpha_ = 1;
  start_ = Now();
}

void Fader::FadeFromColour() {
  if (fadingIn_ || fadingOut_ || alpha_ <= 0.0f) return;
  fadingOut_ = true;
  alpha_ = 255;
  start_ = Now();
}

void Fader::Update() {
  // Noted before the ramp moves, so the call that ends a fade still writes its final alpha to the
  // vertices.
  const bool ran = fadingIn_ || fadingOut_;
  const float elapsed = static_cast<float>(Now() - start_) * 0.001f;
  if (fadingOut_) {
    // The test sees the previous call's alpha, so a fade ends one call after coming close. At rate
    // 255, 0.99 s leaves 2.55, and the next call sets 0. An overshoot below zero is not drawn and
    // is also set to 0 then.
    if (alpha_ >= 5.0f) {
      alpha_ = 255.0f - rate_ * elapsed;
    } else {
      alpha_ = 0;
      fadingOut_ = false;
    }
  }
  if (fadingIn_) {
    if (alpha_ <= 250.0f) {
      alpha_ = rate_ * elapsed;
    } else {
      alpha_ = 255;
      fadingIn_ = false;
    }
  }
  idle_ = !ran;
  if (ran) WriteColours();
  copied_ = false;
  if (alpha_ <= 0.0f || !target_.device) return;
  PictureKey key;
  // During a fade the colour keeps changing, so a stored picture is considered just for calls in
  // which no fade ran.
  const bool still = !ran && KeyForThisFrame(key);
  if (still && pictureKept_ && key == pictureKey_ && CopyPicture(true)) {
    // What follows finds the states the quad's drawing leaves.
    target_.device->SetTransform(gpu::TransformState::World, Matrix{});
    copied_ = true;
    return;
  }
  target_.device->SetTransform(gpu::TransformState::World, Matrix{});
  // The quad must not write depth, or it could hide what is drawn after it.
  target_.device->SetRenderState(gpu::RenderState::ZWriteEnable, 0);
  buffer_->Draw();
  target_.device->SetRenderState(gpu::RenderState::ZWriteEnable, 1);
  // Only a picture the quad was drawn into is kept.
  pictureKept_ = still && buffer_->IsCreated() && !buffer_->IsLost() && CopyPicture(false);
  pictureKey_ = key;
}

// Collects what the finished picture depends on, so a changed clear, size, colour, texture,
// viewport or filter forces a new drawing. It fails unless the device reports a fresh clear, since
// earlier drawing would not be covered by the key. The caller must have checked the device.
bool Fader::KeyForThisFrame(PictureKey& key) const {
  gpu::Device& d = *target_.device;
  if (!d.IsFreshlyCleared(key.clear)) return false;
  gpu::Surface* back = nullptr;
  if (Failed(d.GetBackBuffer(0, 0, &back)) || !back) return false;
  gpu::SurfaceDesc desc;
  back->GetDesc(desc);
  // A multisampled back buffer cannot be copied into.
  if (desc.multiSampleType != gpu::MultiSampleNone) return false;
  key.width = desc.width;
  key.height = desc.height;
  key.colour = GetColour();
  key.texture = buffer_->GetTexture();
  gpu::Viewport viewport;
  d.GetViewport(viewport);
  key.viewX = viewport.x;
  key.viewY = viewport.y;
  key.viewWidth = viewport.width;
  key.viewHeight = viewport.height;
  d.GetSamplerState(0, gpu::SamplerState::MinFilter, key.minFilter);
  d.GetSamplerState(0, gpu::SamplerState::MagFilter, key.magFilter);
  return true;
}

// Copies in either direction between the back buffer and the kept texture. False sends Update back
// to drawing the quad, or leaves the picture marked as not kept.
bool Fader::CopyPicture(bool intoBackBuffer) {
  gpu::Device& d = *target_.device;
  gpu::Surface* back = nullptr;
  if (Failed(d.GetBackBuffer(0, 0, &back)) || !back) return false;
  gpu::SurfaceDesc desc;
  back->GetDesc(desc);
  if (picture_) {
    gpu::SurfaceDesc kept;
    picture_->GetLevelDesc(0, kept);
    // A texture of another size or format no longer matches the back buffer, so it is dropped.
    if (kept.width != desc.width || kept.height != desc.height || kept.format != desc.format)
      picture_.reset();
  }
  // A missing texture is created just when saving; when restoring there would be nothing in it to
  // copy.
  if (!picture_ &&
      (intoBackBuffer || Failed(d.CreateTexture(desc.width, desc.height, 1, gpu::usage::RenderTarget,
                                                desc.format, gpu::Pool::Default, picture_))))
    return false;
  gpu::Surface* kept = nullptr;
  if (Failed(picture_->GetSurfaceLevel(0, &kept)) || !kept) return false;
  return intoBackBuffer ? Succeeded(d.StretchRect(kept, nullptr, back, nullptr, gpu::TextureFilter::Point))
                        : Succeeded(d.StretchRect(back, nullptr, kept, nullptr, gpu::TextureFilter::Point));
}
