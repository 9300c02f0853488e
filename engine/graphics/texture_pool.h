// The texture pool: textures loaded by name, shared by index, reloaded after device loss.
// (Placeholder with the operations the application object calls; the service replaces it.)
#pragma once

#include <cstdint>

class VYR;

class vyrTexPool {
 public:
  vyrTexPool() = default;
  virtual ~vyrTexPool() = default;

  // After device creation: remembers the application (and the device's texture memory).
  void Attach(VYR* app) { texApp_ = app; }
  // Image and mip filter codes used by later loads.
  void SetFilters(int imageFilter, int mipFilter) {
    imageFilter_ = imageFilter;
    mipFilter_ = mipFilter;
  }
  // An index, or -1 when the texture cannot be loaded.
  int LoadTexture(const char* /*name*/) { return -1; }
  // Binds an entry to a stage; -1 leaves the stage empty.
  void SetTexture(int /*index*/, unsigned /*stage*/) {}
  // Releases every texture that does not survive a device reset.
  void Invalidate() {}
  // Deletes every entry.
  void Clear() {}
  // Bytes of texture memory the device reported at Attach.
  std::uint32_t GetTextureMemory() const { return textureMemory_; }

 protected:
  VYR* texApp_ = nullptr;
  int imageFilter_ = 1;
  int mipFilter_ = 1;
  std::uint32_t textureMemory_ = 0;
};
