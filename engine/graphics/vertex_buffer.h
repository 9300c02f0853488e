// VertexBuffer: a static buffer of lit, coloured, textured quad vertices drawn with one texture-pool
// texture (console background, sky, fader, game quads). Default-pool buffers are released by
// Invalidate and drawn again only after the next Create; managed ones survive.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/graphics_target.h"
#include "platform/gpu/types.h"

namespace platform::gpu {
class Device;
class VertexBuffer;
}  // namespace platform::gpu

// Position, normal, ARGB colour and one texture coordinate pair; vertex format 0x152.
struct QuadVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = -1;
  std::uint32_t color = 0xFFFFFFFFu;
  float u = 0, v = 0;
};
static_assert(sizeof(QuadVertex) == 36, "quad vertices are 36 bytes");

inline constexpr std::uint32_t QuadVertexFormat = 0x152;

class VertexBuffer {
 public:
  explicit VertexBuffer(VYR* app);
  explicit VertexBuffer(GraphicsTarget target);
  ~VertexBuffer();
  VertexBuffer(const VertexBuffer&) = delete;
  VertexBuffer& operator=(const VertexBuffer&) = delete;

  // Replaces any old buffer with one holding the vertices; false when creation or locking fails.
  bool Create(std::uint32_t vertexCount, std::uint32_t primitiveCount, const QuadVertex* vertices);
  // primitiveCount -1: the stored count. Nothing while not created or lost.
  void Draw(std::uint32_t firstVertex = 0, int primitiveCount = -1);
  // Memory of the buffer (none while lost); size 0 locks to the end.
  void* Lock(std::uint32_t offset, std::uint32_t size);
  void Unlock();
  // Default-pool buffers are released and marked lost; managed ones stay.
  void Invalidate();

  void SetUsage(std::uint32_t usage) { usage_ = usage; }
  void SetPool(platform::gpu::Pool pool) { pool_ = pool; }
  void SetLockFlags(std::uint32_t flags) { lockFlags_ = flags; }
  void SetTexture(int index) { texture_ = index; }
  int GetTexture() const { return texture_; }
  void SetPrimitiveType(platform::gpu::PrimitiveType type) { primitiveType_ = type; }
  std::uint32_t GetVertexCount() const { return vertexCount_; }
  std::uint32_t GetPrimitiveCount() const { return primitiveCount_; }
  bool IsCreated() const { return created_; }
  bool IsLost() const { return lost_; }

 private:
  GraphicsTarget target_;
  platform::gpu::PrimitiveType primitiveType_ = platform::gpu::PrimitiveType::TriangleStrip;
  std::uint32_t vertexCount_ = 0, primitiveCount_ = 0;
  std::unique_ptr<platform::gpu::VertexBuffer> buffer_;
  std::uint32_t usage_ = platform::gpu::usage::WriteOnly;
  std::uint32_t lockFlags_ = 0x810;
  platform::gpu::Pool pool_ = platform::gpu::Pool::Managed;
  int texture_ = -1;
  bool created_ = false;
  bool lost_ = true;
};
