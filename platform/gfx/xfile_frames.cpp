// The frame hierarchy's helpers that do not depend on how a model was read: the plain allocator, skin
// influence counts, and freeing, searching and measuring a hierarchy without recursion. Both the .x
// importer (xfile_hierarchy.cpp) and the browser build's packed-model reader (xfile_web.cpp) build on
// them.
#include <algorithm>
#include <vector>

#include "platform/gfx/math.h"
#include "platform/gfx/xfile.h"

namespace platform::gfx {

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
