// Files the .x checks refuse before assimp reads them (counts past what a file holds, constructs that
// make assimp misbehave, deep nesting, damaged binary streams), beside the forms real files use that
// still load.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/xfile.h"
#include "tests/platform/gfx/xfile_fixtures.h"

namespace gfx = platform::gfx;
using namespace xfixtures;

namespace {

// `depth` frames, each inside the one before, the innermost holding one triangle.
std::string NestedFrames(int depth) {
  std::string text = "xof 0303txt 0032\n";
  for (int i = 0; i < depth; ++i) text += "Frame F" + std::to_string(i) + " {\n";
  text += "Mesh M { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }\n";
  text += std::string(std::size_t(depth), '}') + "\n";
  return text;
}

}  // namespace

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
