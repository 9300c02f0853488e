// The .x loaders of the browser build, where no .x importer is built: models are packed at build time
// (build/bin/webassets, platform/gfx/packed_model.h) under their .x names and read back here into the
// structures the desktop's loaders make. A model file that was not packed is refused with a line
// saying so. The hierarchy helpers below are the desktop loaders' own (xfile_hierarchy.cpp), which
// this build does not compile because the rest of that file is the importer.
#include <algorithm>

#include "platform/gfx/math.h"
#include "platform/gfx/packed_model.h"
#include "platform/gfx/xfile.h"
#include "platform/system/files.h"

namespace platform::gfx {

namespace {

// The same bound as the desktop loaders' (xfile_local.h).
constexpr std::size_t MaxFileBytes = 8u << 20;

bool ReadPacked(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* error) {
  const platform::ReadStatus status = platform::ReadFileBounded(path, MaxFileBytes, bytes, error);
  if (status == platform::ReadStatus::TooLarge && error) *error += ": models are at most 8 MB";
  if (status != platform::ReadStatus::Ok) return false;
  if (!IsPackedModel(bytes)) {
    if (error) *error = path + ": a model this build cannot read (models are packed when the page is built)";
    return false;
  }
  return true;
}

}  // namespace

HRESULT CheckXFile(std::span<const std::uint8_t>, std::string&, std::string* error) {
  if (error) *error = "this build reads packed models only";
  return E_FAIL;
}

HRESULT LoadMeshFromXMemory(std::span<const std::uint8_t> bytes, XMesh& out, std::string* error) {
  if (!IsPackedModel(bytes)) {
    if (error) *error = "a model this build cannot read (models are packed when the page is built)";
    return E_FAIL;
  }
  return UnpackMesh(bytes, out, error);
}

HRESULT LoadMeshFromX(const std::string& path, XMesh& out, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadPacked(path, bytes, error)) return E_FAIL;
  return UnpackMesh(bytes, out, error);
}

HRESULT LoadMeshHierarchyFromXMemory(std::span<const std::uint8_t> bytes, HierarchyAllocator& allocator,
                                     Frame** root, std::unique_ptr<AnimationController>* controller,
                                     std::string* error) {
  if (root) *root = nullptr;
  if (!IsPackedModel(bytes)) {
    if (error) *error = "a model this build cannot read (models are packed when the page is built)";
    return E_FAIL;
  }
  return UnpackHierarchy(bytes, allocator, root, controller, error);
}

HRESULT LoadMeshHierarchyFromX(const std::string& path, HierarchyAllocator& allocator, Frame** root,
                               std::unique_ptr<AnimationController>* controller, std::string* error) {
  if (root) *root = nullptr;
  std::vector<std::uint8_t> bytes;
  if (!ReadPacked(path, bytes, error)) return E_FAIL;
  return UnpackHierarchy(bytes, allocator, root, controller, error);
}

std::uint32_t SkinInfo::MaxVertexInfluences(std::uint32_t vertexCount) const {
  std::vector<std::uint32_t> count(vertexCount, 0);
  std::uint32_t most = 0;
  for (const SkinBone& bone : bones) {
    for (std::size_t i = 0; i < bone.vertices.size(); ++i) {
      if (bone.vertices[i] < vertexCount && bone.weights[i] != 0)
        most = std::max(most, ++count[bone.vertices[i]]);
    }
  }
  return most;
}

HRESULT PlainHierarchyAllocator::CreateFrame(const std::string& name, Frame** out) {
  if (!out) return E_POINTER;
  auto frame = std::make_unique<Frame>();
  frame->name = name;
  *out = frame.release();
  return S_OK;
}

HRESULT PlainHierarchyAllocator::CreateMeshContainer(std::unique_ptr<MeshContainer> loaded,
                                                     MeshContainer** out) {
  if (!out || !loaded) return E_POINTER;
  *out = loaded.release();
  return S_OK;
}

HRESULT PlainHierarchyAllocator::DestroyFrame(Frame* frame) {
  delete frame;
  return S_OK;
}

HRESULT PlainHierarchyAllocator::DestroyMeshContainer(MeshContainer* container) {
  delete container;
  return S_OK;
}

HRESULT DestroyFrameHierarchy(Frame* root, HierarchyAllocator& allocator) {
  // With an explicit list of pending frames, so that no depth of nesting can exhaust the stack.
  std::vector<Frame*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    Frame* frame = pending.back();
    pending.pop_back();
    if (frame->sibling) pending.push_back(frame->sibling);
    if (frame->firstChild) pending.push_back(frame->firstChild);
    MeshContainer* container = frame->meshContainer;
    while (container) {
      MeshContainer* following = container->next;
      allocator.DestroyMeshContainer(container);
      container = following;
    }
    allocator.DestroyFrame(frame);
  }
  return S_OK;
}

Frame* FindFrame(Frame* root, const std::string& name) {
  std::vector<Frame*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    Frame* frame = pending.back();
    pending.pop_back();
    if (frame->name == name) return frame;
    if (frame->sibling) pending.push_back(frame->sibling);
    if (frame->firstChild) pending.push_back(frame->firstChild);
  }
  return nullptr;
}

namespace {

void CollectPositions(const Frame* root, std::vector<Vec3>& out) {
  // Each pending frame with the combined transformation of its parents.
  std::vector<std::pair<const Frame*, Matrix>> pending;
  if (root) pending.emplace_back(root, MatrixIdentity());
  while (!pending.empty()) {
    const auto [frame, parent] = pending.back();
    pending.pop_back();
    const Matrix combined = MatrixMultiply(frame->transformation, parent);
    for (const MeshContainer* c = frame->meshContainer; c; c = c->next) {
      const std::uint32_t count = c->mesh.VertexCount();
      for (std::uint32_t v = 0; v < count; ++v)
        out.push_back(Vec3TransformCoord(c->mesh.Position(v), combined));
    }
    if (frame->sibling) pending.emplace_back(frame->sibling, parent);
    if (frame->firstChild) pending.emplace_back(frame->firstChild, combined);
  }
}

}  // namespace

HRESULT FrameCalculateBoundingSphere(const Frame* root, Vec3& center, float& radius) {
  std::vector<Vec3> positions;
  CollectPositions(root, positions);
  if (!ComputeBoundingSphere(positions.data(), positions.size(), sizeof(Vec3), center, radius)) return E_FAIL;
  return S_OK;
}

}  // namespace platform::gfx
