// Device buffers for the engine's own meshes.
#include "engine/mesh/mesh_buffers.h"

#include <cstring>

#include "engine/mesh/mesh_host.h"

namespace gpu = platform::gpu;

// Buffers already held are dropped first, so a failed or empty upload leaves none behind. Ready()
// looks at the vertex buffer alone, so a failure on the index side must release both; otherwise a
// mesh without indices would count as ready.
bool MeshBuffers::Upload(gpu::Device& device, const std::vector<MeshVertex>& vertices,
                         const std::vector<std::uint16_t>& indices) {
  Release();
  if (vertices.empty() || indices.empty()) return false;
  const auto vertexBytes = static_cast<std::uint32_t>(vertices.size() * sizeof(MeshVertex));
  const auto indexBytes = static_cast<std::uint32_t>(indices.size() * sizeof(std::uint16_t));
  void* data = nullptr;
  // The || runs Lock only once creation has succeeded, so vertices_ is set when it is
  // dereferenced.
  if (Failed(device.CreateVertexBuffer(vertexBytes, gpu::usage::WriteOnly, MeshVertexFormat,
                                       gpu::Pool::Managed, vertices_)) ||
      Failed(vertices_->Lock(0, 0, &data, 0))) {
    Release();
    return false;
  }
  std::memcpy(data, vertices.data(), vertexBytes);
  vertices_->Unlock();
  if (Failed(device.CreateIndexBuffer(indexBytes, gpu::usage::WriteOnly, gpu::fmt::Index16,
                                      gpu::Pool::Managed, indices_)) ||
      Failed(indices_->Lock(0, 0, &data, 0))) {
    Release();
    return false;
  }
  std::memcpy(data, indices.data(), indexBytes);
  indices_->Unlock();
  return true;
}

// Must succeed before DrawPart, which sets no format or buffers itself. The chain stops at the
// first call the device refuses.
bool MeshBuffers::Bind(gpu::Device& device) const {
  if (!Ready()) return false;
  return Succeeded(device.SetFvf(MeshVertexFormat)) &&
         Succeeded(device.SetStreamSource(0, vertices_.get(), 0, sizeof(MeshVertex))) &&
         Succeeded(device.SetIndices(indices_.get()));
}

int MeshBuffers::DrawPart(gpu::Device& device, const MeshPart& part) const {
  if (!Ready() || part.faceCount == 0) return 0;
  // firstFace counts triangles while the device wants an index position: firstFace 10 starts at
  // index 30. The device adds baseVertex to each index, which lets 16-bit indices reach vertices
  // beyond 65,535.
  const HRESULT hr = device.DrawIndexedPrimitive(gpu::PrimitiveType::TriangleList,
                                                 static_cast<std::int32_t>(part.baseVertex), part.lowestIndex,
                                                 part.vertexCount, part.firstFace * 3, part.faceCount);
  return Succeeded(hr) ? static_cast<int>(part.vertexCount) : 0;
}

void MeshBuffers::Release() {
  vertices_.reset();
  indices_.reset();
}

void SetMaterialColours(gpu::Device& device, const Material& material) {
  gpu::DeviceMaterial m;
  m.diffuse = material.diffuse;
  m.ambient = material.ambient;
  m.specular = material.specular;
  m.emissive = material.emissive;
  m.power = material.power;
  device.SetMaterial(m);
}

// With no device, as GetDevice returns by default, this does nothing.
void MeshHost::ApplyMaterial(const Material& material) {
  if (gpu::Device* device = GetDevice()) SetMaterialColours(*device, material);
}
