// Plain records shared by the engine's meshes: the 32-byte mesh vertex, one indexed draw range
// (MeshPart) and the lighting Material with its eight texture slots.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system/math_types.h"

// Position, normal and one pair of texture coordinates; vertex format code 0x112.
struct MeshVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;
  float u = 0, v = 0;
};
static_assert(sizeof(MeshVertex) == 32, "mesh vertices are 32 bytes in files and buffers");

inline constexpr std::uint32_t MeshVertexFormat = 0x112;
inline constexpr int MaterialTextureSlots = 8;

// One indexed triangle-list draw: first index = firstFace * 3, faceCount triangles.
struct MeshPart {
  static constexpr std::uint32_t DefaultMaterial = 0xFFFFFFFFu;  // -1: draw with a new Material
  std::uint32_t materialIndex = 0;
  std::uint32_t faceCount = 0;
  std::uint32_t firstFace = 0;
  std::uint32_t vertexCount = 0;
  std::uint32_t baseVertex = 0;
  std::uint32_t lowestIndex = 0;
};
static_assert(sizeof(MeshPart) == 24, "a mesh part is six 32-bit values in files");

inline bool operator==(const MeshVertex& a, const MeshVertex& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.nx == b.nx && a.ny == b.ny && a.nz == b.nz &&
         a.u == b.u && a.v == b.v;
}
inline bool operator==(const MeshPart& a, const MeshPart& b) {
  return a.materialIndex == b.materialIndex && a.faceCount == b.faceCount && a.firstFace == b.firstFace &&
         a.vertexCount == b.vertexCount && a.baseVertex == b.baseVertex && a.lowestIndex == b.lowestIndex;
}

// Lighting colours in the device's material layout. A new material is white with colour components of
// 255 (not 1.0), black ambient, specular and emissive with alpha 255, and no textures.
struct Material {
  ColorValue diffuse{255, 255, 255, 255};
  ColorValue ambient{0, 0, 0, 255};
  ColorValue specular{0, 0, 0, 255};
  ColorValue emissive{0, 0, 0, 255};
  float power = 0;
  int textures[MaterialTextureSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};  // texture-pool indices
  std::string name;
  float shininess = 0;  // set by the 3DS importer only
};

// The bounding volumes a mesh carries: an axis-aligned box, the centre and half extents of its
// oriented box, and a sphere around the oriented box's centre.
struct MeshBounds {
  Vec3 boxMax;
  Vec3 boxMin;
  Vec3 centroid;
  Vec3 halfExtents;
  Vec3 sphereCentre;
  float radius = 0;
};
