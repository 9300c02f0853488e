// Loads hand-written .x models (text, and binary/compressed forms written here) and checks subsets,
// materials, face order, winding, handedness, frames, skin weights and animation.
#include "platform/gfx/xfile.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/math.h"

namespace gfx = platform::gfx;

// assimp leaks a few parser objects when it gives up on a damaged file; the leak checker of sanitizer
// builds is told to look past them (our own allocations are still checked).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libassimp.so\n";
}

namespace {

// Two materials (one by reference with a texture, one inline), a frame that moves the mesh by +10 in x,
// five vertices, and faces 0 and 2 in the red material, face 1 in the blue one.
constexpr const char* QuadText = R"(xof 0303txt 0032
Material Red {
 1.000000;0.000000;0.000000;1.000000;;
 5.000000;
 0.500000;0.500000;0.500000;;
 0.100000;0.200000;0.300000;;
 TextureFilename { "red.tex"; }
}
Frame Root {
 FrameTransformMatrix {
  1.000000,0.000000,0.000000,0.000000,
  0.000000,1.000000,0.000000,0.000000,
  0.000000,0.000000,1.000000,0.000000,
  10.000000,0.000000,0.000000,1.000000;;
 }
 Mesh Quad {
  5;
  0.000000;0.000000;0.000000;,
  0.000000;1.000000;0.000000;,
  1.000000;0.000000;0.000000;,
  1.000000;1.000000;0.000000;,
  0.000000;0.000000;5.000000;;
  3;
  3;0,1,2;,
  3;2,1,3;,
  3;0,2,4;;
  MeshMaterialList {
   2;
   3;
   0,1,0;;
   {Red}
   Material Blue {
    0.000000;0.000000;1.000000;0.500000;;
    1.000000;
    0.000000;0.000000;0.000000;;
    0.000000;0.000000;0.000000;;
   }
  }
  MeshTextureCoords {
   5;
   0.000000;0.000000;,
   0.000000;1.000000;,
   1.000000;0.000000;,
   1.000000;0.250000;,
   0.500000;0.750000;;
  }
 }
}
)";

std::vector<std::uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// Writes the binary token stream of the same model.
class BinaryXWriter {
 public:
  BinaryXWriter() { Raw("xof 0303bin 0032"); }
  void Name(const std::string& name) {
    Word(1);
    Dword(std::uint32_t(name.size()));
    Raw(name);
  }
  void String(const std::string& text) {
    Word(2);
    Dword(std::uint32_t(text.size()));
    Raw(text);
    Word(20);  // terminated by a semicolon
  }
  void Ints(const std::vector<std::uint32_t>& values) {
    Word(6);
    Dword(std::uint32_t(values.size()));
    for (std::uint32_t v : values) Dword(v);
  }
  void Floats(const std::vector<float>& values) {
    Word(7);
    Dword(std::uint32_t(values.size()));
    for (float f : values) {
      std::uint32_t bits;
      std::memcpy(&bits, &f, 4);
      Dword(bits);
    }
  }
  void Open() { Word(10); }
  void Close() { Word(11); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void Raw(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
  void Word(std::uint16_t w) { bytes_.insert(bytes_.end(), {std::uint8_t(w), std::uint8_t(w >> 8)}); }
  void Dword(std::uint32_t d) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(std::uint8_t(d >> (8 * i)));
  }
  std::vector<std::uint8_t> bytes_;
};

std::vector<std::uint8_t> QuadBinary() {
  BinaryXWriter w;
  w.Name("Material");
  w.Name("Red");
  w.Open();
  w.Floats({1, 0, 0, 1, 5, 0.5f, 0.5f, 0.5f, 0.1f, 0.2f, 0.3f});
  w.Name("TextureFilename");
  w.Open();
  w.String("red.tex");
  w.Close();
  w.Close();
  w.Name("Frame");
  w.Name("Root");
  w.Open();
  w.Name("FrameTransformMatrix");
  w.Open();
  w.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1});
  w.Close();
  w.Name("Mesh");
  w.Name("Quad");
  w.Open();
  w.Ints({5});
  w.Floats({0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 5});
  w.Ints({3, 3, 0, 1, 2, 3, 2, 1, 3, 3, 0, 2, 4});
  w.Name("MeshMaterialList");
  w.Open();
  w.Ints({2, 3, 0, 1, 0});
  w.Open();
  w.Name("Red");
  w.Close();
  w.Name("Material");
  w.Name("Blue");
  w.Open();
  w.Floats({0, 0, 1, 0.5f, 1, 0, 0, 0, 0, 0, 0});
  w.Close();
  w.Close();
  w.Name("MeshTextureCoords");
  w.Open();
  w.Ints({5});
  w.Floats({0, 0, 0, 1, 1, 0, 1, 0.25f, 0.5f, 0.75f});
  w.Close();
  w.Close();
  w.Close();
  return w.bytes();
}

// The compressed form: the header with "tzip" (text) or "bzip" (binary), the size of the whole
// uncompressed file, then blocks of (uncompressed size, compressed size, "CK", raw deflate data), each
// block free to refer back into the one before it.
std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& plain, std::size_t blockSize = 32768) {
  std::vector<std::uint8_t> out(plain.begin(), plain.begin() + 16);
  std::memcpy(out.data() + 8, std::memcmp(out.data() + 8, "bin ", 4) == 0 ? "bzip" : "tzip", 4);
  const std::uint32_t total = std::uint32_t(plain.size());
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(total >> (8 * i)));
  for (std::size_t start = 16; start < plain.size(); start += blockSize) {
    const std::size_t size = std::min(blockSize, plain.size() - start);
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    if (start > 16) deflateSetDictionary(&z, plain.data() + 16, uInt(start - 16));
    std::vector<std::uint8_t> packed(deflateBound(&z, uLong(size)) + 16);
    z.next_in = const_cast<Bytef*>(plain.data() + start);
    z.avail_in = uInt(size);
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    packed.resize(z.total_out);
    deflateEnd(&z);
    const std::uint16_t plainSize = std::uint16_t(size);
    const std::uint16_t packedSize = std::uint16_t(packed.size() + 2);
    out.insert(out.end(), {std::uint8_t(plainSize), std::uint8_t(plainSize >> 8), std::uint8_t(packedSize),
                           std::uint8_t(packedSize >> 8), 'C', 'K'});
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

void ExpectVec(const Vec3& actual, const Vec3& expected, float eps = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

void ExpectColour(const ColorValue& c, float r, float g, float b, float a) {
  EXPECT_NEAR(c.r, r, 1e-5f);
  EXPECT_NEAR(c.g, g, 1e-5f);
  EXPECT_NEAR(c.b, b, 1e-5f);
  EXPECT_NEAR(c.a, a, 1e-5f);
}

Vec3 Corner(const gfx::MeshData& mesh, std::uint32_t face, int corner) {
  return mesh.Position(mesh.indices[face * 3 + corner]);
}

// Everything the quad fixture promises, whatever encoding it came from.
void ExpectQuadModel(const gfx::XMesh& x) {
  ASSERT_EQ(x.materials.size(), 2u);
  ExpectColour(x.materials[0].diffuse, 1, 0, 0, 1);
  EXPECT_FLOAT_EQ(x.materials[0].power, 5);
  ExpectColour(x.materials[0].specular, 0.5f, 0.5f, 0.5f, 1);
  ExpectColour(x.materials[0].emissive, 0.1f, 0.2f, 0.3f, 1);
  EXPECT_EQ(x.materials[0].textureFilename, "red.tex");
  ExpectColour(x.materials[1].diffuse, 0, 0, 1, 0.5f);
  EXPECT_FLOAT_EQ(x.materials[1].power, 1);
  EXPECT_EQ(x.materials[1].textureFilename, "");

  const gfx::MeshData& m = x.mesh;
  ASSERT_EQ(m.FaceCount(), 3u);
  EXPECT_EQ(m.attributes, (std::vector<std::uint32_t>{0, 0, 1}));
  ASSERT_EQ(m.attributeTable.size(), 2u);
  EXPECT_EQ(m.attributeTable[0].faceStart, 0u);
  EXPECT_EQ(m.attributeTable[0].faceCount, 2u);
  EXPECT_EQ(m.attributeTable[1].attribId, 1u);
  EXPECT_EQ(m.attributeTable[1].faceStart, 2u);
  // File faces 0 and 2 (red) in file order, then face 1 (blue); corners in the file's order, moved by
  // the frame, z kept as written.
  ExpectVec(Corner(m, 0, 0), {10, 0, 0});
  ExpectVec(Corner(m, 0, 1), {10, 1, 0});
  ExpectVec(Corner(m, 0, 2), {11, 0, 0});
  ExpectVec(Corner(m, 1, 0), {10, 0, 0});
  ExpectVec(Corner(m, 1, 1), {11, 0, 0});
  ExpectVec(Corner(m, 1, 2), {10, 0, 5});
  ExpectVec(Corner(m, 2, 0), {11, 0, 0});
  ExpectVec(Corner(m, 2, 1), {10, 1, 0});
  ExpectVec(Corner(m, 2, 2), {11, 1, 0});
  // Texture coordinates as written (v not turned upside down).
  EXPECT_FLOAT_EQ(m.TexCoord(m.indices[1]).y, 1.0f);
  EXPECT_FLOAT_EQ(m.TexCoord(m.indices[8]).y, 0.25f);
  EXPECT_FLOAT_EQ(m.TexCoord(m.indices[5]).x, 0.5f);
  EXPECT_FLOAT_EQ(m.TexCoord(m.indices[5]).y, 0.75f);

  // Clockwise seen from -z means the face's cross product points to -z: the winding is the file's.
  auto faceNormal = [&](std::uint32_t f) {
    return gfx::Vec3Normalize(
        gfx::Vec3Cross(Corner(m, f, 1) - Corner(m, f, 0), Corner(m, f, 2) - Corner(m, f, 0)));
  };
  ExpectVec(faceNormal(0), {0, 0, -1});
  ExpectVec(faceNormal(1), {0, -1, 0});
  ExpectVec(faceNormal(2), {0, 0, -1});
}

std::filesystem::path TempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const auto path =
      std::filesystem::temp_directory_path() / ("vyr_gfx_" + std::to_string(::getpid()) + "_" + name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

}  // namespace

TEST(XFile, TextModelKeepsSubsetsMaterialsFaceOrderAndWinding) {
  gfx::XMesh x;
  std::string error;
  ASSERT_EQ(gfx::LoadMeshFromXMemory(Bytes(QuadText), x, &error), S_OK) << error;
  ExpectQuadModel(x);
}

TEST(XFile, BinaryModelLoadsTheSameAsText) {
  gfx::XMesh x;
  std::string error;
  ASSERT_EQ(gfx::LoadMeshFromXMemory(QuadBinary(), x, &error), S_OK) << error;
  ExpectQuadModel(x);
}

TEST(XFile, CompressedModelsLoadTheSame) {
  for (const auto& plain : {Bytes(QuadText), QuadBinary()}) {
    gfx::XMesh x;
    std::string error;
    ASSERT_EQ(gfx::LoadMeshFromXMemory(Compress(plain), x, &error), S_OK) << error;
    ExpectQuadModel(x);
  }
}

TEST(XFile, CompressedModelsInSeveralBlocksLoadTheSame) {
  for (const auto& plain : {Bytes(QuadText), QuadBinary()}) {
    gfx::XMesh x;
    std::string error;
    ASSERT_EQ(gfx::LoadMeshFromXMemory(Compress(plain, 100), x, &error), S_OK) << error;
    ExpectQuadModel(x);
  }
}

TEST(XFile, ImplausibleCountsAreRefusedBeforeReading) {
  // A mesh claiming three hundred million vertices (text), and a face claiming fifty million corners
  // (binary, plain and compressed), in files of a few hundred bytes.
  const std::string hugeMesh =
      "xof 0303txt 0032\nMesh M { 300000000; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }\n";
  BinaryXWriter w;
  w.Name("Mesh");
  w.Open();
  w.Ints({3});
  w.Floats({0, 0, 0, 0, 1, 0, 1, 0, 0});
  w.Ints({1, 50000000, 0, 1, 2});
  w.Close();
  for (const auto& bytes : {Bytes(hugeMesh), w.bytes(), Compress(w.bytes())}) {
    gfx::XMesh x;
    std::string error;
    EXPECT_TRUE(Failed(gfx::LoadMeshFromXMemory(bytes, x, &error)));
    EXPECT_NE(error.find("implausible count"), std::string::npos) << error;
  }
}

TEST(XFile, TextCoordinatesWithoutDecimalPointsLoad) {
  // Integers where floats belong are fine in text files, large and negative ones included.
  const std::string text = "xof 0303txt 0032\nMesh M { 3; -1;0;0;, 0;1000;0;, 2000;0;-7;; 1; 3;0,1,2;; }\n";
  gfx::XMesh x;
  std::string error;
  ASSERT_EQ(gfx::LoadMeshFromXMemory(Bytes(text), x, &error), S_OK) << error;
  Vec3 lo, hi;
  ASSERT_TRUE(gfx::ComputeBoundingBox(x.mesh.vertices.data(), x.mesh.VertexCount(), x.mesh.stride, lo, hi));
  ExpectVec(lo, {-1, 0, -7});
  ExpectVec(hi, {2000, 1000, 0});
}

TEST(XFile, LoadsFromAFile) {
  const auto path = TempFile("quad.x", Bytes(QuadText));
  gfx::XMesh x;
  std::string error;
  EXPECT_EQ(gfx::LoadMeshFromX(path.string(), x, &error), S_OK) << error;
  std::filesystem::remove(path);
  ExpectQuadModel(x);
}

TEST(XFile, MissingAndCorruptFilesFailCleanly) {
  gfx::XMesh x;
  std::string error;
  EXPECT_TRUE(Failed(gfx::LoadMeshFromX("/nonexistent/model.x", x, &error)));
  EXPECT_FALSE(error.empty());
  const std::string text = QuadText;
  const std::vector<std::uint8_t> binary = QuadBinary();
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"header only", Bytes("xof 0303txt 0032")},
      {"not a .x file", Bytes("P3\n1 1\n255\n0 0 0\n")},
      {"unknown encoding", Bytes("xof 0303abc 0032 Mesh {}")},
      {"index past the vertices",
       Bytes("xof 0303txt 0032\nMesh M { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; "
             "1; 3;0,1,7;; }\n")},
      {"no triangles", Bytes("xof 0303txt 0032\nFrame F { }\n")},
      {"compressed garbage", Bytes(std::string("xof 0303tzip0032") + std::string(40, '\x7f'))},
  };
  for (std::size_t cut : {text.size() / 3, text.size() / 2, text.size() - 20}) {
    cases.push_back({"truncated text", Bytes(text.substr(0, cut))});
  }
  for (std::size_t cut : {std::size_t(20), binary.size() / 2, binary.size() - 3}) {
    cases.push_back({"truncated binary", {binary.begin(), binary.begin() + std::ptrdiff_t(cut)}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    error.clear();
    EXPECT_TRUE(Failed(gfx::LoadMeshFromXMemory(c.bytes, x, &error)));
    EXPECT_FALSE(error.empty());
  }
}

TEST(XFile, FileWithoutMaterialsGetsOneWhiteMaterial) {
  const std::string text =
      "xof 0303txt 0032\nMesh M { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }\n";
  gfx::XMesh x;
  ASSERT_EQ(gfx::LoadMeshFromXMemory(Bytes(text), x), S_OK);
  ASSERT_EQ(x.materials.size(), 1u);
  ExpectColour(x.materials[0].diffuse, 1, 1, 1, 1);
  EXPECT_EQ(x.mesh.attributes, std::vector<std::uint32_t>{0});
}

// assimp's importer dereferences a mesh's first material when its material list holds none, whether the
// list names none, holds only blocks of unknown types, or a mark before "Material" makes the material
// one of an unknown type (the fuzzer's find). Its reader splits words at whitespace and ;,{} only, so a
// control character inside "Material" (the fuzzer's next find), a number, a lone comma or a quoted word
// before it do the same. So does a separator after the mesh's faces, the first word of an object of no
// known type that runs to the next opening brace, and a header line, the rest of which the reader passes
// over. Lists with materials or references still load, also behind separators and comments.
TEST(XFile, AMaterialListWithoutMaterialsIsRefused) {
  const std::string body =
      "Material Grey { 0.5;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n"
      "Mesh M { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;;\n";
  const std::string material = "Material Grey { 0.5;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }";
  struct Case {
    const char* name;
    std::string list;
    bool loads;
    const char* headerLine = "";  // after the header, on its line
  };
  const Case cases[] = {
      {"no material", "MeshMaterialList { 0; 1; 0;; }", false},
      {"counted but missing", "MeshMaterialList { 1; 1; 0;; }", false},
      {"only an unknown block", "MeshMaterialList { 1; 1; 0;; Foo { } }", false},
      {"a mark before Material", "MeshMaterialList { 1; 1; 0;\x1b " + material + " }", false},
      {"a word before Material", "MeshMaterialList { 1; 1; 0; A " + material + " }", false},
      {"a mark inside Material",
       "MeshMaterialList { 1; 1; 0;; Material\x1eGrey { 0.5;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } "
       "}",
       false},
      {"a number before Material", "MeshMaterialList { 1; 1; 0;; 1.5; " + material + " }", false},
      {"a float before a reference", "MeshMaterialList { 1; 1; 0;; 1.5 { Grey } }", false},
      {"a comma before Material", "MeshMaterialList { 1; 1; 0;; , " + material + " }", false},
      {"a quoted word before Material", "MeshMaterialList { 1; 1; 0;; \"a b\" " + material + " }", false},
      {"a list named by a closing brace", "MeshMaterialList } { 1; 1; 0;; }", false},
      {"a reference named by a closing brace", "MeshMaterialList { 1; 1; 0;; { } } }", true},
      {"a separator after the faces", "; } { }\nMeshMaterialList { 1; 1; 0;; 5; " + material + " }", false},
      {"behind a block opened on the header's line", "MeshMaterialList { 1; 1; 0;; 5; " + material + " }",
       false, " Foo {"},
      {"a material behind the header's line", "MeshMaterialList { 1; 1; 0;; " + material + " }", true,
       " Foo {"},
      {"separators before Material", "MeshMaterialList { 1; 1; 0;; ;; " + material + " }", true},
      {"a comment before Material", "MeshMaterialList { 1; 1; 0;; # { x, 1.5\n " + material + " }", true},
      {"a material", "MeshMaterialList { 1; 1; 0;; " + material + " }", true},
      {"a reference", "MeshMaterialList { 1; 1; 0;; { Grey } }", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gfx::XMesh x;
    std::string error;
    const std::string text = std::string("xof 0303txt 0032") + c.headerLine + "\n" + body + c.list + "\n}\n";
    const HRESULT hr = gfx::LoadMeshFromXMemory(Bytes(text), x, &error);
    if (c.loads) {
      EXPECT_EQ(hr, S_OK) << error;
    } else {
      EXPECT_TRUE(Failed(hr));
      EXPECT_EQ(error, "a material list that holds no material");
    }
  }
  // The binary form: a list of one material that holds none.
  BinaryXWriter w;
  w.Name("Mesh");
  w.Open();
  w.Ints({3});
  w.Floats({0, 0, 0, 0, 1, 0, 1, 0, 0});
  w.Ints({1, 3, 0, 1, 2});
  w.Name("MeshMaterialList");
  w.Open();
  w.Ints({1, 1, 0});
  w.Close();
  w.Close();
  for (const auto& bytes : {w.bytes(), Compress(w.bytes())}) {
    gfx::XMesh x;
    std::string error;
    EXPECT_TRUE(Failed(gfx::LoadMeshFromXMemory(bytes, x, &error)));
    EXPECT_EQ(error, "a material list that holds no material");
  }
}

// assimp's reader takes a negative count or index for a huge unsigned one and allocates for it (the
// fuzzer's find: -5 vertices asked for 48 GB). Negative coordinates still load.
TEST(XFile, NegativeCountsAndIndicesAreRefused) {
  const std::string head = "xof 0303txt 0032\n";
  struct Case {
    const char* name;
    std::string body;
    const char* refusedIn;  // null: loads
  };
  const Case cases[] = {
      {"vertex count", "Mesh M { -5; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }", "Mesh"},
      {"face count", "Mesh M { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; -1; 3;0,1,2;; }", "Mesh"},
      {"corner count", "Mesh M { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; -3;0,1,2;; }", "Mesh"},
      {"corner", "Mesh M { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,-1,2;; }", "Mesh"},
      {"texture coordinates",
       "Mesh M { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; "
       "MeshTextureCoords { -3; 0.0;0.0;, 0.0;1.0;, 1.0;0.0;; } }",
       "MeshTextureCoords"},
      {"in a mesh left open", "Mesh M { -5; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; # }",
       "Mesh"},
      {"behind a quote left open",
       "Foo { \"Arm 1.0,\n 2; }\nMesh M { -5; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }",
       "Mesh"},
      {"after coordinates with decimal commas", "Mesh M { 1; 0,5;0;0;; -1; 3;0,0,0;; }", "Mesh"},
      {"in a mesh named by a number", "Mesh 5 { -5; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }",
       "Mesh"},
      {"in a mesh named by a closing brace",
       "Mesh } { -5; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }", "Mesh"},
      {"in a frame's mesh named by a closing brace",
       "Frame F { Mesh } { -5; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; } }", "Mesh"},
      {"in a mesh after a template holding a brace",
       "template T { <1> { } Mesh M { -5; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }", "Mesh"},
      {"coordinates with decimal commas", "Mesh M { 3; 0,5;0;0;, 0;1;0;, 1;0,25;0;; 1; 3;0,1,2;; }", nullptr},
      {"negative coordinates",
       "Mesh M { 3; -1;0;0;, 0;-1.5;0;, 2;0;-7;; 1; 3;0,1,2;; "
       "MeshTextureCoords { 3; -1.0;0.0;, 0.0;-1.0;, 1.0;0.0;; } }",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gfx::XMesh x;
    std::string error;
    const HRESULT hr = gfx::LoadMeshFromXMemory(Bytes(head + c.body + "\n"), x, &error);
    if (!c.refusedIn) {
      EXPECT_EQ(hr, S_OK) << error;
    } else {
      EXPECT_TRUE(Failed(hr));
      EXPECT_EQ(error, std::string("a negative count or index in ") + c.refusedIn);
    }
  }
}

// assimp takes a face of no corners for a polygon, and its triangulation aborts the program on it.
TEST(XFile, AMeshFaceWithoutCornersIsRefused) {
  const std::string head = "xof 0303txt 0032\nMesh M { 4; 0;0;0;, 0;1;0;, 1;0;0;, 1;1;0;; ";
  struct Case {
    const char* name;
    const char* faces;
    bool loads;
  };
  const Case cases[] = {
      {"the only face", "1; 0;;", false},
      {"after a triangle", "2; 3;0,1,2;, 0;;", false},
      {"before a triangle", "2; 0;, 3;0,1,2;;", false},
      {"triangles", "2; 3;0,1,2;, 3;2,1,3;;", true},
      {"a quad", "1; 4;0,1,3,2;;", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gfx::XMesh x;
    std::string error;
    const HRESULT hr = gfx::LoadMeshFromXMemory(Bytes(head + c.faces + " }\n"), x, &error);
    if (c.loads) {
      EXPECT_EQ(hr, S_OK) << error;
    } else {
      EXPECT_TRUE(Failed(hr));
      EXPECT_EQ(error, "a mesh face without corners");
    }
  }
}

// Where assimp's reader takes a word one way when it wants a number and another when it wants a name,
// or a string one way in a block it knows and another in one it does not, the blocks of the file could
// nest in either way, and the file is refused. The forms real files use still load.
TEST(XFile, WordsAssimpCanReadTwoWaysAreRefused) {
  const std::string head = "xof 0303txt 0032\n";
  const std::string mesh = "Mesh M { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; ";
  struct Case {
    const char* name;
    std::string body;
    const char* error;  // null: loads
  };
  const Case cases[] = {
      {"a number running into a comment",
       "Mesh M { 3#{\n; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }",
       "a number that runs into a comment mark"},
      {"a number running into a comment of slashes",
       "Mesh M { 3; 0.0//}\n;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }",
       "a number that runs into a comment mark"},
      {"a brace in a bone name",
       "Frame Arm { " + mesh +
           "SkinWeights { \"Arm}\"; 1; 0; 1.0; 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, "
           "0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; } } }",
       "a brace inside a quoted string"},
      {"a brace in a texture name",
       mesh + "MeshMaterialList { 1; 1; 0;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; "
              "TextureFilename { \"a{b.png\"; } } } }",
       "a brace inside a quoted string"},
      {"a comment after a space",
       "Mesh M { 3 # three\n; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }", nullptr},
      {"a texture name with spaces and separators",
       mesh + "MeshMaterialList { 1; 1; 0;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; "
              "TextureFilename { \"my texture; #1.png\"; } } } }",
       nullptr},
      {"an undefined float",
       "Mesh M { 3; 0.0;-1.#IND00;0.0;, 0.0;1.#QNAN0;0.0;, 1.0;1.#IND00 ;0.0;; 1; 3;0,1,2;; }", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gfx::XMesh x;
    std::string error;
    const HRESULT hr = gfx::LoadMeshFromXMemory(Bytes(head + c.body + "\n"), x, &error);
    if (!c.error) {
      EXPECT_EQ(hr, S_OK) << error;
      EXPECT_EQ(x.mesh.FaceCount(), 1u);
    } else {
      EXPECT_TRUE(Failed(hr));
      EXPECT_EQ(error, c.error);
    }
  }
}

// ---- hierarchy ----

namespace {

// Frame Body (translated by 0,1,0) holding a two-triangle skinned mesh and a child frame Arm (translated
// by 2,0,0); two bones with offsets, and an animation moving Arm from x=2 to x=4 over 100 ticks.
constexpr const char* RigText = R"(xof 0303txt 0032
Frame Body {
 FrameTransformMatrix {
  1.000000,0.000000,0.000000,0.000000,
  0.000000,1.000000,0.000000,0.000000,
  0.000000,0.000000,1.000000,0.000000,
  0.000000,1.000000,0.000000,1.000000;;
 }
 Frame Arm {
  FrameTransformMatrix {
   1.000000,0.000000,0.000000,0.000000,
   0.000000,1.000000,0.000000,0.000000,
   0.000000,0.000000,1.000000,0.000000,
   2.000000,0.000000,0.000000,1.000000;;
  }
 }
 Mesh Skin {
  4;
  0.000000;0.000000;0.000000;,
  0.000000;1.000000;0.000000;,
  1.000000;0.000000;0.000000;,
  1.000000;1.000000;-3.000000;;
  2;
  3;0,1,2;,
  3;2,1,3;;
  MeshMaterialList { 1; 2; 0,0;; Material Grey { 0.5;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }
  XSkinMeshHeader { 2; 2; 2; }
  SkinWeights {
   "Body";
   2;
   0,1;
   1.000000,0.500000;
   1.000000,0.000000,0.000000,0.000000,
   0.000000,1.000000,0.000000,0.000000,
   0.000000,0.000000,1.000000,0.000000,
   0.000000,-1.000000,0.000000,1.000000;;
  }
  SkinWeights {
   "Arm";
   3;
   1,2,3;
   0.500000,1.000000,1.000000;
   1.000000,0.000000,0.000000,0.000000,
   0.000000,1.000000,0.000000,0.000000,
   0.000000,0.000000,1.000000,0.000000,
   -2.000000,-1.000000,0.000000,1.000000;;
  }
 }
}
AnimationSet Wave {
 Animation {
  {Arm}
  AnimationKey { 2; 2; 0;3;2.000000,0.000000,0.000000;;, 100;3;4.000000,0.000000,0.000000;;; }
 }
}
)";

// Records what the loader asks of it, and frees everything itself.
class CountingAllocator : public gfx::PlainHierarchyAllocator {
 public:
  HRESULT CreateFrame(const std::string& name, gfx::Frame** out) override {
    ++frames;
    return PlainHierarchyAllocator::CreateFrame(name, out);
  }
  HRESULT CreateMeshContainer(std::unique_ptr<gfx::MeshContainer> loaded, gfx::MeshContainer** out) override {
    ++containers;
    if (refuseContainers) return E_FAIL;
    return PlainHierarchyAllocator::CreateMeshContainer(std::move(loaded), out);
  }
  HRESULT DestroyFrame(gfx::Frame* frame) override {
    --frames;
    return PlainHierarchyAllocator::DestroyFrame(frame);
  }
  HRESULT DestroyMeshContainer(gfx::MeshContainer* container) override {
    --containers;
    return PlainHierarchyAllocator::DestroyMeshContainer(container);
  }
  int frames = 0, containers = 0;
  bool refuseContainers = false;
};

}  // namespace

TEST(XHierarchy, LoadsFramesMeshesAndSkinWeights) {
  CountingAllocator allocator;
  gfx::Frame* root = nullptr;
  std::unique_ptr<gfx::AnimationController> controller;
  std::string error;
  ASSERT_EQ(gfx::LoadMeshHierarchyFromXMemory(Bytes(RigText), allocator, &root, &controller, &error), S_OK)
      << error;
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, "Body");
  EXPECT_EQ(root->sibling, nullptr);
  EXPECT_FLOAT_EQ(root->transformation.m[3][1], 1.0f);
  gfx::Frame* arm = gfx::FindFrame(root, "Arm");
  ASSERT_NE(arm, nullptr);
  EXPECT_FLOAT_EQ(arm->transformation.m[3][0], 2.0f);
  EXPECT_EQ(gfx::FindFrame(root, "Leg"), nullptr);

  ASSERT_NE(root->meshContainer, nullptr);
  const gfx::MeshContainer& c = *root->meshContainer;
  EXPECT_EQ(c.mesh.FaceCount(), 2u);
  EXPECT_EQ(c.mesh.VertexCount(), 4u);
  ASSERT_EQ(c.materials.size(), 1u);
  ExpectColour(c.materials[0].diffuse, 0.5f, 0.5f, 0.5f, 1);
  ASSERT_EQ(c.adjacency.size(), 6u);
  // The two faces share the edge between vertices 1 and 2.
  EXPECT_EQ(std::count(c.adjacency.begin(), c.adjacency.end(), gfx::NoNeighbour), 4);

  ASSERT_NE(c.skinInfo, nullptr);
  ASSERT_EQ(c.skinInfo->bones.size(), 2u);
  std::map<std::string, const gfx::SkinBone*> bones;
  for (const gfx::SkinBone& b : c.skinInfo->bones) bones[b.name] = &b;
  ASSERT_TRUE(bones.count("Body") && bones.count("Arm"));
  EXPECT_FLOAT_EQ(bones["Arm"]->offset.m[3][0], -2.0f);
  EXPECT_FLOAT_EQ(bones["Arm"]->offset.m[3][1], -1.0f);
  // Weights follow the vertices wherever the loader put them: find each by its position.
  std::map<std::pair<std::string, int>, float> weightAt;  // (bone, file vertex) -> weight
  auto fileVertex = [&](std::uint32_t v) {
    const Vec3 p = c.mesh.Position(v);
    return int(p.x) * 2 + int(p.y);  // (0,0)=0 (0,1)=1 (1,0)=2 (1,1)=3
  };
  for (const auto& [name, bone] : bones) {
    ASSERT_EQ(bone->vertices.size(), bone->weights.size());
    for (std::size_t i = 0; i < bone->vertices.size(); ++i)
      weightAt[{name, fileVertex(bone->vertices[i])}] = bone->weights[i];
  }
  EXPECT_FLOAT_EQ((weightAt[{"Body", 0}]), 1.0f);
  EXPECT_FLOAT_EQ((weightAt[{"Body", 1}]), 0.5f);
  EXPECT_FLOAT_EQ((weightAt[{"Arm", 1}]), 0.5f);
  EXPECT_FLOAT_EQ((weightAt[{"Arm", 3}]), 1.0f);
  EXPECT_EQ(c.skinInfo->MaxVertexInfluences(c.mesh.VertexCount()), 2u);
  // The z of vertex 3 stays as written.
  bool sawDeep = false;
  for (std::uint32_t v = 0; v < 4; ++v) sawDeep |= c.mesh.Position(v).z == -3.0f;
  EXPECT_TRUE(sawDeep);

  EXPECT_EQ(allocator.frames, 2);
  EXPECT_EQ(allocator.containers, 1);
  EXPECT_EQ(gfx::DestroyFrameHierarchy(root, allocator), S_OK);
  EXPECT_EQ(allocator.frames, 0);
  EXPECT_EQ(allocator.containers, 0);
}

TEST(XHierarchy, AnimationControllerInterpolatesAndWraps) {
  gfx::PlainHierarchyAllocator allocator;
  gfx::Frame* root = nullptr;
  std::unique_ptr<gfx::AnimationController> controller;
  ASSERT_EQ(gfx::LoadMeshHierarchyFromXMemory(Bytes(RigText), allocator, &root, &controller), S_OK);
  ASSERT_NE(controller, nullptr);
  ASSERT_EQ(controller->AnimationSetCount(), 1u);
  EXPECT_EQ(controller->FindAnimationSet("Wave"), 0);
  EXPECT_EQ(controller->FindAnimationSet("Run"), -1);
  const gfx::AnimationSet* set = controller->GetAnimationSet(0);
  ASSERT_NE(set, nullptr);
  EXPECT_DOUBLE_EQ(set->ticksPerSecond, 4800);
  EXPECT_DOUBLE_EQ(set->periodTicks, 100);
  gfx::Frame* arm = gfx::FindFrame(root, "Arm");
  const double tick = 1.0 / 4800;
  struct Step {
    double advance;  // seconds
    float x;
  };
  // 25 ticks: a quarter of the way; 75 ticks: three quarters; 125 ticks wraps to 25.
  for (const Step& s : {Step{25 * tick, 2.5f}, Step{50 * tick, 3.5f}, Step{50 * tick, 2.5f}}) {
    ASSERT_EQ(controller->AdvanceTime(s.advance, nullptr), S_OK);
    EXPECT_NEAR(arm->transformation.m[3][0], s.x, 1e-4f);
    EXPECT_NEAR(arm->transformation.m[0][0], 1.0f, 1e-5f);
  }
  EXPECT_NEAR(controller->GetTime(), 125 * tick, 1e-12);
  // Body is not animated and keeps its matrix.
  EXPECT_FLOAT_EQ(root->transformation.m[3][1], 1.0f);
  // Half speed: 50 more ticks of wall time move the track 25 ticks.
  controller->SetTrackPosition(0, 0);
  controller->SetTrackSpeed(0, 0.5);
  ASSERT_EQ(controller->AdvanceTime(50 * tick, nullptr), S_OK);
  EXPECT_NEAR(arm->transformation.m[3][0], 2.5f, 1e-4f);
  // A disabled track leaves the frames alone.
  controller->SetTrackEnable(0, false);
  arm->transformation = gfx::MatrixIdentity();
  ASSERT_EQ(controller->AdvanceTime(10 * tick, nullptr), S_OK);
  EXPECT_TRUE(gfx::MatrixIsIdentity(arm->transformation));
  gfx::DestroyFrameHierarchy(root, allocator);
}

TEST(XHierarchy, CallbackKeysFireOncePerPass) {
  gfx::Frame frame;
  frame.name = "Arm";
  gfx::AnimationController controller;
  gfx::AnimationSet set;
  set.ticksPerSecond = 1;
  set.periodTicks = 10;
  set.animations.push_back({"Arm", {}, {}, {{0, {0, 0, 0}}, {10, {10, 0, 0}}}});
  controller.AddAnimationSet(set);
  controller.RegisterFrames(&frame);
  controller.SetTrackAnimationSet(0, 0);
  controller.SetTrackEnable(0, true);
  int marker = 0;
  controller.AddCallbackKey(0, 3.0, &marker);
  struct Handler : gfx::AnimationCallbackHandler {
    HRESULT HandleCallback(std::uint32_t track, void* data) override {
      calls.push_back({track, data});
      return S_OK;
    }
    std::vector<std::pair<std::uint32_t, void*>> calls;
  } handler;
  controller.AdvanceTime(2.0, &handler);  // 0..2: before the key
  EXPECT_TRUE(handler.calls.empty());
  EXPECT_NEAR(frame.transformation.m[3][0], 2.0f, 1e-5f);
  controller.AdvanceTime(2.0, &handler);  // 2..4: passes 3
  ASSERT_EQ(handler.calls.size(), 1u);
  EXPECT_EQ(handler.calls[0].second, &marker);
  controller.AdvanceTime(25.0, &handler);  // 4..29: passes 13 and 23
  EXPECT_EQ(handler.calls.size(), 3u);
  EXPECT_NEAR(frame.transformation.m[3][0], 9.0f, 1e-4f);
  EXPECT_EQ(controller.AdvanceTime(std::nan(""), &handler), E_INVALIDARG);
}

TEST(XHierarchy, BoundingSphereUsesTheFrameTransforms) {
  gfx::PlainHierarchyAllocator allocator;
  gfx::Frame* root = nullptr;
  ASSERT_EQ(gfx::LoadMeshHierarchyFromXMemory(Bytes(RigText), allocator, &root, nullptr), S_OK);
  Vec3 centre;
  float radius = 0;
  ASSERT_EQ(gfx::FrameCalculateBoundingSphere(root, centre, radius), S_OK);
  // Vertices (0,0,0) (0,1,0) (1,0,0) (1,1,-3) moved up by one: mean (0.5, 1.5, -0.75).
  ExpectVec(centre, {0.5f, 1.5f, -0.75f});
  EXPECT_NEAR(radius, std::sqrt(0.25f + 0.25f + 2.25f * 2.25f), 1e-4f);
  gfx::DestroyFrameHierarchy(root, allocator);
  gfx::Frame empty;
  EXPECT_TRUE(Failed(gfx::FrameCalculateBoundingSphere(&empty, centre, radius)));
}

TEST(XHierarchy, RefusedContainerFreesWhatWasMade) {
  CountingAllocator allocator;
  allocator.refuseContainers = true;
  gfx::Frame* root = reinterpret_cast<gfx::Frame*>(0x1);
  std::string error;
  EXPECT_TRUE(Failed(gfx::LoadMeshHierarchyFromXMemory(Bytes(RigText), allocator, &root, nullptr, &error)));
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(allocator.frames, 0);
  EXPECT_FALSE(error.empty());
}

TEST(XHierarchy, SeveralTopFramesBecomeSiblings) {
  const std::string text = R"(xof 0303txt 0032
Frame A { Frame A1 { } }
Frame B { Mesh M { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; } }
)";
  gfx::PlainHierarchyAllocator allocator;
  gfx::Frame* root = nullptr;
  std::unique_ptr<gfx::AnimationController> controller;
  ASSERT_EQ(gfx::LoadMeshHierarchyFromXMemory(Bytes(text), allocator, &root, &controller), S_OK);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, "A");
  ASSERT_NE(root->firstChild, nullptr);
  EXPECT_EQ(root->firstChild->name, "A1");
  ASSERT_NE(root->sibling, nullptr);
  EXPECT_EQ(root->sibling->name, "B");
  ASSERT_NE(root->sibling->meshContainer, nullptr);
  // No materials in the file: the container has none, so its owner can choose a default.
  EXPECT_TRUE(root->sibling->meshContainer->materials.empty());
  EXPECT_EQ(controller, nullptr);
  gfx::DestroyFrameHierarchy(root, allocator);
}

TEST(XHierarchy, KeyTimesAreNotCounts) {
  // A long animation in a small file: its key times far exceed the number of values in the file.
  std::string longAnimation = RigText;
  longAnimation.replace(longAnimation.find("100;3;4.000000"), 3, "960000");
  gfx::PlainHierarchyAllocator allocator;
  gfx::Frame* root = nullptr;
  std::unique_ptr<gfx::AnimationController> controller;
  std::string error;
  ASSERT_EQ(gfx::LoadMeshHierarchyFromXMemory(Bytes(longAnimation), allocator, &root, &controller, &error),
            S_OK)
      << error;
  EXPECT_DOUBLE_EQ(controller->GetAnimationSet(0)->periodTicks, 960000);
  gfx::DestroyFrameHierarchy(root, allocator);
}

// ---- nesting and the binary form ----

namespace {

// The same tokens in the binary form: words as names, quoted text as strings, numbers one by one.
std::vector<std::uint8_t> TextToBinary(const std::string& text) {
  BinaryXWriter w;
  std::size_t at = 16;
  while (at < text.size()) {
    const char c = text[at];
    if (std::isspace(static_cast<unsigned char>(c)) || c == ';' || c == ',') {
      ++at;
    } else if (c == '{' || c == '}') {
      c == '{' ? w.Open() : w.Close();
      ++at;
    } else if (c == '"') {
      const std::size_t end = text.find('"', at + 1);
      w.String(text.substr(at + 1, end - at - 1));
      at = end + 1;
    } else {
      std::size_t end = at;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
             std::string_view(";,{}").find(text[end]) == std::string_view::npos)
        ++end;
      const std::string word = text.substr(at, end - at);
      if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-') {
        if (word.find_first_of(".eE") == std::string::npos && word[0] != '-') {
          w.Ints({std::uint32_t(std::stoul(word))});
        } else {
          w.Floats({std::stof(word)});
        }
      } else {
        w.Name(word);
      }
      at = end;
    }
  }
  return w.bytes();
}

// `depth` frames, each inside the one before, the innermost holding one triangle.
std::string NestedFrames(int depth) {
  std::string text = "xof 0303txt 0032\n";
  for (int i = 0; i < depth; ++i) text += "Frame F" + std::to_string(i) + " {\n";
  text += "Mesh M { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }\n";
  text += std::string(std::size_t(depth), '}') + "\n";
  return text;
}

}  // namespace

TEST(XFile, BinaryRigLoadsLikeTheText) {
  gfx::PlainHierarchyAllocator allocator;
  gfx::Frame* text = nullptr;
  gfx::Frame* binary = nullptr;
  std::unique_ptr<gfx::AnimationController> textAnimation, binaryAnimation;
  std::string error;
  ASSERT_EQ(gfx::LoadMeshHierarchyFromXMemory(Bytes(RigText), allocator, &text, &textAnimation), S_OK);
  for (const auto& bytes : {TextToBinary(RigText), Compress(TextToBinary(RigText))}) {
    ASSERT_EQ(gfx::LoadMeshHierarchyFromXMemory(bytes, allocator, &binary, &binaryAnimation, &error), S_OK)
        << error;
    for (const char* name : {"Body", "Arm"}) {
      const gfx::Frame* a = gfx::FindFrame(text, name);
      const gfx::Frame* b = gfx::FindFrame(binary, name);
      ASSERT_TRUE(a && b) << name;
      EXPECT_EQ(std::memcmp(&a->transformation, &b->transformation, sizeof(Matrix)), 0) << name;
    }
    const gfx::MeshContainer& a = *text->meshContainer;
    ASSERT_NE(binary->meshContainer, nullptr);
    const gfx::MeshContainer& b = *binary->meshContainer;
    EXPECT_EQ(a.mesh.vertices, b.mesh.vertices);
    EXPECT_EQ(a.mesh.indices, b.mesh.indices);
    ASSERT_TRUE(b.skinInfo);
    ASSERT_EQ(a.skinInfo->bones.size(), b.skinInfo->bones.size());
    for (std::size_t i = 0; i < a.skinInfo->bones.size(); ++i) {
      EXPECT_EQ(a.skinInfo->bones[i].name, b.skinInfo->bones[i].name);
      EXPECT_EQ(a.skinInfo->bones[i].weights, b.skinInfo->bones[i].weights);
      EXPECT_EQ(std::memcmp(&a.skinInfo->bones[i].offset, &b.skinInfo->bones[i].offset, sizeof(Matrix)), 0);
    }
    ASSERT_TRUE(binaryAnimation);
    const gfx::FrameAnimation& keysA = textAnimation->GetAnimationSet(0)->animations.at(0);
    const gfx::FrameAnimation& keysB = binaryAnimation->GetAnimationSet(0)->animations.at(0);
    ASSERT_EQ(keysA.translationKeys.size(), keysB.translationKeys.size());
    for (std::size_t k = 0; k < keysA.translationKeys.size(); ++k) {
      EXPECT_EQ(keysA.translationKeys[k].time, keysB.translationKeys[k].time);
      ExpectVec(keysB.translationKeys[k].value, keysA.translationKeys[k].value);
    }
    gfx::DestroyFrameHierarchy(binary, allocator);
  }
  gfx::DestroyFrameHierarchy(text, allocator);
}

TEST(XFile, DeepNestingIsRefusedInEveryForm) {
  // Fifty thousand nested frames would run the import out of stack; a few hundred are refused before
  // it starts, two hundred still load.
  const std::string deep = NestedFrames(50000);
  for (const auto& bytes :
       {Bytes(deep), Compress(Bytes(deep)), TextToBinary(deep), Compress(TextToBinary(deep))}) {
    gfx::XMesh x;
    std::string error;
    EXPECT_TRUE(Failed(gfx::LoadMeshFromXMemory(bytes, x, &error)));
    EXPECT_NE(error.find("nested deeper than 256"), std::string::npos) << error;
    gfx::PlainHierarchyAllocator allocator;
    gfx::Frame* root = nullptr;
    EXPECT_TRUE(Failed(gfx::LoadMeshHierarchyFromXMemory(bytes, allocator, &root, nullptr, &error)));
    EXPECT_EQ(root, nullptr);
  }
  for (const auto& bytes : {Bytes(NestedFrames(200)), TextToBinary(NestedFrames(200))}) {
    gfx::PlainHierarchyAllocator allocator;
    gfx::Frame* root = nullptr;
    std::string error;
    ASSERT_EQ(gfx::LoadMeshHierarchyFromXMemory(bytes, allocator, &root, nullptr, &error), S_OK) << error;
    EXPECT_NE(gfx::FindFrame(root, "F199"), nullptr);
    gfx::DestroyFrameHierarchy(root, allocator);
  }
}

TEST(XFile, NestingHiddenFromANaiveBraceCountIsStillFound) {
  // Openings inside a quoted string, and closing braces taken as object names, each count as a level.
  std::string quoted = "xof 0303txt 0032\nFrame \"a";
  for (int i = 0; i < 400; ++i) quoted += "{ Frame b";
  quoted += "\";\n";
  std::string named = "xof 0303txt 0032\n";
  for (int i = 0; i < 400; ++i) named += "Frame } {\n";
  for (const std::string& text : {quoted, named}) {
    gfx::XMesh x;
    std::string error;
    EXPECT_TRUE(Failed(gfx::LoadMeshFromXMemory(Bytes(text), x, &error)));
    EXPECT_NE(error.find("nested deeper than 256"), std::string::npos) << error;
  }
}

// A binary file that the rewriting as text gives up on part way leaves none of its text for the import
// (the check fuzzer's find: a template word followed by numbers where the template's name belongs).
TEST(XFile, ABinaryFileGivenUpOnLeavesNoText) {
  BinaryXWriter w;
  w.Name("Frame");
  w.Name("F");
  w.Open();
  std::vector<std::uint8_t> bytes = w.bytes();
  bytes.insert(bytes.end(),
               {0x1F, 0x00, 0x06, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x0B, 0x00});
  for (const auto& form : {bytes, Compress(bytes)}) {
    std::string text = "left over";
    std::string error;
    EXPECT_TRUE(Failed(gfx::CheckXFile(form, text, &error)));
    EXPECT_EQ(error, "damaged .x token stream");
    EXPECT_TRUE(text.empty()) << text;
  }
}

TEST(XFile, BinaryCountReadFromBytesATokenWalkSkipsIsRefused) {
  // A mesh whose vertex count (170 million) hides behind what reads as a closing brace and an integer
  // token: the import would have allocated two gigabytes for a file of fifty bytes.
  BinaryXWriter w;
  w.Name("Mesh");
  w.Name("M");
  w.Open();
  std::vector<std::uint8_t> bytes = w.bytes();
  bytes.insert(bytes.end(), {0x0B, 0x00, 0x03, 0x00, 0xAA, 0x0A, 0x00, 0x00, 0x0B, 0x00});
  for (const auto& form : {bytes, Compress(bytes)}) {
    gfx::XMesh x;
    std::string error;
    EXPECT_TRUE(Failed(gfx::LoadMeshFromXMemory(form, x, &error)));
    EXPECT_FALSE(error.empty());
  }
}

// assimp's importer stores each skin weight at the vertex index the file gives, in an array as long as
// the mesh's vertex list: an index past its end writes into whatever memory lies there (the fuzzer's
// find damaged the heap for an input read after it). A skin right inside a frame is an object of a type
// the reader does not know there and passes over, so its indices are not read, and the file loads.
TEST(XFile, ASkinWeightPastTheMeshsVerticesIsRefused) {
  const std::string rig = RigText;
  const auto armIndices = [&](const std::string& indices) {
    std::string text = rig;
    return text.replace(text.find("1,2,3;"), 6, indices);
  };
  std::string skinInAFrame = rig;
  skinInAFrame.insert(skinInAFrame.find(" Frame Arm {"),
                      " SkinWeights { \"Arm\"; 1; 9; 1.0; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n");
  struct Case {
    const char* name;
    std::string text;
    bool loads;
  };
  const Case cases[] = {
      {"the last vertex", armIndices("1,2,3;"), true},
      {"one past the last", armIndices("1,2,4;"), false},
      {"far past, between others", armIndices("1,1000,3;"), false},
      {"a skin the reader passes over", skinInAFrame, true},
  };
  for (const Case& c : cases) {
    for (const auto& bytes : {Bytes(c.text), TextToBinary(c.text), Compress(Bytes(c.text))}) {
      SCOPED_TRACE(c.name);
      gfx::XMesh x;
      std::string error;
      const HRESULT hr = gfx::LoadMeshFromXMemory(bytes, x, &error);
      gfx::PlainHierarchyAllocator allocator;
      gfx::Frame* root = nullptr;
      std::string hierarchyError;
      const HRESULT hierarchy =
          gfx::LoadMeshHierarchyFromXMemory(bytes, allocator, &root, nullptr, &hierarchyError);
      if (c.loads) {
        EXPECT_EQ(hr, S_OK) << error;
        ASSERT_EQ(hierarchy, S_OK) << hierarchyError;
        EXPECT_NE(gfx::FindFrame(root, "Arm"), nullptr);
        gfx::DestroyFrameHierarchy(root, allocator);
      } else {
        EXPECT_TRUE(Failed(hr));
        EXPECT_EQ(error, "a skin weight for a vertex the mesh does not have");
        EXPECT_TRUE(Failed(hierarchy));
        EXPECT_EQ(hierarchyError, error);
        EXPECT_EQ(root, nullptr);
      }
    }
  }
}
