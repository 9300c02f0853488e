// The dynamic mesh file, its import from memory, and the keyframe animation of its bone tree.
#include "engine/mesh/dynamic_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/mesh/mesh_buffers.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/mesh_host.h"
#include "platform/gfx/math.h"

namespace {

// Loads, imports, saves, animates and draws a mesh whose parts hang on a tree of bones. Loading
// and Import both fill the lists, build the tree under root_, index it into bones_ and pass
// CheckRanges before version_ becomes nonzero, the mark of a usable mesh that Update, Draw,
// Serialize and Save test. StartAnimation sets up a blend, Update poses the bones by the host's
// clock and leaves a combined matrix in each, and Draw uses those matrices, so a new pose shows
// only once Update has run.
constexpr int DynamicMeshMipLevels = 9;
// Bytes of a bone record without its name and keyframes.
constexpr std::uint64_t BoneRecordFixedSize = 4 + 4 + 24 + 12 + 24 + 4;

bool ReadVec3(meshfile::Reader& in, Vec3& v) {
  return in.F32(v.x) && in.F32(v.y) && in.F32(v.z);
}

void WriteVec3(meshfile::Writer& out, const Vec3& v) {
  out.F32(v.x);
  out.F32(v.y);
  out.F32(v.z);
}

// A keyframe as stored: rotation x, y, z, w, translation x, y, z, scale. Files of the first version
// hold the translation's x three times in its place.
bool ReadKeyframe(meshfile::Reader& in, bool wholeTranslation, Keyframe& k) {
  float t[3];
  if (!in.F32(k.rotation.x) || !in.F32(k.rotation.y) || !in.F32(k.rotation.z) || !in.F32(k.rotation.w) ||
      !in.Floats(t, 3) || !in.F32(k.scale)) {
    return false;
  }
  // In a first-version file only the x is known, so y and z become 0 rather than copies of x.
  k.translation = wholeTranslation ? Vec3{t[0], t[1], t[2]} : Vec3{t[0], 0, 0};
  return true;
}

void WriteKeyframe(meshfile::Writer& out, const Keyframe& k) {
  for (const float f : {k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w, k.translation.x,
                        k.translation.y, k.translation.z, k.scale}) {
    out.F32(f);
  }
}

enum class BoneRead { Ok, Truncated, TooDeep };

// Reads one bone and, by recursion, the subtree under it. The keyframe count comes from the file
// header because the bone record doesn't store it. On failure the partly filled tree stays with
// the caller, which releases it.
BoneRead ReadBone(meshfile::Reader& in, std::uint32_t keyframes, bool wholeTranslation, int depth,
                  Bone& bone) {
  // The root has depth 0. The limit keeps deeply nested records in a file from exhausting the call
  // stack.
  if (depth > DynamicMesh::MaxBoneDepth) return BoneRead::TooDeep;
  std::uint32_t nameLength;
  const std::uint8_t* name;
  if (!in.I32(bone.id) || !in.U32(nameLength) || !in.Bytes(nameLength, name)) return BoneRead::Truncated;
  bone.name.assign(reinterpret_cast<const char*>(name), nameLength);
  if (!meshfile::ReadPart(in, bone.part) || !ReadVec3(in, bone.pivot) || !ReadVec3(in, bone.boxCentroid) ||
      !ReadVec3(in, bone.boxHalfExtents) || !in.Fits(keyframes, 32)) {
    return BoneRead::Truncated;
  }
  // The size test above comes before this resize, so a huge count in a short file is turned away
  // before memory is taken for it. It also covers the keyframe reads that follow, whose results
  // are not looked at.
  bone.keyframes.resize(keyframes);
  for (Keyframe& k : bone.keyframes) ReadKeyframe(in, wholeTranslation, k);
  std::uint32_t children;
  // The smallest possible child has an empty name and no children: with 10 keyframes, 72 + 320 =
  // 392 bytes. The 64-bit factor keeps the product from wrapping for large keyframe counts.
  if (!in.U32(children) || !in.Fits(children, BoneRecordFixedSize + 32ull * keyframes))
    return BoneRead::Truncated;
  for (std::uint32_t i = 0; i < children; ++i) {
    auto child = std::make_unique<Bone>();
    const BoneRead r = ReadBone(in, keyframes, wholeTranslation, depth + 1, *child);
    if (r != BoneRead::Ok) return r;
    bone.children.push_back(std::move(child));
  }
  return BoneRead::Ok;
}

// Mirrors ReadBone field by field. The number of keyframes isn't written per bone, so each bone
// must hold exactly keyframeCount_ of them, which CheckRanges has made sure of.
void WriteBone(meshfile::Writer& out, const Bone& bone) {
  out.I32(bone.id);
  out.U32(static_cast<std::uint32_t>(bone.name.size()));
  out.Bytes(bone.name.data(), bone.name.size());
  meshfile::WritePart(out, bone.part);
  WriteVec3(out, bone.pivot);
  WriteVec3(out, bone.boxCentroid);
  WriteVec3(out, bone.boxHalfExtents);
  for (const Keyframe& k : bone.keyframes) WriteKeyframe(out, k);
  out.U32(static_cast<std::uint32_t>(bone.children.size()));
  for (const auto& child : bone.children) WriteBone(out, *child);
}

// A copy of a bone tree with fresh animation state; nullptr when deeper than the limit.
std::unique_ptr<Bone> CopyBone(const Bone& from, int depth) {
  if (depth > DynamicMesh::MaxBoneDepth) return nullptr;
  auto bone = std::make_unique<Bone>();
  bone->part = from.part;
  bone->id = from.id;
  bone->name = from.name;
  bone->pivot = from.pivot;
  bone->boxCentroid = from.boxCentroid;
  bone->boxHalfExtents = from.boxHalfExtents;
  bone->keyframes = from.keyframes;
  for (const auto& child : from.children) {
    auto copy = CopyBone(*child, depth + 1);
    if (!copy) return nullptr;
    bone->children.push_back(std::move(copy));
  }
  return bone;
}

}  // namespace

DynamicMesh::DynamicMesh(MeshHost& host) : host_(host), buffers_(std::make_unique<MeshBuffers>()) {}

DynamicMesh::~DynamicMesh() = default;

// Returns the mesh to its empty state. bones_ holds plain pointers into the tree under root_, so
// both must go together.
void DynamicMesh::Release() {
  buffers_->Release();
  version_ = 0;
  vertices_.clear();
  indices_.clear();
  root_.reset();
  bones_.clear();
  boneIndex_.clear();
  materials_.clear();
  animations_.clear();
  keyframeCount_ = 0;
  bounds_ = MeshBounds{};
  nextUpdate_ = 0;
  startKeyframe_ = 0;
  requested_ = -1;
  current_ = -1;
  blend_ = 0;
  blendStart_ = 0;
  inverseDuration_ = 0;
}

// Gives indexes parent first: a root with children A and B, where A has a child C, becomes root 0,
// A 1, C 2, B 3. emplace keeps the first entry, so of two bones with the same name FindBone
// returns the lower index.
void DynamicMesh::IndexBones(Bone& bone) {
  boneIndex_.emplace(bone.name, static_cast<int>(bones_.size()));
  bones_.push_back(&bone);
  for (auto& child : bone.children) IndexBones(*child);
}

int DynamicMesh::FindBone(const std::string& name) const {
  const auto it = boneIndex_.find(name);
  return it == boneIndex_.end() ? -1 : it->second;
}

const Bone* DynamicMesh::GetBone(int index) const {
  return index >= 0 && index < static_cast<int>(bones_.size()) ? bones_[static_cast<std::size_t>(index)]
                                                               : nullptr;
}

// Every bone draws inside the lists and names an existing material; every animation names existing
// keyframes and a following animation that exists.
bool DynamicMesh::CheckRanges() const {
  std::vector<MeshPart> parts;
  for (const Bone* bone : bones_) {
    // DefaultMaterial is the one index allowed outside the list; Draw replaces it with a plain
    // Material.
    if (bone->part.materialIndex != MeshPart::DefaultMaterial &&
        bone->part.materialIndex >= materials_.size()) {
      return false;
    }
    if (bone->keyframes.size() != keyframeCount_) return false;
    parts.push_back(bone->part);
  }
  if (!meshfile::PartsInRange(parts, indices_, vertices_.size())) return false;
  for (const Animation& a : animations_) {
    // next must exist, so an animation that should loop names itself. With no keyframes every
    // `from` fails, so such a mesh cannot have animations.
    if (a.from >= keyframeCount_ || a.to >= keyframeCount_ || a.next >= animations_.size()) return false;
  }
  return true;
}

bool DynamicMesh::Load(const std::string& fileName) {
  Release();
  std::vector<std::uint8_t> bytes;
  if (!meshfile::ReadFile(fileName, bytes)) {
    host_.Item("Can't open dynamic mesh: " + fileName);
    return false;
  }
  return LoadFromMemory(bytes, fileName);
}

bool DynamicMesh::LoadFromMemory(std::span<const std::uint8_t> bytes, const std::string& fileName) {
  Release();
  meshfile::Reader in(bytes);
  std::uint16_t version = 0;
  if (!in.U16(version) || !IsFileVersion(version)) {
    host_.Item("Invalid Dynamic Mesh: " + fileName);
    return false;
  }
  std::uint32_t vertexCount, indexCount, materialCount, keyframeCount, animationCount;
  bool complete = in.U32(vertexCount) && in.U32(indexCount) && in.U32(materialCount) &&
                  in.U32(keyframeCount) && in.U32(animationCount) &&
                  meshfile::ReadVertices(in, vertexCount, vertices_) &&
                  meshfile::ReadIndices(in, indexCount, indices_);
  BoneRead bones = BoneRead::Truncated;
  if (complete) {
    root_ = std::make_unique<Bone>();
    bones = ReadBone(in, keyframeCount, version == FileVersion, 0, *root_);
    complete = bones == BoneRead::Ok;
  }
  std::vector<meshfile::MaterialRecord> materials;
  if (complete) {
    // One animation is four 32-bit values, 16 bytes, so after this test the reads in the loop need
    // no checks of their own.
    complete = in.Fits(animationCount, 16);
    for (std::uint32_t i = 0; complete && i < animationCount; ++i) {
      Animation a;
      in.U32(a.next);
      in.U32(a.to);
      in.U32(a.from);
      in.U32(a.duration);
      animations_.push_back(a);
    }
    complete = complete && meshfile::ReadMaterials(in, materialCount, materials) &&
               meshfile::ReadBounds(in, bounds_);
  }
  if (!complete) {
    Release();
    host_.Item(bones == BoneRead::TooDeep ? "Dynamic Mesh Bones Nested Too Deep: " + fileName
                                          : "Truncated Dynamic Mesh: " + fileName);
    return false;
  }
  // CheckRanges reads keyframeCount_, bones_ and materials_, so these three steps have to come
  // before it.
  keyframeCount_ = keyframeCount;
  IndexBones(*root_);
  materials_ = meshfile::LoadMaterialTextures(materials, host_, DynamicMeshMipLevels);
  if (!CheckRanges()) {
    Release();
    host_.Item("Dynamic Mesh Refers Out Of Range: " + fileName);
    return false;
  }
  // Set to the current version even for an older file, because the keyframes were already
  // converted on reading and Serialize writes the current form.
  version_ = FileVersion;
  return true;
}

std::vector<std::uint8_t> DynamicMesh::Serialize() const {
  if (version_ == 0 || !root_) return {};
  meshfile::Writer out;
  out.U16(FileVersion);
  out.U32(static_cast<std::uint32_t>(vertices_.size()));
  out.U32(static_cast<std::uint32_t>(indices_.size()));
  out.U32(static_cast<std::uint32_t>(materials_.size()));
  out.U32(keyframeCount_);
  out.U32(static_cast<std::uint32_t>(animations_.size()));
  meshfile::WriteVertices(out, vertices_);
  meshfile::WriteIndices(out, indices_);
  WriteBone(out, *root_);
  for (const Animation& a : animations_) {
    out.U32(a.next);
    out.U32(a.to);
    out.U32(a.from);
    out.U32(a.duration);
  }
  meshfile::WriteMaterials(out, materials_, host_);
  meshfile::WriteBounds(out, bounds_);
  return out.Data();
}

bool DynamicMesh::Save(const std::string& fileName) const {
  if (version_ == 0) return false;
  return meshfile::WriteFile(fileName, Serialize());
}

bool DynamicMesh::Import(std::uint32_t vertexCount, const MeshVertex* vertices, std::uint32_t indexCount,
                         const std::uint16_t* indices, std::uint32_t materialCount, const Material* materials,
                         const Bone& root, std::uint32_t keyframeCount, std::uint32_t animationCount,
                         const Animation* animations) {
  // The lists and the root are copied after this, so they must not point into this mesh itself:
  // Release would have emptied them first.
  Release();
  host_.BeginGroup("Import from Memory (EDM)");
  host_.Item("FileVersion: " + std::to_string(FileVersion));
  host_.Item("NumVerts: " + std::to_string(vertexCount));
  host_.Item("NumIndices: " + std::to_string(indexCount));
  host_.Item("NumMaterials: " + std::to_string(materialCount));
  host_.Item("NumKeyframes: " + std::to_string(keyframeCount));
  host_.Item("NumAnimations: " + std::to_string(animationCount));
  if ((vertexCount && !vertices) || (indexCount && !indices) || (materialCount && !materials) ||
      (animationCount && !animations)) {
    host_.Item("Import failed: missing data");
    host_.EndGroup();
    return false;
  }
  vertices_.assign(vertices, vertices + vertexCount);
  bounds_ = meshfile::ComputeBounds(vertices_);
  indices_.assign(indices, indices + indexCount);
  materials_.assign(materials, materials + materialCount);
  root_ = CopyBone(root, 0);
  if (!root_) {
    Release();
    host_.Item("Import failed: bones nested too deep");
    host_.EndGroup();
    return false;
  }
  IndexBones(*root_);
  for (const Bone* bone : bones_) {
    host_.Item("ImportBone: " + bone->name);
    host_.Item("BoneID: " + std::to_string(bone->id));
    host_.Item("FaceCount: " + std::to_string(bone->part.faceCount));
    host_.Item("FaceStart: " + std::to_string(bone->part.firstFace));
    host_.Item("VertexCount: " + std::to_string(bone->part.vertexCount));
    host_.Item("VertexStart: " + std::to_string(bone->part.baseVertex));
  }
  animations_.assign(animations, animations + animationCount);
  keyframeCount_ = keyframeCount;
  if (!CheckRanges()) {
    Release();
    host_.Item("Import failed: a bone or animation refers out of range");
    host_.EndGroup();
    return false;
  }
  host_.Item("NumBones: " + std::to_string(bones_.size()));
  host_.EndGroup();
  version_ = FileVersion;
  return true;
}

void DynamicMesh::StartAnimation(int index, std::uint32_t transitionMs) {
  // A transition of 0 ms is ignored like a bad index and leaves the running animation alone; it
  // would otherwise divide by zero below.
  if (transitionMs == 0 || index < 0 || index >= static_cast<int>(animations_.size())) return;
  // Keeps the rotation and translation now shown as the start of the blend, so switching in
  // mid-animation moves on from them.
  for (Bone* bone : bones_) {
    bone->rest.rotation = bone->currentRotation;
    bone->rest.translation = bone->currentTranslation;
    bone->rest.scale = 1;
  }
  requested_ = index;
  // -1 marks the transition: Update blends from rest to startKeyframe_ until it is complete, and
  // then makes requested_ the current animation.
  current_ = -1;
  blend_ = 0;
  blendStart_ = host_.Milliseconds();
  inverseDuration_ = 1.0f / static_cast<float>(transitionMs);
  startKeyframe_ = animations_[static_cast<std::size_t>(index)].from;
  nextUpdate_ = 0;
}

int DynamicMesh::Update(const Matrix* parent) {
  if (version_ == 0 || !root_) return 0;
  const std::uint32_t now = host_.Milliseconds();
  if (now < nextUpdate_) return 0;

  // The exact comparison holds because the clamp and the branch below yield 1 itself. An end pose
  // is thus shown by one update, and the next one starts the following animation from `now`,
  // without carrying over time that ran past the end.
  if (blend_ == 1.0f) {
    const int following =
        current_ == -1 ? requested_ : static_cast<int>(animations_[static_cast<std::size_t>(current_)].next);
    if (following >= 0) {
      current_ = following;
      const std::uint32_t duration = animations_[static_cast<std::size_t>(current_)].duration;
      // An animation of no duration shows its end pose at once.
      inverseDuration_ =
          duration ? 1.0f / static_cast<float>(duration) : std::numeric_limits<float>::infinity();
    }
    blend_ = 0;
    blendStart_ = now;
  }
  // Infinity is handled apart because with no elapsed time the product would be 0 times infinity,
  // which is not a number.
  if (std::isinf(inverseDuration_)) {
    blend_ = 1;
  } else {
    // With a duration of 200 ms, 50 ms gives 50 / 200 = 0.25. Before any StartAnimation
    // inverseDuration_ is 0, so the blend stays at 0 and the bones show their rest pose.
    blend_ = std::clamp(static_cast<float>(now - blendStart_) * inverseDuration_, 0.0f, 1.0f);
  }
  const float t = blend_;

  // Depth first with a stack of matrices: the parent's (when given), then each ancestor's local matrix.
  struct Visit {
    Bone* bone;
    std::size_t child;
  };
  std::vector<Matrix> stack;
  if (parent) stack.push_back(*parent);
  std::vector<Visit> path;
  auto enter = [&](Bone& bone) {
    Matrix s = platform::gfx::MatrixIdentity();
    for (const Matrix& m : stack) s = platform::gfx::MatrixMultiply(s, m);
    const Keyframe* from;
    const Keyframe* to;
    if (current_ == -1) {
      from = &bone.rest;
      to = &bone.keyframes[startKeyframe_ < bone.keyframes.size() ? startKeyframe_ : 0];
    } else {
      const Animation& a = animations_[static_cast<std::size_t>(current_)];
      from = &bone.keyframes[a.from];
      to = &bone.keyframes[a.to];
    }
    const float scale = from->scale == to->scale ? from->scale : (1 - t) * from->scale + t * to->scale;
    // local is multiplied after s in combined, so the centre of rotation has to be the pivot as
    // the ancestors have moved it.
    const Vec3 centre = platform::gfx::Vec3TransformCoord(bone.pivot, s);
    bone.currentTranslation = platform::gfx::Vec3Lerp(from->translation, to->translation, t);
    bone.currentRotation = platform::gfx::QuaternionSlerp(from->rotation, to->rotation, t);
    bone.local = platform::gfx::MatrixAffineTransformation(scale, &centre, &bone.currentRotation,
                                                           &bone.currentTranslation);
    bone.combined = platform::gfx::MatrixMultiply(s, bone.local);
    // Both stacks grow and shrink together: path tells which child comes next, stack holds the
    // matrices that child will multiply.
    stack.push_back(bone.local);
    path.push_back({&bone, 0});
  };
  // Has to come before enter, which takes addresses in keyframes and would index an empty list.
  if (keyframeCount_ == 0) {
    // No poses at all: every bone stays where it is.
    nextUpdate_ = now + UpdateInterval;
    return static_cast<int>(bones_.size());
  }
  enter(*root_);
  while (!path.empty()) {
    Visit& top = path.back();
    if (top.child < top.bone->children.size()) {
      // The child counter moves on before enter is called, since enter appends to path and may
      // leave `top` dangling. child refers to the bone itself and stays valid.
      Bone& child = *top.bone->children[top.child++];
      enter(child);
    } else {
      path.pop_back();
      stack.pop_back();
    }
  }
  nextUpdate_ = now + UpdateInterval;
  return static_cast<int>(bones_.size());
}

int DynamicMesh::Draw(const Matrix* extra) {
  platform::gpu::Device* device = host_.GetDevice();
  if (device == nullptr || version_ == 0) return 0;
  // The upload waits until the first draw after loading, when a device is at hand; later draws
  // find the buffers ready.
  if (!buffers_->Ready() && !buffers_->Upload(*device, vertices_, indices_)) return 0;
  if (!buffers_->Bind(*device)) return 0;
  int drawn = 0;
  for (const Bone* bone : bones_) {  // depth first
    if (bone->part.vertexCount == 0) continue;
    const std::uint32_t m = bone->part.materialIndex;
    host_.ApplyMaterial(m < materials_.size() ? materials_[m] : Material{});
    // extra comes after the pose, and on top of any parent matrix given to Update, which combined
    // already contains.
    device->SetTransform(platform::gpu::TransformState::World,
                         extra ? platform::gfx::MatrixMultiply(bone->combined, *extra) : bone->combined);
    drawn += buffers_->DrawPart(*device, bone->part);
  }
  return drawn;
}
