// TriangleBatch: streams screen-space quad vertices through one dynamic default-pool buffer, drawing
// whenever the buffer fills. Its owner calls Invalidate at device loss and Create after the reset.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/vertex_buffer.h"

class TriangleBatch {
 public:
  TriangleBatch(VYR* app, std::uint32_t maxTriangles,
                platform::gpu::PrimitiveType type = platform::gpu::PrimitiveType::TriangleList);
  TriangleBatch(GraphicsTarget target, std::uint32_t maxTriangles,
                platform::gpu::PrimitiveType type = platform::gpu::PrimitiveType::TriangleList);
  ~TriangleBatch();
  TriangleBatch(const TriangleBatch&) = delete;
  TriangleBatch& operator=(const TriangleBatch&) = delete;

  bool Create();
  void Invalidate();
  void SetTexture(int index) { texture_ = index; }
  // Copies the vertices into the buffer, drawing each time it fills and once at the end.
  void Submit(const QuadVertex* vertices, std::uint32_t count);
  // Draws n primitives of the batch's type from vertex 0.
  void DrawTriangles(std::uint32_t n);

  std::uint32_t GetMaxTriangles() const { return maxTriangles_; }
  std::uint32_t GetMaxVertices() const { return maxTriangles_ * 3; }
  bool HasBuffer() const { return buffer_ != nullptr; }

 private:
  bool LockAll();

  GraphicsTarget target_;
  std::uint32_t maxTriangles_;
  std::uint32_t vertexCount_ = 0;
  int texture_ = -1;
  std::unique_ptr<platform::gpu::VertexBuffer> buffer_;
  QuadVertex* locked_ = nullptr;
  platform::gpu::PrimitiveType type_;
};
