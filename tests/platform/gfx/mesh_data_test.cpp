// Vertex formats, format conversion, adjacency, normals, the subset sort and the shape generators.
#include "platform/gfx/mesh_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/math.h"

namespace gfx = platform::gfx;

namespace {

void ExpectVec(const Vec3& actual, const Vec3& expected, float eps = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

// A mesh of the given positions and faces in the 32-byte mesh vertex layout.
gfx::MeshData MakeMesh(const std::vector<Vec3>& positions, const std::vector<std::uint32_t>& indices,
                       std::vector<std::uint32_t> attributes = {}) {
  gfx::MeshData mesh;
  mesh.Reset(gfx::FvfMeshVertex);
  mesh.ResizeVertices(std::uint32_t(positions.size()));
  for (std::uint32_t i = 0; i < positions.size(); ++i) {
    mesh.SetPosition(i, positions[i]);
    mesh.SetTexCoord(i, {float(i), float(i) * 10});
  }
  mesh.indices = indices;
  if (attributes.empty()) attributes.assign(indices.size() / 3, 0);
  mesh.attributes = attributes;
  return mesh;
}

Vec3 FaceNormal(const gfx::MeshData& mesh, std::uint32_t f) {
  const Vec3 a = mesh.Position(mesh.indices[f * 3]), b = mesh.Position(mesh.indices[f * 3 + 1]),
             c = mesh.Position(mesh.indices[f * 3 + 2]);
  return gfx::Vec3Normalize(gfx::Vec3Cross(b - a, c - a));
}

Vec3 FaceCentre(const gfx::MeshData& mesh, std::uint32_t f) {
  return (mesh.Position(mesh.indices[f * 3]) + mesh.Position(mesh.indices[f * 3 + 1]) +
          mesh.Position(mesh.indices[f * 3 + 2])) /
         3.0f;
}

}  // namespace

TEST(MeshData, DescribesVertexFormats) {
  struct Case {
    std::uint32_t fvf;
    std::uint32_t stride;
    int normal, diffuse, tex0, tex0Floats;
  };
  const std::vector<Case> cases = {
      {0x112, 32, 12, -1, 24, 2},  // mesh vertex
      {0x152, 36, 12, 24, 28, 2},  // quad vertex
      {0x142, 24, -1, 12, 16, 2},  // text vertex
      {0x002, 12, -1, -1, -1, 0},
      {0x004, 16, -1, -1, -1, 0},               // pre-transformed position
      {0x102 | (1u << 16), 24, -1, -1, 12, 3},  // one set of three coordinates
      {0x116, 36, 16, -1, 28, 2},               // position, one blend weight, normal, u v
      {0x000, 0, -1, -1, -1, 0},                // no position
      {0x112 | 0x1000, 0, -1, -1, -1, 0},       // a bit we do not know
      {0x902, 0, -1, -1, -1, 0},                // nine texture sets
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fvf);
    const gfx::VertexLayout l = gfx::DescribeFvf(c.fvf);
    EXPECT_EQ(l.stride, c.stride);
    if (c.stride == 0) continue;
    EXPECT_EQ(l.normal, c.normal);
    EXPECT_EQ(l.diffuse, c.diffuse);
    EXPECT_EQ(l.tex[0], c.tex0);
    EXPECT_EQ(l.texFloats[0], c.tex0Floats);
  }
  EXPECT_EQ(gfx::DescribeFvf(0x016).blendWeights, 1);
  EXPECT_EQ(gfx::DescribeFvf(0x00E).blendWeights, 5);
  EXPECT_EQ(gfx::DescribeFvf(0x00E).stride, 32u);
}

TEST(MeshData, CloneKeepsSharedElementsAndStartsNewOnesAtDefaults) {
  gfx::MeshData mesh = MakeMesh({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 1, 2}, {5});
  mesh.SetNormal(1, {0, 1, 0});
  gfx::BuildAttributeTable(mesh);

  gfx::MeshData quad;
  ASSERT_TRUE(gfx::CloneMeshData(mesh, gfx::FvfQuadVertex, quad));
  EXPECT_EQ(quad.stride, 36u);
  EXPECT_EQ(quad.VertexCount(), 3u);
  ExpectVec(quad.Position(2), {7, 8, 9});
  ExpectVec(quad.Normal(1), {0, 1, 0});
  EXPECT_FLOAT_EQ(quad.TexCoord(2).y, 20.0f);
  std::uint32_t colour = 0;
  std::memcpy(&colour, &quad.vertices[36 + 24], 4);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  EXPECT_EQ(quad.indices, mesh.indices);
  EXPECT_EQ(quad.attributes, mesh.attributes);
  ASSERT_EQ(quad.attributeTable.size(), 1u);
  EXPECT_EQ(quad.attributeTable[0].attribId, 5u);

  gfx::MeshData bare;
  ASSERT_TRUE(gfx::CloneMeshData(quad, gfx::FvfXyz, bare));
  EXPECT_EQ(bare.stride, 12u);
  ExpectVec(bare.Position(1), {4, 5, 6});
  ExpectVec(bare.Normal(1), {0, 0, 0});  // absent elements read as zero

  gfx::MeshData back;
  ASSERT_TRUE(gfx::CloneMeshData(bare, gfx::FvfMeshVertex, back));
  EXPECT_FLOAT_EQ(back.TexCoord(2).y, 0.0f);
  gfx::MeshData untouched = back;
  EXPECT_FALSE(gfx::CloneMeshData(mesh, 0x1000, untouched));
  EXPECT_EQ(untouched.vertices, back.vertices);
}

TEST(MeshData, ValidationCatchesBrokenMeshes) {
  gfx::MeshData good = MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2});
  EXPECT_TRUE(gfx::IsValidMesh(good));
  std::string why;
  gfx::MeshData bad = good;
  bad.indices[2] = 3;
  EXPECT_FALSE(gfx::IsValidMesh(bad, &why));
  EXPECT_EQ(why, "index out of range");
  bad = good;
  bad.attributes.push_back(0);
  EXPECT_FALSE(gfx::IsValidMesh(bad));
  bad = good;
  bad.vertices.pop_back();
  EXPECT_FALSE(gfx::IsValidMesh(bad));
  bad = good;
  bad.attributeTable.push_back({0, 0, 2, 0, 3});
  EXPECT_FALSE(gfx::IsValidMesh(bad));
}

TEST(MeshData, AdjacencyFindsNeighboursAcrossSplitVerticesWithinEpsilon) {
  // Two triangles sharing the edge (0,1)-(1,0) through separate vertices; the second pair is `gap` away.
  struct Case {
    float gap;
    float epsilon;
    bool adjacent;
  };
  for (const Case& c :
       {Case{0, 0, true}, Case{0.005f, 0.01f, true}, Case{0.005f, 0, false}, Case{0.02f, 0.01f, false}}) {
    SCOPED_TRACE(c.gap);
    const gfx::MeshData mesh = MakeMesh(
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1 + c.gap, 0, 0}, {c.gap, 1, 0}, {1, 1, 0}}, {0, 1, 2, 3, 4, 5});
    const std::vector<std::uint32_t> adj = gfx::GenerateAdjacency(mesh, c.epsilon);
    ASSERT_EQ(adj.size(), 6u);
    // Edge 1 of face 0 runs (0,1)->(1,0); edge 0 of face 1 runs back (1,0)->(0,1).
    EXPECT_EQ(adj[1], c.adjacent ? 1u : gfx::NoNeighbour);
    EXPECT_EQ(adj[3], c.adjacent ? 0u : gfx::NoNeighbour);
    EXPECT_EQ(std::count(adj.begin(), adj.end(), gfx::NoNeighbour), c.adjacent ? 4 : 6);
  }
}

TEST(MeshData, AdjacencyHoldsAtTheEdgesOfTheFloatRange) {
  // Coordinates over a tiny epsilon give cell numbers far past any integer. The shared diagonal is still
  // found, and corners that fall in the same outermost cells are not taken for one another.
  const float big = 3e38f, tiny = 1e-30f;
  const gfx::MeshData mesh = MakeMesh(
      {{big, big, 0}, {big, -big, 0}, {-big, big, 0}, {-big, big, 0}, {big, -big, 0}, {-big, -big, 0}},
      {0, 1, 2, 3, 4, 5});
  const std::vector<std::uint32_t> adj = gfx::GenerateAdjacency(mesh, tiny);
  ASSERT_EQ(adj.size(), 6u);
  // Edge 1 of face 0 runs (big,-big)->(-big,big); edge 0 of face 1 runs back.
  EXPECT_EQ(adj[1], 1u);
  EXPECT_EQ(adj[3], 0u);
  EXPECT_EQ(std::count(adj.begin(), adj.end(), gfx::NoNeighbour), 4);
}

TEST(MeshData, AdjacencyPairsEachEdgeOnlyOnce) {
  // Three faces on one edge (a fin): the edge joins two of them, the third stays open there.
  const gfx::MeshData mesh =
      MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 1}}, {0, 1, 2, 1, 0, 3, 1, 0, 4});
  const std::vector<std::uint32_t> adj = gfx::GenerateAdjacency(mesh, 0);
  EXPECT_EQ(adj[0], 1u);
  EXPECT_EQ(adj[3], 0u);
  EXPECT_EQ(adj[6], gfx::NoNeighbour);
  // Symmetry holds for every link made.
  for (std::uint32_t f = 0; f < 3; ++f) {
    for (std::uint32_t e = 0; e < 3; ++e) {
      const std::uint32_t g = adj[f * 3 + e];
      if (g == gfx::NoNeighbour) continue;
      EXPECT_NE(std::find(adj.begin() + g * 3, adj.begin() + g * 3 + 3, f), adj.begin() + g * 3 + 3);
    }
  }
}

TEST(MeshData, NormalsSmoothAcrossAdjacentFacesOnlyWithAdjacency) {
  // A roof: two faces meeting at the ridge x = 0 through separate vertices, sloping 45 degrees.
  const std::vector<Vec3> positions = {{-1, 0, 0}, {0, 1, 1}, {0, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}};
  gfx::MeshData mesh = MakeMesh(positions, {0, 1, 2, 3, 4, 5});
  const Vec3 left = FaceNormal(mesh, 0), right = FaceNormal(mesh, 1);
  ExpectVec(left, gfx::Vec3Normalize({-1, 1, 0}));
  ExpectVec(right, gfx::Vec3Normalize({1, 1, 0}));

  gfx::ComputeNormals(mesh, nullptr);
  ExpectVec(mesh.Normal(2), left);
  ExpectVec(mesh.Normal(3), right);

  const std::vector<std::uint32_t> adj = gfx::GenerateAdjacency(mesh, 0.01f);
  gfx::ComputeNormals(mesh, adj.data());
  for (std::uint32_t v : {1u, 2u, 3u, 4u}) ExpectVec(mesh.Normal(v), {0, 1, 0});  // ridge: smoothed
  ExpectVec(mesh.Normal(0), left);                                                // eaves: one face each
  ExpectVec(mesh.Normal(5), right);
}

TEST(MeshData, NormalWeightingByAngleOrArea) {
  // Vertex 0 is shared by a large face in the xy plane and a thin face in the xz plane.
  const std::vector<Vec3> positions = {{0, 0, 0}, {0, 4, 0}, {4, 0, 0}, {0, 0, 0.5f}};
  gfx::MeshData mesh = MakeMesh(positions, {0, 1, 2, 0, 2, 3});
  ExpectVec(FaceNormal(mesh, 0), {0, 0, -1});
  ExpectVec(FaceNormal(mesh, 1), {0, -1, 0});
  // Both corners at vertex 0 are right angles: equal weights.
  gfx::ComputeNormals(mesh, nullptr, gfx::NormalWeighting::Angle);
  ExpectVec(mesh.Normal(0), gfx::Vec3Normalize({0, -1, -1}));
  // Areas 8 and 1.
  gfx::ComputeNormals(mesh, nullptr, gfx::NormalWeighting::Area);
  ExpectVec(mesh.Normal(0), gfx::Vec3Normalize({0, -1, -8}));
}

TEST(MeshData, SortGroupsFacesBySubsetAndKeepsTheirOrder) {
  // Five faces over a strip of vertices; subsets 2, 0, 2, 1, 0.
  std::vector<Vec3> positions;
  for (int i = 0; i < 7; ++i) positions.push_back({float(i), float(i % 2), 0});
  gfx::MeshData mesh = MakeMesh(positions, {0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5, 4, 5, 6}, {2, 0, 2, 1, 0});
  std::vector<std::uint32_t> adjacency = gfx::GenerateAdjacency(mesh, 0);
  const gfx::MeshData before = mesh;
  std::vector<std::uint32_t> faceRemap, vertexRemap;
  gfx::SortFacesByAttribute(mesh, &faceRemap, &vertexRemap, &adjacency);
  EXPECT_EQ(faceRemap, (std::vector<std::uint32_t>{1, 4, 3, 0, 2}));
  EXPECT_EQ(mesh.attributes, (std::vector<std::uint32_t>{0, 0, 1, 2, 2}));
  ASSERT_EQ(mesh.attributeTable.size(), 3u);
  const std::uint32_t expected[3][3] = {{0, 0, 2}, {1, 2, 1}, {2, 3, 2}};  // id, first face, count
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(mesh.attributeTable[i].attribId, expected[i][0]);
    EXPECT_EQ(mesh.attributeTable[i].faceStart, expected[i][1]);
    EXPECT_EQ(mesh.attributeTable[i].faceCount, expected[i][2]);
  }
  // Every face still has the same corners, in the same order.
  for (std::uint32_t f = 0; f < 5; ++f) {
    for (int c = 0; c < 3; ++c) {
      ExpectVec(mesh.Position(mesh.indices[f * 3 + c]),
                before.Position(before.indices[faceRemap[f] * 3 + c]));
      EXPECT_EQ(mesh.TexCoord(mesh.indices[f * 3 + c]).x,
                before.TexCoord(before.indices[faceRemap[f] * 3 + c]).x);
    }
  }
  // Vertices are numbered in first use, so the first subset starts at vertex 0.
  EXPECT_EQ(mesh.attributeTable[0].vertexStart, 0u);
  EXPECT_EQ(mesh.indices[0], 0u);
  EXPECT_EQ(vertexRemap[0], 1u);
  // The carried adjacency equals adjacency computed afresh.
  EXPECT_EQ(adjacency, gfx::GenerateAdjacency(mesh, 0));
}

TEST(MeshData, AttributeTableFollowsRunsWithoutMovingFaces) {
  gfx::MeshData mesh = MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}},
                                {0, 1, 2, 2, 1, 3, 2, 3, 4}, {1, 1, 0});
  gfx::BuildAttributeTable(mesh);
  ASSERT_EQ(mesh.attributeTable.size(), 2u);
  EXPECT_EQ(mesh.attributeTable[0].faceCount, 2u);
  EXPECT_EQ(mesh.attributeTable[0].vertexStart, 0u);
  EXPECT_EQ(mesh.attributeTable[0].vertexCount, 4u);
  EXPECT_EQ(mesh.attributeTable[1].vertexStart, 2u);
  EXPECT_EQ(mesh.attributeTable[1].vertexCount, 3u);
}

namespace {

// Every face points away from the shape's centre (the shapes below are star-shaped about it).
void ExpectOutwardFaces(const gfx::MeshData& mesh, const Vec3& centre) {
  for (std::uint32_t f = 0; f < mesh.FaceCount(); ++f) {
    EXPECT_GT(gfx::Vec3Dot(FaceNormal(mesh, f), FaceCentre(mesh, f) - centre), 0.0f) << "face " << f;
  }
}

}  // namespace

TEST(Shapes, SphereHasItsCountsRadiusAndOutwardFaces) {
  struct Case {
    float radius;
    std::uint32_t slices, stacks;
  };
  for (const Case& c : {Case{1, 8, 4}, Case{2.5f, 3, 2}, Case{0.5f, 24, 16}}) {
    const gfx::MeshData s = gfx::CreateSphereData(c.radius, c.slices, c.stacks);
    ASSERT_TRUE(gfx::IsValidMesh(s));
    EXPECT_EQ(s.fvf, gfx::FvfXyz | gfx::FvfNormal);
    EXPECT_EQ(s.FaceCount(), 2 * c.slices * (c.stacks - 1));
    EXPECT_EQ(s.VertexCount(), 2 + c.slices * (c.stacks - 1));
    for (std::uint32_t v = 0; v < s.VertexCount(); ++v) {
      EXPECT_NEAR(gfx::Vec3Length(s.Position(v)), c.radius, 1e-5f);
      ExpectVec(s.Normal(v), s.Position(v) / c.radius);
    }
    ExpectOutwardFaces(s, {0, 0, 0});
    ASSERT_EQ(s.attributeTable.size(), 1u);
    EXPECT_EQ(s.attributeTable[0].faceCount, s.FaceCount());
    // A closed surface: every edge has a neighbour.
    const std::vector<std::uint32_t> adj = gfx::GenerateAdjacency(s, 0);
    EXPECT_EQ(std::count(adj.begin(), adj.end(), gfx::NoNeighbour), 0);
  }
}

TEST(Shapes, BoxHasSharpSidesFacingOut) {
  const gfx::MeshData box = gfx::CreateBoxData(2, 4, 6);
  ASSERT_TRUE(gfx::IsValidMesh(box));
  EXPECT_EQ(box.FaceCount(), 12u);
  EXPECT_EQ(box.VertexCount(), 24u);
  Vec3 lo, hi;
  ASSERT_TRUE(gfx::ComputeBoundingBox(box.vertices.data(), box.VertexCount(), box.stride, lo, hi));
  ExpectVec(lo, {-1, -2, -3});
  ExpectVec(hi, {1, 2, 3});
  ExpectOutwardFaces(box, {0, 0, 0});
  for (std::uint32_t f = 0; f < 12; ++f) {
    for (int c = 0; c < 3; ++c) ExpectVec(box.Normal(box.indices[f * 3 + c]), FaceNormal(box, f));
  }
}

TEST(Shapes, BadParametersGiveAnEmptyMesh) {
  EXPECT_EQ(gfx::CreateSphereData(1, 1, 4).FaceCount(), 0u);
  EXPECT_EQ(gfx::CreateSphereData(1, 4, 1).FaceCount(), 0u);
  EXPECT_EQ(gfx::CreateSphereData(0, 4, 4).FaceCount(), 0u);
  EXPECT_EQ(gfx::CreateSphereData(std::nanf(""), 4, 4).FaceCount(), 0u);
  EXPECT_EQ(gfx::CreateBoxData(-1, 1, 1).FaceCount(), 0u);
  EXPECT_EQ(gfx::CreateTeapotData(0).FaceCount(), 0u);
}

TEST(Shapes, TeapotIsUprightWithNormalsOnTheFrontSide) {
  const gfx::MeshData pot = gfx::CreateTeapotData(8);
  ASSERT_TRUE(gfx::IsValidMesh(pot));
  EXPECT_GT(pot.FaceCount(), 32u * 8 * 8 * 2 * 9 / 10);
  Vec3 lo, hi;
  ASSERT_TRUE(gfx::ComputeBoundingBox(pot.vertices.data(), pot.VertexCount(), pot.stride, lo, hi));
  // Knob on top, base at the bottom, body 2 units across at its widest, spout at +x, handle at -x
  // (both short of their control points, which the surface does not reach).
  EXPECT_NEAR(lo.y, -0.7875f, 1e-4f);
  EXPECT_NEAR(hi.y, 0.7875f, 1e-4f);
  EXPECT_NEAR(lo.z, -1.0f, 1e-4f);
  EXPECT_NEAR(hi.z, 1.0f, 1e-4f);
  EXPECT_GT(hi.x, 1.6f);
  EXPECT_LT(hi.x, 1.7625f);
  EXPECT_LT(lo.x, -1.3f);
  EXPECT_GE(lo.x, -1.5f);
  // Vertex normals agree with the faces' clockwise winding nearly everywhere (creases excepted).
  std::uint32_t agree = 0;
  for (std::uint32_t f = 0; f < pot.FaceCount(); ++f) {
    Vec3 n = pot.Normal(pot.indices[f * 3]) + pot.Normal(pot.indices[f * 3 + 1]) +
             pot.Normal(pot.indices[f * 3 + 2]);
    if (gfx::Vec3Dot(n, FaceNormal(pot, f)) > 0) ++agree;
  }
  EXPECT_GT(agree, pot.FaceCount() * 98 / 100);
  // The top of the lid faces up and the base faces down.
  for (std::uint32_t v = 0; v < pot.VertexCount(); ++v) {
    const Vec3 p = pot.Position(v);
    if (p.y > 0.787f) {
      EXPECT_GT(pot.Normal(v).y, 0.9f);
    }
    if (p.y < -0.787f && std::fabs(p.x) < 0.5f && std::fabs(p.z) < 0.5f) {
      EXPECT_LT(pot.Normal(v).y, -0.9f);
    }
  }
}

namespace {

// A mesh's positions and faces, to be changed and put back together with MakeMesh.
struct Surface {
  std::vector<Vec3> positions;
  std::vector<std::uint32_t> indices;

  explicit Surface(const gfx::MeshData& mesh) : indices(mesh.indices) {
    for (std::uint32_t v = 0; v < mesh.VertexCount(); ++v) positions.push_back(mesh.Position(v));
  }
  Surface& Flip(std::size_t face) {
    std::swap(indices[face * 3 + 1], indices[face * 3 + 2]);
    return *this;
  }
  Surface& FlipAll() {
    for (std::size_t f = 0; f < indices.size() / 3; ++f) Flip(f);
    return *this;
  }
  Surface& Add(const Surface& other, const Vec3& offset) {
    const auto base = std::uint32_t(positions.size());
    for (const Vec3& p : other.positions) positions.push_back(p + offset);
    for (const std::uint32_t i : other.indices) indices.push_back(base + i);
    return *this;
  }
  gfx::MeshData Mesh() const { return MakeMesh(positions, indices); }
};

}  // namespace

TEST(MeshData, ClosedWindingTellsWhichFacesTheOutsideSees) {
  using W = gfx::ClosedWinding;
  const Surface box(gfx::CreateBoxData(2, 4, 6));        // four corners of its own on each side
  const Surface sphere(gfx::CreateSphereData(1, 8, 4));  // corners shared between faces
  const Surface square(MakeMesh({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 1, 2, 0, 2, 3}));
  struct Case {
    const char* name;
    gfx::MeshData mesh;
    W expected;
  };
  const Case cases[] = {
      {"a box", box.Mesh(), W::Clockwise},
      {"a sphere", sphere.Mesh(), W::Clockwise},
      {"a box turned inside out", Surface(box).FlipAll().Mesh(), W::CounterClockwise},
      {"two boxes apart", Surface(box).Add(box, {10, 0, 0}).Mesh(), W::Clockwise},
      {"a sphere through a box", Surface(sphere).Add(box, {0, 0, 0}).Mesh(), W::Clockwise},
      {"a box with a face missing",
       [&] {
         Surface s(box);
         s.indices.resize(s.indices.size() - 3);
         return s.Mesh();
       }(),
       W::NotClosed},
      {"a box with one face turned", Surface(box).Flip(5).Mesh(), W::NotClosed},
      {"a box and an inside-out box", Surface(box).Add(Surface(box).FlipAll(), {10, 0, 0}).Mesh(),
       W::NotClosed},
      {"a box with a face doubled",
       [&] {
         Surface s(box);
         s.indices.insert(s.indices.end(), box.indices.begin(), box.indices.begin() + 3);
         return s.Mesh();
       }(),
       W::NotClosed},
      {"a box with a face of no area",
       [&] {
         Surface s(box);
         s.indices.insert(s.indices.end(), {0, 0, 1});
         return s.Mesh();
       }(),
       W::Clockwise},
      {"a box with a corner a rounding step off",
       [&] {
         Surface s(box);
         s.positions[0].x += 1e-6f;
         return s.Mesh();
       }(),
       W::Clockwise},
      {"a box with a corner pulled away",
       [&] {
         Surface s(box);
         s.positions[0].x += 0.01f;
         return s.Mesh();
       }(),
       W::NotClosed},
      {"a square seen from both sides", Surface(square).Add(Surface(square).FlipAll(), {0, 0, 0}).Mesh(),
       W::NotClosed},
      {"a square", square.Mesh(), W::NotClosed},
      {"a bent sheet far from the origin seen from both sides",
       [] {
         // Two sides of one grid of uneven quads, whose volumes cancel only up to rounding.
         Surface sheet(MakeMesh({}, {}));
         for (int j = 0; j <= 9; ++j)
           for (int i = 0; i <= 9; ++i)
             sheet.positions.push_back({1000.1f + i * 3.7f, 30.0f * std::sin(i * 1.3f + j),
                                        -777.7f + j * 5.3f + 0.1f * i * i});
         for (std::uint32_t j = 0; j < 9; ++j)
           for (std::uint32_t i = 0; i < 9; ++i) {
             const std::uint32_t a = j * 10 + i, b = a + 1, c = a + 11, d = a + 10;
             sheet.indices.insert(sheet.indices.end(), {a, b, c, a, c, d});
           }
         return Surface(sheet).Add(Surface(sheet).FlipAll(), {0, 0, 0}).Mesh();
       }(),
       W::NotClosed},
      {"no faces", MakeMesh({{0, 0, 0}}, {}), W::NotClosed},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(gfx::IsValidMesh(c.mesh)) << c.name;
    EXPECT_EQ(gfx::FindClosedWinding(c.mesh), c.expected) << c.name;
  }
}
