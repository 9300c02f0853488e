// Reads .x files through assimp and turns its scene back into the file's own terms: left-handed
// coordinates, clockwise faces, row-vector matrices, v running down the texture, one subset per material.
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstring>

#include "platform/gfx/math.h"
#include "platform/gfx/xfile.h"
#include "platform/gfx/xfile_local.h"
#include "platform/system/files.h"

namespace platform::gfx {

using namespace xfile;

namespace xfile {

// Reads a model file for both path loaders. For a file that is too large the limit is appended to
// the reader's own message, not put in its place.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
  const platform::ReadStatus status = platform::ReadFileBounded(path, MaxFileBytes, out, error);
  if (status == platform::ReadStatus::TooLarge && error)
    *error += std::string(": models are at most ") + MaxFileText;
  return status == platform::ReadStatus::Ok;
}

// assimp's importer undoes the file's handedness, winding and texture orientation; converting back
// (the three steps are their own inverses) gives the file's own space.
constexpr unsigned ImportFlags = aiProcess_ConvertToLeftHanded | aiProcess_Triangulate |
                                 aiProcess_JoinIdenticalVertices | aiProcess_ValidateDataStructure;

// Checks the bytes before assimp sees them, then parses the text that CheckXFile produced, not the
// input. The "x" hint stands in for a file extension. The scene belongs to the importer, which
// must outlive every use of it. An incomplete scene counts as a failure.
const aiScene* ImportScene(Assimp::Importer& importer, std::span<const std::uint8_t> bytes,
                           std::string* error) {
  std::string checked;
  if (Failed(CheckXFile(bytes, checked, error))) return nullptr;
  const aiScene* scene = importer.ReadFileFromMemory(checked.data(), checked.size(), ImportFlags, "x");
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    SetError(error, std::string("unreadable .x file: ") + importer.GetErrorString());
    return nullptr;
  }
  return scene;
}

// assimp's matrices are for column vectors and stored row by row, so turning them into row-vector
// form is a transpose: the x translation in a4, src[3], ends up in m[3][0].
Matrix ToMatrix(const aiMatrix4x4& a) {
  Matrix m;
  const float* src = &a.a1;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[c][r] = src[r * 4 + c];
  return m;
}

namespace {

// assimp adds a grey material to files that have none; unlike the file's own, it carries no name at all.
bool IsStandInMaterial(const aiMaterial* material) {
  aiString name;
  return material->Get(AI_MATKEY_NAME, name) != AI_SUCCESS;
}

}  // namespace

// Only a lone material without a name property is discounted. Callers then leave the material list
// empty or put a default in it.
bool SceneHasOwnMaterials(const aiScene* scene) {
  return !(scene->mNumMaterials == 1 && IsStandInMaterial(scene->mMaterials[0]));
}

// A property the material lacks leaves the default of MeshMaterial standing. Specular and emissive
// are read as three components and get an alpha of 1.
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
    // The first kind in the list that has a texture wins, so the order above decides when a
    // material carries several.
    if (material->GetTextureCount(type) > 0 && material->GetTexture(type, 0, &path) == AI_SUCCESS) {
      m.textureFilename = path.C_Str();
      break;
    }
  }
  return m;
}

// Adds one mesh's channels to the union. Each mesh to be appended must pass through here before
// Fvf() is asked for the layout. Only the first colour and texture coordinate sets count.
void MeshFormat::Include(const aiMesh* mesh) {
  normals |= mesh->HasNormals();
  colours |= mesh->HasVertexColors(0);
  texCoords |= mesh->HasTextureCoords(0);
}

namespace {

// Clamping comes first because 1.2 would give 306, which does not fit a channel's eight bits.
// Rounding is to nearest, so 0.5 becomes 127.5 and then 128.
std::uint32_t PackColour(const aiColor4D& c) {
  auto channel = [](float f) { return unsigned(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
  return MakeArgb(channel(c.a), channel(c.r), channel(c.g), channel(c.b));
}

}  // namespace

// Appends one mesh to out and returns the number of its first vertex there, which callers need to
// shift anything else that refers to its vertices. The format of out must already be set. With a
// null transform, positions and normals are copied as they are.
std::uint32_t AppendMesh(MeshData& out, const aiMesh* mesh, std::uint32_t attribute,
                         const Matrix* transform) {
  const VertexLayout layout = DescribeFvf(out.fvf);
  const std::uint32_t base = out.VertexCount();
  out.ResizeVertices(base + mesh->mNumVertices);
  Matrix normalMatrix;
  if (transform) {
    Matrix inverse;
    // Normals need the inverse transpose to stay perpendicular under uneven scaling: doubling x
    // turns the normal (1, 1, 0) into (0.5, 1, 0) before it is normalized. A matrix without an
    // inverse, such as one that flattens an axis, is used as it is.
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
      // The layout has colours as soon as one mesh brings them, so a mesh without any is filled
      // with opaque white.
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
    // All three corners are checked before any is stored, so a bad face is dropped whole and
    // indices stays at three entries per attribute.
    for (int c = 0; c < 3; ++c) inRange &= face.mIndices[c] < mesh->mNumVertices;
    if (!inRange) continue;
    for (int c = 0; c < 3; ++c) out.indices.push_back(base + face.mIndices[c]);
    out.attributes.push_back(attribute);
  }
  return base;
}

}  // namespace xfile

namespace {

// Bakes the node transformations into one mesh. A mesh used by two nodes is appended twice, once
// in each place. The attribute is the scene's material index for now; LoadMeshFromXMemory brings
// it into range later.
void FlattenNode(const aiScene* scene, const aiNode* node, const Matrix& parent, MeshData& out, int depth) {
  if (depth > MaxNesting) return;  // deeper files are refused before the import
  // With row vectors the node's own transformation goes on the left, so it applies before its
  // parent's.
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

// Walks the same nodes as FlattenNode, with the same depth limit and index check, so the layout
// covers each mesh appended later.
void VisitMeshes(const aiScene* scene, const aiNode* node, MeshFormat& format, int depth) {
  if (depth > MaxNesting) return;
  for (unsigned i = 0; i < node->mNumMeshes; ++i) {
    if (node->mMeshes[i] < scene->mNumMeshes) format.Include(scene->mMeshes[node->mMeshes[i]]);
  }
  for (unsigned i = 0; i < node->mNumChildren; ++i) VisitMeshes(scene, node->mChildren[i], format, depth + 1);
}

}  // namespace

// Goes over the nodes twice, first for the vertex layout and then for the data. The mesh is built
// in a local result, so out changes only on success.
HRESULT LoadMeshFromXMemory(std::span<const std::uint8_t> bytes, XMesh& out, std::string* error) {
  Assimp::Importer importer;
  const aiScene* scene = ImportScene(importer, bytes, error);
  if (!scene) return E_FAIL;
  MeshFormat format;
  VisitMeshes(scene, scene->mRootNode, format, 0);
  XMesh result;
  result.mesh.Reset(format.Fvf());
  FlattenNode(scene, scene->mRootNode, MatrixIdentity(), result.mesh, 0);
  // AppendMesh leaves out points, lines and faces with bad indices, so even a scene with meshes
  // can end up here.
  if (result.mesh.FaceCount() == 0) {
    SetError(error, "the file holds no triangles");
    return E_FAIL;
  }
  // Materials keep the scene's order and are not reduced to those in use, because the attributes
  // are still scene indices.
  if (SceneHasOwnMaterials(scene)) {
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
      result.materials.push_back(ToMaterial(scene->mMaterials[i]));
  } else {
    result.materials.push_back(MeshMaterial{});
  }
  // Each face must name a material in the list: with three materials, 7 becomes 2. This precedes
  // the sort, which groups faces by these values.
  for (std::uint32_t& a : result.mesh.attributes)
    a = std::min<std::uint32_t>(a, std::uint32_t(result.materials.size() - 1));
  // 65535 vertices still fit 16-bit indices, with 65534 as the highest; one more vertex switches
  // to 32 bits.
  result.mesh.use32BitIndices = result.mesh.VertexCount() > 0xFFFF;
  SortFacesByAttribute(result.mesh);
  std::string why;
  // The check comes last so that it sees the mesh exactly as the caller will get it.
  if (!IsValidMesh(result.mesh, &why)) {
    SetError(error, "inconsistent mesh: " + why);
    return E_FAIL;
  }
  out = std::move(result);
  return S_OK;
}

// An unreadable file returns before out is touched.
HRESULT LoadMeshFromX(const std::string& path, XMesh& out, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, error)) return E_FAIL;
  return LoadMeshFromXMemory(bytes, out, error);
}

}  // namespace platform::gfx
