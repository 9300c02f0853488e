// VertexBuffer: creation, locking, drawing and release at device loss.
#include "engine/graphics/vertex_buffer.h"

#include <cstring>

#include "engine/frame/vyr.h"
#include "platform/gpu/device.h"

namespace gpu = platform::gpu;

// Keeps quad vertices in a device buffer and draws them with one texture from the pool. The
// target's device and pool are taken once, when the object is built. Create makes and fills the
// buffer, Draw and Lock work only while it is present, and Invalidate gives it up until the next
// Create. Usage and pool settings take effect at the next Create.
GraphicsTarget TargetOf(VYR* app) {
  GraphicsTarget target;
  if (app) {
    target.device = app->GetDevice();
    target.pool = app;
  }
  return target;
}

VertexBuffer::VertexBuffer(VYR* app) : target_(TargetOf(app)) {}
VertexBuffer::VertexBuffer(GraphicsTarget target) : target_(target) {}
VertexBuffer::~VertexBuffer() = default;

bool VertexBuffer::Create(std::uint32_t vertexCount, std::uint32_t primitiveCount,
                          const QuadVertex* vertices) {
  // The old state is cleared first, so a failure at a later step leaves an object that Draw and
  // Lock refuse to use.
  buffer_.reset();
  created_ = false;
  lost_ = true;
  if (!target_.device || vertexCount == 0) return false;
  const std::uint32_t bytes = vertexCount * static_cast<std::uint32_t>(sizeof(QuadVertex));
  if (Failed(target_.device->CreateVertexBuffer(bytes, usage_, QuadVertexFormat, pool_, buffer_)) ||
      !buffer_) {
    buffer_.reset();
    return false;
  }
  void* memory = nullptr;
  if (Failed(buffer_->Lock(0, 0, &memory, 0)) || !memory) {
    buffer_.reset();
    return false;
  }
  // With null vertices the buffer is still created, but its contents are unset until the caller
  // writes them through Lock.
  if (vertices) std::memcpy(memory, vertices, bytes);
  buffer_->Unlock();
  vertexCount_ = vertexCount;
  primitiveCount_ = primitiveCount;
  created_ = true;
  lost_ = false;
  return true;
}

void VertexBuffer::Draw(std::uint32_t firstVertex, int primitiveCount) {
  if (!created_ || lost_ || !buffer_ || !target_.device) return;
  if (target_.pool) target_.pool->SetTexture(texture_, 0);
  gpu::Device& d = *target_.device;
  d.SetFvf(QuadVertexFormat);
  d.SetStreamSource(0, buffer_.get(), 0, sizeof(QuadVertex));
  // A negative count selects the stored one; 0 is passed on as 0.
  d.DrawPrimitive(primitiveType_, firstVertex,
                  primitiveCount < 0 ? primitiveCount_ : static_cast<std::uint32_t>(primitiveCount));
}

void* VertexBuffer::Lock(std::uint32_t offset, std::uint32_t size) {
  if (lost_ || !buffer_) return nullptr;
  void* memory = nullptr;
  if (Failed(buffer_->Lock(offset, size, &memory, lockFlags_))) return nullptr;
  return memory;
}

void VertexBuffer::Unlock() {
  if (buffer_) buffer_->Unlock();
}

void VertexBuffer::Invalidate() {
  if (pool_ == gpu::Pool::Managed) return;
  // created_ stays true here, so lost_ is what stops Draw until Create runs again.
  lost_ = true;
  buffer_.reset();
}
