// Loads hand-written .x models (text, and binary/compressed forms written here) and checks subsets,
// materials, face order, winding and handedness, and that every form of a file loads alike.
#include "platform/gfx/xfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/math.h"
#include "tests/platform/gfx/xfile_fixtures.h"

namespace gfx = platform::gfx;
using namespace xfixtures;

// assimp leaks a few parser objects when it gives up on a damaged file; the leak checker of sanitizer
// builds is told to look past them (our own allocations are still checked).
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this hook by its unmangled name, which is why it needs C linkage. A leak
  // is left out of the report when a function, source file or module in its allocation stack
  // matches the pattern.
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

// The same model as QuadText, item for item and in the same order. Both are held to
// ExpectQuadModel, so a change to one must be made in the other and in the expectations.
std::vector<std::uint8_t> QuadBinary() {
  BinaryXWriter w;
  w.Name("Material");
  w.Name("Red");
  w.Open();
  // The members run together without separators: four numbers of diffuse colour, one of power,
  // three of specular and three of emissive, eleven in all.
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
  // Row by row, so the +10 in x is the thirteenth number, at the start of the fourth row.
  w.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1});
  w.Close();
  w.Name("Mesh");
  w.Name("Quad");
  w.Open();
  w.Ints({5});
  w.Floats({0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 5});
  // The face count comes first, then each face as its corner count and its corners: 3, then 3 0 1
  // 2, then 3 2 1 3, then 3 0 2 4.
  w.Ints({3, 3, 0, 1, 2, 3, 2, 1, 3, 3, 0, 2, 4});
  w.Name("MeshMaterialList");
  w.Open();
  // Two materials, three faces, then one material index per face.
  w.Ints({2, 3, 0, 1, 0});
  // Braces around a bare name refer to the material defined earlier, like {Red} in the text. Blue
  // below is defined in place instead, so it starts with the word Material.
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

// Goes through the index buffer, so the checks compare positions and do not depend on how the
// loader numbers, merges or splits vertices. Face 2, corner 1 reads indices[7].
Vec3 Corner(const gfx::MeshData& mesh, std::uint32_t face, int corner) {
  return mesh.Position(mesh.indices[face * 3 + corner]);
}

// Everything the quad fixture promises, whatever encoding it came from.
void ExpectQuadModel(const gfx::XMesh& x) {
  // Fatal, because the lines below index both materials. In a helper an ASSERT only returns to the
  // caller, so the callers make this function their last step.
  ASSERT_EQ(x.materials.size(), 2u);
  ExpectColour(x.materials[0].diffuse, 1, 0, 0, 1);
  EXPECT_FLOAT_EQ(x.materials[0].power, 5);
  // The file gives specular and emissive three numbers each; the loader is expected to supply an
  // alpha of 1.
  ExpectColour(x.materials[0].specular, 0.5f, 0.5f, 0.5f, 1);
  ExpectColour(x.materials[0].emissive, 0.1f, 0.2f, 0.3f, 1);
  EXPECT_EQ(x.materials[0].textureFilename, "red.tex");
  ExpectColour(x.materials[1].diffuse, 0, 0, 1, 0.5f);
  EXPECT_FLOAT_EQ(x.materials[1].power, 1);
  EXPECT_EQ(x.materials[1].textureFilename, "");

  const gfx::MeshData& m = x.mesh;
  ASSERT_EQ(m.FaceCount(), 3u);
  // The file lists the materials as 0, 1, 0. The loader groups faces by material, giving 0, 0, 1,
  // so that each subset is one unbroken range in the attribute table.
  EXPECT_EQ(m.attributes, (std::vector<std::uint32_t>{0, 0, 1}));
  ASSERT_EQ(m.attributeTable.size(), 2u);
  EXPECT_EQ(m.attributeTable[0].faceStart, 0u);
  EXPECT_EQ(m.attributeTable[0].faceCount, 2u);
  EXPECT_EQ(m.attributeTable[1].attribId, 1u);
  EXPECT_EQ(m.attributeTable[1].faceStart, 2u);
  // File faces 0 and 2 (red) in file order, then face 1 (blue); corners in the file's order, moved by
  // the frame, z kept as written.
  ExpectVec(Corner(m, 0, 0), {10, 0, 0});
  // File vertex 1 is (0, 1, 0), and the frame's translation turns it into (10, 1, 0).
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
  // Index 8 is the last corner of the blue face, file vertex 3, whose v is 0.25; a flipped v would
  // read 0.75. Index 5 is the last corner of the second red face, file vertex 4.
  EXPECT_FLOAT_EQ(m.TexCoord(m.indices[8]).y, 0.25f);
  EXPECT_FLOAT_EQ(m.TexCoord(m.indices[5]).x, 0.5f);
  EXPECT_FLOAT_EQ(m.TexCoord(m.indices[5]).y, 0.75f);

  // Clockwise seen from -z means the face's cross product points to -z: the winding is the file's.
  auto faceNormal = [&](std::uint32_t f) {
    // Normalized because the faces differ in size: the edges of face 1 are (1, 0, 0) and (0, 0,
    // 5), whose cross product is (0, -5, 0), while the test expects a unit vector.
    return gfx::Vec3Normalize(
        gfx::Vec3Cross(Corner(m, f, 1) - Corner(m, f, 0), Corner(m, f, 2) - Corner(m, f, 0)));
  };
  ExpectVec(faceNormal(0), {0, 0, -1});
  ExpectVec(faceNormal(1), {0, -1, 0});
  ExpectVec(faceNormal(2), {0, 0, -1});
}

// The process id in the name keeps test processes that run side by side from overwriting each
// other's files. The caller removes the file.
std::filesystem::path TempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const auto path =
      std::filesystem::temp_directory_path() / ("vyr_gfx_" + std::to_string(::getpid()) + "_" + name);
  // The stream is a temporary, destroyed at the end of this statement, so the data is flushed and
  // the file closed before the path is returned.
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
    // Declared inside the loop, so nothing left from the text form can make the binary form pass.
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
    // The block size of 100 is far below the length of the text model, so the loader has to join
    // the output of several blocks before it can parse.
    ASSERT_EQ(gfx::LoadMeshFromXMemory(Compress(plain, 100), x, &error), S_OK) << error;
    ExpectQuadModel(x);
  }
}

TEST(XFile, TextCoordinatesWithoutDecimalPointsLoad) {
  // Integers where floats belong are fine in text files, large and negative ones included.
  const std::string text = "xof 0303txt 0032\nMesh M { 3; -1;0;0;, 0;1000;0;, 2000;0;-7;; 1; 3;0,1,2;; }\n";
  gfx::XMesh x;
  std::string error;
  ASSERT_EQ(gfx::LoadMeshFromXMemory(Bytes(text), x, &error), S_OK) << error;
  Vec3 lo, hi;
  // One box checks all the unusual numbers at once: -1 and -7 can only appear in the low corner,
  // 2000 and 1000 only in the high one.
  ASSERT_TRUE(gfx::ComputeBoundingBox(x.mesh.vertices.data(), x.mesh.VertexCount(), x.mesh.stride, lo, hi));
  ExpectVec(lo, {-1, 0, -7});
  ExpectVec(hi, {2000, 1000, 0});
}

TEST(XFile, LoadsFromAFile) {
  const auto path = TempFile("quad.x", Bytes(QuadText));
  gfx::XMesh x;
  std::string error;
  // EXPECT rather than ASSERT, so that a failed load still reaches the line that deletes the file.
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
  // Each entry fails at a different stage, from the header to the finished mesh. The bad index is
  // 7 with only vertices 0 to 2 present, and the file with an empty frame is well formed but holds
  // nothing to draw.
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
  // The last cut comes after the faces, so a loader that stopped as soon as it had triangles would
  // wrongly accept the file.
  for (std::size_t cut : {text.size() / 3, text.size() / 2, text.size() - 20}) {
    cases.push_back({"truncated text", Bytes(text.substr(0, cut))});
  }
  // The first value is spelled as size_t because all the elements of the braced list must have one
  // type for the loop to deduce it.
  for (std::size_t cut : {std::size_t(20), binary.size() / 2, binary.size() - 3}) {
    cases.push_back({"truncated binary", {binary.begin(), binary.begin() + std::ptrdiff_t(cut)}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The string is shared by all cases; without this, an old message would satisfy the check that
    // a new one was written.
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
  // With no material list in the file, the single face still gets attribute 0, and this default
  // entry keeps that index valid.
  ASSERT_EQ(x.materials.size(), 1u);
  ExpectColour(x.materials[0].diffuse, 1, 1, 1, 1);
  EXPECT_EQ(x.mesh.attributes, std::vector<std::uint32_t>{0});
}

TEST(XFile, BinaryRigLoadsLikeTheText) {
  gfx::PlainHierarchyAllocator allocator;
  // The text form is loaded once as the reference and stays alive until both binary forms have
  // been compared with it.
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
      // A comparison of bits, not of nearby values: the numbers must come out of both encodings as
      // identical floats.
      EXPECT_EQ(std::memcmp(&a->transformation, &b->transformation, sizeof(Matrix)), 0) << name;
    }
    const gfx::MeshContainer& a = *text->meshContainer;
    ASSERT_NE(binary->meshContainer, nullptr);
    const gfx::MeshContainer& b = *binary->meshContainer;
    EXPECT_EQ(a.mesh.vertices, b.mesh.vertices);
    EXPECT_EQ(a.mesh.indices, b.mesh.indices);
    ASSERT_TRUE(b.skinInfo);
    // Bones are compared by position, so their order counts too. Equal sizes are required first
    // because the loop indexes both lists with the text's count.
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
    // Freed in each round, since the next load overwrites the pointer, and through the same
    // allocator that was given to the loader.
    gfx::DestroyFrameHierarchy(binary, allocator);
  }
  gfx::DestroyFrameHierarchy(text, allocator);
}
