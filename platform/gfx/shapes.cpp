// Sphere, box and teapot meshes with positions and normals, front faces clockwise seen from outside.
#include <array>
#include <cmath>

#include "platform/gfx/math.h"
#include "platform/gfx/mesh_data.h"

namespace platform::gfx {

namespace {

// Builds shape meshes on the CPU: a sphere from rings of vertices, a box from six separate sides,
// and a teapot from mirrored Bezier patches. Each builder resets a mesh to position plus normal,
// returns it empty when the arguments are out of range, and otherwise writes vertices, appends
// triangles through AddFace and ends with Finish. Triangles are ordered so that the cross product
// of their first two edges points outward. The sphere and box write their normals directly, while
// the teapot needs its final faces first and has them computed from those.
constexpr std::uint32_t ShapeFvf = FvfXyz | FvfNormal;

// Keeps `attributes` at one entry per triangle. Everything goes into subset 0, so each shape is a
// single subset.
void AddFace(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
  mesh.attributes.push_back(0);
}

// Must run last, since both results depend on the final vertex and face lists. A mesh of 65535
// vertices still gets 16-bit indices, its highest being 65534; one more vertex switches it to
// 32-bit.
void Finish(MeshData& mesh) {
  mesh.use32BitIndices = mesh.VertexCount() > 0xFFFF;
  BuildAttributeTable(mesh);
}

}  // namespace

// Vertex 0 is the +z pole, then come the rings from top to bottom, then the -z pole. Faces are a
// fan at each pole and two triangles per cell between neighbouring rings, 2 * slices * (stacks -
// 1) in all.
MeshData CreateSphereData(float radius, std::uint32_t slices, std::uint32_t stacks) {
  MeshData mesh;
  mesh.Reset(ShapeFvf);
  // Written as !(radius > 0) so that a NaN radius is refused as well. The upper limits keep the
  // vertex count, at most 2 + 4095 * 4096, well inside 32 bits.
  if (!(radius > 0) || slices < 2 || stacks < 2 || slices > 4096 || stacks > 4096) return mesh;
  // The poles lie on the z axis; rings of `slices` vertices between them.
  const std::uint32_t rings = stacks - 1;
  // For example, 4 slices and 3 stacks give 2 rings and 2 + 2 * 4 = 10 vertices, with the bottom
  // pole at index 9.
  mesh.ResizeVertices(2 + rings * slices);
  mesh.SetPosition(0, {0, 0, radius});
  mesh.SetNormal(0, {0, 0, 1});
  for (std::uint32_t i = 0; i < rings; ++i) {
    // i + 1 skips the pole at angle 0. With 4 stacks the three rings lie at 45, 90 and 135 degrees
    // from +z.
    const float phi = Pi * float(i + 1) / float(stacks);
    for (std::uint32_t j = 0; j < slices; ++j) {
      const float theta = 2 * Pi * float(j) / float(slices);
      // Already of unit length, so it serves as the normal and, times the radius, as the position.
      const Vec3 n{std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi)};
      mesh.SetPosition(1 + i * slices + j, n * radius);
      mesh.SetNormal(1 + i * slices + j, n);
    }
  }
  const std::uint32_t bottom = 1 + rings * slices;
  mesh.SetPosition(bottom, {0, 0, -radius});
  mesh.SetNormal(bottom, {0, 0, -1});
  // The modulo closes the ring: with 4 slices, ring(0, 4) is vertex 1 again, so no seam vertices
  // are duplicated.
  auto ring = [&](std::uint32_t i, std::uint32_t j) { return 1 + i * slices + j % slices; };
  for (std::uint32_t j = 0; j < slices; ++j) AddFace(mesh, 0, ring(0, j), ring(0, j + 1));
  // With 2 stacks there is a single ring, this loop does nothing and the two fans meet at the
  // equator.
  for (std::uint32_t i = 0; i + 1 < rings; ++i) {
    for (std::uint32_t j = 0; j < slices; ++j) {
      AddFace(mesh, ring(i, j), ring(i + 1, j), ring(i + 1, j + 1));
      AddFace(mesh, ring(i, j), ring(i + 1, j + 1), ring(i, j + 1));
    }
  }
  // j + 1 comes before j, the reverse of the top fan, because this pole is seen from the opposite
  // side.
  for (std::uint32_t j = 0; j < slices; ++j)
    AddFace(mesh, bottom, ring(rings - 1, j + 1), ring(rings - 1, j));
  Finish(mesh);
  return mesh;
}

// Builds the box centred on the origin. A zero extent is accepted and gives a flattened box of the
// same 24 vertices and 12 faces; negative and NaN extents give an empty mesh.
MeshData CreateBoxData(float width, float height, float depth) {
  MeshData mesh;
  mesh.Reset(ShapeFvf);
  if (!(width >= 0) || !(height >= 0) || !(depth >= 0)) return mesh;
  const Vec3 half{width / 2, height / 2, depth / 2};
  // Per side: outward normal and two in-plane axes; four vertices each so edges stay sharp.
  const std::array<std::array<Vec3, 3>, 6> sides = {{{{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
                                                     {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}},
                                                     {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
                                                     {{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}},
                                                     {{{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}},
                                                     {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}}}};
  mesh.ResizeVertices(24);
  // Applied to positions only. The normals stay the unscaled axes and so keep unit length whatever
  // the extents are.
  auto scale = [&](const Vec3& v) { return Vec3{v.x * half.x, v.y * half.y, v.z * half.z}; };
  for (std::uint32_t s = 0; s < 6; ++s) {
    const Vec3 n = sides[s][0], u = sides[s][1], v = sides[s][2];
    // Corners go round the side in order, so 0-1-2 and 0-2-3 split it along the same diagonal.
    const Vec3 corners[4] = {n - u - v, n - u + v, n + u + v, n + u - v};
    for (std::uint32_t c = 0; c < 4; ++c) {
      mesh.SetPosition(s * 4 + c, scale(corners[c]));
      mesh.SetNormal(s * 4 + c, n);
    }
    // Keep the face clockwise when seen from outside: its cross product must point along the normal.
    const Vec3 cross = Vec3Cross(corners[1] - corners[0], corners[2] - corners[0]);
    // The test uses the unscaled corners, so it still has a clear sign when an extent is zero. The
    // -x and +x sides come out negative and take the other branch; the remaining four take this
    // one.
    if (Vec3Dot(cross, n) > 0) {
      AddFace(mesh, s * 4, s * 4 + 1, s * 4 + 2);
      AddFace(mesh, s * 4, s * 4 + 2, s * 4 + 3);
    } else {
      AddFace(mesh, s * 4, s * 4 + 2, s * 4 + 1);
      AddFace(mesh, s * 4, s * 4 + 3, s * 4 + 2);
    }
  }
  Finish(mesh);
  return mesh;
}

namespace {

// The classic public-domain teapot: Bezier patches for one quarter (rim, body, lid, bottom) or one half
// (handle, spout), z up. The other quarters are mirror images.
constexpr int TeapotPatches[10][16] = {
    {102, 103, 104, 105, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},                // rim
    {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},              // body
    {24, 25, 26, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40},              // body
    {96, 96, 96, 96, 97, 98, 99, 100, 101, 101, 101, 101, 0, 1, 2, 3},             // lid
    {0, 1, 2, 3, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117},      // lid
    {118, 118, 118, 118, 124, 122, 119, 121, 123, 126, 125, 120, 40, 39, 38, 37},  // bottom
    {41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56},              // handle
    {53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 28, 65, 66, 67},              // handle
    {68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83},              // spout
    {80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95},              // spout
};
constexpr int QuarterPatches = 6;  // the first six are mirrored four ways, the rest two ways

// Indexed by the entries of TeapotPatches. No y here is positive, so the handle and spout need
// only a mirror in y, while the round parts, stored with x >= 0, need one in x too. Patches that
// repeat a row of indices, such as 12 to 15 in the rim and the body, share that edge.
constexpr float TeapotPoints[127][3] = {
    {0.2f, 0, 2.7f},
    {0.2f, -0.112f, 2.7f},
    {0.112f, -0.2f, 2.7f},
    {0, -0.2f, 2.7f},
    {1.3375f, 0, 2.53125f},
    {1.3375f, -0.749f, 2.53125f},
    {0.749f, -1.3375f, 2.53125f},
    {0, -1.3375f, 2.53125f},
    {1.4375f, 0, 2.53125f},
    {1.4375f, -0.805f, 2.53125f},
    {0.805f, -1.4375f, 2.53125f},
    {0, -1.4375f, 2.53125f},
    {1.5f, 0, 2.4f},
    {1.5f, -0.84f, 2.4f},
    {0.84f, -1.5f, 2.4f},
    {0, -1.5f, 2.4f},
    {1.75f, 0, 1.875f},
    {1.75f, -0.98f, 1.875f},
    {0.98f, -1.75f, 1.875f},
    {0, -1.75f, 1.875f},
    {2, 0, 1.35f},
    {2, -1.12f, 1.35f},
    {1.12f, -2, 1.35f},
    {0, -2, 1.35f},
    {2, 0, 0.9f},
    {2, -1.12f, 0.9f},
    {1.12f, -2, 0.9f},
    {0, -2, 0.9f},
    {-2, 0, 0.9f},
    {2, 0, 0.45f},
    {2, -1.12f, 0.45f},
    {1.12f, -2, 0.45f},
    {0, -2, 0.45f},
    {1.5f, 0, 0.225f},
    {1.5f, -0.84f, 0.225f},
    {0.84f, -1.5f, 0.225f},
    {0, -1.5f, 0.225f},
    {1.5f, 0, 0.15f},
    {1.5f, -0.84f, 0.15f},
    {0.84f, -1.5f, 0.15f},
    {0, -1.5f, 0.15f},
    {-1.6f, 0, 2.025f},
    {-1.6f, -0.3f, 2.025f},
    {-1.5f, -0.3f, 2.25f},
    {-1.5f, 0, 2.25f},
    {-2.3f, 0, 2.025f},
    {-2.3f, -0.3f, 2.025f},
    {-2.5f, -0.3f, 2.25f},
    {-2.5f, 0, 2.25f},
    {-2.7f, 0, 2.025f},
    {-2.7f, -0.3f, 2.025f},
    {-3, -0.3f, 2.25f},
    {-3, 0, 2.25f},
    {-2.7f, 0, 1.8f},
    {-2.7f, -0.3f, 1.8f},
    {-3, -0.3f, 1.8f},
    {-3, 0, 1.8f},
    {-2.7f, 0, 1.575f},
    {-2.7f, -0.3f, 1.575f},
    {-3, -0.3f, 1.35f},
    {-3, 0, 1.35f},
    {-2.5f, 0, 1.125f},
    {-2.5f, -0.3f, 1.125f},
    {-2.65f, -0.3f, 0.9375f},
    {-2.65f, 0, 0.9375f},
    {-2, -0.3f, 0.9f},
    {-1.9f, -0.3f, 0.6f},
    {-1.9f, 0, 0.6f},
    {1.7f, 0, 1.425f},
    {1.7f, -0.66f, 1.425f},
    {1.7f, -0.66f, 0.6f},
    {1.7f, 0, 0.6f},
    {2.6f, 0, 1.425f},
    {2.6f, -0.66f, 1.425f},
    {3.1f, -0.66f, 0.825f},
    {3.1f, 0, 0.825f},
    {2.3f, 0, 2.1f},
    {2.3f, -0.25f, 2.1f},
    {2.4f, -0.25f, 2.025f},
    {2.4f, 0, 2.025f},
    {2.7f, 0, 2.4f},
    {2.7f, -0.25f, 2.4f},
    {3.3f, -0.25f, 2.4f},
    {3.3f, 0, 2.4f},
    {2.8f, 0, 2.475f},
    {2.8f, -0.25f, 2.475f},
    {3.525f, -0.25f, 2.49375f},
    {3.525f, 0, 2.49375f},
    {2.9f, 0, 2.475f},
    {2.9f, -0.15f, 2.475f},
    {3.45f, -0.15f, 2.5125f},
    {3.45f, 0, 2.5125f},
    {2.8f, 0, 2.4f},
    {2.8f, -0.15f, 2.4f},
    {3.2f, -0.15f, 2.4f},
    {3.2f, 0, 2.4f},
    {0, 0, 3.15f},
    {0.8f, 0, 3.15f},
    {0.8f, -0.45f, 3.15f},
    {0.45f, -0.8f, 3.15f},
    {0, -0.8f, 3.15f},
    {0, 0, 2.85f},
    {1.4f, 0, 2.4f},
    {1.4f, -0.784f, 2.4f},
    {0.784f, -1.4f, 2.4f},
    {0, -1.4f, 2.4f},
    {0.4f, 0, 2.55f},
    {0.4f, -0.224f, 2.55f},
    {0.224f, -0.4f, 2.55f},
    {0, -0.4f, 2.55f},
    {1.3f, 0, 2.55f},
    {1.3f, -0.728f, 2.55f},
    {0.728f, -1.3f, 2.55f},
    {0, -1.3f, 2.55f},
    {1.3f, 0, 2.4f},
    {1.3f, -0.728f, 2.4f},
    {0.728f, -1.3f, 2.4f},
    {0, -1.3f, 2.4f},
    {0, 0, 0},
    {1.425f, -0.798f, 0},
    {1.5f, 0, 0.075f},
    {1.425f, 0, 0},
    {0.798f, -1.425f, 0},
    {0, -1.5f, 0.075f},
    {0, -1.425f, 0},
    {1.5f, -0.84f, 0.075f},
    {0.84f, -1.5f, 0.075f},
};

// The four weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. At t = 0 and t = 1 the
// result is p[0] and p[3], so patches with the same edge points meet there.
Vec3 Bezier(const Vec3 p[4], float t) {
  const float s = 1 - t;
  return p[0] * (s * s * s) + p[1] * (3 * s * s * t) + p[2] * (3 * s * t * t) + p[3] * (t * t * t);
}

// Evaluates a 4x4 patch on an (n+1)x(n+1) grid and appends its triangles.
void TessellatePatch(MeshData& mesh, const Vec3 control[4][4], std::uint32_t n) {
  // Indices below are relative to this, since earlier patches already fill the front of the vertex
  // list.
  const std::uint32_t base = mesh.VertexCount();
  mesh.ResizeVertices(base + (n + 1) * (n + 1));
  for (std::uint32_t i = 0; i <= n; ++i) {
    Vec3 column[4];
    // Reduces each of the four control rows to one point at i / n. The inner loop then runs a
    // second curve through those four points, which gives the surface point at (i, j).
    for (int r = 0; r < 4; ++r) column[r] = Bezier(control[r], float(i) / float(n));
    for (std::uint32_t j = 0; j <= n; ++j) {
      // Control heights run from 0 to 3.15, so the mapped heights run from -0.7875 to 0.7875.
      const Vec3 p = Bezier(column, float(j) / float(n));
      // z up to y up, half size, centred on the origin vertically.
      mesh.SetPosition(base + i * (n + 1) + j, {p.x * 0.5f, (p.z - 1.575f) * 0.5f, p.y * 0.5f});
    }
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    for (std::uint32_t j = 0; j < n; ++j) {
      // The four corners of one grid cell. With n = 2 a row holds 3 vertices, so the cell at i =
      // 1, j = 0 has corners base + 3, 4, 6 and 7, split along the diagonal from a to d.
      const std::uint32_t a = base + i * (n + 1) + j, b = a + 1, c = a + (n + 1), d = c + 1;
      for (const std::array<std::uint32_t, 3>& tri :
           {std::array<std::uint32_t, 3>{a, b, d}, std::array<std::uint32_t, 3>{a, d, c}}) {
        // The cross product's length is twice the triangle's area, so the limit on its square
        // drops faces whose doubled area is at most 1e-7.
        const Vec3 p0 = mesh.Position(tri[0]), p1 = mesh.Position(tri[1]), p2 = mesh.Position(tri[2]);
        // Collapsed corners at the lid's and the bottom's centre (equal up to rounding) make no face.
        if (Vec3LengthSq(Vec3Cross(p1 - p0, p2 - p0)) <= 1e-14f) continue;
        AddFace(mesh, tri[0], tri[1], tri[2]);
      }
    }
  }
}

// Corners of the collapsed faces that no face uses any more.
void DropUnusedVertices(MeshData& mesh) {
  // NoNeighbour marks a vertex that has no new number yet. Numbers are handed out in order of
  // first use: indices 5, 2, 5 become 0, 1, 0, and the kept bytes are those of vertex 5, then of
  // vertex 2.
  std::vector<std::uint32_t> newIndex(mesh.VertexCount(), NoNeighbour);
  std::vector<std::uint8_t> kept;
  std::uint32_t count = 0;
  for (std::uint32_t& index : mesh.indices) {
    if (newIndex[index] == NoNeighbour) {
      newIndex[index] = count++;
      // The vertex list is raw bytes, so a vertex starts at its index times the stride. Copying
      // into a second buffer leaves every source vertex intact until all indices have been
      // visited.
      const auto first = mesh.vertices.begin() + std::ptrdiff_t(index) * mesh.stride;
      kept.insert(kept.end(), first, first + mesh.stride);
    }
    index = newIndex[index];
  }
  mesh.vertices = std::move(kept);
}

}  // namespace

// Tessellates 6 * 4 + 4 * 2 = 32 patches of tessellation squared cells each, then fixes the
// winding, removes unused vertices and computes normals, in that order. A tessellation outside 1
// to 64 gives an empty mesh.
MeshData CreateTeapotData(std::uint32_t tessellation) {
  MeshData mesh;
  mesh.Reset(ShapeFvf);
  if (tessellation < 1 || tessellation > 64) return mesh;
  for (int patch = 0; patch < 10; ++patch) {
    // Mirror images: (x, y), (x, -y) and, for the round parts, (-x, y), (-x, -y). Mirroring turns a patch
    // inside out, so the mirrored ones run their columns backwards.
    const int mirrors = patch < QuarterPatches ? 4 : 2;
    for (int m = 0; m < mirrors; ++m) {
      const bool flipY = m == 1 || m == 3, flipX = m >= 2;
      // True for one mirror only (m = 1 or 2). With both flips (m = 3) the patch is merely turned
      // half way round, so its winding is already right.
      const bool reverse = flipX != flipY;
      Vec3 control[4][4];
      for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
          const float* p = TeapotPoints[TeapotPatches[patch][r * 4 + (reverse ? 3 - c : c)]];
          control[r][c] = {flipX ? -p[0] : p[0], flipY ? -p[1] : p[1], p[2]};
        }
      }
      TessellatePatch(mesh, control, tessellation);
    }
  }
  // The patches agree on their orientation; make it the outward one (positive enclosed volume).
  double volume = 0;
  for (std::uint32_t f = 0; f < mesh.FaceCount(); ++f) {
    const Vec3 a = mesh.Position(mesh.indices[f * 3]), b = mesh.Position(mesh.indices[f * 3 + 1]),
               c = mesh.Position(mesh.indices[f * 3 + 2]);
    // Six times the signed volume of the tetrahedron between the origin and this face. Only the
    // sign of the sum matters, and it is positive when the faces point outward.
    volume += Vec3Dot(a, Vec3Cross(b - a, c - a));
  }
  if (volume < 0) {
    // Swapping two corners turns every face over. It happens before the adjacency and normals are
    // built, so both see the final winding.
    for (std::uint32_t f = 0; f < mesh.FaceCount(); ++f)
      std::swap(mesh.indices[f * 3 + 1], mesh.indices[f * 3 + 2]);
  }
  // Renumbers the vertices, so it comes before anything is derived from the indices.
  DropUnusedVertices(mesh);
  // Neighbouring patches hold separate copies of the vertices on a shared edge, equal only up to
  // rounding, hence a small tolerance instead of zero.
  const std::vector<std::uint32_t> adjacency = GenerateAdjacency(mesh, 1e-4f);
  ComputeNormals(mesh, adjacency.data());
  Finish(mesh);
  return mesh;
}

}  // namespace platform::gfx
