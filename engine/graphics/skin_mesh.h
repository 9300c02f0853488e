// vyrSkinMesh: a skinned frame hierarchy from a .x file, animated by the file's animation controller
// on the application clock, with its vertices skinned in software. vyrHierarchy is the allocator that
// gives every frame a combined matrix and every mesh container the engine's materials and skinning data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/mesh/mesh_records.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/xfile.h"

class MeshHost;

class vyrSkinMesh : public platform::gfx::AnimationCallbackHandler {
 public:
  // How containers with skin information are made drawable. Every method skins in software here;
  // the choice is kept for callers that ask.
  enum class SkinningMethod { Blended = 0, Indexed = 1, Software = 2 };

  struct SkinFrame : platform::gfx::Frame {
    Matrix combined;  // transformation x parent's combined
  };

  struct SkinContainer : platform::gfx::MeshContainer {
    std::vector<Material> engineMaterials;    // one per subset, textures from the pool
    std::vector<const Matrix*> boneMatrices;  // each bone's frame's combined matrix (null: not found)
    platform::gfx::MeshData skinned;          // the mesh as last skinned (rigid meshes: unused)
    std::uint32_t maxInfluences = 0;
    std::unique_ptr<platform::gfx::Mesh> drawable;  // device copy, made at the first draw
  };

  // Makes the frames and containers of a hierarchy for one skinned mesh.
  class vyrHierarchy : public platform::gfx::HierarchyAllocator {
   public:
    vyrHierarchy(MeshHost& host, const std::string& texturePath, SkinningMethod method)
        : host_(host), texturePath_(texturePath), method_(method) {}
    HRESULT CreateFrame(const std::string& name, platform::gfx::Frame** out) override;
    HRESULT CreateMeshContainer(std::unique_ptr<platform::gfx::MeshContainer> loaded,
                                platform::gfx::MeshContainer** out) override;
    HRESULT DestroyFrame(platform::gfx::Frame* frame) override;
    HRESULT DestroyMeshContainer(platform::gfx::MeshContainer* container) override;

   private:
    MeshHost& host_;
    std::string texturePath_;
    SkinningMethod method_;
  };

  explicit vyrSkinMesh(MeshHost& host, SkinningMethod method = SkinningMethod::Blended)
      : host_(host), method_(method) {}
  ~vyrSkinMesh() override;
  vyrSkinMesh(const vyrSkinMesh&) = delete;
  vyrSkinMesh& operator=(const vyrSkinMesh&) = delete;

  // Loads the hierarchy and its animation controller; texture files are joined to `texturePath`.
  bool Load(const std::string& fileName, const std::string& texturePath);
  void Release();

  // Advances the animation by the time passed on the application clock since the last update (or the
  // load), then recomputes every frame's combined matrix and skins the vertices.
  void Update();

  // Draws every container subset by subset with its material: skinned ones in the world transform
  // `world` (identity when none), rigid ones with their frame's combined matrix times it. Returns the
  // number of subsets drawn.
  int Draw(const Matrix* world = nullptr);

  // The animation callback: nothing to do.
  HRESULT HandleCallback(std::uint32_t track, void* callbackData) override;

  bool IsLoaded() const { return root_ != nullptr; }
  const SkinFrame* Root() const { return static_cast<const SkinFrame*>(root_); }
  platform::gfx::AnimationController* Controller() const { return controller_.get(); }
  SkinningMethod Method() const { return method_; }
  const Vec3& SphereCentre() const { return sphereCentre_; }
  float SphereRadius() const { return sphereRadius_; }
  // Every mesh container with the frame that carries it, depth first.
  std::vector<std::pair<const SkinFrame*, const SkinContainer*>> Containers() const;

 private:
  void LinkBones(platform::gfx::Frame* frame);
  void UpdateFrames(platform::gfx::Frame* frame, const Matrix* parent);
  void SkinAll();
  void Skin(SkinContainer& container);

  MeshHost& host_;
  SkinningMethod method_;
  std::unique_ptr<vyrHierarchy> allocator_;
  platform::gfx::Frame* root_ = nullptr;
  std::unique_ptr<platform::gfx::AnimationController> controller_;
  std::string texturePath_;
  std::uint32_t lastUpdate_ = 0;
  Vec3 sphereCentre_;
  float sphereRadius_ = 0;
};
