// What the mesh classes need from the application: the run log, the texture pool and the millisecond
// clock. The application object provides it; tools and tests may provide their own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system/math_types.h"

namespace platform::gpu {
class Device;
}
struct Material;

class MeshHost {
 public:
  virtual ~MeshHost() = default;

  // Log records: an item, and groups that indent the items written between them.
  virtual void Item(const std::string& text) = 0;
  virtual void BeginGroup(const std::string& title) = 0;
  virtual void EndGroup() = 0;

  // A texture-pool index for the image file `name` (-1 when it cannot be loaded), and the name a pool
  // index was loaded under (empty for -1 or an unknown index).
  virtual int LoadTexture(const std::string& name, ArgbColor colorKey, int mipLevels) = 0;
  virtual std::string TextureName(int index) = 0;

  // The application's millisecond clock.
  virtual std::uint32_t Milliseconds() = 0;

  // The device meshes draw on; none in programs that only read and write mesh files.
  virtual platform::gpu::Device* GetDevice() { return nullptr; }
  // Makes `material` current for the next draw: its colours, and its texture slots through the
  // texture pool. The default sets the colours only.
  virtual void ApplyMaterial(const Material& material);
};
