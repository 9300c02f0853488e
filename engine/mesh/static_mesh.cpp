// Loading and writing the static mesh file in its two forms.
#include "engine/mesh/static_mesh.h"

#include "engine/mesh/mesh_buffers.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/mesh_host.h"

namespace {

// Holds one mesh in vectors, filled either from file bytes or from data handed to Assign, and
// writes it back or draws it part by part. A non-zero version_ marks a complete mesh: both ways of
// filling call Release first and set it last, and saving and drawing refuse while it is 0. Files
// pass through LoadFile into LoadFromMemory and leave through Serialize, whose field order must
// match the reader's. Device buffers are filled from the vectors at the first draw.
constexpr int StaticMeshMipLevels = 9;

}  // namespace

vyrStaticMesh::vyrStaticMesh(MeshHost& host) : host_(host), buffers_(std::make_unique<MeshBuffers>()) {}

// Defined here because the header only forward-declares MeshBuffers, and unique_ptr needs the
// complete type to delete it.
vyrStaticMesh::~vyrStaticMesh() = default;

void vyrStaticMesh::Release() {
  // DrawPart uploads only when the buffers are not ready, so they have to be released together
  // with the vectors they were filled from.
  buffers_->Release();
  version_ = 0;
  vertices_.clear();
  indices_.clear();
  parts_.clear();
  materials_.clear();
  bounds_ = MeshBounds{};
}

bool vyrStaticMesh::LoadFile(const std::string& fileName, Form form) {
  // Released before the read, so a file that cannot be opened leaves an empty mesh, not the
  // previous one.
  Release();
  std::vector<std::uint8_t> bytes;
  if (!meshfile::ReadFile(fileName, bytes)) {
    host_.Item("Error Opening Static Mesh: " + fileName);
    return false;
  }
  return LoadFromMemory(bytes, fileName, form);
}

bool vyrStaticMesh::LoadFromMemory(std::span<const std::uint8_t> bytes, const std::string& fileName,
                                   Form form) {
  Release();
  meshfile::Reader in(bytes);
  std::uint16_t version = 0;
  if (!in.U16(version) || version != FileVersion) {
    host_.Item("Invalid Static Mesh File: " + fileName);
    return false;
  }
  std::uint32_t vertexCount, indexCount, partCount, materialCount;
  std::vector<meshfile::MaterialRecord> materials;
  // The chain stops at the first failed read, so no count is used before it has been read.
  // Vertices and indices go straight into the members, which is why the failure paths below
  // release again.
  bool complete = in.U32(vertexCount) && in.U32(indexCount) && in.U32(partCount) && in.U32(materialCount) &&
                  meshfile::ReadVertices(in, vertexCount, vertices_) &&
                  meshfile::ReadIndices(in, indexCount, indices_);
  // The forms differ only after the indices. Without bounds in the file, bounds_ keeps the default
  // from Release.
  if (complete && form == Form::WithBounds) {
    complete = meshfile::ReadParts(in, partCount, parts_) &&
               meshfile::ReadMaterials(in, materialCount, materials) && meshfile::ReadBounds(in, bounds_);
  } else if (complete) {
    complete =
        meshfile::ReadMaterials(in, materialCount, materials) && meshfile::ReadParts(in, partCount, parts_);
  }
  if (!complete) {
    Release();
    host_.Item("Truncated Static Mesh File: " + fileName);
    return false;
  }
  // Checked before textures are loaded, so a rejected mesh requests none.
  if (!meshfile::PartsInRange(parts_, indices_, vertices_.size())) {
    Release();
    host_.Item("Static Mesh Parts Out Of Range: " + fileName);
    return false;
  }
  materials_ =
      meshfile::LoadMaterialTextures(materials, host_, StaticMeshMipLevels, meshfile::TextureNames::Path);
  version_ = FileVersion;
  return true;
}

std::vector<std::uint8_t> vyrStaticMesh::Serialize(Form form) const {
  if (version_ == 0) return {};
  meshfile::Writer out;
  out.U16(version_);
  out.U32(GetVertexCount());
  out.U32(GetIndexCount());
  out.U32(GetPartCount());
  out.U32(GetMaterialCount());
  meshfile::WriteVertices(out, vertices_);
  meshfile::WriteIndices(out, indices_);
  // Both branches must keep the section order that LoadFromMemory reads for the same form.
  if (form == Form::WithBounds) {
    for (const MeshPart& part : parts_) meshfile::WritePart(out, part);
    meshfile::WriteMaterials(out, materials_, host_, meshfile::TextureNames::Path);
    meshfile::WriteBounds(out, bounds_);
  } else {
    meshfile::WriteMaterials(out, materials_, host_, meshfile::TextureNames::Path);
    for (const MeshPart& part : parts_) meshfile::WritePart(out, part);
  }
  return out.Data();
}

bool vyrStaticMesh::SaveFile(const std::string& fileName, Form form) const {
  // Serialize returns no bytes for an empty mesh; stopping here keeps that from being written out
  // as a file.
  if (version_ == 0) return false;
  return meshfile::WriteFile(fileName, Serialize(form));
}

bool vyrStaticMesh::Assign(std::vector<MeshVertex> vertices, std::vector<std::uint16_t> indices,
                           std::vector<MeshPart> parts, std::vector<Material> materials) {
  Release();
  // The mesh is already released, so a refusal leaves it empty. The loop below relies on this
  // check for its index range.
  if (!meshfile::PartsInRange(parts, indices, vertices.size())) return false;
  for (MeshPart& part : parts) {
    std::uint32_t lowest = 0;
    // Faces are index triples: firstFace 2 and faceCount 2 give the range 6 up to, not including,
    // 12.
    const std::size_t first = static_cast<std::size_t>(part.firstFace) * 3;
    const std::size_t end = first + static_cast<std::size_t>(part.faceCount) * 3;
    for (std::size_t i = first; i < end; ++i) {
      // The first index always replaces the initial 0, so 9, 4, 7 yields 4; a part without faces
      // keeps 0.
      if (i == first || indices[i] < lowest) lowest = indices[i];
    }
    part.lowestIndex = lowest;
  }
  // Has to run before the vertices are moved away.
  bounds_ = meshfile::ComputeBounds(vertices);
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  parts_ = std::move(parts);
  materials_ = std::move(materials);
  version_ = FileVersion;
  return true;
}

int vyrStaticMesh::DrawPart(std::uint32_t part) {
  platform::gpu::Device* device = host_.GetDevice();
  if (device == nullptr || version_ == 0 || part >= parts_.size()) return 0;
  if (!buffers_->Ready() && !buffers_->Upload(*device, vertices_, indices_)) return 0;
  const MeshPart& p = parts_[part];
  // PartsInRange is not given the materials, so an index past their end is handled here with a
  // default Material.
  host_.ApplyMaterial(p.materialIndex < materials_.size() ? materials_[p.materialIndex] : Material{});
  if (!buffers_->Bind(*device)) return 0;
  return buffers_->DrawPart(*device, p);
}

int vyrStaticMesh::Draw() {
  int drawn = 0;
  // A part that cannot be drawn adds 0 and the remaining parts are still tried.
  for (std::uint32_t part = 0; part < parts_.size(); ++part) drawn += DrawPart(part);
  return drawn;
}
