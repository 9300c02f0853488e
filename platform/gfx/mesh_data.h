// CPU-side triangle meshes: vertices in a flexible vertex format, indexed faces, one subset (attribute)
// id per face, and the operations the engine runs on them before drawing (format conversion, adjacency,
// normals, sorting faces by subset). Stands in for the utility library's mesh helpers; the device-backed
// container that draws them is platform/gfx/mesh.h. No optimisation for the vertex cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/types.h"
#include "platform/system/math_types.h"

namespace platform::gfx {

// Flexible vertex format bits (historical values, they are stored in files and settings).
inline constexpr std::uint32_t FvfXyz = 0x002;
inline constexpr std::uint32_t FvfXyzRhw = 0x004;
inline constexpr std::uint32_t FvfXyzB1 = 0x006;
inline constexpr std::uint32_t FvfXyzB5 = 0x00E;
inline constexpr std::uint32_t FvfPositionMask = 0x400E;
inline constexpr std::uint32_t FvfNormal = 0x010;
inline constexpr std::uint32_t FvfPSize = 0x020;
inline constexpr std::uint32_t FvfDiffuse = 0x040;
inline constexpr std::uint32_t FvfSpecular = 0x080;
inline constexpr std::uint32_t FvfTexCountMask = 0xF00;
inline constexpr std::uint32_t FvfTexCountShift = 8;
inline constexpr std::uint32_t FvfTex1 = 0x100;
// The engine's three vertex layouts.
inline constexpr std::uint32_t FvfMeshVertex = gpu::fvf::MeshVertex;  // position, normal, u, v
inline constexpr std::uint32_t FvfTextVertex = gpu::fvf::TextVertex;  // position, colour, u, v
inline constexpr std::uint32_t FvfQuadVertex = gpu::fvf::QuadVertex;  // position, normal, colour, u, v

inline constexpr std::uint32_t NoNeighbour = 0xFFFFFFFFu;

// Where each element of a flexible vertex format sits; offsets are -1 when absent.
struct VertexLayout {
  std::uint32_t stride = 0;  // 0: the format code is not one we understand
  int position = -1;
  int positionFloats = 0;  // 3, or 4 for pre-transformed positions
  int blendWeights = 0;    // floats after the position
  int normal = -1;
  int pointSize = -1;
  int diffuse = -1;
  int specular = -1;
  int texCount = 0;
  int tex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int texFloats[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
VertexLayout DescribeFvf(std::uint32_t fvf);

// One subset's contiguous run of faces and the vertex range they use.
struct AttributeRange {
  std::uint32_t attribId = 0;
  std::uint32_t faceStart = 0;
  std::uint32_t faceCount = 0;
  std::uint32_t vertexStart = 0;
  std::uint32_t vertexCount = 0;
};

// A material as model files give it: lighting colours and one optional texture file name, kept exactly
// as written in the file (empty when there is none).
struct MeshMaterial {
  ColorValue diffuse{1, 1, 1, 1};
  ColorValue ambient{0, 0, 0, 1};
  ColorValue specular{0, 0, 0, 1};
  ColorValue emissive{0, 0, 0, 1};
  float power = 0;
  std::string textureFilename;
};

struct MeshData {
  std::uint32_t fvf = FvfMeshVertex;
  std::uint32_t stride = 32;
  std::vector<std::uint8_t> vertices;          // vertexCount() * stride bytes
  std::vector<std::uint32_t> indices;          // three per face, clockwise front faces
  std::vector<std::uint32_t> attributes;       // one subset id per face
  std::vector<AttributeRange> attributeTable;  // filled by SortFacesByAttribute or BuildAttributeTable
  bool use32BitIndices = false;                // whether the device copy needs 32-bit indices

  std::uint32_t VertexCount() const { return stride ? std::uint32_t(vertices.size() / stride) : 0; }
  std::uint32_t FaceCount() const { return std::uint32_t(indices.size() / 3); }
  // Element access through the format; absent elements read as zero and are not written.
  Vec3 Position(std::uint32_t vertex) const;
  void SetPosition(std::uint32_t vertex, const Vec3& p);
  Vec3 Normal(std::uint32_t vertex) const;
  void SetNormal(std::uint32_t vertex, const Vec3& n);
  Vec2 TexCoord(std::uint32_t vertex, int set = 0) const;
  void SetTexCoord(std::uint32_t vertex, const Vec2& uv, int set = 0);
  // Resizes the vertex storage for `count` vertices of the current format (new bytes zeroed).
  void ResizeVertices(std::uint32_t count);
  // Starts an empty mesh of the given format; false when the format is not understood.
  bool Reset(std::uint32_t newFvf);
};

// Checks that every index names a vertex, the face and attribute counts agree and the vertex bytes fit
// the format. Everything below assumes a valid mesh.
bool IsValidMesh(const MeshData& mesh, std::string* why = nullptr);

// Converts to another vertex format: elements both formats have are copied, new elements start at zero
// (a new diffuse colour starts opaque white). Faces, attributes and the attribute table are kept.
bool CloneMeshData(const MeshData& source, std::uint32_t fvf, MeshData& out);

// For each face, its neighbour across each of its three edges (edge i runs from corner i to corner i+1),
// or NoNeighbour. Corners closer than `epsilon` in every coordinate count as the same point, so faces
// that do not share vertex indices are still found adjacent.
std::vector<std::uint32_t> GenerateAdjacency(const MeshData& mesh, float epsilon);

// How the faces of a closed surface turn when seen from outside. A mesh is closed when, with corners at
// equal positions joined, every edge of a face is met by exactly one face running it the other way, and
// each piece encloses a volume on the same side of its faces. Seen from outside such a mesh, every face
// turned the other way lies behind one of its own, so culling those changes nothing that shows.
// Faces with two corners at one point cover nothing and are left out.
enum class ClosedWinding { NotClosed, Clockwise, CounterClockwise };
ClosedWinding FindClosedWinding(const MeshData& mesh);

enum class NormalWeighting { Angle, Area };
// Recomputes every vertex normal from the faces around it. With adjacency, vertices of adjacent faces
// at the same point are smoothed together even when they are separate vertices; without it only faces
// sharing a vertex index contribute. Does nothing when the format has no normal.
void ComputeNormals(MeshData& mesh, const std::uint32_t* adjacency,
                    NormalWeighting weighting = NormalWeighting::Angle);

// Groups the faces by subset id (stable: faces keep their order within a subset), renumbers vertices in
// the order the sorted faces first use them, and rebuilds the attribute table. The optional remaps give,
// for each new face or vertex, its old number; `adjacency` (three per face), when given, is carried along.
void SortFacesByAttribute(MeshData& mesh, std::vector<std::uint32_t>* faceRemap = nullptr,
                          std::vector<std::uint32_t>* vertexRemap = nullptr,
                          std::vector<std::uint32_t>* adjacency = nullptr);

// One table entry per run of equal subset ids, in face order, without moving anything.
void BuildAttributeTable(MeshData& mesh);

// Shapes with positions and normals (format 0x012), centred on the origin, clockwise front faces.
MeshData CreateSphereData(float radius, std::uint32_t slices, std::uint32_t stacks);
MeshData CreateBoxData(float width, float height, float depth);
// The classic teapot from its Bezier patches, tessellated; about 3 units wide and 1.5 high, y up.
MeshData CreateTeapotData(std::uint32_t tessellation = 8);

}  // namespace platform::gfx
