// vyrSurface: draws a scene into a render-target texture of the texture pool, with a 16-bit depth buffer
// of its own. Like the pool's other default-memory objects it is released before a device reset
// (Invalidate) and rebuilt for the same texture afterwards (Restore).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/graphics_target.h"
#include "platform/system/result.h"

namespace platform::gpu {
class Surface;
}
namespace platform::gfx {
class RenderToSurface;
}

class vyrSurface {
 public:
  explicit vyrSurface(VYR* app);
  explicit vyrSurface(GraphicsTarget target);
  ~vyrSurface();
  vyrSurface(const vyrSurface&) = delete;
  vyrSurface& operator=(const vyrSurface&) = delete;

  // Takes the pool's render-target texture `index` (CreateRenderTarget) as the surface drawn into.
  HRESULT InitFromDynamicTexture(int index);
  // Redirects drawing into the texture and clears it and the depth buffer (to the clear colour and 1.0);
  // EndScene puts the device's own target back.
  HRESULT BeginScene();
  HRESULT EndScene();
  void SetClearColour(std::uint32_t argb) { clearColour_ = argb; }
  std::uint32_t GetClearColour() const { return clearColour_; }
  // Frees the helper and forgets the texture's surface; the texture itself stays the pool's.
  void Release();

  // Before a device reset: ends a scene still open and frees what lives in default device memory.
  void Invalidate();
  // After the reset: brings the pool's texture back when it was released and takes it again.
  HRESULT Restore();

  bool IsReady() const { return helper_ != nullptr; }
  int GetTextureIndex() const { return textureIndex_; }

 private:
  GraphicsTarget target_;
  std::unique_ptr<platform::gfx::RenderToSurface> helper_;
  platform::gpu::Surface* surface_ = nullptr;  // level 0 of the texture, owned by it
  int textureIndex_ = -1;
  std::uint32_t clearColour_ = 0;
};
