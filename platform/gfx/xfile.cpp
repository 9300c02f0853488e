// Reads .x files through assimp and turns its scene back into the file's own terms: left-handed
// coordinates, clockwise faces, row-vector matrices, v running down the texture, one subset per material.
#include "platform/gfx/xfile.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/gfx/math.h"

namespace platform::gfx {

namespace {

// Largest file the loaders accept; models of the game are far smaller.
constexpr std::size_t MaxFileBytes = 256u << 20;
constexpr double DefaultTicksPerSecond = 4800;

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// "xof " then a four-character version and one of the four encodings.
bool HasXHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 16 || std::memcmp(bytes.data(), "xof ", 4) != 0) return false;
  const char* format = reinterpret_cast<const char*>(bytes.data()) + 8;
  return std::memcmp(format, "txt ", 4) == 0 || std::memcmp(format, "bin ", 4) == 0 ||
         std::memcmp(format, "tzip", 4) == 0 || std::memcmp(format, "bzip", 4) == 0;
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "cannot open " + path);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || std::uint64_t(size) > MaxFileBytes) {
    SetError(error, "file too large or unreadable: " + path);
    return false;
  }
  in.seekg(0);
  out.resize(std::size_t(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
    SetError(error, "cannot read " + path);
    return false;
  }
  return true;
}

// assimp's importer undoes the file's handedness, winding and texture orientation; converting back
// (the three steps are their own inverses) gives the file's own space.
constexpr unsigned ImportFlags = aiProcess_ConvertToLeftHanded | aiProcess_Triangulate |
                                 aiProcess_JoinIdenticalVertices | aiProcess_ValidateDataStructure;

const aiScene* ImportScene(Assimp::Importer& importer, std::span<const std::uint8_t> bytes,
                           std::string* error) {
  if (bytes.size() > MaxFileBytes) {
    SetError(error, "file too large");
    return nullptr;
  }
  if (!HasXHeader(bytes)) {
    SetError(error, "not a .x file");
    return nullptr;
  }
  const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), ImportFlags, "x");
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    SetError(error, std::string("unreadable .x file: ") + importer.GetErrorString());
    return nullptr;
  }
  return scene;
}

// assimp stores matrices for column vectors; ours take row vectors.
Matrix ToMatrix(const aiMatrix4x4& a) {
  Matrix m;
  const float* src = &a.a1;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[c][r] = src[r * 4 + c];
  return m;
}

// assimp adds a grey material to files that have none; unlike the file's own, it carries no name at all.
bool IsStandInMaterial(const aiMaterial* material) {
  aiString name;
  return material->Get(AI_MATKEY_NAME, name) != AI_SUCCESS;
}

bool SceneHasOwnMaterials(const aiScene* scene) {
  return !(scene->mNumMaterials == 1 && IsStandInMaterial(scene->mMaterials[0]));
}

MeshMaterial ToMaterial(const aiMaterial* material) {
  MeshMaterial m;
  aiColor4D c;
  if (material->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS) m.diffuse = {c.r, c.g, c.b, c.a};
  aiColor3D c3;
  if (material->Get(AI_MATKEY_COLOR_SPECULAR, c3) == AI_SUCCESS) m.specular = {c3.r, c3.g, c3.b, 1};
  if (material->Get(AI_MATKEY_COLOR_EMISSIVE, c3) == AI_SUCCESS) m.emissive = {c3.r, c3.g, c3.b, 1};
  float power = 0;
  if (material->Get(AI_MATKEY_SHININESS, power) == AI_SUCCESS) m.power = power;
  // The file names one texture per material; assimp files some names under other kinds by their suffix.
  for (aiTextureType type :
       {aiTextureType_DIFFUSE, aiTextureType_NORMALS, aiTextureType_HEIGHT, aiTextureType_SPECULAR,
        aiTextureType_LIGHTMAP, aiTextureType_SHININESS, aiTextureType_UNKNOWN}) {
    aiString path;
    if (material->GetTextureCount(type) > 0 && material->GetTexture(type, 0, &path) == AI_SUCCESS) {
      m.textureFilename = path.C_Str();
      break;
    }
  }
  return m;
}

struct MeshFormat {
  bool normals = false, colours = false, texCoords = false;
  std::uint32_t Fvf() const {
    return FvfXyz | (normals ? FvfNormal : 0) | (colours ? FvfDiffuse : 0) | (texCoords ? FvfTex1 : 0);
  }
  void Include(const aiMesh* mesh) {
    normals |= mesh->HasNormals();
    colours |= mesh->HasVertexColors(0);
    texCoords |= mesh->HasTextureCoords(0);
  }
};

std::uint32_t PackColour(const aiColor4D& c) {
  auto channel = [](float f) { return unsigned(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
  return MakeArgb(channel(c.a), channel(c.r), channel(c.g), channel(c.b));
}

// Appends one assimp mesh's triangles; positions and normals go through `transform` when given.
// Returns the first vertex number it used.
std::uint32_t AppendMesh(MeshData& out, const aiMesh* mesh, std::uint32_t attribute,
                         const Matrix* transform) {
  const VertexLayout layout = DescribeFvf(out.fvf);
  const std::uint32_t base = out.VertexCount();
  out.ResizeVertices(base + mesh->mNumVertices);
  Matrix normalMatrix;
  if (transform) {
    Matrix inverse;
    normalMatrix = MatrixInverse(*transform, inverse) ? MatrixTranspose(inverse) : *transform;
  }
  for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
    const std::uint32_t v = base + i;
    Vec3 p{mesh->mVertices[i].x, mesh->mVertices[i].y, mesh->mVertices[i].z};
    if (transform) p = Vec3TransformCoord(p, *transform);
    out.SetPosition(v, p);
    if (mesh->HasNormals()) {
      Vec3 n{mesh->mNormals[i].x, mesh->mNormals[i].y, mesh->mNormals[i].z};
      if (transform) n = Vec3Normalize(Vec3TransformNormal(n, normalMatrix));
      out.SetNormal(v, n);
    }
    if (layout.diffuse >= 0) {
      const std::uint32_t colour = mesh->HasVertexColors(0) ? PackColour(mesh->mColors[0][i]) : 0xFFFFFFFFu;
      std::memcpy(&out.vertices[std::size_t(v) * out.stride + layout.diffuse], &colour, 4);
    }
    if (mesh->HasTextureCoords(0))
      out.SetTexCoord(v, {mesh->mTextureCoords[0][i].x, mesh->mTextureCoords[0][i].y});
  }
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    if (face.mNumIndices != 3) continue;  // points and lines are not drawn
    bool inRange = true;
    for (int c = 0; c < 3; ++c) inRange &= face.mIndices[c] < mesh->mNumVertices;
    if (!inRange) continue;
    for (int c = 0; c < 3; ++c) out.indices.push_back(base + face.mIndices[c]);
    out.attributes.push_back(attribute);
  }
  return base;
}

void FlattenNode(const aiScene* scene, const aiNode* node, const Matrix& parent, MeshData& out, int depth) {
  if (depth > 256) return;  // a hostile file cannot recurse us out of stack
  const Matrix global = MatrixMultiply(ToMatrix(node->mTransformation), parent);
  const bool identity = MatrixIsIdentity(global);
  for (unsigned i = 0; i < node->mNumMeshes; ++i) {
    if (node->mMeshes[i] >= scene->mNumMeshes) continue;
    const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
    AppendMesh(out, mesh, mesh->mMaterialIndex, identity ? nullptr : &global);
  }
  for (unsigned i = 0; i < node->mNumChildren; ++i)
    FlattenNode(scene, node->mChildren[i], global, out, depth + 1);
}

void VisitMeshes(const aiScene* scene, const aiNode* node, MeshFormat& format, int depth) {
  if (depth > 256) return;
  for (unsigned i = 0; i < node->mNumMeshes; ++i) {
    if (node->mMeshes[i] < scene->mNumMeshes) format.Include(scene->mMeshes[node->mMeshes[i]]);
  }
  for (unsigned i = 0; i < node->mNumChildren; ++i) VisitMeshes(scene, node->mChildren[i], format, depth + 1);
}

}  // namespace

HRESULT LoadMeshFromXMemory(std::span<const std::uint8_t> bytes, XMesh& out, std::string* error) {
  Assimp::Importer importer;
  const aiScene* scene = ImportScene(importer, bytes, error);
  if (!scene) return E_FAIL;
  MeshFormat format;
  VisitMeshes(scene, scene->mRootNode, format, 0);
  XMesh result;
  result.mesh.Reset(format.Fvf());
  FlattenNode(scene, scene->mRootNode, MatrixIdentity(), result.mesh, 0);
  if (result.mesh.FaceCount() == 0) {
    SetError(error, "the file holds no triangles");
    return E_FAIL;
  }
  if (SceneHasOwnMaterials(scene)) {
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
      result.materials.push_back(ToMaterial(scene->mMaterials[i]));
  } else {
    result.materials.push_back(MeshMaterial{});
  }
  for (std::uint32_t& a : result.mesh.attributes)
    a = std::min<std::uint32_t>(a, std::uint32_t(result.materials.size() - 1));
  result.mesh.use32BitIndices = result.mesh.VertexCount() > 0xFFFF;
  SortFacesByAttribute(result.mesh);
  std::string why;
  if (!IsValidMesh(result.mesh, &why)) {
    SetError(error, "inconsistent mesh: " + why);
    return E_FAIL;
  }
  out = std::move(result);
  return S_OK;
}

HRESULT LoadMeshFromX(const std::string& path, XMesh& out, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, error)) return E_FAIL;
  return LoadMeshFromXMemory(bytes, out, error);
}

// ---- hierarchy ----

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

namespace {

// Builds one container from all of a node's meshes (assimp splits a mesh by material).
std::unique_ptr<MeshContainer> BuildContainer(const aiScene* scene, const aiNode* node, bool ownMaterials) {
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
  std::sort(materialIndices.begin(), materialIndices.end());
  materialIndices.erase(std::unique(materialIndices.begin(), materialIndices.end()), materialIndices.end());

  auto container = std::make_unique<MeshContainer>();
  container->name = meshes.front()->mName.C_Str();
  container->mesh.Reset(format.Fvf());
  if (ownMaterials) {
    for (unsigned index : materialIndices) {
      container->materials.push_back(index < scene->mNumMaterials ? ToMaterial(scene->mMaterials[index])
                                                                  : MeshMaterial{});
    }
  }
  std::map<std::string, std::size_t> boneByName;
  auto skin = std::make_unique<SkinInfo>();
  for (const aiMesh* mesh : meshes) {
    const std::uint32_t subset =
        ownMaterials ? std::uint32_t(std::lower_bound(materialIndices.begin(), materialIndices.end(),
                                                      mesh->mMaterialIndex) -
                                     materialIndices.begin())
                     : 0;
    const std::uint32_t base = AppendMesh(container->mesh, mesh, subset, nullptr);
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
      const aiBone* bone = mesh->mBones[b];
      auto [it, added] = boneByName.try_emplace(bone->mName.C_Str(), skin->bones.size());
      if (added) {
        skin->bones.push_back(SkinBone{bone->mName.C_Str(), ToMatrix(bone->mOffsetMatrix), {}, {}});
      }
      SkinBone& target = skin->bones[it->second];
      for (unsigned w = 0; w < bone->mNumWeights; ++w) {
        if (bone->mWeights[w].mVertexId >= mesh->mNumVertices) continue;
        target.vertices.push_back(base + bone->mWeights[w].mVertexId);
        target.weights.push_back(bone->mWeights[w].mWeight);
      }
    }
  }
  container->mesh.use32BitIndices = container->mesh.VertexCount() > 0xFFFF;
  std::vector<std::uint32_t> vertexRemap;
  SortFacesByAttribute(container->mesh, nullptr, &vertexRemap);
  if (!skin->bones.empty()) {
    std::vector<std::uint32_t> newOf(vertexRemap.size());
    for (std::uint32_t n = 0; n < vertexRemap.size(); ++n) newOf[vertexRemap[n]] = n;
    for (SkinBone& bone : skin->bones) {
      for (std::uint32_t& v : bone.vertices) v = newOf[v];
    }
    container->skinInfo = std::move(skin);
  }
  container->adjacency = GenerateAdjacency(container->mesh, 0.0f);
  return container;
}

struct HierarchyBuilder {
  const aiScene* scene;
  HierarchyAllocator& allocator;
  bool ownMaterials;
  std::string error;

  // Returns the new frame (with its children) or null after a failure, having freed what it made.
  Frame* Build(const aiNode* node, int depth) {
    if (depth > 256) {
      error = "frames nested too deeply";
      return nullptr;
    }
    Frame* frame = nullptr;
    if (Failed(allocator.CreateFrame(node->mName.C_Str(), &frame)) || !frame) {
      error = "the allocator refused a frame";
      return nullptr;
    }
    frame->transformation = ToMatrix(node->mTransformation);
    if (node->mNumMeshes > 0) {
      std::unique_ptr<MeshContainer> loaded = BuildContainer(scene, node, ownMaterials);
      MeshContainer* container = nullptr;
      if (Failed(allocator.CreateMeshContainer(std::move(loaded), &container)) || !container) {
        error = "the allocator refused a mesh container";
        DestroyFrameHierarchy(frame, allocator);
        return nullptr;
      }
      frame->meshContainer = container;
    }
    Frame** link = &frame->firstChild;
    for (unsigned i = 0; i < node->mNumChildren; ++i) {
      Frame* child = Build(node->mChildren[i], depth + 1);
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
      Frame* frame = builder.Build(top->mChildren[i], 1);
      if (!frame) {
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
    controller->reset();
    if (scene->mNumAnimations > 0) {
      auto c = std::make_unique<AnimationController>();
      for (unsigned i = 0; i < scene->mNumAnimations; ++i)
        c->AddAnimationSet(ToAnimationSet(scene->mAnimations[i]));
      c->RegisterFrames(first);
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
  if (root) *root = nullptr;
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, error)) return E_FAIL;
  return LoadMeshHierarchyFromXMemory(bytes, allocator, root, controller, error);
}

HRESULT DestroyFrameHierarchy(Frame* root, HierarchyAllocator& allocator) {
  // Iterative over siblings so that long sibling chains do not deepen the stack.
  while (root) {
    Frame* next = root->sibling;
    if (root->firstChild) DestroyFrameHierarchy(root->firstChild, allocator);
    MeshContainer* container = root->meshContainer;
    while (container) {
      MeshContainer* following = container->next;
      allocator.DestroyMeshContainer(container);
      container = following;
    }
    allocator.DestroyFrame(root);
    root = next;
  }
  return S_OK;
}

Frame* FindFrame(Frame* root, const std::string& name) {
  for (Frame* f = root; f; f = f->sibling) {
    if (f->name == name) return f;
    if (Frame* found = FindFrame(f->firstChild, name)) return found;
  }
  return nullptr;
}

namespace {

void CollectPositions(const Frame* frame, const Matrix& parent, std::vector<Vec3>& out) {
  for (const Frame* f = frame; f; f = f->sibling) {
    const Matrix combined = MatrixMultiply(f->transformation, parent);
    for (const MeshContainer* c = f->meshContainer; c; c = c->next) {
      const std::uint32_t count = c->mesh.VertexCount();
      for (std::uint32_t v = 0; v < count; ++v)
        out.push_back(Vec3TransformCoord(c->mesh.Position(v), combined));
    }
    CollectPositions(f->firstChild, combined, out);
  }
}

}  // namespace

HRESULT FrameCalculateBoundingSphere(const Frame* root, Vec3& center, float& radius) {
  std::vector<Vec3> positions;
  CollectPositions(root, MatrixIdentity(), positions);
  if (!ComputeBoundingSphere(positions.data(), positions.size(), sizeof(Vec3), center, radius)) return E_FAIL;
  return S_OK;
}

// ---- animation ----

namespace {

template <typename T, typename Lerp>
T SampleKeys(const std::vector<AnimationKey<T>>& keys, double ticks, T none, Lerp lerp) {
  if (keys.empty()) return none;
  if (ticks <= keys.front().time) return keys.front().value;
  if (ticks >= keys.back().time) return keys.back().value;
  auto after = std::upper_bound(keys.begin(), keys.end(), ticks,
                                [](double t, const AnimationKey<T>& key) { return t < key.time; });
  auto before = after - 1;
  const double span = after->time - before->time;
  const float t = span > 0 ? float((ticks - before->time) / span) : 0.0f;
  return lerp(before->value, after->value, t);
}

}  // namespace

void AnimationSet::Sample(const FrameAnimation& animation, double ticks, Vec3& scale, Quaternion& rotation,
                          Vec3& translation) const {
  if (periodTicks > 0 && std::isfinite(ticks)) {
    ticks = std::fmod(ticks, periodTicks);
    if (ticks < 0) ticks += periodTicks;
  }
  scale = SampleKeys(animation.scaleKeys, ticks, Vec3{1, 1, 1}, Vec3Lerp);
  rotation = SampleKeys(animation.rotationKeys, ticks, Quaternion{}, QuaternionSlerp);
  translation = SampleKeys(animation.translationKeys, ticks, Vec3{}, Vec3Lerp);
}

void AnimationController::RegisterFrames(Frame* root) {
  for (Frame* f = root; f; f = f->sibling) {
    frames_.push_back(f);
    RegisterFrames(f->firstChild);
  }
}

void AnimationController::AddAnimationSet(AnimationSet set) {
  sets_.push_back(std::move(set));
}

const AnimationSet* AnimationController::GetAnimationSet(std::uint32_t index) const {
  return index < sets_.size() ? &sets_[index] : nullptr;
}

int AnimationController::FindAnimationSet(const std::string& name) const {
  for (std::size_t i = 0; i < sets_.size(); ++i) {
    if (sets_[i].name == name) return int(i);
  }
  return -1;
}

bool AnimationController::SetTrackAnimationSet(std::uint32_t track, std::uint32_t setIndex) {
  if (track >= TrackCount || setIndex >= sets_.size()) return false;
  tracks_[track].set = int(setIndex);
  return true;
}

void AnimationController::SetTrackEnable(std::uint32_t track, bool enable) {
  if (track < TrackCount) tracks_[track].enabled = enable;
}

void AnimationController::SetTrackSpeed(std::uint32_t track, double speed) {
  if (track < TrackCount) tracks_[track].speed = speed;
}

void AnimationController::SetTrackWeight(std::uint32_t track, float weight) {
  if (track < TrackCount) tracks_[track].weight = weight;
}

void AnimationController::SetTrackPosition(std::uint32_t track, double seconds) {
  if (track < TrackCount) tracks_[track].position = seconds;
}

double AnimationController::GetTrackPosition(std::uint32_t track) const {
  return track < TrackCount ? tracks_[track].position : 0;
}

void AnimationController::AddCallbackKey(std::uint32_t setIndex, double seconds, void* callbackData) {
  callbacks_.push_back({setIndex, seconds, callbackData});
}

void AnimationController::ResetTime() {
  time_ = 0;
  for (Track& t : tracks_) t.position = 0;
}

HRESULT AnimationController::AdvanceTime(double seconds, AnimationCallbackHandler* handler) {
  if (!std::isfinite(seconds)) return E_INVALIDARG;
  time_ += seconds;
  for (std::uint32_t i = 0; i < TrackCount; ++i) {
    Track& track = tracks_[i];
    if (!track.enabled || track.set < 0) continue;
    const double from = track.position;
    track.position += seconds * track.speed;
    if (!handler) continue;
    const double period = sets_[track.set].PeriodSeconds();
    for (const CallbackKey& key : callbacks_) {
      if (key.set != std::uint32_t(track.set)) continue;
      // Every pass over the key's moment within [from, to) counts, including wrapped laps.
      const double lo = std::min(from, track.position), hi = std::max(from, track.position);
      if (period <= 0) {
        if (key.seconds >= lo && key.seconds < hi) handler->HandleCallback(i, key.data);
        continue;
      }
      const double firstLap = std::ceil((lo - key.seconds) / period);
      for (double lap = firstLap; key.seconds + lap * period < hi; lap += 1) {
        handler->HandleCallback(i, key.data);
      }
    }
  }
  Pose();
  return S_OK;
}

void AnimationController::Pose() {
  for (Frame* frame : frames_) {
    float totalWeight = 0;
    Vec3 scale{}, translation{};
    Quaternion rotation;
    bool animated = false;
    for (const Track& track : tracks_) {
      if (!track.enabled || track.set < 0 || track.weight <= 0) continue;
      const AnimationSet& set = sets_[track.set];
      for (const FrameAnimation& a : set.animations) {
        if (a.frameName != frame->name) continue;
        Vec3 s, t;
        Quaternion r;
        set.Sample(a, track.position * set.ticksPerSecond, s, r, t);
        totalWeight += track.weight;
        const float share = track.weight / totalWeight;
        scale = animated ? Vec3Lerp(scale, s, share) : s;
        translation = animated ? Vec3Lerp(translation, t, share) : t;
        rotation = animated ? QuaternionSlerp(rotation, r, share) : r;
        animated = true;
        break;
      }
    }
    if (animated)
      frame->transformation = MatrixTransformation(scale, QuaternionNormalize(rotation), translation);
  }
}

}  // namespace platform::gfx
