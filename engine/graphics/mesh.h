// vyrMesh: a drawable model from a .x file (with its materials and textures through the texture pool)
// or from a shape generator (sphere, teapot, box), drawn subset by subset. Also the binding of a
// Material's textures and colours to the device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/vertex_buffer.h"
#include "engine/mesh/mesh_records.h"

namespace platform::gfx {
class Mesh;
}

// Binds slot i to texture stage i for all eight slots through the pool, then sets the colours.
void ApplyMaterial(const GraphicsTarget& target, const Material& material);

class vyrMesh {
 public:
  enum class Kind { None = 0, File = 1, Sphere = 2, Teapot = 3, Box = 4 };

  explicit vyrMesh(VYR* app);
  explicit vyrMesh(GraphicsTarget target);
  ~vyrMesh();
  vyrMesh(const vyrMesh&) = delete;
  vyrMesh& operator=(const vyrMesh&) = delete;

  // A .x model; each material's texture file is looked up as texturePath + file name (no separator).
  bool Load(const std::string& fileName, const std::string& texturePath);
  bool CreateSphere(float radius, std::uint32_t slices, std::uint32_t stacks, int textureIndex,
                    bool arcsineMapping);
  bool CreateTeapot(int textureIndex, bool arcsineMapping);
  bool CreateBox(float width, float height, float depth, int textureIndex);
  // Runs the creation of the mesh's kind again with the stored parameters.
  bool Reload();
  // Draws every subset, each material's diffuse alpha scaled by `opacity` (1 draws them as they are);
  // the face count (0 without a mesh).
  std::uint32_t Draw(float opacity = 1.0f);
  void Release();

  Kind GetKind() const { return kind_; }
  const std::vector<Material>& GetMaterials() const { return materials_; }
  int GetMaterialCount() const { return static_cast<int>(materials_.size()); }
  platform::gfx::Mesh* GetMesh() const { return mesh_.get(); }
  std::uint32_t GetFaceCount() const;
  // Draws one subset with whatever material the caller applied; nothing without a mesh.
  void DrawSubset(std::uint32_t subset);

  // How the faces of a closed model wind seen from outside (each edge shared by two faces that run
  // it in opposite directions); Open for a model with a hole, or without a mesh.
  enum class Winding { Open, Clockwise, CounterClockwise };
  Winding GetClosedWinding() const;
  // The model's vertices: `count` records of `stride` bytes, each starting with its position.
  struct Vertices {
    bool present = false;  // false without a mesh
    const void* data = nullptr;
    std::size_t count = 0, stride = 0;
  };
  Vertices GetVertices() const;
  const std::string& GetFileName() const { return fileName_; }

 private:
  bool FinishShape(std::unique_ptr<platform::gfx::Mesh> shape, bool arcsine, int textureIndex);

  VYR* app_ = nullptr;  // the run log, when the mesh belongs to an application
  GraphicsTarget target_;
  Kind kind_ = Kind::None;
  std::unique_ptr<platform::gfx::Mesh> mesh_;
  std::vector<Material> materials_;
  std::string fileName_, texturePath_;
  float radius_ = 0;
  std::uint32_t slices_ = 0, stacks_ = 0;
  float width_ = 0, height_ = 0, depth_ = 0;
  bool arcsine_ = false;
  int textureIndex_ = -1;
};
