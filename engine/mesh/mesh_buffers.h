// Device copies of a mesh's 32-byte vertices and 16-bit indices (managed pool, so they survive a
// device reset), and the indexed draw of one MeshPart from them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/mesh/mesh_records.h"
#include "platform/gpu/device.h"

class MeshBuffers {
 public:
  // Creates the buffers when there are none and fills them; false when the device refuses.
  bool Upload(platform::gpu::Device& device, const std::vector<MeshVertex>& vertices,
              const std::vector<std::uint16_t>& indices);
  bool Ready() const { return vertices_ != nullptr; }
  // Sets the vertex format, stream 0 and the indices.
  bool Bind(platform::gpu::Device& device) const;
  // One indexed triangle-list draw; the part's vertex count, or 0 when the draw fails.
  int DrawPart(platform::gpu::Device& device, const MeshPart& part) const;
  void Release();

 private:
  std::unique_ptr<platform::gpu::VertexBuffer> vertices_;
  std::unique_ptr<platform::gpu::IndexBuffer> indices_;
};

// Sets a material's colours on the device (textures are the texture pool's business).
void SetMaterialColours(platform::gpu::Device& device, const Material& material);
