// The OBJ and 3DS importers on small files written by the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <tuple>

#include "engine/mesh/static_mesh.h"
#include "platform/gfx/math.h"
#include "tests/support/mesh_test_host.h"
#include "tests/support/temp_dir.h"

namespace {

using Indices = std::vector<std::uint16_t>;

bool ImportObj(vyrStaticMesh& mesh, const std::string& text) {
  return mesh.ImportOBJFromMemory(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                                  "t.obj");
}

// Corners in order round the square, clockwise as seen from -z.
const char* const Square =
    "# a square\n"
    "v -1 1 0\n"
    "v 1 1 0\n"
    "v 1 -1 0\n"
    "v -1 -1 0\n";

TEST(ImportOBJ, QuadFaceGivesTwoTrianglesSharingTheFirstCorner) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(ImportObj(mesh, std::string(Square) + "f 1/1/1 2/2/2 3/3/3 4/4/4\n"));
  EXPECT_EQ(mesh.Indices(), (Indices{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(mesh.GetVersion(), 20);
  ASSERT_EQ(mesh.GetPartCount(), 1u);
  const MeshPart& part = mesh.Parts()[0];
  EXPECT_EQ(part.firstFace, 0u);
  EXPECT_EQ(part.faceCount, 2u);
  EXPECT_EQ(part.vertexCount, 4u);
  EXPECT_EQ(part.materialIndex, MeshPart::DefaultMaterial);  // no usemtl: the default material
  EXPECT_FLOAT_EQ(mesh.Bounds().boxMax.x, 1);
  EXPECT_FLOAT_EQ(mesh.Bounds().boxMin.y, -1);
  EXPECT_TRUE(host.Logged("[Importing OBJ File]"));
  EXPECT_TRUE(host.Logged("Successfully copied verts: 4"));
  EXPECT_TRUE(host.Logged("Successfully copied indices: 6"));
  EXPECT_TRUE(host.Logged("No materials to copy."));
  EXPECT_TRUE(host.Logged("Successfully copied parts: 1"));
}

struct FaceCase {
  const char* faces;
  Indices expected;
};

class ImportOBJFaces : public ::testing::TestWithParam<FaceCase> {};

TEST_P(ImportOBJFaces, ReadsEveryCornerForm) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(ImportObj(mesh, std::string(Square) + GetParam().faces));
  EXPECT_EQ(mesh.Indices(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ImportOBJFaces,
    ::testing::Values(FaceCase{"f 1 2 3\n", {0, 1, 2}},                        // positions only
                      FaceCase{"f 1/1 2/2 3/3\n", {0, 1, 2}},                  // with texture numbers
                      FaceCase{"f 2//1 3//1 4//1\n", {1, 2, 3}},               // normals, no texture
                      FaceCase{"f 1/1/1 2/2/2 3/3/3\n", {0, 1, 2}},            // all three
                      FaceCase{"f -4 -3 -2 -1\n", {0, 1, 2, 0, 2, 3}},         // counted from the end
                      FaceCase{"f 1 2 3\r\nf\t4 3 2 \n", {0, 1, 2, 3, 2, 1}},  // CR LF and tabs
                      FaceCase{"f 1 2 3\nf 0 1 2\nf 1 2 9\nf 1 2\nf 1 x 3\n",
                               {0, 1, 2}}));  // bad faces skipped

// Twice the signed area of triangle (a, b, c) in the x-y plane.
float Cross(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

TEST(ImportOBJ, PolygonsOfManyCornersBecomeAFanWhenConvex) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(ImportObj(mesh, "v 0 2 0\nv 2 1 0\nv 2 -1 0\nv 0 -2 0\nv -2 -1 0\nv -2 1 0\nf 1 2 3 4 5 6\n"));
  EXPECT_EQ(mesh.Indices(), (Indices{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}));
}

TEST(ImportOBJ, ConcavePolygonsAreCutIntoTrianglesInsideThem) {
  struct Case {
    const char* name;
    const char* obj;
    float area;  // of the polygon
    std::size_t triangles;
  };
  const Case cases[] = {
      // A dart: the second corner points into the shape.
      {"dart", "v 0 0 0\nv 2 1 0\nv 4 0 0\nv 2 4 0\nf 1 2 3 4\n", 6, 2},
      // The same dart wound the other way, and starting at another corner.
      {"dart reversed", "v 0 0 0\nv 2 1 0\nv 4 0 0\nv 2 4 0\nf 3 2 1 4\n", 6, 2},
      // An L of three unit squares, in the x-z plane.
      {"L", "v 0 0 0\nv 2 0 0\nv 2 0 1\nv 1 0 1\nv 1 0 2\nv 0 0 2\nf 1 2 3 4 5 6\n", 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMeshHost host;
    vyrStaticMesh mesh(host);
    ASSERT_TRUE(ImportObj(mesh, c.obj));
    const auto& v = mesh.Vertices();
    const auto& i = mesh.Indices();
    ASSERT_EQ(i.size(), 3 * c.triangles);
    // Every triangle turns the way the polygon does, and together they cover exactly its area.
    auto flat = [&](std::size_t k) {
      MeshVertex p = v[i[k]];
      if (std::string(c.name) == "L") p.y = p.z;
      return p;
    };
    float total = 0, polygonTurn = 0;
    for (std::size_t t = 0; t < i.size(); t += 3) {
      const float twice = Cross(flat(t), flat(t + 1), flat(t + 2));
      if (t == 0) polygonTurn = twice;
      EXPECT_GT(twice * polygonTurn, 0) << "triangle " << t / 3;
      total += std::abs(twice) / 2;
    }
    EXPECT_NEAR(total, c.area, 1e-5f);
  }
}

TEST(ImportOBJ, FilesWithoutNormalsGetSmoothOnes) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(ImportObj(mesh, std::string(Square) + "f 1 2 3 4\n"));
  for (const MeshVertex& v : mesh.Vertices()) {
    EXPECT_NEAR(v.nx, 0, 1e-6f);
    EXPECT_NEAR(v.ny, 0, 1e-6f);
    EXPECT_NEAR(v.nz, -1, 1e-6f);  // clockwise from -z faces -z
  }
}

TEST(ImportOBJ, AFileWithNoFacesIsRefused) {
  for (const std::string& text :
       {std::string(), std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\n"), std::string("hello\n"),
        std::string("v 0 0 0\nf 1 2 3\n"), std::string(Square) + "f 1 x 3\n"}) {
    TestMeshHost host;
    vyrStaticMesh mesh(host);
    EXPECT_FALSE(ImportObj(mesh, text)) << text;
    EXPECT_TRUE(host.Logged("No faces read from t.obj")) << text;
    EXPECT_EQ(mesh.GetVersion(), 0);
  }
}

TEST(ImportOBJ, RelativeNumbersCountFromTheVerticesReadSoFar) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(ImportObj(mesh, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\nv 5 5 5\nf -4 -1 -2\n"));
  EXPECT_EQ(mesh.Indices(), (Indices{0, 1, 2, 0, 3, 2}));
}

TEST(ImportOBJ, DuplicateUsemtlCreatesOneMaterial) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(
      ImportObj(mesh, std::string(Square) + "usemtl hull\nf 1 2 3\nusemtl hull\nf 2 3 4\nusemtl glass\n"));
  ASSERT_EQ(mesh.GetMaterialCount(), 2u);
  EXPECT_EQ(mesh.Materials()[0].name, "hull");
  EXPECT_EQ(mesh.Materials()[1].name, "glass");
  EXPECT_EQ(mesh.Materials()[0].diffuse.r, 255);  // a new material
  EXPECT_EQ(host.CountLogged("Creating material: hull"), 1);
  EXPECT_EQ(mesh.Parts()[0].materialIndex, 0u);
  EXPECT_TRUE(host.Logged("Successfully copied materials: 2"));
}

// OBJ fixtures whose corners name their texture coordinates and normals out of file order, some with
// a normal and some without, over several materials: faces before the first "usemtl", a material taken
// up again after another, quads and negative numbers.
const char* const ScrambledBox =
    "# three faces of a box, texture coordinates listed out of order\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\n"
    "vt 0.9 0.1\nvt 0.2 0.8\nvt 0.5 0.5\nvt 0.1 0.9\nvt 0.7 0.3\n"
    "vn 0 0 -1\nvn 0 -1 0\n"
    "f 1/4 3/2 2/3\n"  // before any material, no normals
    "usemtl hull\n"
    "f 1/1/1 4/2/1 3/5/1\n"
    "usemtl glass\n"
    "f 1/3/2 2/1/2 6/4/2 5/2/2\n"  // a quad in the x-z plane
    "usemtl hull\n"
    "f 1/2 3/1/1 2/5\n"          // one normal of three
    "f -3/-5/-2 -5/-1 -6/-4\n";  // counted from the end: 4/1/1 2/5 1/2
const char* const SharedCorners =
    "v -1 1 0\nv 1 1 0\nv 1 -1 0\nv -1 -1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0.5 0.5\n"
    "vn 0 0 -1\nvn 0 0.6 -0.8\n"
    "usemtl a\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"
    "usemtl b\nf 1/5/1 3/3/1 4/4/2\n"   // 1 again with another coordinate; 4 with another normal
    "usemtl a\nf 4/4/1 3/3/1 2/2/1\n";  // the first face's corners again: no new vertex

// What a fixture says, read the plain way: each face fanned into triangles, each corner with its
// position, texture coordinate (0, 0 when none) and normal (none: has = false), and the material
// named before the face ("" before any).
struct FileCorner {
  Vec3 position;
  float u = 0, v = 0;
  bool hasNormal = false;
  Vec3 normal;
};
struct FileTriangle {
  FileCorner corner[3];
  std::string material;
};

std::vector<FileTriangle> ReadFixture(const std::string& text) {
  std::vector<Vec3> v, n;
  std::vector<std::pair<float, float>> t;
  std::vector<FileTriangle> triangles;
  std::string material;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    auto index = [](const std::string& number, std::size_t count) {
      const long k = std::stol(number);
      return static_cast<std::size_t>(k > 0 ? k - 1 : static_cast<long>(count) + k);
    };
    if (word == "v" || word == "vn") {
      Vec3 p;
      in >> p.x >> p.y >> p.z;
      (word == "v" ? v : n).push_back(p);
    } else if (word == "vt") {
      float a, b;
      in >> a >> b;
      t.emplace_back(a, b);
    } else if (word == "usemtl") {
      in >> material;
    } else if (word == "f") {
      std::vector<FileCorner> face;
      for (std::string c; in >> c;) {
        FileCorner corner;
        const auto s1 = c.find('/');
        corner.position = v.at(index(c.substr(0, s1), v.size()));
        if (s1 != std::string::npos) {
          const auto s2 = c.find('/', s1 + 1);
          const std::string tt = c.substr(s1 + 1, s2 == std::string::npos ? std::string::npos : s2 - s1 - 1);
          if (!tt.empty()) std::tie(corner.u, corner.v) = t.at(index(tt, t.size()));
          if (s2 != std::string::npos) {
            corner.hasNormal = true;
            corner.normal = n.at(index(c.substr(s2 + 1), n.size()));
          }
        }
        face.push_back(corner);
      }
      for (std::size_t k = 1; k + 1 < face.size(); ++k) {
        triangles.push_back({{face[0], face[k], face[k + 1]}, material});
      }
    }
  }
  return triangles;
}

Vec3 FaceNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 e{b.x - a.x, b.y - a.y, b.z - a.z}, f{c.x - a.x, c.y - a.y, c.z - a.z};
  Vec3 n{e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  return {n.x / length, n.y / length, n.z / length};
}

bool Same(const Vec3& a, const Vec3& b, float within = 1e-5f) {
  return std::abs(a.x - b.x) <= within && std::abs(a.y - b.y) <= within && std::abs(a.z - b.z) <= within;
}

// Every corner of every imported triangle, part by part, against what the file says of it: the
// material named before its face, its position, its texture coordinate and its normal, or, where the
// file gives none, the average of the faces around its position.
TEST(ImportOBJ, EachCornerTakesThePositionTextureAndNormalItsNumbersName) {
  for (const char* fixture : {ScrambledBox, SharedCorners}) {
    SCOPED_TRACE(fixture);
    test_support::TempDir dir("obj");
    dir.Write("fixture.obj", std::string(fixture));
    TestMeshHost host;
    vyrStaticMesh mesh(host);
    ASSERT_TRUE(mesh.ImportOBJ(dir.File("fixture.obj")));
    const std::vector<FileTriangle> file = ReadFixture(fixture);

    // The file's triangles of each material, in file order, are the faces of that material's part.
    std::vector<FileTriangle> imported;
    std::set<std::string> partMaterials;
    for (const MeshPart& part : mesh.Parts()) {
      const std::string name = part.materialIndex == MeshPart::DefaultMaterial
                                   ? std::string()
                                   : mesh.Materials().at(part.materialIndex).name;
      EXPECT_TRUE(partMaterials.insert(name).second) << "one part per material: " << name;
      for (std::uint32_t f = part.firstFace; f < part.firstFace + part.faceCount; ++f) {
        FileTriangle t;
        t.material = name;
        for (int k = 0; k < 3; ++k) {
          const MeshVertex& v = mesh.Vertices().at(part.baseVertex + mesh.Indices().at(f * 3 + k));
          t.corner[k].position = {v.x, v.y, v.z};
          t.corner[k].u = v.u;
          t.corner[k].v = v.v;
          t.corner[k].normal = {v.nx, v.ny, v.nz};
        }
        imported.push_back(t);
      }
    }
    std::vector<FileTriangle> expected;
    for (const std::string& name : partMaterials) {
      for (const FileTriangle& t : file) {
        if (t.material == name) expected.push_back(t);
      }
    }
    std::stable_sort(imported.begin(), imported.end(),
                     [](const FileTriangle& a, const FileTriangle& b) { return a.material < b.material; });
    ASSERT_EQ(imported.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(imported[i].material, expected[i].material) << "triangle " << i;
      for (int k = 0; k < 3; ++k) {
        const FileCorner& want = expected[i].corner[k];
        const FileCorner& got = imported[i].corner[k];
        EXPECT_TRUE(Same(got.position, want.position)) << "triangle " << i << " corner " << k;
        EXPECT_EQ(got.u, want.u) << "triangle " << i << " corner " << k;
        EXPECT_EQ(got.v, want.v) << "triangle " << i << " corner " << k;
        Vec3 normal = want.normal;
        if (!want.hasNormal) {
          Vec3 sum{};
          for (const FileTriangle& t : file) {
            for (const FileCorner& c : t.corner) {
              if (Same(c.position, want.position, 0)) {
                sum += FaceNormal(t.corner[0].position, t.corner[1].position, t.corner[2].position);
                break;
              }
            }
          }
          const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
          normal = {sum.x / length, sum.y / length, sum.z / length};
        }
        EXPECT_TRUE(Same(got.normal, normal)) << "triangle " << i << " corner " << k << ": " << got.normal.x
                                              << " " << got.normal.y << " " << got.normal.z;
      }
    }
  }
}

// A corner is a position with its texture coordinate and normal: corners alike share one vertex,
// a position used with another coordinate or normal is split into a vertex of its own.
TEST(ImportOBJ, VerticesAreSplitWhereCornersOfAPositionDiffer) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(ImportObj(mesh, SharedCorners));
  // Four positions with their first corners, then 1/5/1 and 4/4/2.
  EXPECT_EQ(mesh.GetVertexCount(), 6u);
  EXPECT_EQ(mesh.Indices(), (Indices{0, 1, 2, 0, 2, 3, 3, 2, 1, 4, 2, 5}));
  EXPECT_EQ(mesh.Vertices()[4].u, 0.5f);
  EXPECT_EQ(mesh.Vertices()[4].x, -1);
  EXPECT_FLOAT_EQ(mesh.Vertices()[5].ny, 0.6f);
  EXPECT_EQ(mesh.Vertices()[5].u, 0);
  EXPECT_EQ(mesh.Vertices()[5].v, 1);
}

// Faces draw with the material named before them: one part per material, the parts in the order the
// materials were named and the faces before any "usemtl" last, with the default material.
TEST(ImportOBJ, FacesTakeTheMaterialNamedBeforeThem) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(ImportObj(mesh, ScrambledBox));
  ASSERT_EQ(mesh.GetMaterialCount(), 2u);
  EXPECT_EQ(mesh.Materials()[0].name, "hull");
  EXPECT_EQ(mesh.Materials()[1].name, "glass");
  ASSERT_EQ(mesh.GetPartCount(), 3u);
  const std::pair<std::uint32_t, std::uint32_t> parts[] = {{0, 3}, {1, 2}, {MeshPart::DefaultMaterial, 1}};
  std::uint32_t first = 0;
  for (std::size_t p = 0; p < 3; ++p) {
    EXPECT_EQ(mesh.Parts()[p].materialIndex, parts[p].first) << p;
    EXPECT_EQ(mesh.Parts()[p].faceCount, parts[p].second) << p;
    EXPECT_EQ(mesh.Parts()[p].firstFace, first) << p;
    first += parts[p].second;
  }
  EXPECT_TRUE(host.Logged("Successfully copied parts: 3"));
}

// Texture coordinate and normal numbers that name nothing are left out (the corner keeps its
// position and gets a computed normal) and counted in the log; the face stays.
TEST(ImportOBJ, CornerNumbersNamingNoCoordinateOrNormalAreLeftOut) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(ImportObj(mesh, std::string(Square) + "vt 0.5 0.25\nf 1/1/7 2/9 3/x\n"));
  EXPECT_EQ(mesh.Indices(), (Indices{0, 1, 2}));
  EXPECT_EQ(mesh.Vertices()[0].u, 0.5f);
  EXPECT_EQ(mesh.Vertices()[1].u, 0);
  EXPECT_NEAR(mesh.Vertices()[0].nz, -1, 1e-6f);
  EXPECT_TRUE(host.Logged("Left out texture coordinates and normals that do not exist: 3"));
}

TEST(ImportOBJ, ReportsAFileThatCannotBeOpened) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  EXPECT_FALSE(mesh.ImportOBJ("/nonexistent/x.obj"));
  EXPECT_TRUE(host.Logged("Failed opening .OBJ file: /nonexistent/x.obj"));
}

TEST(ImportOBJ, ImportedMeshSurvivesTheStaticMeshFile) {
  test_support::TempDir dir("mesh");
  dir.Write("sq.obj", std::string(Square) + "usemtl a\nf 1 2 3 4\n");
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(mesh.ImportOBJ(dir.File("sq.obj")));
  ASSERT_TRUE(mesh.Save(dir.File("sq.vsm")));
  vyrStaticMesh loaded(host);
  ASSERT_TRUE(loaded.Load(dir.File("sq.vsm")));
  EXPECT_EQ(loaded.Indices(), mesh.Indices());
  EXPECT_EQ(loaded.Vertices(), mesh.Vertices());
  EXPECT_EQ(loaded.Parts(), mesh.Parts());
}

// ---- 3DS ----

// Writes 3DS chunks: Open/Close wrap sub-chunks and patch the length.
class Chunks {
 public:
  Chunks& Open(std::uint16_t id) {
    starts_.push_back(b.data.size());
    b.U16(id).U32(0);
    return *this;
  }
  Chunks& Close() {
    const std::size_t start = starts_.back();
    starts_.pop_back();
    const std::uint32_t length = static_cast<std::uint32_t>(b.data.size() - start);
    for (int i = 0; i < 4; ++i)
      b.data[start + 2 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    return *this;
  }
  Bytes b;

 private:
  std::vector<std::size_t> starts_;
};

void Material3DS(Chunks& c, const std::string& name, std::uint8_t r, std::uint8_t g, std::uint8_t bl,
                 const std::string& texture) {
  c.Open(0xAFFF);
  c.Open(0xA000);
  c.b.Text(name, true);
  c.Close();
  c.Open(0xA020).Open(0x0011);
  c.b.U8(r).U8(g).U8(bl);
  c.Close().Close();
  c.Open(0xA050).Open(0x0030);
  c.b.U16(25);
  c.Close().Close();
  c.Open(0xA040).Open(0x0031);
  c.b.F32(40);
  c.Close().Close();
  if (!texture.empty()) {
    c.Open(0xA200).Open(0xA300);
    c.b.Text(texture, true);
    c.Close().Close();
  }
  c.Close();
}

// An object of four vertices in a square at height z, two faces, all with material `material`.
void Object3DS(Chunks& c, const std::string& name, float z, const std::string& material) {
  c.Open(0x4000);
  c.b.Text(name, true);
  c.Open(0x4100);
  c.Open(0x4110);
  c.b.U16(4).Floats({-1, 1, z, 1, 1, z, -1, -1, z, 1, -1, z});
  c.Close();
  c.Open(0x4120);
  c.b.U16(2).U16(0).U16(1).U16(2).U16(7).U16(2).U16(1).U16(3).U16(7);
  c.Open(0x4130);
  c.b.Text(material, true).U16(2).U16(0).U16(1);
  c.Close();
  c.Close();
  c.Open(0x4140);
  c.b.U16(4).Floats({0, 0, 1, 0, 0, 1, 1, 1});
  c.Close();
  c.Close();  // triangle mesh
  c.Close();  // named object
}

std::vector<std::uint8_t> Two3DSObjects() {
  Chunks c;
  c.Open(0x4D4D);
  c.Open(0x0002);
  c.b.U32(3);
  c.Close();
  c.Open(0x3D3D);
  c.Open(0x3D3E);
  c.b.U32(3);
  c.Close();
  c.Open(0x0100);  // a chunk the importer does not know: skipped whole
  c.b.F32(1).F32(2);
  c.Close();
  Material3DS(c, "Red", 255, 0, 0, "skin.png");
  Material3DS(c, "Blue", 0, 0, 255, "");
  Object3DS(c, "First", 0, "Blue");
  Object3DS(c, "Second", 5, "Red");
  c.Close();
  c.Close();
  return c.b.data;
}

TEST(Import3DS, ReadsObjectsMaterialsAndParts) {
  test_support::TempDir dir("mesh");
  dir.Write("two.3ds", Two3DSObjects());
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(mesh.Import3DS(dir.File("two.3ds"), "./tex/"));
  ASSERT_EQ(mesh.GetVertexCount(), 8u);
  // The second object's faces name its own vertices, which follow the first object's.
  EXPECT_EQ(mesh.Indices(), (Indices{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
  EXPECT_EQ(mesh.Vertices()[5].z, 5);
  EXPECT_EQ(mesh.Vertices()[7].u, 1);
  EXPECT_EQ(mesh.Vertices()[6].v, 1);

  ASSERT_EQ(mesh.GetMaterialCount(), 2u);
  const Material& red = mesh.Materials()[0];
  EXPECT_EQ(red.name, "Red");
  EXPECT_FLOAT_EQ(red.diffuse.r, 1);
  EXPECT_FLOAT_EQ(red.diffuse.g, 0);
  EXPECT_FLOAT_EQ(red.diffuse.a, 0.75f);  // transparency 25 %
  EXPECT_FLOAT_EQ(red.shininess, 0.4f);
  EXPECT_EQ(host.TextureName(red.textures[0]), "./tex/skin.png");
  EXPECT_EQ(host.loads[0].mipLevels, 9);
  EXPECT_EQ(mesh.Materials()[1].textures[0], -1);

  ASSERT_EQ(mesh.GetPartCount(), 2u);
  EXPECT_EQ(mesh.Parts()[0].materialIndex, 1u);  // Blue
  EXPECT_EQ(mesh.Parts()[0].firstFace, 0u);
  EXPECT_EQ(mesh.Parts()[0].faceCount, 2u);
  EXPECT_EQ(mesh.Parts()[1].materialIndex, 0u);  // Red
  EXPECT_EQ(mesh.Parts()[1].firstFace, 2u);
  EXPECT_EQ(mesh.Parts()[1].lowestIndex, 4u);

  for (const char* line :
       {"[3DS Model Import]", "File Version: 3", "Mesh Version: 3", "Object Mesh", "Object Name: Second",
        "Triangle Mesh", "Vertices Chunk: 4", "Faces Chunk: 2", "Texture Coords: 4", "Materials Chunk",
        "Material Name: Red", "Diffuse: 1.0, 0.0, 0.0, 255.0", "Transparency: 0.2", "Shininess: 0.4",
        "Texture Filename: ./tex/skin.png", "[Renderable Part]", "Attribute ID: 1", "Face Start: 2",
        "Successfully copied parts: 2"}) {
    EXPECT_TRUE(host.Logged(line)) << line;
  }
  EXPECT_TRUE(host.Logged("File Length: " + std::to_string(Two3DSObjects().size())));
}

TEST(Import3DS, VertexNormalsAverageTheFacesAroundEachVertex) {
  // A roof: two faces meeting at a ridge at 90 degrees.
  Chunks c;
  c.Open(0x4D4D).Open(0x3D3D).Open(0x4000);
  c.b.Text("Roof", true);
  c.Open(0x4100).Open(0x4110);
  c.b.U16(4).Floats({0, 1, 0, 0, 1, 1, -1, 0, 0, 1, 0, 0});
  c.Close().Open(0x4120);
  // Faces (ridge0, ridge1, left) and (ridge1, ridge0, right), both wound the same way round.
  c.b.U16(2).U16(0).U16(1).U16(2).U16(0).U16(1).U16(0).U16(3).U16(0);
  c.Close().Close().Close().Close().Close();
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(mesh.Import3DSFromMemory(c.b.data, "roof", ""));
  const auto& v = mesh.Vertices();
  // Each face is tilted 45 degrees; the ridge vertices get the straight-up average.
  const float s = std::sqrt(0.5f);
  EXPECT_NEAR(std::abs(v[2].nx), s, 1e-5f);
  EXPECT_NEAR(std::abs(v[2].ny), s, 1e-5f);
  EXPECT_NEAR(v[0].nx, 0, 1e-5f);
  EXPECT_NEAR(std::abs(v[0].ny), 1, 1e-5f);
  EXPECT_NEAR(v[0].ny, v[1].ny, 1e-6f);
  EXPECT_GT(v[0].ny * v[2].ny, 0);  // ridge and edges face the same side
  // Without a face material list the faces still form one part with the default material.
  ASSERT_EQ(mesh.GetPartCount(), 1u);
  EXPECT_EQ(mesh.Parts()[0].materialIndex, MeshPart::DefaultMaterial);
  EXPECT_EQ(mesh.Parts()[0].faceCount, 2u);
}

TEST(Import3DS, AStreamEndingInsideAChunkKeepsWhatWasRead) {
  const auto full = Two3DSObjects();
  // Cut inside the second object's vertex list.
  const std::string marker = "Second";
  const auto at = std::search(full.begin(), full.end(), marker.begin(), marker.end()) - full.begin();
  const std::vector<std::uint8_t> cut(full.begin(), full.begin() + at + 7 + 6 + 6 + 2 + 20);
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(mesh.Import3DSFromMemory(cut, "cut", ""));
  EXPECT_EQ(mesh.GetVertexCount(), 4u);
  EXPECT_EQ(mesh.Indices(), (Indices{0, 1, 2, 2, 1, 3}));
  EXPECT_EQ(mesh.GetPartCount(), 1u);
  EXPECT_EQ(mesh.GetVersion(), 20);
}

TEST(Import3DS, EveryTruncationImportsWithoutFault) {
  const auto full = Two3DSObjects();
  for (std::size_t length = 0; length <= full.size(); ++length) {
    TestMeshHost host;
    vyrStaticMesh mesh(host);
    mesh.Import3DSFromMemory(std::span(full.data(), length), "cut", "");
    // Whatever was read is consistent: every part draws inside the lists.
    for (const MeshPart& p : mesh.Parts()) {
      ASSERT_LE((p.firstFace + p.faceCount) * 3, mesh.GetIndexCount()) << length;
    }
    for (const std::uint16_t i : mesh.Indices()) ASSERT_LT(i, mesh.GetVertexCount()) << length;
  }
}

TEST(Import3DS, ChunkIdentifierZeroEndsTheImport) {
  Chunks c;
  c.Open(0x4D4D).Open(0x3D3D).Open(0x4000);
  c.b.Text("A", true);
  c.Open(0x4100).Open(0x4110);
  c.b.U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
  c.Close().Open(0x4120);
  c.b.U16(1).U16(0).U16(1).U16(2).U16(0);
  c.Close();
  c.b.U16(0).U32(6);  // identifier 0
  c.Open(0x4110);
  c.b.U16(1).Floats({9, 9, 9});
  c.Close().Close().Close().Close().Close();
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(mesh.Import3DSFromMemory(c.b.data, "zero", ""));
  EXPECT_TRUE(host.Logged("Abnormal termination"));
  EXPECT_EQ(mesh.GetVertexCount(), 3u);
}

TEST(Import3DS, FacesNamingVerticesOutsideTheirObjectBecomeDegenerate) {
  Chunks c;
  c.Open(0x4D4D).Open(0x3D3D).Open(0x4000);
  c.b.Text("A", true);
  c.Open(0x4100).Open(0x4110);
  c.b.U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0});
  c.Close().Open(0x4120);
  c.b.U16(2).U16(0).U16(1).U16(2).U16(0).U16(0).U16(1).U16(500).U16(0);
  c.Close().Close().Close().Close().Close();
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(mesh.Import3DSFromMemory(c.b.data, "bad", ""));
  EXPECT_EQ(mesh.Indices(), (Indices{0, 1, 2, 0, 0, 0}));
}

TEST(Import3DS, MaterialGroupsTakeTheFacesTheyList) {
  // Four faces; "Red" lists faces 0 and 2, "Blue" faces 3 and 1: not runs of neighbouring faces.
  Chunks c;
  c.Open(0x4D4D).Open(0x3D3D);
  Material3DS(c, "Red", 255, 0, 0, "");
  Material3DS(c, "Blue", 0, 0, 255, "");
  c.Open(0x4000);
  c.b.Text("Strip", true);
  c.Open(0x4100).Open(0x4110);
  c.b.U16(6).Floats({0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0});
  c.Close().Open(0x4120);
  c.b.U16(4);
  const std::uint16_t corners[4][3] = {{0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}};
  for (const auto& face : corners) c.b.U16(face[0]).U16(face[1]).U16(face[2]).U16(0);
  c.Open(0x4130);
  c.b.Text("Red", true).U16(2).U16(0).U16(2);
  c.Close().Open(0x4130);
  c.b.Text("Blue", true).U16(2).U16(3).U16(1);
  c.Close().Close().Close().Close().Close().Close();
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(mesh.Import3DSFromMemory(c.b.data, "strip", ""));
  ASSERT_EQ(mesh.GetPartCount(), 2u);
  const MeshPart& red = mesh.Parts()[0];
  const MeshPart& blue = mesh.Parts()[1];
  EXPECT_EQ(red.materialIndex, 0u);
  EXPECT_EQ(blue.materialIndex, 1u);
  EXPECT_EQ(red.faceCount, 2u);
  EXPECT_EQ(blue.faceCount, 2u);
  // The faces of each part, as their first corners, in file order.
  auto firstCorners = [&](const MeshPart& p) {
    Indices corners;
    for (std::uint32_t f = p.firstFace; f < p.firstFace + p.faceCount; ++f)
      corners.push_back(mesh.Indices()[3 * f]);
    return corners;
  };
  EXPECT_EQ(firstCorners(red), (Indices{0, 1}));   // faces 0 and 2
  EXPECT_EQ(firstCorners(blue), (Indices{1, 2}));  // faces 1 and 3
  EXPECT_EQ(mesh.GetIndexCount(), 12u);
}

TEST(Import3DS, RefusesWhatIsNoModel) {
  const std::vector<std::vector<std::uint8_t>> files = {
      {}, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, {0x4D, 0x4D, 6, 0, 0, 0}};
  for (const auto& bytes : files) {
    TestMeshHost host;
    vyrStaticMesh mesh(host);
    EXPECT_FALSE(mesh.Import3DSFromMemory(bytes, "x.3ds", ""));
    EXPECT_TRUE(host.Logged("Not a .3DS file: x.3ds") || host.Logged("No faces read from x.3ds"));
    EXPECT_EQ(mesh.GetVersion(), 0);
  }
}

TEST(Import3DS, ReportsAFileThatCannotBeOpened) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  EXPECT_FALSE(mesh.Import3DS("/nonexistent/x.3ds", ""));
  EXPECT_TRUE(host.Logged("Failed opening .3DS file: /nonexistent/x.3ds"));
}

}  // namespace
