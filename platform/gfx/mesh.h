// Triangle meshes in device vertex and index buffers, drawn subset by subset, with the operations the
// engine runs on them: cloning to another vertex format, adjacency, normals, sorting faces by subset;
// and the loaders that make them: .x files and the sphere, box and teapot shapes.
// Stands in for the utility library's mesh object. The CPU copy (MeshData) is the master; locks hand
// it out and unlocks send it to the device. No progressive or skinned meshes, no vertex-cache reordering.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/mesh_data.h"
#include "platform/gpu/device.h"

namespace platform::gfx {

// Mesh creation options (historical values).
namespace meshopt {
inline constexpr std::uint32_t Use32Bit = 0x001;
inline constexpr std::uint32_t VbSystemMem = 0x010;
inline constexpr std::uint32_t VbManaged = 0x020;
inline constexpr std::uint32_t VbWriteOnly = 0x040;
inline constexpr std::uint32_t VbDynamic = 0x080;
inline constexpr std::uint32_t IbSystemMem = 0x100;
inline constexpr std::uint32_t IbManaged = 0x200;
inline constexpr std::uint32_t IbWriteOnly = 0x400;
inline constexpr std::uint32_t IbDynamic = 0x800;
inline constexpr std::uint32_t Managed = VbManaged | IbManaged;
inline constexpr std::uint32_t SystemMem = VbSystemMem | IbSystemMem;
// OptimizeInplace flags.
inline constexpr std::uint32_t Compact = 0x01000000;
inline constexpr std::uint32_t AttrSort = 0x02000000;
inline constexpr std::uint32_t VertexCache = 0x04000000;
inline constexpr std::uint32_t StripReorder = 0x08000000;
inline constexpr std::uint32_t IgnoreVerts = 0x10000000;
}  // namespace meshopt

class Mesh {
 public:
  // Copies the data into new device buffers; 16-bit indices unless asked for 32 bits or the mesh
  // needs them (then Use32Bit is added to the options).
  static HRESULT Create(gpu::Device& device, MeshData data, std::uint32_t options,
                        std::unique_ptr<Mesh>& out);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  std::uint32_t GetNumFaces() const { return data_.FaceCount(); }
  std::uint32_t GetNumVertices() const { return data_.VertexCount(); }
  std::uint32_t GetFvf() const { return data_.fvf; }
  std::uint32_t GetNumBytesPerVertex() const { return data_.stride; }
  std::uint32_t GetOptions() const { return options_; }
  const MeshData& Data() const { return data_; }
  gpu::Device& GetDevice() const { return device_; }
  gpu::VertexBuffer* GetVertexBuffer() const { return vertices_.get(); }
  gpu::IndexBuffer* GetIndexBuffer() const { return indices_.get(); }

  // A new mesh with the same faces in another vertex format (see CloneMeshData).
  HRESULT CloneMeshFvf(std::uint32_t options, std::uint32_t fvf, gpu::Device& device,
                       std::unique_ptr<Mesh>& out) const;
  HRESULT GenerateAdjacency(float epsilon, std::vector<std::uint32_t>& adjacency) const;
  // Recomputes the normals (see platform/gfx/mesh_data.h) and sends them to the device.
  HRESULT ComputeNormals(const std::uint32_t* adjacency);
  // With AttrSort (or any stronger ordering flag) groups faces by subset and rebuilds the attribute table;
  // the other flags ask for nothing more here. Adjacency in is carried to adjacency out.
  HRESULT OptimizeInplace(std::uint32_t flags, const std::uint32_t* adjacencyIn,
                          std::vector<std::uint32_t>* adjacencyOut, std::vector<std::uint32_t>* faceRemap,
                          std::vector<std::uint32_t>* vertexRemap);
  // Draws the faces of one subset with the current device states; a subset with no faces draws nothing.
  HRESULT DrawSubset(std::uint32_t attribId);
  const std::vector<AttributeRange>& GetAttributeTable() const { return data_.attributeTable; }

  // Locks hand out the CPU copy (vertices in the mesh's format; indices as 16- or 32-bit values; one
  // subset id per face); unlocking sends it to the device. ReadOnly locks send nothing.
  HRESULT LockVertexBuffer(std::uint32_t flags, void** data);
  HRESULT UnlockVertexBuffer();
  HRESULT LockIndexBuffer(std::uint32_t flags, void** data);
  HRESULT UnlockIndexBuffer();
  HRESULT LockAttributeBuffer(std::uint32_t flags, std::uint32_t** data);
  HRESULT UnlockAttributeBuffer();

 private:
  Mesh(gpu::Device& device, MeshData data, std::uint32_t options);
  HRESULT CreateBuffers();
  HRESULT UploadVertices();
  HRESULT UploadIndices();

  gpu::Device& device_;
  MeshData data_;
  std::uint32_t options_;
  std::unique_ptr<gpu::VertexBuffer> vertices_;
  std::unique_ptr<gpu::IndexBuffer> indices_;
  std::vector<std::uint8_t> indexLock_;  // the index values in the buffer's width while locked
  bool vertexLocked_ = false, indexLocked_ = false, attributeLocked_ = false;
  bool vertexReadOnly_ = false, indexReadOnly_ = false, attributeReadOnly_ = false;
};

// Recomputes a mesh's normals from its faces (and adjacency, when given).
HRESULT ComputeNormals(Mesh& mesh, const std::uint32_t* adjacency);

// A .x file as one mesh with one subset per material; `materials` receives the materials (texture file
// names as written). A missing or damaged file is a failure result with the reason in `error`.
HRESULT LoadMeshFromX(const std::string& path, std::uint32_t options, gpu::Device& device,
                      std::vector<MeshMaterial>* materials, std::unique_ptr<Mesh>& out,
                      std::string* error = nullptr);

// Shapes with positions and normals in the managed pool.
HRESULT CreateSphere(gpu::Device& device, float radius, std::uint32_t slices, std::uint32_t stacks,
                     std::unique_ptr<Mesh>& out);
HRESULT CreateBox(gpu::Device& device, float width, float height, float depth, std::unique_ptr<Mesh>& out);
HRESULT CreateTeapot(gpu::Device& device, std::unique_ptr<Mesh>& out);

}  // namespace platform::gfx
