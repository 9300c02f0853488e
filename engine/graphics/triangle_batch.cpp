// TriangleBatch: the dynamic buffer and the fill-and-draw loop.
#include "engine/graphics/triangle_batch.h"

#include "engine/frame/vyr.h"
#include "engine/graphics/texture_pool.h"
#include "platform/gpu/device.h"

namespace gpu = platform::gpu;

// Draws vertex lists of arbitrary length through one buffer of fixed size. Submit locks the
// buffer, copies vertices until it is full, unlocks it and hands over to DrawTriangles, then locks
// again for the rest. The buffer is made by Create, or by the first Submit that finds none, and
// Invalidate drops it. locked_ is non-null only while the buffer is mapped, and Submit unlocks
// before it draws.
TriangleBatch::TriangleBatch(VYR* app, std::uint32_t maxTriangles, gpu::PrimitiveType type)
    : TriangleBatch(TargetOf(app), maxTriangles, type) {}

// A size of 0 becomes 1, so the buffer holds at least three vertices and the full test in Submit
// can be met.
TriangleBatch::TriangleBatch(GraphicsTarget target, std::uint32_t maxTriangles, gpu::PrimitiveType type)
    : target_(target), maxTriangles_(maxTriangles == 0 ? 1 : maxTriangles), type_(type) {}

TriangleBatch::~TriangleBatch() {
  Invalidate();
}

bool TriangleBatch::Create() {
  Invalidate();
  if (!target_.device) return false;
  const std::uint32_t bytes = GetMaxVertices() * static_cast<std::uint32_t>(sizeof(QuadVertex));
  if (Failed(target_.device->CreateVertexBuffer(bytes, gpu::usage::Dynamic | gpu::usage::WriteOnly,
                                                QuadVertexFormat, gpu::Pool::Default, buffer_))) {
    buffer_.reset();
    return false;
  }
  return buffer_ != nullptr;
}

void TriangleBatch::Invalidate() {
  // A buffer still mapped is unlocked before it is released.
  if (locked_ && buffer_) buffer_->Unlock();
  locked_ = nullptr;
  buffer_.reset();
}

bool TriangleBatch::LockAll() {
  void* memory = nullptr;
  if (Failed(buffer_->Lock(0, 0, &memory, gpu::lock::Discard)) || !memory) {
    locked_ = nullptr;
    return false;
  }
  locked_ = static_cast<QuadVertex*>(memory);
  return true;
}

void TriangleBatch::Submit(const QuadVertex* vertices, std::uint32_t count) {
  if (!buffer_ && !Create()) return;
  if (locked_) {
    buffer_->Unlock();
    locked_ = nullptr;
  }
  if (!LockAll()) return;
  std::uint32_t n = 0;
  const std::uint32_t maxVertices = GetMaxVertices();
  for (std::uint32_t i = 0; i < count; ++i) {
    locked_[n++] = vertices[i];
    if (n == maxVertices) {
      buffer_->Unlock();
      locked_ = nullptr;
      DrawTriangles(maxTriangles_);
      n = 0;
      // Locks again only if vertices remain. With room for 6 vertices, 9 give one draw of 2
      // triangles and one of 1, while 12 give two full draws and no third lock.
      if (i + 1 < count && !LockAll()) return;
    }
  }
  if (locked_) {
    buffer_->Unlock();
    locked_ = nullptr;
    if (n > 0) DrawTriangles(n / 3);
  }
  vertexCount_ = n;
}

void TriangleBatch::DrawTriangles(std::uint32_t n) {
  if (!buffer_ || !target_.device) return;
  if (target_.pool) target_.pool->SetTexture(texture_, 0);
  gpu::Device& d = *target_.device;
  d.SetFvf(QuadVertexFormat);
  d.SetStreamSource(0, buffer_.get(), 0, sizeof(QuadVertex));
  d.DrawPrimitive(type_, 0, n);
}
