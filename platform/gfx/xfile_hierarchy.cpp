// The .x frame hierarchy: frames with their mesh containers and skin weights built from assimp's scene
// through the caller's allocator (freeing, searching and measuring are in xfile_frames.cpp).
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/gfx/math.h"
#include "platform/gfx/xfile.h"
#include "platform/gfx/xfile_local.h"

namespace platform::gfx {

using namespace xfile;

namespace {

// ToAnimationSet falls back on this when assimp reports no positive rate; a key at tick 2400 then
// lies half a second in.
constexpr double DefaultTicksPerSecond = 4800;

// Builds one container from all of a node's meshes (assimp splits a mesh by material).
std::unique_ptr<MeshContainer> BuildContainer(const aiScene* scene, const aiNode* node, bool ownMaterials) {
  // All pieces of the node share one vertex layout, which must be known before the first vertex is
  // appended, so a first pass gathers what any piece carries.
  MeshFormat format;
  std::vector<unsigned> materialIndices;
  std::vector<const aiMesh*> meshes;
  for (unsigned i = 0; i < node->mNumMeshes; ++i) {
    if (node->mMeshes[i] >= scene->mNumMeshes) continue;
    const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
    meshes.push_back(mesh);
    format.Include(mesh);
    materialIndices.push_back(mesh->mMaterialIndex);
  }
  // A material's place in this sorted list without repeats is its subset number. Pieces with
  // materials 5, 2 and 5 give {2, 5}, so their faces get subsets 1, 0 and 1.
  std::sort(materialIndices.begin(), materialIndices.end());
  materialIndices.erase(std::unique(materialIndices.begin(), materialIndices.end()), materialIndices.end());

  auto container = std::make_unique<MeshContainer>();
  container->name = meshes.front()->mName.C_Str();
  container->mesh.Reset(format.Fvf());
  if (ownMaterials) {
    // An index the scene does not have still takes up a place, filled with a default material, so
    // that subset n keeps matching materials[n].
    for (unsigned index : materialIndices) {
      container->materials.push_back(index < scene->mNumMaterials ? ToMaterial(scene->mMaterials[index])
                                                                  : MeshMaterial{});
    }
  }
  // Each piece brings its own bone list, so the same bone can turn up several times. Bones are
  // merged by name here, and the offset matrix of the first one met is kept.
  std::map<std::string, std::size_t> boneByName;
  auto skin = std::make_unique<SkinInfo>();
  for (const aiMesh* mesh : meshes) {
    const std::uint32_t subset =
        ownMaterials ? std::uint32_t(std::lower_bound(materialIndices.begin(), materialIndices.end(),
                                                      mesh->mMaterialIndex) -
                                     materialIndices.begin())
                     : 0;
    // Weights number vertices within their piece, so base shifts them into the joined mesh: after
    // a first piece of 100 vertices, vertex 7 of the second is 107. No transformation is applied,
    // as the frame keeps its own.
    const std::uint32_t base = AppendMesh(container->mesh, mesh, subset, nullptr);
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
      const aiBone* bone = mesh->mBones[b];
      auto [it, added] = boneByName.try_emplace(bone->mName.C_Str(), skin->bones.size());
      if (added) {
        skin->bones.push_back(SkinBone{bone->mName.C_Str(), ToMatrix(bone->mOffsetMatrix), {}, {}});
      }
      // This reference is taken only after the push above, which may move the whole vector.
      SkinBone& target = skin->bones[it->second];
      for (unsigned w = 0; w < bone->mNumWeights; ++w) {
        // Past the piece's end, the shifted number would name a vertex of a later piece or none at
        // all, and the renumbering through newOf below would read out of range.
        if (bone->mWeights[w].mVertexId >= mesh->mNumVertices) continue;
        target.vertices.push_back(base + bone->mWeights[w].mVertexId);
        target.weights.push_back(bone->mWeights[w].mWeight);
      }
    }
  }
  container->mesh.use32BitIndices = container->mesh.VertexCount() > 0xFFFF;
  std::vector<std::uint32_t> vertexRemap;
  // Sorting also renumbers vertices, and the remap gives the old number for each new one. The
  // weights need the opposite direction: a remap of {2, 0, 1} makes newOf {1, 2, 0}, so a weight
  // on old vertex 2 moves to vertex 0.
  SortFacesByAttribute(container->mesh, nullptr, &vertexRemap);
  if (!skin->bones.empty()) {
    std::vector<std::uint32_t> newOf(vertexRemap.size());
    for (std::uint32_t n = 0; n < vertexRemap.size(); ++n) newOf[vertexRemap[n]] = n;
    for (SkinBone& bone : skin->bones) {
      for (std::uint32_t& v : bone.vertices) v = newOf[v];
    }
    container->skinInfo = std::move(skin);
  }
  // This has to follow the sort, because adjacency describes the mesh in its final order.
  container->adjacency = GenerateAdjacency(container->mesh, 0.0f);
  return container;
}

// Copies assimp nodes into frames depth first. Frames come from the caller's allocator and must go
// back through it, so failures are cleaned up with DestroyFrameHierarchy; error then holds the
// reason for the loader to pass on.
struct HierarchyBuilder {
  const aiScene* scene;
  HierarchyAllocator& allocator;
  bool ownMaterials;
  std::string error;

  // Returns the new frame (with its children) or null after a failure, having freed what it made.
  Frame* Build(const aiNode* node, int depth) {
    if (depth > MaxNesting) {
      error = "frames nested too deeply";
      return nullptr;
    }
    Frame* frame = nullptr;
    // The allocator must hand out frames whose child, sibling and container pointers are null: the
    // last child's sibling is not written here, and DestroyFrameHierarchy follows all three.
    if (Failed(allocator.CreateFrame(node->mName.C_Str(), &frame)) || !frame) {
      error = "the allocator refused a frame";
      return nullptr;
    }
    frame->transformation = ToMatrix(node->mTransformation);
    if (node->mNumMeshes > 0) {
      std::unique_ptr<MeshContainer> loaded = BuildContainer(scene, node, ownMaterials);
      MeshContainer* container = nullptr;
      // Ownership of the loaded container passes with the call, so after a refusal only the frame
      // is left to free here.
      if (Failed(allocator.CreateMeshContainer(std::move(loaded), &container)) || !container) {
        error = "the allocator refused a mesh container";
        DestroyFrameHierarchy(frame, allocator);
        return nullptr;
      }
      frame->meshContainer = container;
    }
    // link points at the pointer to fill next: first the parent's firstChild, then the sibling of
    // the child just added. This keeps the file's order without a search for the last child.
    Frame** link = &frame->firstChild;
    for (unsigned i = 0; i < node->mNumChildren; ++i) {
      Frame* child = Build(node->mChildren[i], depth + 1);
      // The failed child has already freed its own part, and the children before it are linked to
      // the frame, so one call frees the rest.
      if (!child) {
        DestroyFrameHierarchy(frame, allocator);
        return nullptr;
      }
      *link = child;
      link = &child->sibling;
    }
    return frame;
  }
};

// Copies one animation with key times left in ticks; only a missing rate or an unusable duration
// is replaced.
AnimationSet ToAnimationSet(const aiAnimation* animation) {
  AnimationSet set;
  set.name = animation->mName.C_Str();
  set.ticksPerSecond = animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : DefaultTicksPerSecond;
  set.periodTicks = std::isfinite(animation->mDuration) ? std::max(0.0, animation->mDuration) : 0.0;
  for (unsigned c = 0; c < animation->mNumChannels; ++c) {
    const aiNodeAnim* channel = animation->mChannels[c];
    FrameAnimation a;
    a.frameName = channel->mNodeName.C_Str();
    for (unsigned k = 0; k < channel->mNumScalingKeys; ++k) {
      const aiVectorKey& key = channel->mScalingKeys[k];
      a.scaleKeys.push_back({key.mTime, {key.mValue.x, key.mValue.y, key.mValue.z}});
    }
    for (unsigned k = 0; k < channel->mNumRotationKeys; ++k) {
      const aiQuatKey& key = channel->mRotationKeys[k];
      // assimp's quaternion stores w first, while the key takes it last.
      a.rotationKeys.push_back({key.mTime, {key.mValue.x, key.mValue.y, key.mValue.z, key.mValue.w}});
    }
    for (unsigned k = 0; k < channel->mNumPositionKeys; ++k) {
      const aiVectorKey& key = channel->mPositionKeys[k];
      a.translationKeys.push_back({key.mTime, {key.mValue.x, key.mValue.y, key.mValue.z}});
    }
    set.animations.push_back(std::move(a));
  }
  return set;
}

}  // namespace

// Loads a whole hierarchy, and its animations if controller is given. The importer owns the scene
// and dies on return, so the results may not point into it. On failure *root is null, and
// controller keeps what it held.
HRESULT LoadMeshHierarchyFromXMemory(std::span<const std::uint8_t> bytes, HierarchyAllocator& allocator,
                                     Frame** root, std::unique_ptr<AnimationController>* controller,
                                     std::string* error) {
  if (!root) return E_POINTER;
  *root = nullptr;
  Assimp::Importer importer;
  const aiScene* scene = ImportScene(importer, bytes, error);
  if (!scene) return E_FAIL;
  HierarchyBuilder builder{scene, allocator, SceneHasOwnMaterials(scene), {}};
  const aiNode* top = scene->mRootNode;
  Frame* first = nullptr;
  // Several top-level frames sit under a root that is not in the file: they become siblings.
  if (std::strcmp(top->mName.C_Str(), "$dummy_root") == 0 && top->mNumMeshes == 0 && top->mNumChildren > 0) {
    Frame** link = &first;
    for (unsigned i = 0; i < top->mNumChildren; ++i) {
      // These frames start at depth 1, just as they would below a built root, so the nesting limit
      // falls at the same level.
      Frame* frame = builder.Build(top->mChildren[i], 1);
      if (!frame) {
        // The earlier top-level frames hang together as siblings, so freeing from the first
        // reaches them all; the failed one has cleaned up after itself.
        if (first) DestroyFrameHierarchy(first, allocator);
        SetError(error, builder.error);
        return E_FAIL;
      }
      *link = frame;
      link = &frame->sibling;
    }
  } else {
    first = builder.Build(top, 0);
    if (!first) {
      SetError(error, builder.error);
      return E_FAIL;
    }
  }
  if (controller) {
    // A file without animations leaves the controller null, which callers have to expect.
    controller->reset();
    if (scene->mNumAnimations > 0) {
      auto c = std::make_unique<AnimationController>();
      for (unsigned i = 0; i < scene->mNumAnimations; ++i)
        c->AddAnimationSet(ToAnimationSet(scene->mAnimations[i]));
      c->RegisterFrames(first);
      // Track 0 starts out enabled with the set added first, which is the scene's first animation.
      c->SetTrackAnimationSet(0, 0);
      c->SetTrackEnable(0, true);
      *controller = std::move(c);
    }
  }
  *root = first;
  return S_OK;
}

HRESULT LoadMeshHierarchyFromX(const std::string& path, HierarchyAllocator& allocator, Frame** root,
                               std::unique_ptr<AnimationController>* controller, std::string* error) {
  // Cleared before the read, so that an unreadable file also leaves null behind. A null root is
  // refused only later, by the function that loads from memory.
  if (root) *root = nullptr;
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, error)) return E_FAIL;
  return LoadMeshHierarchyFromXMemory(bytes, allocator, root, controller, error);
}

}  // namespace platform::gfx
