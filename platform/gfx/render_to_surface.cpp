// Render-to-surface: swap the device's target and depth buffer for the duration of one scene.
#include "platform/gfx/render_to_surface.h"

namespace platform::gfx {

// Wraps one scene at a time that is drawn into a caller's surface instead of the device's current
// target. BeginScene checks the surface, saves the device's target, depth buffer and viewport,
// then binds its own; EndScene puts the saved three back. The active_ flag ties the two together,
// so they must alternate.
RenderToSurface::RenderToSurface(gpu::Device& device, std::uint32_t width, std::uint32_t height,
                                 gpu::Format format)
    : device_(device), width_(width), height_(height), format_(format) {}

// Destroying the helper mid-scene still restores the device, which must therefore outlive it.
RenderToSurface::~RenderToSurface() {
  if (active_) EndScene(0);
}

HRESULT RenderToSurface::Create(gpu::Device& device, std::uint32_t width, std::uint32_t height,
                                gpu::Format format, bool depthStencil, gpu::Format depthFormat,
                                std::unique_ptr<RenderToSurface>& out) {
  out.reset();
  if (width == 0 || height == 0) return E_INVALIDARG;
  // Held locally until the depth buffer exists, so a failure leaves `out` empty.
  std::unique_ptr<RenderToSurface> helper(new RenderToSurface(device, width, height, format));
  if (depthStencil) {
    const HRESULT hr = device.CreateDepthStencilSurface(width, height, depthFormat, gpu::MultiSampleNone, 0,
                                                        false, helper->depth_);
    if (Failed(hr)) return hr;
  }
  out = std::move(helper);
  return S_OK;
}

HRESULT RenderToSurface::BeginScene(gpu::Surface* surface, const gpu::Viewport* viewport) {
  // A nested call would overwrite the saved state with the helper's own target.
  if (active_ || !surface) return gpu::InvalidCall;
  gpu::SurfaceDesc desc;
  if (Failed(surface->GetDesc(desc))) return gpu::InvalidCall;
  if (desc.width != width_ || desc.height != height_ || desc.format != format_ ||
      !(desc.usage & gpu::usage::RenderTarget)) {
    return gpu::InvalidCall;
  }
  device_.GetRenderTarget(0, &savedTarget_);
  device_.GetDepthStencilSurface(&savedDepth_);
  device_.GetViewport(savedViewport_);
  HRESULT hr = device_.SetRenderTarget(0, surface);
  // Null when created without a depth buffer, so the previous one does not stay bound.
  if (Succeeded(hr)) hr = device_.SetDepthStencilSurface(depth_.get());
  if (Succeeded(hr) && viewport) hr = device_.SetViewport(*viewport);
  if (Succeeded(hr)) hr = device_.BeginScene();
  // active_ is still false here, so a later EndScene is refused.
  if (Failed(hr)) {
    device_.SetRenderTarget(0, savedTarget_);
    device_.SetDepthStencilSurface(savedDepth_);
    device_.SetViewport(savedViewport_);
    return hr;
  }
  active_ = true;
  return S_OK;
}

HRESULT RenderToSurface::EndScene(std::uint32_t) {
  if (!active_) return gpu::InvalidCall;
  // The saved state is restored even if the device's EndScene fails.
  active_ = false;
  const HRESULT hr = device_.EndScene();
  device_.SetRenderTarget(0, savedTarget_);
  device_.SetDepthStencilSurface(savedDepth_);
  device_.SetViewport(savedViewport_);
  return hr;
}

}  // namespace platform::gfx
