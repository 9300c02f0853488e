// Drawing a scene into a surface (a render-target texture level) with a depth buffer of its own, then
// putting the device's own target, depth buffer and viewport back. Stands in for the utility library's
// render-to-surface helper. Does not resolve multisampling or rebuild mip levels of the target.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/device.h"

namespace platform::gfx {

class RenderToSurface {
 public:
  // Surfaces drawn into must have this size and format; the depth buffer is made now when asked for.
  static HRESULT Create(gpu::Device& device, std::uint32_t width, std::uint32_t height, gpu::Format format,
                        bool depthStencil, gpu::Format depthFormat, std::unique_ptr<RenderToSurface>& out);
  ~RenderToSurface();
  RenderToSurface(const RenderToSurface&) = delete;
  RenderToSurface& operator=(const RenderToSurface&) = delete;

  // Redirects drawing into `surface` (viewport: the whole surface unless given) and begins a scene.
  HRESULT BeginScene(gpu::Surface* surface, const gpu::Viewport* viewport);
  // Ends the scene and restores the previous target, depth buffer and viewport. The filter is accepted
  // for the callers' sake; the target's other levels are left as they are.
  HRESULT EndScene(std::uint32_t mipFilter);
  bool InScene() const { return active_; }
  gpu::Surface* GetDepthSurface() const { return depth_.get(); }

 private:
  RenderToSurface(gpu::Device& device, std::uint32_t width, std::uint32_t height, gpu::Format format);

  gpu::Device& device_;
  std::uint32_t width_, height_;
  gpu::Format format_;
  std::unique_ptr<gpu::Surface> depth_;
  bool active_ = false;
  gpu::Surface* savedTarget_ = nullptr;
  gpu::Surface* savedDepth_ = nullptr;
  gpu::Viewport savedViewport_;
};

}  // namespace platform::gfx
