// DynamicMesh: a rigid-bone animated model in the engine's own binary format (version 397; 396 still loads).
// One shared vertex and index list; a tree of bones, each drawing one range and owning one keyframe per pose;
// and a small animation graph whose entries blend between two poses, then hand over to the next.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/mesh/mesh_records.h"

class MeshBuffers;
class MeshHost;

// One pose of one bone: eight floats, 32 bytes in files.
struct Keyframe {
  Quaternion rotation{0, 0, 0, 1};
  Vec3 translation;
  float scale = 1;
};

// Blend from one keyframe to another over `duration` ms, then continue with animation `next`.
struct Animation {
  std::uint32_t from = 0;
  std::uint32_t to = 0;
  std::uint32_t duration = 0;
  std::uint32_t next = 0;
};

struct Bone {
  Bone() { part.materialIndex = MeshPart::DefaultMaterial; }

  MeshPart part;
  std::int32_t id = -1;
  std::string name;
  Vec3 pivot;  // rotation centre, in the parent's space
  Vec3 boxCentroid;
  Vec3 boxHalfExtents;
  std::vector<std::unique_ptr<Bone>> children;
  std::vector<Keyframe> keyframes;  // one per keyframe of the mesh
  Keyframe rest;                    // where the next transition starts
  Matrix local;
  Matrix combined;
  Vec3 currentTranslation;
  Quaternion currentRotation;
};

class DynamicMesh {
 public:
  // The version written. Its keyframes store the whole translation; files of the first version (396)
  // stored only x, three times over, and still load, with y and z 0.
  static constexpr std::uint16_t FileVersion = 397;
  static constexpr std::uint16_t FirstFileVersion = 396;
  static bool IsFileVersion(std::uint16_t version) {
    return version == FileVersion || version == FirstFileVersion;
  }
  // Bone trees deeper than this are refused.
  static constexpr int MaxBoneDepth = 64;
  // Update runs at most once per this many milliseconds.
  static constexpr std::uint32_t UpdateInterval = 13;

  explicit DynamicMesh(MeshHost& host);
  ~DynamicMesh();

  bool Load(const std::string& fileName);
  bool Save(const std::string& fileName) const;
  bool LoadFromMemory(std::span<const std::uint8_t> bytes, const std::string& fileName);
  // The file image Save would write; empty while nothing is loaded.
  std::vector<std::uint8_t> Serialize() const;

  // Builds the mesh from memory (the importers' path): copies everything, computes the bounds from
  // the vertex positions. Every bone must carry `keyframeCount` keyframes.
  bool Import(std::uint32_t vertexCount, const MeshVertex* vertices, std::uint32_t indexCount,
              const std::uint16_t* indices, std::uint32_t materialCount, const Material* materials,
              const Bone& root, std::uint32_t keyframeCount, std::uint32_t animationCount,
              const Animation* animations);

  // Starts blending from every bone's current pose into animation `index` over `transitionMs`.
  // Nothing happens for a time of 0 or an animation that does not exist.
  void StartAnimation(int index, std::uint32_t transitionMs);
  // Advances the animation and recomputes every bone's matrices; the number of bones updated, 0 when
  // nothing is loaded or the last update was less than UpdateInterval ago.
  int Update(const Matrix* parent = nullptr);
  // Draws every bone that has vertices with its material and its combined matrix (times `extra` when
  // given) as world transform; the sum of the vertex counts drawn.
  int Draw(const Matrix* extra = nullptr);

  void Release();

  std::uint16_t GetVersion() const { return version_; }
  const std::vector<MeshVertex>& Vertices() const { return vertices_; }
  const std::vector<std::uint16_t>& Indices() const { return indices_; }
  const std::vector<Material>& Materials() const { return materials_; }
  const std::vector<Animation>& Animations() const { return animations_; }
  const MeshBounds& Bounds() const { return bounds_; }
  std::uint32_t GetKeyframeCount() const { return keyframeCount_; }
  int GetBoneCount() const { return static_cast<int>(bones_.size()); }
  const Bone* Root() const { return root_.get(); }
  // Bones in depth-first order, as stored; -1 / nullptr for an unknown name.
  int FindBone(const std::string& name) const;
  const Bone* GetBone(int index) const;
  int GetCurrentAnimation() const { return current_; }
  int GetRequestedAnimation() const { return requested_; }
  float GetBlendFactor() const { return blend_; }

 private:
  void IndexBones(Bone& bone);
  bool CheckRanges() const;

  MeshHost& host_;
  std::uint16_t version_ = 0;
  std::vector<MeshVertex> vertices_;
  std::vector<std::uint16_t> indices_;
  std::unique_ptr<Bone> root_;
  std::vector<Bone*> bones_;  // depth-first
  std::unordered_map<std::string, int> boneIndex_;
  std::vector<Material> materials_;
  std::vector<Animation> animations_;
  std::uint32_t keyframeCount_ = 0;
  MeshBounds bounds_;
  std::unique_ptr<MeshBuffers> buffers_;

  std::uint32_t nextUpdate_ = 0;
  std::uint32_t startKeyframe_ = 0;
  int requested_ = -1;
  int current_ = -1;  // -1: blending from the rest pose into the requested animation
  float blend_ = 0;
  std::uint32_t blendStart_ = 0;
  float inverseDuration_ = 0;
};
