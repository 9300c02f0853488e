// Building low-poly models from simple solids and writing them as text .x files: one mesh with
// normals, texture coordinates and a material list, where each material is one drawing subset.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct XMaterial {
  float r = 1, g = 1, b = 1, a = 1;
  float power = 8;
  float specular[3] = {0.2f, 0.2f, 0.2f};
  float emissive[3] = {0, 0, 0};
  std::string texture;  // file name joined to the game's texture folder; empty for none
};

struct XVertex {
  Vec3 position;
  Vec3 normal;
  float u = 0, v = 0;
};

// Faces are triangles wound clockwise seen from outside (the front side in a left-handed world);
// a mesh built with `flipWinding` set is written counter-clockwise instead.
class XMesh {
 public:
  // Adds a material and returns its index; later shapes use the current material.
  int AddMaterial(const XMaterial& material);
  void Use(int material) { current_ = material; }

  // A box from `low` to `high`, each face mapped over the whole texture (scaled by `uvScale`).
  void Box(Vec3 low, Vec3 high, float uvScale = 1.0f);
  // A closed cylinder (or cone when the radii differ) along the axis from `a` to `b`.
  void Cylinder(Vec3 a, Vec3 b, float radiusA, float radiusB, int sides, bool caps = true);
  // A UV sphere, squashed by `scale` on each axis.
  void Sphere(Vec3 centre, Vec3 scale, int slices, int stacks);
  // A flat shape given as an outline in the x-z plane (convex or star-shaped around its first
  // point's centroid), extruded from y = `bottom` to y = `top`.
  void Slab(const std::vector<std::pair<float, float>>& outline, float bottom, float top);
  // A solid through a row of cross-sections: each section is a ring of points (same count), joined
  // in order, with the ends closed.
  void Loft(const std::vector<std::vector<Vec3>>& sections, bool closeEnds = true);
  // One triangle or quad with a flat normal (vertices clockwise seen from the front).
  void Triangle(Vec3 a, Vec3 b, Vec3 c, float uScale = 1.0f);
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float uScale = 1.0f);

  // Maps every point of the shapes added after this call: p * scale, rotated about y by `yaw` radians, +
  // offset.
  void SetPlacement(Vec3 offset, float yaw = 0.0f, Vec3 scale = {1, 1, 1});

  void FlipWinding(bool flip) { flip_ = flip; }

  // Maps every vertex built so far by the linear map `m` (row i gives component i). The map must
  // keep orientation (a rotation with a uniform scale), so windings stay as they are.
  void Transform(const float m[3][3]);

  std::size_t FaceCount() const { return faces_.size(); }
  std::size_t MaterialCount() const { return materials_.size(); }
  // The centre of the bounding box of the faces of one material.
  Vec3 SubsetCentre(int material) const;
  // The largest distance of any vertex from the origin.
  float Radius() const;

  std::string ToText(const std::string& comment) const;

 private:
  struct Face {
    int v[3];
    int material;
  };
  Vec3 Place(Vec3 p) const;
  Vec3 PlaceNormal(Vec3 n) const;
  int Vertex(Vec3 p, Vec3 n, float u, float v);
  void Face3(int a, int b, int c);

  std::vector<XMaterial> materials_;
  std::vector<XVertex> vertices_;
  std::vector<Face> faces_;
  int current_ = 0;
  bool flip_ = false;
  Vec3 offset_{};
  float yaw_ = 0.0f;
  Vec3 scale_{1, 1, 1};
};

}  // namespace assetgen
