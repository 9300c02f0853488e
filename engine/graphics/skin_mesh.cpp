// vyrSkinMesh: loading over the .x hierarchy loader, frame matrices and software skinning.
#include "engine/graphics/skin_mesh.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/mesh/mesh_host.h"
#include "platform/gfx/math.h"

// Loads a frame tree with its animation, keeps its vertices posed on the CPU and draws them. Load
// builds the tree through allocator_, links bones to the frames' combined matrices, then places
// and skins the model once, so Draw has a pose before the first Update. Update advances the
// animation, recomputes the combined matrices from the root down and skins again, in that order,
// because each step reads what the one before it wrote. Draw then copies the skinned vertices to
// the device. The casts to SkinFrame and SkinContainer rely on allocator_ having made every node
// as those types.
vyrSkinMesh::~vyrSkinMesh() {
  Release();
}

// The tree has to go while allocator_ still exists, since its nodes are destroyed through it.
// Pointers obtained from Root or Containers dangle afterwards. Calling it again is harmless, as
// every member is left empty.
void vyrSkinMesh::Release() {
  controller_.reset();
  if (root_ != nullptr && allocator_) platform::gfx::DestroyFrameHierarchy(root_, *allocator_);
  root_ = nullptr;
  allocator_.reset();
  sphereCentre_ = {};
  sphereRadius_ = 0;
}

HRESULT vyrSkinMesh::HandleCallback(std::uint32_t, void*) {
  return S_OK;
}

bool vyrSkinMesh::Load(const std::string& fileName, const std::string& texturePath) {
  Release();
  texturePath_ = texturePath;
  allocator_ = std::make_unique<vyrHierarchy>(host_, texturePath, method_);
  std::string error;
  if (Failed(platform::gfx::LoadMeshHierarchyFromX(fileName, *allocator_, &root_, &controller_, &error))) {
    host_.Item("Can't load skinned mesh: " + EscapeHtml(fileName) +
               (error.empty() ? "" : " (" + EscapeHtml(error) + ")"));
    // With root_ cleared first, Release skips DestroyFrameHierarchy and only drops the controller
    // and the allocator.
    root_ = nullptr;
    Release();
    return false;
  }
  // The links are pointers into the frames, not copies, so linking once per load is enough: later
  // UpdateFrames calls change the matrices the bones already point at.
  LinkBones(root_);
  // A failed sphere calculation does not fail the load; the model just reports a zero radius.
  if (Failed(platform::gfx::FrameCalculateBoundingSphere(root_, sphereCentre_, sphereRadius_))) {
    sphereCentre_ = {};
    sphereRadius_ = 0;
  }
  lastUpdate_ = host_.Milliseconds();
  UpdateFrames(root_, nullptr);
  SkinAll();
  return true;
}

// Points every skinned container's bones at the combined matrices of the frames of the same names.
// The walks over the frames keep their own list of pending frames, so no depth of nesting can
// exhaust the stack.
void vyrSkinMesh::LinkBones(platform::gfx::Frame* root) {
  std::vector<platform::gfx::Frame*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    platform::gfx::Frame* frame = pending.back();
    pending.pop_back();
    for (auto* c = frame->meshContainer; c != nullptr; c = c->next) {
      auto* container = static_cast<SkinContainer*>(c);
      container->boneMatrices.clear();
      if (!container->skinInfo) continue;
      for (const platform::gfx::SkinBone& bone : container->skinInfo->bones) {
        // The search starts at root_ rather than at the current frame, because a bone may name a
        // frame anywhere in the tree.
        auto* found = static_cast<SkinFrame*>(platform::gfx::FindFrame(root_, bone.name));
        if (found == nullptr) host_.Item("Skinned mesh bone without a frame: " + EscapeHtml(bone.name));
        // A missing frame still gets an entry, a null one, so that boneMatrices[b] keeps matching
        // bones[b] in Skin.
        container->boneMatrices.push_back(found ? &found->combined : nullptr);
      }
    }
    if (frame->sibling) pending.push_back(frame->sibling);
    if (frame->firstChild) pending.push_back(frame->firstChild);
  }
}

void vyrSkinMesh::Update() {
  if (root_ == nullptr) return;
  const std::uint32_t now = host_.Milliseconds();
  // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to 4
  // gives 10.
  const std::uint32_t elapsed = now - lastUpdate_;
  lastUpdate_ = now;
  // The controller takes seconds, so 16 ms is passed as 0.016.
  if (controller_) controller_->AdvanceTime(elapsed / 1000.0, this);
  UpdateFrames(root_, nullptr);
  SkinAll();
}

// Combined = transformation x the parent's combined (the transformation alone at the root); siblings
// share their parent's matrix, children use their own frame's.
void vyrSkinMesh::UpdateFrames(platform::gfx::Frame* root, const Matrix* parent) {
  std::vector<std::pair<platform::gfx::Frame*, const Matrix*>> pending;
  if (root) pending.emplace_back(root, parent);
  while (!pending.empty()) {
    const auto [frame, above] = pending.back();
    pending.pop_back();
    auto* f = static_cast<SkinFrame*>(frame);
    // A frame is computed before its children are queued, so they read this pass's matrix and not
    // the last one's. The pointer queued for them stays valid because it points into the frame
    // itself, not into the pending list.
    f->combined = above ? platform::gfx::MatrixMultiply(f->transformation, *above) : f->transformation;
    if (frame->sibling) pending.emplace_back(frame->sibling, above);
    if (frame->firstChild) pending.emplace_back(frame->firstChild, &f->combined);
  }
}

// Skinning waits until every frame is placed: a container's bones may sit anywhere in the tree.
void vyrSkinMesh::SkinAll() {
  // Unlike the other walks, this one pushes root_ without a null test, so it may run only while a
  // hierarchy is loaded.
  std::vector<platform::gfx::Frame*> stack{root_};
  while (!stack.empty()) {
    platform::gfx::Frame* f = stack.back();
    stack.pop_back();
    for (auto* c = f->meshContainer; c != nullptr; c = c->next) {
      if (c->skinInfo) Skin(*static_cast<SkinContainer*>(c));
    }
    if (f->sibling) stack.push_back(f->sibling);
    if (f->firstChild) stack.push_back(f->firstChild);
  }
}

// Each vertex moves to the weighted sum of its position through each bone's offset and combined
// matrices; normals likewise, then normalised. Vertices no bone moves keep their place.
void vyrSkinMesh::Skin(SkinContainer& container) {
  // Each pass starts from the unposed mesh and writes to a separate copy, so errors do not build
  // up from one update to the next.
  const platform::gfx::MeshData& rest = container.mesh;
  platform::gfx::MeshData& out = container.skinned;
  const std::uint32_t count = rest.VertexCount();
  std::vector<Vec3> positions(count), normals(count);
  std::vector<float> weightSums(count, 0);
  const auto& bones = container.skinInfo->bones;
  for (std::size_t b = 0; b < bones.size() && b < container.boneMatrices.size(); ++b) {
    // A bone without a frame counts as having an identity combined matrix, which leaves only its
    // offset in effect.
    const Matrix combined = container.boneMatrices[b] ? *container.boneMatrices[b] : Matrix{};
    // The offset comes first, then the frame's placement; swapping the factors would give a
    // different transform.
    const Matrix m = platform::gfx::MatrixMultiply(bones[b].offset, combined);
    const std::size_t n = std::min(bones[b].vertices.size(), bones[b].weights.size());
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t v = bones[b].vertices[i];
      if (v >= count) continue;
      const float w = bones[b].weights[i];
      // With weights 0.75 and 0.25 and transformed x values 4 and 8, the result is 3 + 2 = 5. The
      // sum is not divided by the total weight, so a vertex's weights are expected to add up to 1.
      positions[v] += platform::gfx::Vec3TransformCoord(rest.Position(v), m) * w;
      normals[v] += platform::gfx::Vec3TransformNormal(rest.Normal(v), m) * w;
      weightSums[v] += w;
    }
  }
  for (std::uint32_t v = 0; v < count; ++v) {
    // Without this case a vertex that no bone touches would collapse to the origin, where its sum
    // started.
    if (weightSums[v] == 0) {
      out.SetPosition(v, rest.Position(v));
      out.SetNormal(v, rest.Normal(v));
      continue;
    }
    out.SetPosition(v, positions[v]);
    out.SetNormal(v, platform::gfx::Vec3Normalize(normals[v]));
  }
}

std::vector<std::pair<const vyrSkinMesh::SkinFrame*, const vyrSkinMesh::SkinContainer*>>
vyrSkinMesh::Containers() const {
  std::vector<std::pair<const SkinFrame*, const SkinContainer*>> found;
  std::vector<const platform::gfx::Frame*> stack;
  if (root_) stack.push_back(root_);
  while (!stack.empty()) {
    const platform::gfx::Frame* f = stack.back();
    stack.pop_back();
    for (const auto* c = f->meshContainer; c != nullptr; c = c->next) {
      found.emplace_back(static_cast<const SkinFrame*>(f), static_cast<const SkinContainer*>(c));
    }
    // The sibling is pushed before the child, so the child is popped first and the walk goes depth
    // first.
    if (f->sibling) stack.push_back(f->sibling);
    if (f->firstChild) stack.push_back(f->firstChild);
  }
  return found;
}

int vyrSkinMesh::Draw(const Matrix* world) {
  platform::gpu::Device* device = host_.GetDevice();
  if (device == nullptr || root_ == nullptr) return 0;
  const Matrix base = world ? *world : Matrix{};
  int drawn = 0;
  for (const auto& [frame, constContainer] : Containers()) {
    auto* container = const_cast<SkinContainer*>(constContainer);
    const bool skinned = container->skinInfo != nullptr;
    const platform::gfx::MeshData& shape = skinned ? container->skinned : container->mesh;
    // The device copy is made on first use and kept for later draws. A container whose copy can't
    // be made is skipped, and the others are still drawn.
    if (!container->drawable && Failed(platform::gfx::Mesh::Create(
                                    *device, shape, platform::gfx::meshopt::Managed, container->drawable))) {
      continue;
    }
    if (skinned) {
      // The device copy takes the latest skinned vertices.
      void* vertices = nullptr;
      if (Succeeded(container->drawable->LockVertexBuffer(0, &vertices))) {
        std::memcpy(vertices, shape.vertices.data(), shape.vertices.size());
        container->drawable->UnlockVertexBuffer();
      }
    }
    // Skinned vertices already include the frames' placement through their bones, so applying
    // frame->combined here would place them twice.
    device->SetTransform(platform::gpu::TransformState::World,
                         skinned ? base : platform::gfx::MatrixMultiply(frame->combined, base));
    device->SetFvf(shape.fvf);
    for (const platform::gfx::AttributeRange& range : container->drawable->GetAttributeTable()) {
      // An attribute id beyond the material list falls back to the first material: with 2
      // materials, id 5 uses material 0.
      const std::size_t m = range.attribId < container->engineMaterials.size() ? range.attribId : 0;
      host_.ApplyMaterial(container->engineMaterials[m]);
      if (Succeeded(container->drawable->DrawSubset(range.attribId))) ++drawn;
    }
  }
  return drawn;
}
