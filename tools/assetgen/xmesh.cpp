// Solid builders and the text .x writer.
#include "tools/assetgen/xmesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace assetgen {

namespace {

// Builds triangle meshes out of simple solids and prints them as text in the .x format. The solid
// builders work out corners and normals in local space. Vertex applies the current placement and
// stores them, then Face3 fixes the winding from the stored normals and tags the triangle with the
// current material. Placement, material and winding flag are shared state, so they must be set
// before a shape is added. Transform, the measuring methods and ToText work on what has been
// stored by the time they are called.
constexpr float Pi = 3.14159265358979f;

Vec3 Sub(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 Add(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 Scale(Vec3 a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}
Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// A vector no longer than 1e-9 has no usable direction, so straight up is returned instead of
// dividing by almost zero. Collinear corners in Triangle or a zero-length axis in Cylinder still
// get a unit vector this way.
Vec3 Normalise(Vec3 a) {
  const float l = std::sqrt(Dot(a, a));
  return l > 1e-9f ? Scale(a, 1.0f / l) : Vec3{0, 1, 0};
}

// Two unit vectors perpendicular to `axis` and to each other.
void Basis(Vec3 axis, Vec3& u, Vec3& v) {
  // The helper must not be nearly parallel to the axis, or the cross product would shrink towards
  // zero. An axis of (0, 1, 0) takes the x helper and gives u = (0, 0, 1) and v = (1, 0, 0).
  const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  u = Normalise(Cross(helper, axis));
  // Needs no normalising as long as the caller passes a unit axis, because u is already a unit
  // vector at right angles to it.
  v = Cross(axis, u);
}

std::string Number(float v) {
  char buffer[32];
  // The limit is half a unit of the sixth decimal, so only values that would print as zero are
  // replaced.
  if (std::fabs(v) < 5e-7f) v = 0.0f;  // no "-0.000000"
  std::snprintf(buffer, sizeof(buffer), "%.6f", v);
  return buffer;
}

}  // namespace

// The new material also becomes the current one, so shapes added next use it without a call to
// Use. Its index is its place in the written material list.
int XMesh::AddMaterial(const XMaterial& material) {
  materials_.push_back(material);
  current_ = static_cast<int>(materials_.size()) - 1;
  return current_;
}

void XMesh::SetPlacement(Vec3 offset, float yaw, Vec3 scale) {
  offset_ = offset;
  yaw_ = yaw;
  scale_ = scale;
}

// The order is scale, turn, shift. With scale 2, a quarter turn and offset (5, 0, 0), the point
// (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2), then (5, 0, -2).
Vec3 XMesh::Place(Vec3 p) const {
  p = {p.x * scale_.x, p.y * scale_.y, p.z * scale_.z};
  const float c = std::cos(yaw_), s = std::sin(yaw_);
  // Turning about y the way the engine's row-vector rotation does: x' = x c + z s, z' = -x s + z c.
  return Add({p.x * c + p.z * s, p.y, -p.x * s + p.z * c}, offset_);
}

// Normals take the inverse scale, or they would stop being perpendicular to a stretched surface.
// With scale (2, 1, 1) the direction (1, 1, 0) becomes (0.5, 1, 0) before normalising. The offset
// does not apply to directions, and no scale component may be zero.
Vec3 XMesh::PlaceNormal(Vec3 n) const {
  n = {n.x / scale_.x, n.y / scale_.y, n.z / scale_.z};
  const float c = std::cos(yaw_), s = std::sin(yaw_);
  return Normalise({n.x * c + n.z * s, n.y, -n.x * s + n.z * c});
}

// Appends without looking for an equal vertex, so corners are shared only where a builder reuses
// the returned index.
int XMesh::Vertex(Vec3 p, Vec3 n, float u, float v) {
  vertices_.push_back({Place(p), PlaceNormal(n), u, v});
  return static_cast<int>(vertices_.size()) - 1;
}

// Adds a face, turned so that it is clockwise seen from the side its vertex normals point to.
void XMesh::Face3(int a, int b, int c) {
  const Vec3 pa = vertices_[a].position, pb = vertices_[b].position, pc = vertices_[c].position;
  const Vec3 faceNormal = Cross(Sub(pb, pa), Sub(pc, pa));
  // The squared length of the cross product is tested, so triangles with an area under about 5e-7
  // are dropped. Their vertices stay in the list, which keeps the indices already handed out
  // valid.
  if (Dot(faceNormal, faceNormal) < 1e-12f) return;  // degenerate
  const Vec3 wanted = Add(Add(vertices_[a].normal, vertices_[b].normal), vertices_[c].normal);
  // Builders may list corners in either direction, since the normals decide the front. A mirroring
  // placement is handled here too, because the stored positions and normals are compared after
  // placing.
  if (Dot(faceNormal, wanted) < 0) std::swap(b, c);
  // Must come after the test above, which would otherwise undo the flip.
  if (flip_) std::swap(b, c);
  faces_.push_back({{a, b, c}, current_});
}

void XMesh::Triangle(Vec3 a, Vec3 b, Vec3 c, float uScale) {
  const Vec3 n = Normalise(Cross(Sub(b, a), Sub(c, a)));
  Face3(Vertex(a, n, 0, 0), Vertex(b, n, uScale, 0), Vertex(c, n, uScale, 1));
}

void XMesh::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float uScale) {
  // The first three corners set the normal for all four, so the fourth should lie in their plane.
  const Vec3 n = Normalise(Cross(Sub(b, a), Sub(c, a)));
  const int ia = Vertex(a, n, 0, 0), ib = Vertex(b, n, uScale, 0), ic = Vertex(c, n, uScale, 1),
            id = Vertex(d, n, 0, 1);
  Face3(ia, ib, ic);
  Face3(ia, ic, id);
}

void XMesh::Box(Vec3 lo, Vec3 hi, float s) {
  struct Side {
    Vec3 n;
    Vec3 corners[4];
  };
  // Each side has its own four corners, 24 vertices and 12 triangles in all, because neighbouring
  // sides need different normals and texture coordinates at a shared edge.
  const Side sides[6] = {
      {{0, 0, -1}, {{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}}},
      {{0, 0, 1}, {{hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}}},
      {{-1, 0, 0}, {{lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}}},
      {{1, 0, 0}, {{hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}}},
      {{0, 1, 0}, {{lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}}},
      {{0, -1, 0}, {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}}},
  };
  for (const Side& side : sides) {
    const int a = Vertex(side.corners[0], side.n, 0, 0), b = Vertex(side.corners[1], side.n, s, 0),
              c = Vertex(side.corners[2], side.n, s, s), d = Vertex(side.corners[3], side.n, 0, s);
    Face3(a, b, c);
    Face3(a, c, d);
  }
}

void XMesh::Cylinder(Vec3 a, Vec3 b, float ra, float rb, int sides, bool caps) {
  const Vec3 axis = Normalise(Sub(b, a));
  const float length = std::sqrt(Dot(Sub(b, a), Sub(b, a)));
  Vec3 u, v;
  Basis(axis, u, v);
  // The side normal leans by the cone's slope.
  const float slope = (ra - rb) / std::max(length, 1e-6f);
  std::vector<int> ringA, ringB;
  // The ring has one vertex more than it has sides. The last repeats the first position with u =
  // 1, so the texture does not run backwards across the final side.
  for (int i = 0; i <= sides; ++i) {
    const float t = 2.0f * Pi * i / sides;
    const Vec3 dir = Add(Scale(u, std::cos(t)), Scale(v, std::sin(t)));
    // For a cone with radii 1 and 0 and length 1 the slope is 1, so the normal leans 45 degrees
    // towards the narrow end. Equal radii give slope 0 and a purely radial normal.
    const Vec3 n = Normalise(Add(dir, Scale(axis, slope)));
    ringA.push_back(Vertex(Add(a, Scale(dir, ra)), n, static_cast<float>(i) / sides, 0));
    ringB.push_back(Vertex(Add(b, Scale(dir, rb)), n, static_cast<float>(i) / sides, 1));
  }
  for (int i = 0; i < sides; ++i) {
    // Where one radius is 0 that ring collapses to a point, and Face3 drops the triangle that has
    // two corners there.
    Face3(ringA[i], ringB[i], ringB[i + 1]);
    Face3(ringA[i], ringB[i + 1], ringA[i + 1]);
  }
  if (!caps) return;
  for (int end = 0; end < 2; ++end) {
    const Vec3 centre = end == 0 ? a : b;
    const float r = end == 0 ? ra : rb;
    // A pointed end has no disc to close.
    if (r <= 0.0f) continue;
    const Vec3 n = end == 0 ? Scale(axis, -1) : axis;
    // Caps need their own vertices, because their normals run along the axis and their texture
    // coordinates form a circle around (0.5, 0.5).
    const int middle = Vertex(centre, n, 0.5f, 0.5f);
    std::vector<int> ring;
    for (int i = 0; i <= sides; ++i) {
      const float t = 2.0f * Pi * i / sides;
      const Vec3 dir = Add(Scale(u, std::cos(t)), Scale(v, std::sin(t)));
      ring.push_back(
          Vertex(Add(centre, Scale(dir, r)), n, 0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)));
    }
    for (int i = 0; i < sides; ++i) Face3(middle, ring[i], ring[i + 1]);
  }
}

void XMesh::Sphere(Vec3 centre, Vec3 scale, int slices, int stacks) {
  std::vector<std::vector<int>> rows;
  // Rows run from the top pole to the bottom one, and each repeats its first point for the texture
  // seam. With 8 slices and 4 stacks this makes 5 rows of 9, or 45 vertices.
  for (int j = 0; j <= stacks; ++j) {
    const float phi = Pi * j / stacks;
    std::vector<int> row;
    for (int i = 0; i <= slices; ++i) {
      const float theta = 2.0f * Pi * i / slices;
      const Vec3 unit{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      const Vec3 p = Add(centre, {unit.x * scale.x, unit.y * scale.y, unit.z * scale.z});
      // Dividing by the scale gives the true normal of the squashed surface, so no component of
      // the scale may be zero.
      const Vec3 n = Normalise({unit.x / scale.x, unit.y / scale.y, unit.z / scale.z});
      row.push_back(Vertex(p, n, static_cast<float>(i) / slices, static_cast<float>(j) / stacks));
    }
    rows.push_back(row);
  }
  for (int j = 0; j < stacks; ++j) {
    for (int i = 0; i < slices; ++i) {
      Face3(rows[j][i], rows[j + 1][i], rows[j + 1][i + 1]);
      // In the first row both upper corners are the top pole, so Face3 drops this triangle.
      Face3(rows[j][i], rows[j + 1][i + 1], rows[j][i + 1]);
    }
  }
}

void XMesh::Slab(const std::vector<std::pair<float, float>>& outline, float bottom, float top) {
  // The outline must hold at least one point.
  float minX = outline[0].first, maxX = minX, minZ = outline[0].second, maxZ = minZ;
  float cx = 0, cz = 0;
  for (const auto& [x, z] : outline) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minZ = std::min(minZ, z);
    maxZ = std::max(maxZ, z);
    // This is the mean of the corner points, not the centre of the area. The whole outline must be
    // visible from it, since the fans below start there.
    cx += x / outline.size();
    cz += z / outline.size();
  }
  const auto uvOf = [&](float x, float z, float& u, float& v) {
    // The lower bound avoids a division by zero when the outline has no width.
    u = (x - minX) / std::max(maxX - minX, 1e-6f);
    v = (z - minZ) / std::max(maxZ - minZ, 1e-6f);
  };
  for (int face = 0; face < 2; ++face) {
    const float y = face == 0 ? top : bottom;
    const Vec3 n = face == 0 ? Vec3{0, 1, 0} : Vec3{0, -1, 0};
    float u, v;
    uvOf(cx, cz, u, v);
    const int middle = Vertex({cx, y, cz}, n, u, v);
    std::vector<int> ring;
    for (const auto& [x, z] : outline) {
      uvOf(x, z, u, v);
      ring.push_back(Vertex({x, y, z}, n, u, v));
    }
    for (std::size_t i = 0; i < ring.size(); ++i) Face3(middle, ring[i], ring[(i + 1) % ring.size()]);
  }
  float perimeter = 0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const auto& p = outline[i];
    const auto& q = outline[(i + 1) % outline.size()];
    const Vec3 a{p.first, top, p.second}, b{q.first, top, q.second};
    const Vec3 c{q.first, bottom, q.second}, d{p.first, bottom, p.second};
    // Outward: away from the centroid.
    Vec3 n = Normalise({q.second - p.second, 0, -(q.first - p.first)});
    const Vec3 mid{(p.first + q.first) * 0.5f - cx, 0, (p.second + q.second) * 0.5f - cz};
    // The edge's perpendicular may point either way depending on the outline's direction, so it is
    // turned to agree with the way from the centre to the edge's middle.
    if (Dot(n, mid) < 0) n = Scale(n, -1);
    const float length = std::hypot(q.first - p.first, q.second - p.second);
    // Along the rim u is the distance walked so far. A unit square has sides running 0 to 1, 1 to
    // 2, 2 to 3 and 3 to 4, so the texture keeps its density on long and short edges.
    const int ia = Vertex(a, n, perimeter, 0), ib = Vertex(b, n, perimeter + length, 0),
              ic = Vertex(c, n, perimeter + length, 1), id = Vertex(d, n, perimeter, 1);
    perimeter += length;
    Face3(ia, ib, ic);
    Face3(ia, ic, id);
  }
}

void XMesh::Loft(const std::vector<std::vector<Vec3>>& sections, bool closeEnds) {
  // The first section sets the point count for the rest, and at least two sections are needed for
  // the divisions and neighbour lookups below.
  const std::size_t count = sections[0].size();
  // Normals point away from each section's centre.
  std::vector<Vec3> centres;
  for (const auto& section : sections) {
    Vec3 c{};
    for (const Vec3& p : section) c = Add(c, Scale(p, 1.0f / count));
    centres.push_back(c);
  }
  std::vector<std::vector<int>> rings;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    std::vector<int> ring;
    for (std::size_t i = 0; i <= count; ++i) {
      // The modulo brings back the first point for the closing seam vertex, which gets u = 1.
      const Vec3 p = sections[s][i % count];
      ring.push_back(Vertex(p, Normalise(Sub(p, centres[s])), static_cast<float>(i) / count,
                            static_cast<float>(s) / (sections.size() - 1)));
    }
    rings.push_back(ring);
  }
  for (std::size_t s = 0; s + 1 < sections.size(); ++s) {
    for (std::size_t i = 0; i < count; ++i) {
      Face3(rings[s][i], rings[s + 1][i], rings[s + 1][i + 1]);
      Face3(rings[s][i], rings[s + 1][i + 1], rings[s][i + 1]);
    }
  }
  if (!closeEnds) return;
  for (int end = 0; end < 2; ++end) {
    const std::size_t s = end == 0 ? 0 : sections.size() - 1;
    const std::size_t neighbour = end == 0 ? 1 : sections.size() - 2;
    // Points from the neighbouring section's centre to this one, which is outward at both ends.
    const Vec3 n = Normalise(Sub(centres[s], centres[neighbour]));
    const int middle = Vertex(centres[s], n, 0.5f, 0.5f);
    std::vector<int> ring;
    for (std::size_t i = 0; i < count; ++i) ring.push_back(Vertex(sections[s][i], n, 0.5f, 0.5f));
    for (std::size_t i = 0; i < count; ++i) Face3(middle, ring[i], ring[(i + 1) % count]);
  }
}

// Acts on positions already placed, so the offset is mapped too, while shapes added later are not
// affected.
void XMesh::Transform(const float m[3][3]) {
  const auto apply = [m](Vec3 p) {
    return Vec3{m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
  };
  for (XVertex& v : vertices_) {
    v.position = apply(v.position);
    v.normal = Normalise(apply(v.normal));
  }
}

Vec3 XMesh::SubsetCentre(int material) const {
  // With no face of the material the extremes cancel out and the result is the origin.
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (const Face& f : faces_) {
    if (f.material != material) continue;
    for (int k = 0; k < 3; ++k) {
      const Vec3& p = vertices_[f.v[k]].position;
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  }
  return Scale(Add(lo, hi), 0.5f);
}

float XMesh::Radius() const {
  float r = 0;
  for (const XVertex& v : vertices_) r = std::max(r, std::sqrt(Dot(v.position, v.position)));
  return r;
}

std::string XMesh::ToText(const std::string& comment) const {
  // The comment must be a single line, since only its first line is behind the slashes.
  std::string out = "xof 0303txt 0032\n// " + comment + "\n\nMesh {\n";
  // Writes a count and then the items, separated by commas and closed by a semicolon. Items bring
  // their own final semicolon, so a point ends in ";," or, when last, in ";;".
  const auto list = [&out](std::size_t count, auto item) {
    out += " " + std::to_string(count) + ";\n";
    for (std::size_t i = 0; i < count; ++i) out += " " + item(i) + (i + 1 == count ? ";\n" : ",\n");
  };
  const auto vec3 = [](Vec3 p) { return Number(p.x) + ";" + Number(p.y) + ";" + Number(p.z) + ";"; };
  const auto face = [this](std::size_t i) {
    const Face& f = faces_[i];
    return "3;" + std::to_string(f.v[0]) + "," + std::to_string(f.v[1]) + "," + std::to_string(f.v[2]) + ";";
  };
  list(vertices_.size(), [&](std::size_t i) { return vec3(vertices_[i].position); });
  list(faces_.size(), face);
  out += "\n MeshNormals {\n";
  list(vertices_.size(), [&](std::size_t i) { return vec3(vertices_[i].normal); });
  // There is one normal per vertex, so the position indices serve for the normals as well.
  list(faces_.size(), face);
  out += " }\n\n MeshTextureCoords {\n";
  list(vertices_.size(),
       [&](std::size_t i) { return Number(vertices_[i].u) + ";" + Number(vertices_[i].v) + ";"; });
  out += " }\n\n MeshMaterialList {\n  " + std::to_string(materials_.size()) + ";\n  " +
         std::to_string(faces_.size()) + ";\n";
  // One material index per face, in the same order as the face list above.
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    out += "  " + std::to_string(faces_[i].material) + (i + 1 == faces_.size() ? ";;\n" : ",\n");
  }
  for (const XMaterial& m : materials_) {
    out += "  Material {\n   " + Number(m.r) + ";" + Number(m.g) + ";" + Number(m.b) + ";" + Number(m.a) +
           ";;\n   " + Number(m.power) + ";\n   " + Number(m.specular[0]) + ";" + Number(m.specular[1]) +
           ";" + Number(m.specular[2]) + ";;\n   " + Number(m.emissive[0]) + ";" + Number(m.emissive[1]) +
           ";" + Number(m.emissive[2]) + ";;\n";
    if (!m.texture.empty()) out += "   TextureFilename {\n    \"" + m.texture + "\";\n   }\n";
    out += "  }\n";
  }
  out += " }\n}\n";
  return out;
}

}  // namespace assetgen
