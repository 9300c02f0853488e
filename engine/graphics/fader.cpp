// The fader's quad, its alpha ramp and its drawing.
#include "engine/graphics/fader.h"

#include <cmath>

#include "engine/frame/vyr.h"
#include "engine/graphics/vertex_buffer.h"
#include "platform/gpu/device.h"

namespace gpu = platform::gpu;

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
  buffer_->SetUsage(gpu::usage::Dynamic | gpu::usage::WriteOnly);
  buffer_->SetPool(gpu::Pool::Default);
  buffer_->SetLockFlags(0x800);
  Restore();
}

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

std::uint32_t Fader::Now() const {
  if (clock_) return clock_(clockContext_);
  return app_ ? app_->GetMilliseconds() : 0;
}

std::uint32_t Fader::GetColour() const {
  return PackColour(alpha_, r_, g_, b_);
}

void Fader::SetScreenSize(float width, float height) {
  width_ = width;
  height_ = height;
}

void Fader::Invalidate() {
  buffer_->Invalidate();
}

bool Fader::Restore() {
  if (app_) {
    width_ = app_->GetScreenLayout().Width();
    height_ = app_->GetScreenLayout().Height();
  }
  const std::uint32_t c = GetColour();
  const float w = width_, h = height_;
  QuadVertex v[4];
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
  rate_ = seconds > 0.0f ? 255.0f / seconds : 255.0f;
  WriteColours();
}

void Fader::SetColour(float r, float g, float b) {
  r_ = r;
  g_ = g;
  b_ = b;
  WriteColours();
}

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
  const bool ran = fadingIn_ || fadingOut_;
  const float elapsed = static_cast<float>(Now() - start_) * 0.001f;
  if (fadingOut_) {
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
  if (alpha_ > 0.0f && target_.device) {
    target_.device->SetTransform(gpu::TransformState::World, Matrix{});
    target_.device->SetRenderState(gpu::RenderState::ZWriteEnable, 0);
    buffer_->Draw();
    target_.device->SetRenderState(gpu::RenderState::ZWriteEnable, 1);
  }
}
