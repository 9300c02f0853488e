// DirectX .x model files (text, binary and compressed): a whole file as one mesh with one subset per
// material, or as a frame hierarchy with mesh containers, skin weights and an animation controller.
// Stands in for the utility library's .x loaders. Coordinates stay in the file's left-handed space and
// faces keep the file's clockwise winding. Reads no effect instances, no progressive meshes, no patches.
// Implemented by the xfile_*.cpp files; xfile_local.h says which does what.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/mesh_data.h"
#include "platform/system/result.h"

namespace platform::gfx {

// A whole file flattened into one mesh: every frame's meshes moved by their frame transforms, faces of
// material i carrying subset id i. A file without materials gets one default white material.
struct XMesh {
  MeshData mesh;
  std::vector<MeshMaterial> materials;
};

// The checks both loaders run before the import library sees a file: the header, the compressed form
// unpacked, every count within what the file holds, and objects nested at most 256 deep. On success
// `text` is the file in the text form, which is what the import library is given.
HRESULT CheckXFile(std::span<const std::uint8_t> bytes, std::string& text, std::string* error = nullptr);

HRESULT LoadMeshFromXMemory(std::span<const std::uint8_t> bytes, XMesh& out, std::string* error = nullptr);
HRESULT LoadMeshFromX(const std::string& path, XMesh& out, std::string* error = nullptr);

// ---- frame hierarchies ----

// The bones that move a skinned mesh: for each bone the frame it follows (by name), the matrix from the
// mesh's space into the bone's space, and the vertices it moves with their weights.
struct SkinBone {
  std::string name;
  Matrix offset;
  std::vector<std::uint32_t> vertices;
  std::vector<float> weights;
};
struct SkinInfo {
  std::vector<SkinBone> bones;
  // The largest number of bones acting on one vertex.
  std::uint32_t MaxVertexInfluences(std::uint32_t vertexCount) const;
};

struct MeshContainer {
  virtual ~MeshContainer() = default;
  std::string name;
  MeshData mesh;                         // faces grouped by subset, attribute table built
  std::vector<MeshMaterial> materials;   // one per subset; empty when the file gave none
  std::vector<std::uint32_t> adjacency;  // three per face
  std::unique_ptr<SkinInfo> skinInfo;    // none for rigid meshes
  MeshContainer* next = nullptr;         // further containers of the same frame
};

struct Frame {
  virtual ~Frame() = default;
  std::string name;
  Matrix transformation;  // relative to the parent frame
  MeshContainer* meshContainer = nullptr;
  Frame* sibling = nullptr;
  Frame* firstChild = nullptr;
};

// Makes and frees the frames and containers of a hierarchy, so that the caller can keep its own data
// beside them (by deriving from Frame and MeshContainer). Create* may adopt the moved-in contents.
class HierarchyAllocator {
 public:
  virtual ~HierarchyAllocator() = default;
  virtual HRESULT CreateFrame(const std::string& name, Frame** out) = 0;
  virtual HRESULT CreateMeshContainer(std::unique_ptr<MeshContainer> loaded, MeshContainer** out) = 0;
  virtual HRESULT DestroyFrame(Frame* frame) = 0;
  virtual HRESULT DestroyMeshContainer(MeshContainer* container) = 0;
};

// Frames and containers as they are, freed with delete.
class PlainHierarchyAllocator : public HierarchyAllocator {
 public:
  HRESULT CreateFrame(const std::string& name, Frame** out) override;
  HRESULT CreateMeshContainer(std::unique_ptr<MeshContainer> loaded, MeshContainer** out) override;
  HRESULT DestroyFrame(Frame* frame) override;
  HRESULT DestroyMeshContainer(MeshContainer* container) override;
};

// ---- animation ----

template <typename T>
struct AnimationKey {
  double time = 0;  // in ticks
  T value;
};

// The keys that move one frame.
struct FrameAnimation {
  std::string frameName;
  std::vector<AnimationKey<Vec3>> scaleKeys;
  std::vector<AnimationKey<Quaternion>> rotationKeys;
  std::vector<AnimationKey<Vec3>> translationKeys;
};

struct AnimationSet {
  std::string name;
  double ticksPerSecond = 4800;
  double periodTicks = 0;  // the last key time; playback wraps around at it
  std::vector<FrameAnimation> animations;
  double PeriodSeconds() const { return ticksPerSecond > 0 ? periodTicks / ticksPerSecond : 0; }
  // Scale, rotation and translation of one animation at `ticks` (wrapped into the period).
  void Sample(const FrameAnimation& animation, double ticks, Vec3& scale, Quaternion& rotation,
              Vec3& translation) const;
};

// Told about callback keys while time advances; .x files carry none, so handlers are told nothing
// unless the caller adds keys of its own with AddCallbackKey.
class AnimationCallbackHandler {
 public:
  virtual ~AnimationCallbackHandler() = default;
  virtual HRESULT HandleCallback(std::uint32_t track, void* callbackData) = 0;
};

// Plays animation sets on a few tracks and writes the blended result into the frames' transformations.
class AnimationController {
 public:
  static constexpr std::uint32_t TrackCount = 2;

  // Frames are found by name; the controller does not own them and they must outlive it.
  void RegisterFrames(Frame* root);
  void AddAnimationSet(AnimationSet set);

  std::uint32_t AnimationSetCount() const { return std::uint32_t(sets_.size()); }
  const AnimationSet* GetAnimationSet(std::uint32_t index) const;
  int FindAnimationSet(const std::string& name) const;  // -1 when missing

  bool SetTrackAnimationSet(std::uint32_t track, std::uint32_t setIndex);
  void SetTrackEnable(std::uint32_t track, bool enable);
  void SetTrackSpeed(std::uint32_t track, double speed);
  void SetTrackWeight(std::uint32_t track, float weight);
  void SetTrackPosition(std::uint32_t track, double seconds);
  double GetTrackPosition(std::uint32_t track) const;
  // A callback key fires when a track's position passes `seconds` within the set's period.
  void AddCallbackKey(std::uint32_t setIndex, double seconds, void* callbackData);

  // Moves every enabled track on by `seconds` times its speed and poses the animated frames.
  HRESULT AdvanceTime(double seconds, AnimationCallbackHandler* handler);
  double GetTime() const { return time_; }
  void ResetTime();

 private:
  struct Track {
    int set = -1;
    bool enabled = false;
    double speed = 1;
    float weight = 1;
    double position = 0;
  };
  struct CallbackKey {
    std::uint32_t set;
    double seconds;
    void* data;
  };
  void Pose();

  std::vector<AnimationSet> sets_;
  std::vector<Frame*> frames_;
  Track tracks_[TrackCount];
  std::vector<CallbackKey> callbacks_;
  double time_ = 0;
};

// Loads the frames with their meshes, skin weights and animation sets. On success `root` holds the
// hierarchy (free it with DestroyFrameHierarchy) and `controller`, when asked for, plays the file's
// animation sets (the first on track 0, enabled) or is left empty when the file has none.
HRESULT LoadMeshHierarchyFromXMemory(std::span<const std::uint8_t> bytes, HierarchyAllocator& allocator,
                                     Frame** root, std::unique_ptr<AnimationController>* controller,
                                     std::string* error = nullptr);
HRESULT LoadMeshHierarchyFromX(const std::string& path, HierarchyAllocator& allocator, Frame** root,
                               std::unique_ptr<AnimationController>* controller,
                               std::string* error = nullptr);
HRESULT DestroyFrameHierarchy(Frame* root, HierarchyAllocator& allocator);

Frame* FindFrame(Frame* root, const std::string& name);
// The sphere around every container's vertices, each moved by its frame's transformation combined with
// its parents'. Fails when the hierarchy holds no vertices.
HRESULT FrameCalculateBoundingSphere(const Frame* root, Vec3& center, float& radius);

}  // namespace platform::gfx
