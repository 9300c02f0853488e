// vyrSkinMesh::vyrHierarchy: frames with combined matrices, and mesh containers with normals, the
// engine's materials (textures through the pool) and the data software skinning needs.
#include "engine/graphics/skin_mesh.h"
#include "engine/mesh/mesh_host.h"
#include "platform/gfx/mesh_data.h"

namespace {

// Builds the nodes of a skinned hierarchy on the loader's request, handing out SkinFrame and
// SkinContainer objects through base pointers; vyrSkinMesh relies on this when it casts them back.
// A container takes over the loaded adjacency and skin data, and gains engine materials and, if it
// has bones, a second mesh to skin into. The created objects leave as raw pointers owned by the
// caller, who returns them through the Destroy methods.
constexpr int SkinTextureMipLevels = 1;

}  // namespace

HRESULT vyrSkinMesh::vyrHierarchy::CreateFrame(const std::string& name, platform::gfx::Frame** out) {
  if (out == nullptr) return E_FAIL;
  auto* frame = new SkinFrame;
  frame->name = name;
  *out = frame;
  return S_OK;
}

HRESULT vyrSkinMesh::vyrHierarchy::CreateMeshContainer(std::unique_ptr<platform::gfx::MeshContainer> loaded,
                                                       platform::gfx::MeshContainer** out) {
  if (!loaded || out == nullptr) return E_FAIL;
  auto container = std::make_unique<SkinContainer>();
  container->name = loaded->name;
  container->adjacency = std::move(loaded->adjacency);
  container->skinInfo = std::move(loaded->skinInfo);
  // A mesh without normals gets them, computed from its faces.
  if ((loaded->mesh.fvf & platform::gfx::FvfNormal) == 0) {
    // The clone widens the vertex layout first, because the old vertices have no room for a
    // normal.
    if (!platform::gfx::CloneMeshData(loaded->mesh, loaded->mesh.fvf | platform::gfx::FvfNormal,
                                      container->mesh)) {
      return E_FAIL;
    }
    platform::gfx::ComputeNormals(container->mesh,
                                  container->adjacency.empty() ? nullptr : container->adjacency.data());
  } else {
    container->mesh = std::move(loaded->mesh);
  }
  container->materials = loaded->materials;
  for (const platform::gfx::MeshMaterial& m : loaded->materials) {
    Material material;
    material.diffuse = m.diffuse;
    material.ambient = m.ambient;
    material.specular = m.specular;
    material.emissive = m.diffuse;
    material.power = m.power;
    if (!m.textureFilename.empty()) {
      // The names are joined without a separator, so texturePath_ has to end with one.
      material.textures[0] = host_.LoadTexture(texturePath_ + m.textureFilename, 0, SkinTextureMipLevels);
    }
    container->engineMaterials.push_back(material);
  }
  // The list must hold at least one entry, since drawing falls back to material 0 for an unknown
  // subset.
  if (container->engineMaterials.empty()) {
    Material grey;
    grey.diffuse = {0.5f, 0.5f, 0.5f, grey.diffuse.a};
    grey.specular = grey.diffuse;
    container->engineMaterials.push_back(grey);
  }
  if (container->skinInfo) {
    container->maxInfluences = container->skinInfo->MaxVertexInfluences(container->mesh.VertexCount());
    // A full copy gives the skinned mesh its faces, layout and texture coordinates; skinning later
    // rewrites only positions and normals.
    container->skinned = container->mesh;
  }
  (void)method_;  // every method skins in software
  *out = container.release();
  return S_OK;
}

HRESULT vyrSkinMesh::vyrHierarchy::DestroyFrame(platform::gfx::Frame* frame) {
  delete frame;
  return S_OK;
}

HRESULT vyrSkinMesh::vyrHierarchy::DestroyMeshContainer(platform::gfx::MeshContainer* container) {
  delete container;
  return S_OK;
}
