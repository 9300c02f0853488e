// Device-backed meshes: the CPU copy is edited, then sent whole to the vertex and index buffers.
#include "platform/gfx/mesh.h"

#include <cstring>

#include "platform/gfx/xfile.h"

namespace platform::gfx {

namespace {

// Keeps a mesh as editable arrays in memory and mirrors them into a device vertex and index buffer
// for drawing. Create checks the data, settles the index width and returns an object only once
// both buffers exist and are filled. Locks hand out CPU memory, never device memory; the matching
// unlock rebuilds what depends on the edit and uploads it. The attribute table links faces to the
// ids DrawSubset draws by, so edits to indices or ids must refresh it. File loading and the
// ready-made shapes all end in Create.
gpu::Pool PoolOf(std::uint32_t options, std::uint32_t managedBit, std::uint32_t systemBit) {
  if (options & managedBit) return gpu::Pool::Managed;
  if (options & systemBit) return gpu::Pool::SystemMem;
  return gpu::Pool::Default;
}

std::uint32_t UsageOf(std::uint32_t options, std::uint32_t writeOnlyBit, std::uint32_t dynamicBit) {
  // Vertex and index buffers have separate option bits, so the caller passes in the pair that
  // applies to its buffer.
  return ((options & writeOnlyBit) ? gpu::usage::WriteOnly : 0) |
         ((options & dynamicBit) ? gpu::usage::Dynamic : 0);
}

}  // namespace

Mesh::Mesh(gpu::Device& device, MeshData data, std::uint32_t options)
    : device_(device), data_(std::move(data)), options_(options) {}

Mesh::~Mesh() = default;

HRESULT Mesh::Create(gpu::Device& device, MeshData data, std::uint32_t options, std::unique_ptr<Mesh>& out) {
  out.reset();
  // Either side may ask for 32-bit indices. Both are brought into agreement before validation,
  // because buffer creation, uploads and locks go by the flag in the data.
  if (data.use32BitIndices) options |= meshopt::Use32Bit;
  data.use32BitIndices = (options & meshopt::Use32Bit) != 0;
  if (!IsValidMesh(data) || data.FaceCount() == 0) return E_INVALIDARG;
  // A table supplied with the data is kept; only an empty one is derived.
  if (data.attributeTable.empty()) BuildAttributeTable(data);
  std::unique_ptr<Mesh> mesh(new Mesh(device, std::move(data), options));
  if (const HRESULT hr = mesh->CreateBuffers(); Failed(hr)) return hr;
  // Handed over last, so a failed buffer creation or upload leaves out null and frees the
  // half-built mesh.
  out = std::move(mesh);
  return S_OK;
}

HRESULT Mesh::CreateBuffers() {
  const std::uint32_t vertexBytes = std::uint32_t(data_.vertices.size());
  HRESULT hr = device_.CreateVertexBuffer(
      vertexBytes, UsageOf(options_, meshopt::VbWriteOnly, meshopt::VbDynamic), data_.fvf,
      PoolOf(options_, meshopt::VbManaged, meshopt::VbSystemMem), vertices_);
  if (Failed(hr)) return hr;
  const bool wide = data_.use32BitIndices;
  // The CPU side holds 32-bit indices in both cases; only the device buffer shrinks. 36 indices
  // take 144 bytes wide or 72 narrow.
  hr = device_.CreateIndexBuffer(std::uint32_t(data_.indices.size() * (wide ? 4 : 2)),
                                 UsageOf(options_, meshopt::IbWriteOnly, meshopt::IbDynamic),
                                 wide ? gpu::fmt::Index32 : gpu::fmt::Index16,
                                 PoolOf(options_, meshopt::IbManaged, meshopt::IbSystemMem), indices_);
  if (Failed(hr)) return hr;
  if (Failed(hr = UploadVertices())) return hr;
  return UploadIndices();
}

HRESULT Mesh::UploadVertices() {
  void* bits = nullptr;
  if (const HRESULT hr = vertices_->Lock(0, 0, &bits, 0); Failed(hr)) return hr;
  // Copies the whole array, so its size must remain the one the buffer was created with.
  std::memcpy(bits, data_.vertices.data(), data_.vertices.size());
  return vertices_->Unlock();
}

HRESULT Mesh::UploadIndices() {
  void* bits = nullptr;
  if (const HRESULT hr = indices_->Lock(0, 0, &bits, 0); Failed(hr)) return hr;
  if (data_.use32BitIndices) {
    std::memcpy(bits, data_.indices.data(), data_.indices.size() * 4);
  } else {
    auto* narrow = static_cast<std::uint16_t*>(bits);
    // The cast keeps the low 16 bits, so a narrow mesh must hold no index above 65535: 65537 would
    // arrive as 1.
    for (std::size_t i = 0; i < data_.indices.size(); ++i) narrow[i] = std::uint16_t(data_.indices[i]);
  }
  return indices_->Unlock();
}

HRESULT Mesh::CloneMeshFvf(std::uint32_t options, std::uint32_t fvf, gpu::Device& device,
                           std::unique_ptr<Mesh>& out) const {
  out.reset();
  MeshData copy;
  if (!CloneMeshData(data_, fvf, copy)) return E_INVALIDARG;
  // The clone gets buffers of its own, on the given device and with the caller's options instead
  // of this mesh's.
  return Create(device, std::move(copy), options, out);
}

HRESULT Mesh::GenerateAdjacency(float epsilon, std::vector<std::uint32_t>& adjacency) const {
  // The qualified name is required: the member of the same name hides the free function.
  adjacency = platform::gfx::GenerateAdjacency(data_, epsilon);
  return S_OK;
}

HRESULT Mesh::ComputeNormals(const std::uint32_t* adjacency) {
  // A negative offset means the vertex format has no normal to write to.
  if (DescribeFvf(data_.fvf).normal < 0) return E_INVALIDARG;
  platform::gfx::ComputeNormals(data_, adjacency);
  return UploadVertices();
}

HRESULT Mesh::OptimizeInplace(std::uint32_t flags, const std::uint32_t* adjacencyIn,
                              std::vector<std::uint32_t>* adjacencyOut, std::vector<std::uint32_t>* faceRemap,
                              std::vector<std::uint32_t>* vertexRemap) {
  // Sorting rearranges the arrays that an open lock points into, and a later index unlock would
  // write its old order back over the sorted one.
  if (vertexLocked_ || indexLocked_ || attributeLocked_) return E_FAIL;
  std::vector<std::uint32_t> adjacency;
  // Three neighbour entries per face. The sort works on this copy, so the caller's array stays
  // unchanged.
  if (adjacencyIn) adjacency.assign(adjacencyIn, adjacencyIn + std::size_t(GetNumFaces()) * 3);
  // The three flags all select the same sort by attribute; no separate cache or strip ordering is
  // done here.
  const bool sort = flags & (meshopt::AttrSort | meshopt::VertexCache | meshopt::StripReorder);
  if (sort) {
    SortFacesByAttribute(data_, faceRemap, vertexRemap, adjacencyIn ? &adjacency : nullptr);
  } else {
    // Nothing moves: the remaps are the identity.
    if (faceRemap) {
      faceRemap->resize(GetNumFaces());
      for (std::uint32_t i = 0; i < GetNumFaces(); ++i) (*faceRemap)[i] = i;
    }
    if (vertexRemap) {
      vertexRemap->resize(GetNumVertices());
      for (std::uint32_t i = 0; i < GetNumVertices(); ++i) (*vertexRemap)[i] = i;
    }
    BuildAttributeTable(data_);
  }
  // Supplied adjacency is returned after following the sort; without it, adjacency is generated
  // from the final data with a tolerance of 0.
  if (adjacencyOut) *adjacencyOut = adjacencyIn ? adjacency : platform::gfx::GenerateAdjacency(data_, 0.0f);
  if (const HRESULT hr = UploadVertices(); Failed(hr)) return hr;
  return UploadIndices();
}

// Draws each non-empty range carrying the id, since after an attribute edit one id may be spread
// over several ranges.
HRESULT Mesh::DrawSubset(std::uint32_t attribId) {
  bool any = false;
  for (const AttributeRange& range : data_.attributeTable)
    any |= range.attribId == attribId && range.faceCount;
  // Leaves before any device state is changed; an id without faces is not an error.
  if (!any) return S_OK;
  HRESULT hr = device_.SetFvf(data_.fvf);
  if (Succeeded(hr)) hr = device_.SetStreamSource(0, vertices_.get(), 0, data_.stride);
  if (Succeeded(hr)) hr = device_.SetIndices(indices_.get());
  for (const AttributeRange& range : data_.attributeTable) {
    if (Failed(hr)) break;
    if (range.attribId != attribId || range.faceCount == 0) continue;
    // faceStart counts triangles while the device expects an index position, so face 10 starts at
    // index 30.
    hr = device_.DrawIndexedPrimitive(gpu::PrimitiveType::TriangleList, 0, range.vertexStart,
                                      range.vertexCount, range.faceStart * 3, range.faceCount);
  }
  return hr;
}

HRESULT Mesh::LockVertexBuffer(std::uint32_t flags, void** data) {
  // One lock at a time. A second would overwrite the read-only flag that the first unlock depends
  // on.
  if (!data || vertexLocked_) return E_FAIL;
  vertexLocked_ = true;
  vertexReadOnly_ = (flags & gpu::lock::ReadOnly) != 0;
  *data = data_.vertices.data();
  return S_OK;
}

HRESULT Mesh::UnlockVertexBuffer() {
  if (!vertexLocked_) return E_FAIL;
  // Cleared before the upload, so a failed upload does not leave the mesh locked. A read-only lock
  // skips the upload, and anything written under it stays in the CPU copy alone.
  vertexLocked_ = false;
  return vertexReadOnly_ ? S_OK : UploadVertices();
}

HRESULT Mesh::LockIndexBuffer(std::uint32_t flags, void** data) {
  if (!data || indexLocked_) return E_FAIL;
  indexLocked_ = true;
  indexReadOnly_ = (flags & gpu::lock::ReadOnly) != 0;
  if (data_.use32BitIndices) {
    *data = data_.indices.data();
    return S_OK;
  }
  // Callers of a narrow mesh expect 16-bit indices, so they edit a packed scratch copy in which
  // index i takes bytes 2i and 2i + 1.
  indexLock_.resize(data_.indices.size() * 2);
  for (std::size_t i = 0; i < data_.indices.size(); ++i) {
    const std::uint16_t v = std::uint16_t(data_.indices[i]);
    std::memcpy(&indexLock_[i * 2], &v, 2);
  }
  *data = indexLock_.data();
  return S_OK;
}

HRESULT Mesh::UnlockIndexBuffer() {
  if (!indexLocked_) return E_FAIL;
  indexLocked_ = false;
  if (indexReadOnly_) return S_OK;
  // Widens the edited scratch values back into the CPU array. This must come before the range
  // check, which reads that array.
  if (!data_.use32BitIndices) {
    for (std::size_t i = 0; i < data_.indices.size(); ++i) {
      std::uint16_t v;
      std::memcpy(&v, &indexLock_[i * 2], 2);
      data_.indices[i] = v;
    }
  }
  // Indices past the vertices would make the device read outside the buffer: clamp them to vertex 0.
  const std::uint32_t count = data_.VertexCount();
  for (std::uint32_t& index : data_.indices) {
    if (index >= count) index = 0;
  }
  // The table also holds the vertex range passed to each draw, which edited indices may have
  // outgrown.
  BuildAttributeTable(data_);
  return UploadIndices();
}

// The ids live in CPU memory only, so unlike the other two locks this one leads to no upload.
HRESULT Mesh::LockAttributeBuffer(std::uint32_t flags, std::uint32_t** data) {
  if (!data || attributeLocked_) return E_FAIL;
  attributeLocked_ = true;
  attributeReadOnly_ = (flags & gpu::lock::ReadOnly) != 0;
  *data = data_.attributes.data();
  return S_OK;
}

HRESULT Mesh::UnlockAttributeBuffer() {
  if (!attributeLocked_) return E_FAIL;
  attributeLocked_ = false;
  // The table follows the ids as they now lie, until OptimizeInplace groups them again.
  if (!attributeReadOnly_) BuildAttributeTable(data_);
  return S_OK;
}

HRESULT ComputeNormals(Mesh& mesh, const std::uint32_t* adjacency) {
  return mesh.ComputeNormals(adjacency);
}

HRESULT LoadMeshFromX(const std::string& path, std::uint32_t options, gpu::Device& device,
                      std::vector<MeshMaterial>* materials, std::unique_ptr<Mesh>& out, std::string* error) {
  out.reset();
  XMesh x;
  // The qualified call picks the overload that fills an XMesh, which parses the file without
  // needing a device.
  if (const HRESULT hr = platform::gfx::LoadMeshFromX(path, x, error); Failed(hr)) return hr;
  const HRESULT hr = Mesh::Create(device, std::move(x.mesh), options, out);
  if (Failed(hr)) {
    if (error) *error = "the device refused the mesh buffers";
    return hr;
  }
  // Handed over only on success, so a failed load leaves the caller's materials as they were.
  if (materials) *materials = std::move(x.materials);
  return S_OK;
}

namespace {

HRESULT MakeShape(gpu::Device& device, MeshData data, std::unique_ptr<Mesh>& out) {
  out.reset();
  // A generator that yields no faces is reported as an invalid argument.
  if (data.FaceCount() == 0) return E_INVALIDARG;
  return Mesh::Create(device, std::move(data), meshopt::Managed, out);
}

}  // namespace

HRESULT CreateSphere(gpu::Device& device, float radius, std::uint32_t slices, std::uint32_t stacks,
                     std::unique_ptr<Mesh>& out) {
  return MakeShape(device, CreateSphereData(radius, slices, stacks), out);
}

HRESULT CreateBox(gpu::Device& device, float width, float height, float depth, std::unique_ptr<Mesh>& out) {
  return MakeShape(device, CreateBoxData(width, height, depth), out);
}

HRESULT CreateTeapot(gpu::Device& device, std::unique_ptr<Mesh>& out) {
  return MakeShape(device, CreateTeapotData(), out);
}

}  // namespace platform::gfx
