// vyrSurface: render-to-texture over the platform's render-to-surface helper.
#include "engine/graphics/surface.h"

#include <cstdio>

#include "engine/graphics/texture_pool.h"
#include "platform/gfx/render_to_surface.h"
#include "platform/gpu/device.h"

namespace gpu = platform::gpu;

namespace {

// Failures of the set-up go to the developer's output, not the run log.
void DebugLine(const char* text) {
  std::fprintf(stderr, "%s\n", text);
}

}  // namespace

vyrSurface::vyrSurface(VYR* app) : target_(TargetOf(app)) {}

vyrSurface::vyrSurface(GraphicsTarget target) : target_(target) {}

vyrSurface::~vyrSurface() {
  Release();
}

// The old helper goes first and surface_ is set last, so a failed call leaves the object not
// ready. The index is kept even on failure, which lets Restore try the same texture again.
HRESULT vyrSurface::InitFromDynamicTexture(int index) {
  Release();
  textureIndex_ = index;
  // The pool hands out base textures. A cube texture fails this cast and takes the same path as an
  // empty slot.
  auto* texture = target_.pool ? dynamic_cast<gpu::Texture*>(target_.pool->GetTexture(index)) : nullptr;
  if (!texture || !target_.device) {
    DebugLine("VYR::vyrSurface::InitFromDynamicTexture() Dynamic texture number returns NULL texture.");
    return E_FAIL;
  }
  gpu::Surface* surface = nullptr;
  if (Failed(texture->GetSurfaceLevel(0, &surface)) || !surface) {
    DebugLine("VYR::vyrSurface::InitFromDynamicTexture() DynamicTexture::GetSurfaceLevel() failed.");
    return E_FAIL;
  }
  gpu::SurfaceDesc desc;
  if (Failed(surface->GetDesc(desc))) {
    DebugLine("VYR::vyrSurface::InitFromDynamicTexture() OffscreenSurface->GetDesc() failed.");
    return E_FAIL;
  }
  const HRESULT hr = platform::gfx::RenderToSurface::Create(*target_.device, desc.width, desc.height,
                                                            desc.format, true, gpu::fmt::D16, helper_);
  if (Failed(hr)) return hr;
  surface_ = surface;
  return S_OK;
}

HRESULT vyrSurface::BeginScene() {
  // A helper exists only after a successful set-up, which has already checked the device, so the
  // device is used below without a test.
  if (!helper_) return E_FAIL;
  const HRESULT hr = helper_->BeginScene(surface_, nullptr);
  if (Failed(hr)) return hr;
  // This must follow the helper's BeginScene; earlier, it would wipe whatever target the device
  // had before.
  target_.device->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, clearColour_, 1.0f, 0);
  return S_OK;
}

HRESULT vyrSurface::EndScene() {
  return helper_ ? helper_->EndScene(0) : E_FAIL;
}

// textureIndex_ survives on purpose: Restore needs it to find the texture again.
void vyrSurface::Release() {
  helper_.reset();  // ends a scene still open
  surface_ = nullptr;
}

void vyrSurface::Invalidate() {
  Release();
}

HRESULT vyrSurface::Restore() {
  if (textureIndex_ < 0 || !target_.pool) return E_FAIL;
  // Only a missing texture is recreated, since RestoreTexture would replace one that is still
  // there.
  if (!target_.pool->GetTexture(textureIndex_)) target_.pool->RestoreTexture(textureIndex_);
  return InitFromDynamicTexture(textureIndex_);
}
