// vyrMesh: loading .x models and shapes into the 32-byte vertex layout, and drawing them.
#include "engine/graphics/mesh.h"

#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/frame/vyr.h"
#include "engine/graphics/texture_pool.h"
#include "platform/gfx/math.h"
#include "platform/gfx/mesh.h"
#include "platform/gpu/device.h"

namespace gpu = platform::gpu;
namespace gfx = platform::gfx;

namespace {

// Copies the colours and power only; textures are bound separately by the callers.
gpu::DeviceMaterial DeviceMaterialOf(const Material& m) {
  gpu::DeviceMaterial d;
  d.diffuse = m.diffuse;
  d.ambient = m.ambient;
  d.specular = m.specular;
  d.emissive = m.emissive;
  d.power = m.power;
  return d;
}

}  // namespace

// Goes through every texture slot, so nothing bound by an earlier draw stays in one of them.
// Without a pool the indices cannot be resolved, and the slots are emptied instead.
void ApplyMaterial(const GraphicsTarget& target, const Material& material) {
  if (!target.device) return;
  for (int i = 0; i < MaterialTextureSlots; ++i) {
    if (target.pool) {
      target.pool->SetTexture(material.textures[i], static_cast<unsigned>(i));
    } else {
      target.device->SetTexture(static_cast<unsigned>(i), nullptr);
    }
  }
  target.device->SetMaterial(DeviceMaterialOf(material));
}

vyrMesh::vyrMesh(VYR* app) : app_(app), target_(TargetOf(app)) {}
vyrMesh::vyrMesh(GraphicsTarget target) : target_(target) {}
vyrMesh::~vyrMesh() {
  Release();
}

// Leaves kind_ and the stored creation parameters alone, because Reload rebuilds from them.
void vyrMesh::Release() {
  mesh_.reset();
  materials_.clear();
}

std::uint32_t vyrMesh::GetFaceCount() const {
  return mesh_ ? mesh_->GetNumFaces() : 0;
}

// The names are stored before anything can fail, so Reload can try again after a missing device or
// a refused file. mesh_ is set only at the very end, so a failed load leaves nothing to draw.
bool vyrMesh::Load(const std::string& fileName, const std::string& texturePath) {
  Release();
  kind_ = Kind::File;
  fileName_ = fileName;
  texturePath_ = texturePath;
  if (!target_.device) return false;

  std::vector<gfx::MeshMaterial> loaded;
  std::unique_ptr<gfx::Mesh> raw;
  std::string error;
  if (Failed(gfx::LoadMeshFromX(fileName, gfx::meshopt::Managed, *target_.device, &loaded, raw, &error)) ||
      !raw) {
    // app_ is not set by the GraphicsTarget constructor; such a mesh reports failure through the
    // return value alone.
    if (app_) app_->Item("Model refused: " + EscapeHtml(fileName) + ": " + EscapeHtml(error));
    return false;
  }

  gpu::Caps caps;
  // If the capabilities cannot be read, the device counts as having no mipmaps.
  const bool mipmaps =
      Succeeded(target_.device->GetDeviceCaps(caps)) && (caps.textureCaps & gpu::texcaps::MipMap) != 0;
  materials_.reserve(loaded.size());
  // Each source material yields one entry, textured or not, because Draw uses the index in
  // materials_ as the subset number.
  for (const gfx::MeshMaterial& source : loaded) {
    Material m;
    m.diffuse = source.diffuse;
    m.ambient = source.diffuse;
    m.specular = source.specular;
    m.emissive = source.emissive;
    m.power = source.power;
    if (!source.textureFilename.empty() && target_.pool) {
      // Plain joining: the path must bring its own separator, as in "models/" + "wall.png".
      const std::string path = texturePath + source.textureFilename;
      m.textures[0] = target_.pool->LoadTexture(path.c_str(), 0, mipmaps ? 7 : 1);
    }
    materials_.push_back(std::move(m));
  }

  std::unique_ptr<gfx::Mesh> mesh;
  // Converts whatever layout the file had into the one Draw sets on the device. Release on failure
  // also drops the materials filled in above.
  if (Failed(raw->CloneMeshFvf(gfx::meshopt::Managed, MeshVertexFormat, *target_.device, mesh)) || !mesh) {
    Release();
    return false;
  }
  raw.reset();
  std::vector<std::uint32_t> adjacency;
  // Adjacency lets the normals take account of vertices within 0.01 of each other. If it cannot be
  // built, the normals are computed without it.
  if (Succeeded(mesh->GenerateAdjacency(0.01f, adjacency))) {
    mesh->ComputeNormals(adjacency.data());
  } else {
    mesh->ComputeNormals(nullptr);
  }
  // Sorts the faces by material, so that each subset is drawn from one run of faces.
  mesh->OptimizeInplace(gfx::meshopt::AttrSort, adjacency.empty() ? nullptr : adjacency.data(), nullptr,
                        nullptr, nullptr);
  mesh_ = std::move(mesh);
  return true;
}

// Shared last step of the shapes: converts the layout, computes normals and derives the texture
// coordinates from them. Callers must have checked the device, which is used here without a test.
bool vyrMesh::FinishShape(std::unique_ptr<gfx::Mesh> shape, bool arcsine, int textureIndex) {
  if (!shape) return false;
  std::unique_ptr<gfx::Mesh> mesh;
  if (Failed(shape->CloneMeshFvf(gfx::meshopt::Managed, MeshVertexFormat, *target_.device, mesh)) || !mesh) {
    return false;
  }
  mesh->ComputeNormals(nullptr);
  void* data = nullptr;
  if (Failed(mesh->LockVertexBuffer(0, &data)) || !data) return false;
  // The cast holds only because the clone above has the MeshVertexFormat layout.
  auto* vertices = static_cast<MeshVertex*>(data);
  for (std::uint32_t i = 0; i < mesh->GetNumVertices(); ++i) {
    MeshVertex& v = vertices[i];
    if (arcsine) {
      // The clamp matters because rounding can push a normal's component just past 1, where asin
      // gives NaN. The range -1..1 maps to 0..1: nx = 0.5 gives 0.524 / Pi + 0.5, about 0.667,
      // where the linear mapping below gives 0.75.
      v.u = std::asin(std::fmax(-1.0f, std::fmin(1.0f, v.nx))) / gfx::Pi + 0.5f;
      v.v = std::asin(std::fmax(-1.0f, std::fmin(1.0f, v.ny))) / gfx::Pi + 0.5f;
    } else {
      v.u = v.nx * 0.5f + 0.5f;
      v.v = v.ny * 0.5f + 0.5f;
    }
  }
  mesh->UnlockVertexBuffer();
  Material m;
  m.textures[0] = textureIndex;
  // A shape has a single material, so Draw issues subset 0 only.
  materials_.assign(1, m);
  mesh_ = std::move(mesh);
  return true;
}

bool vyrMesh::CreateSphere(float radius, std::uint32_t slices, std::uint32_t stacks, int textureIndex,
                           bool arcsineMapping) {
  // The parameters are recorded after Release and before the device check, so Reload can build the
  // sphere later even if this call fails.
  Release();
  kind_ = Kind::Sphere;
  radius_ = radius;
  slices_ = slices;
  stacks_ = stacks;
  textureIndex_ = textureIndex;
  arcsine_ = arcsineMapping;
  if (!target_.device) return false;
  std::unique_ptr<gfx::Mesh> shape;
  if (Failed(gfx::CreateSphere(*target_.device, radius, slices, stacks, shape))) return false;
  return FinishShape(std::move(shape), arcsineMapping, textureIndex);
}

bool vyrMesh::CreateTeapot(int textureIndex, bool arcsineMapping) {
  Release();
  kind_ = Kind::Teapot;
  textureIndex_ = textureIndex;
  arcsine_ = arcsineMapping;
  if (!target_.device) return false;
  std::unique_ptr<gfx::Mesh> shape;
  if (Failed(gfx::CreateTeapot(*target_.device, shape))) return false;
  return FinishShape(std::move(shape), arcsineMapping, textureIndex);
}

bool vyrMesh::CreateBox(float width, float height, float depth, int textureIndex) {
  Release();
  kind_ = Kind::Box;
  width_ = width;
  height_ = height;
  depth_ = depth;
  textureIndex_ = textureIndex;
  // Clears a value left by an earlier sphere or teapot; a box is built with the linear mapping.
  arcsine_ = false;
  if (!target_.device) return false;
  std::unique_ptr<gfx::Mesh> shape;
  if (Failed(gfx::CreateBox(*target_.device, width, height, depth, shape))) return false;
  return FinishShape(std::move(shape), false, textureIndex);
}

bool vyrMesh::Reload() {
  switch (kind_) {
    case Kind::File: {
      // Copies, because Load takes references and assigns to these same members.
      const std::string file = fileName_, path = texturePath_;
      return Load(file, path);
    }
    case Kind::Sphere:
      return CreateSphere(radius_, slices_, stacks_, textureIndex_, arcsine_);
    case Kind::Teapot:
      return CreateTeapot(textureIndex_, arcsine_);
    case Kind::Box:
      return CreateBox(width_, height_, depth_, textureIndex_);
    case Kind::None:
      break;
  }
  return false;
}

std::uint32_t vyrMesh::Draw(float opacity) {
  if (!mesh_ || !target_.device) return 0;
  gpu::Device& d = *target_.device;
  d.SetFvf(MeshVertexFormat);
  for (std::size_t i = 0; i < materials_.size(); ++i) {
    gpu::DeviceMaterial material = DeviceMaterialOf(materials_[i]);
    material.diffuse.a *= opacity;
    d.SetMaterial(material);
    if (target_.pool) {
      target_.pool->SetTexture(materials_[i].textures[0], 0);
    } else {
      d.SetTexture(0, nullptr);
    }
    mesh_->DrawSubset(static_cast<std::uint32_t>(i));
  }
  return mesh_->GetNumFaces();
}

// Sets no vertex format, material or texture, so the caller must do that first, for instance with
// ApplyMaterial.
void vyrMesh::DrawSubset(std::uint32_t subset) {
  if (mesh_) mesh_->DrawSubset(subset);
}

// A missing mesh counts as open, as does any result other than the two closed windings.
vyrMesh::Winding vyrMesh::GetClosedWinding() const {
  if (!mesh_) return Winding::Open;
  switch (platform::gfx::FindClosedWinding(mesh_->Data())) {
    case platform::gfx::ClosedWinding::Clockwise:
      return Winding::Clockwise;
    case platform::gfx::ClosedWinding::CounterClockwise:
      return Winding::CounterClockwise;
    default:
      return Winding::Open;
  }
}

// The pointer leads into the mesh's own storage and must not be kept past Release, Reload or
// another load or shape creation.
vyrMesh::Vertices vyrMesh::GetVertices() const {
  if (!mesh_) return {};
  const platform::gfx::MeshData& data = mesh_->Data();
  return Vertices{true, data.vertices.data(), data.VertexCount(), data.stride};
}
