// The static mesh file in both forms: byte layout, round trips, texture-name rules and bad files.
#include "engine/mesh/static_mesh.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/mesh/mesh_file.h"
#include "tests/support/mesh_test_host.h"
#include "tests/support/temp_dir.h"

namespace {

// Exercises a static mesh through its ways in: Assign from lists, loading from disk, and
// LoadFromMemory on bytes built by hand. The round trips show that saving and loading agree with
// each other, while the hand-built bytes pin down the layout itself, which puts parts, materials
// and bounds in a different order in each form. After a failed load the tests look for version 0,
// the state in which saving is refused as well. The test host ties this together: it turns texture
// names into handles and back, and records load requests and log messages.
MeshVertex Vertex(float x, float y, float z, float u = 0, float v = 0) {
  MeshVertex m;
  m.x = x;
  m.y = y;
  m.z = z;
  m.nz = -1;
  m.u = u;
  m.v = v;
  return m;
}

// A quad of two faces with one textured material, built through the importers' path.
void MakeQuad(vyrStaticMesh& mesh, TestMeshHost& host) {
  Material red;
  // The colours below use different numbers in most channels, so swapped colours or channels show
  // up after a round trip.
  red.diffuse = {1, 0, 0, 0.5f};
  red.ambient = {0.1f, 0.2f, 0.3f, 1};
  red.specular = {0.4f, 0.5f, 0.6f, 1};
  red.emissive = {0.7f, 0.8f, 0.9f, 1};
  red.power = 12;
  // Slots hold handles from the host, not names, so a texture must be loaded through the same host
  // whose TextureName is asked later. Slots not set here stay at -1.
  red.textures[0] = host.LoadTexture("./base/tex/deep/red.png", 0, 9);
  red.textures[1] = host.LoadTexture("./base/tex/plain.bmp", 0, 9);
  MeshPart part;
  part.materialIndex = 0;
  part.faceCount = 2;
  part.vertexCount = 4;
  // ASSERT_TRUE returns from the function it stands in, which is why this helper returns void. The
  // two faces use six indices over four vertices, and the last vertex alone has z = 2 to give the
  // box some depth.
  ASSERT_TRUE(mesh.Assign(
      {Vertex(-1, 1, 0, 0, 0), Vertex(1, 1, 0, 1, 0), Vertex(-1, -1, 0, 0, 1), Vertex(1, -1, 2, 1, 1)},
      {0, 1, 2, 2, 1, 3}, {part}, {red}));
}

void ExpectSameColors(const Material& a, const Material& b) {
  // Values are compared exactly, without a tolerance, because the file stores the floats
  // themselves. Textures are left to the caller, which compares them by name.
  for (const auto& [x, y] : {std::pair{a.diffuse, b.diffuse}, std::pair{a.ambient, b.ambient},
                             std::pair{a.specular, b.specular}, std::pair{a.emissive, b.emissive}}) {
    EXPECT_EQ(x.r, y.r);
    EXPECT_EQ(x.g, y.g);
    EXPECT_EQ(x.b, y.b);
    EXPECT_EQ(x.a, y.a);
  }
  EXPECT_EQ(a.power, b.power);
}

TEST(StaticMesh, AssignComputesBoundsAndLowestIndices) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  MakeQuad(mesh, host);
  EXPECT_EQ(mesh.GetVersion(), 20);
  const MeshBounds& b = mesh.Bounds();
  EXPECT_FLOAT_EQ(b.boxMax.x, 1);
  EXPECT_FLOAT_EQ(b.boxMax.z, 2);
  EXPECT_FLOAT_EQ(b.boxMin.y, -1);
  // The four z values 0, 0, 0 and 2 average 0.5, so a result of 1 shows that the centroid is the
  // middle of the box and not the mean of the vertices.
  EXPECT_FLOAT_EQ(b.centroid.z, 1);
  EXPECT_FLOAT_EQ(b.halfExtents.x, 1);
  EXPECT_FLOAT_EQ(b.halfExtents.z, 1);
  // From the centre (0, 0, 1) each corner of the quad is the square root of 3 away, about 1.73.
  EXPECT_GT(b.radius, 1.4f);
  EXPECT_EQ(mesh.Parts()[0].lowestIndex, 0u);
}

struct FormCase {
  vyrStaticMesh::Form form;
  const char* name;
};

// Runs each TEST_P below once per form, so both layouts meet the same expectations.
class StaticMeshForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(StaticMeshForms, SaveThenLoadKeepsEverythingWithTheTexturePaths) {
  const auto form = GetParam().form;
  test_support::TempDir dir("mesh");
  TestMeshHost host;
  vyrStaticMesh saved(host);
  MakeQuad(saved, host);
  const std::string file = dir.File("quad.vsm");
  // The two forms order their blocks differently, so a file must be read back by the loader that
  // matches its writer.
  ASSERT_TRUE(form == vyrStaticMesh::Form::WithBounds ? saved.Save(file) : saved.SaveParts(file));

  vyrStaticMesh loaded(host);
  ASSERT_TRUE(form == vyrStaticMesh::Form::WithBounds ? loaded.Load(file) : loaded.LoadParts(file));
  EXPECT_EQ(loaded.GetVersion(), 20);
  EXPECT_EQ(loaded.Vertices(), saved.Vertices());
  EXPECT_EQ(loaded.Indices(), saved.Indices());
  EXPECT_EQ(loaded.Parts(), saved.Parts());
  ASSERT_EQ(loaded.GetMaterialCount(), 1u);
  ExpectSameColors(loaded.Materials()[0], saved.Materials()[0]);
  EXPECT_EQ(host.TextureName(loaded.Materials()[0].textures[0]), "./base/tex/deep/red.png");
  EXPECT_EQ(host.TextureName(loaded.Materials()[0].textures[1]), "./base/tex/plain.bmp");
  EXPECT_EQ(loaded.Materials()[0].textures[2], -1);
  // The file stores only names for textures; the 9 mip levels and the colour key of 0 are supplied
  // by the loader.
  EXPECT_EQ(host.loads.back().mipLevels, 9);
  EXPECT_EQ(host.loads.back().colorKey, 0u);
  // The parts form carries no bounds block, so there are no stored bounds to compare there.
  if (form == vyrStaticMesh::Form::WithBounds) {
    const MeshBounds& a = saved.Bounds();
    const MeshBounds& b = loaded.Bounds();
    EXPECT_EQ(b.boxMax.z, a.boxMax.z);
    EXPECT_EQ(b.boxMin.x, a.boxMin.x);
    EXPECT_EQ(b.centroid.z, a.centroid.z);
    EXPECT_EQ(b.halfExtents.y, a.halfExtents.y);
    EXPECT_EQ(b.radius, a.radius);
    EXPECT_EQ(b.sphereCentre.z, a.centroid.z);  // the sphere sits on the box's centre after loading
  }
  // Writing what was loaded gives the same bytes again.
  EXPECT_EQ(loaded.Serialize(form), dir.Read<std::vector<std::uint8_t>>("quad.vsm"));
}

INSTANTIATE_TEST_SUITE_P(Forms, StaticMeshForms,
                         ::testing::Values(FormCase{vyrStaticMesh::Form::WithBounds, "WithBounds"},
                                           FormCase{vyrStaticMesh::Form::Parts, "Parts"}),
                         [](const auto& info) { return std::string(info.param.name); });

// One vertex, three indices, one part, one material with the given texture names.
Bytes Header(std::uint16_t version, std::uint32_t vertices, std::uint32_t indices, std::uint32_t parts,
             std::uint32_t materials) {
  Bytes b;
  // One 16-bit and four 32-bit numbers make 18 bytes, the offset that other tests here count from.
  b.U16(version).U32(vertices).U32(indices).U32(parts).U32(materials);
  return b;
}

Bytes MaterialBytes(const std::vector<std::string>& names) {
  Bytes b;
  // Four colours of four floats, alpha first, then the power: 17 floats or 68 bytes. The checks
  // below find ambient in the first group, diffuse in the second and specular in the fourth.
  b.Floats({1, 0.1f, 0.2f, 0.3f, 1, 0.4f, 0.5f, 0.6f, 1, 0, 0, 0, 1, 0.7f, 0.8f, 0.9f, 5});
  b.U32(static_cast<std::uint32_t>(names.size()));
  // Each name is its length followed by that many bytes, with no closing zero, so a reader has to
  // go by the length alone.
  for (const std::string& n : names) b.U32(static_cast<std::uint32_t>(n.size())).Text(n);
  return b;
}

std::vector<std::uint8_t> HandWritten(vyrStaticMesh::Form form, const std::vector<std::string>& names) {
  Bytes b = Header(20, 1, 3, 1, 1);
  // Position, normal and texture coordinates: eight floats, 32 bytes per vertex.
  b.Floats({1, 2, 3, 0, 1, 0, 0.25f, 0.75f});
  // With a single vertex, 0 is the only index in range.
  b.U16(0).U16(0).U16(0);
  Bytes part;
  part.U32(0).U32(1).U32(0).U32(1).U32(0).U32(0);
  if (form == vyrStaticMesh::Form::WithBounds) {
    b.Append(part.data).Append(MaterialBytes(names).data);
    // Thirteen floats: box maximum, box minimum, centroid, half extents and radius. The centroid
    // (0.5, 0.25, 0.125) is deliberately not the middle of the box, which is the origin, so bounds
    // recomputed from the box instead of read would fail the checks.
    b.Floats({4, 5, 6, -4, -5, -6, 0.5f, 0.25f, 0.125f, 4, 5, 6, 9});
  } else {
    b.Append(MaterialBytes(names).data).Append(part.data);
  }
  return b.data;
}

TEST(StaticMesh, ReadsTheByteLayoutOfBothForms) {
  for (const auto form : {vyrStaticMesh::Form::WithBounds, vyrStaticMesh::Form::Parts}) {
    TestMeshHost host;
    vyrStaticMesh mesh(host);
    const auto bytes = HandWritten(form, {"./base/tex/a.png"});
    ASSERT_TRUE(mesh.LoadFromMemory(bytes, "hand", form));
    ASSERT_EQ(mesh.GetVertexCount(), 1u);
    EXPECT_EQ(mesh.Vertices()[0].z, 3);
    EXPECT_EQ(mesh.Vertices()[0].ny, 1);
    EXPECT_EQ(mesh.Vertices()[0].v, 0.75f);
    ASSERT_EQ(mesh.GetPartCount(), 1u);
    EXPECT_EQ(mesh.Parts()[0].faceCount, 1u);
    const Material& m = mesh.Materials()[0];
    EXPECT_EQ(m.ambient.a, 1);  // colours are stored alpha first
    EXPECT_EQ(m.ambient.r, 0.1f);
    EXPECT_EQ(m.diffuse.b, 0.6f);
    EXPECT_EQ(m.specular.g, 0.8f);
    EXPECT_EQ(m.power, 5);
    EXPECT_EQ(host.TextureName(m.textures[0]), "./base/tex/a.png");
    if (form == vyrStaticMesh::Form::WithBounds) {
      EXPECT_EQ(mesh.Bounds().boxMax.y, 5);
      EXPECT_EQ(mesh.Bounds().boxMin.z, -6);
      EXPECT_EQ(mesh.Bounds().centroid.y, 0.25f);
      EXPECT_EQ(mesh.Bounds().sphereCentre.z, 0.125f);
      EXPECT_EQ(mesh.Bounds().radius, 9);
    }
    EXPECT_EQ(mesh.Serialize(form), bytes);
  }
}

// Texture names as files hold them and where they are loaded from: a path is kept as it was loaded,
// relative to the game's folder; a bare file name, as older files hold, is looked for in base/tex/.
TEST(StaticMesh, TexturePathsAreKeptRelativeToTheGameFolder) {
  // Makes a temporary folder the current one, so it must come before current_path is read and
  // before the relative hull.vsm is saved.
  test_support::WorkingDir game("meshgame");
  const std::string inside = std::filesystem::current_path().generic_string() + "/Mods/Tex/hull.png";
  // Each case gives the name a texture was loaded under, the name the file must hold, and the name
  // asked for on reloading. The last path has 1 + 70 + 9 = 80 characters, more than the 63 a
  // stored name may have, so only hull.png is kept and base/tex/ is put in front of it on loading.
  struct Case {
    std::string loadedAs, stored, loadedAgainAs;
  } cases[] = {
      {"./base/tex/hull.tex", "./base/tex/hull.tex", "./base/tex/hull.tex"},
      {"mods/skins/hull.png", "mods/skins/hull.png", "mods/skins/hull.png"},
      {inside, "./Mods/Tex/hull.png", "./Mods/Tex/hull.png"},
      {"/elsewhere/hull.png", "/elsewhere/hull.png", "/elsewhere/hull.png"},
      {"/" + std::string(70, 'd') + "/hull.png", "hull.png", "./base/tex/hull.png"},
  };
  for (const Case& c : cases) {
    TestMeshHost host;
    vyrStaticMesh mesh(host);
    Material textured;
    textured.textures[0] = host.LoadTexture(c.loadedAs, 0, 9);
    MeshPart part;
    part.faceCount = 1;
    ASSERT_TRUE(
        mesh.Assign({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2}, {part}, {textured}));
    ASSERT_TRUE(mesh.Save("hull.vsm"));
    const auto bytes = game.Read<std::vector<std::uint8_t>>("hull.vsm");
    // Header 18, vertices 96, indices 6, the part 24, the material's 17 floats and count, the length.
    meshfile::Reader in(std::span<const std::uint8_t>(bytes).subspan(18 + 96 + 6 + 24 + 68 + 4));
    std::uint32_t length = 0;
    const std::uint8_t* text = nullptr;
    ASSERT_TRUE(in.U32(length));
    ASSERT_TRUE(in.Bytes(length, text));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), length), c.stored) << c.loadedAs;
    vyrStaticMesh loaded(host);
    ASSERT_TRUE(loaded.Load("hull.vsm"));
    // The host also recorded the first load of this texture, so only the last entry belongs to the
    // reloaded mesh.
    EXPECT_EQ(host.loads.back().name, c.loadedAgainAs) << c.loadedAs;
  }
}

TEST(StaticMesh, RefusesOtherVersionsWithTheFileName) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  auto bytes = HandWritten(vyrStaticMesh::Form::WithBounds, {});
  // The version is stored low byte first, so changing byte 0 turns 20 into 21.
  bytes[0] = 21;
  EXPECT_FALSE(mesh.LoadFromMemory(bytes, "old.vsm", vyrStaticMesh::Form::WithBounds));
  EXPECT_TRUE(host.Logged("Invalid Static Mesh File: old.vsm"));
  EXPECT_EQ(mesh.GetVersion(), 0);
}

TEST(StaticMesh, NameOfLength63LoadsAndLength64EndsTheList) {
  const std::string name63 = std::string(59, 'a') + ".png";
  const std::string name64 = std::string(60, 'b') + ".png";
  ASSERT_EQ(name63.size(), 63u);
  ASSERT_EQ(name64.size(), 64u);
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(mesh.LoadFromMemory(HandWritten(vyrStaticMesh::Form::WithBounds, {name63, name64, "after.png"}),
                                  "n", vyrStaticMesh::Form::WithBounds));
  const Material& m = mesh.Materials()[0];
  EXPECT_EQ(host.TextureName(m.textures[0]), "./base/tex/" + name63);
  EXPECT_EQ(m.textures[1], -1);
  EXPECT_EQ(m.textures[2], -1);
  // The 64-character name stops the list, so after.png is never requested although its own length
  // is fine.
  EXPECT_EQ(host.loads.size(), 1u);
  // The names after the end of the list are passed over, so the bounds behind them still read right.
  EXPECT_EQ(mesh.Bounds().radius, 9);
}

TEST(StaticMesh, AZeroLengthNameEndsTheListAndNamesEndAtAZeroByte) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  // The explicit length of 10 keeps the zero byte and the junk in the string (5 + 1 + 4); built
  // without a length it would end at x.png.
  ASSERT_TRUE(mesh.LoadFromMemory(
      HandWritten(vyrStaticMesh::Form::Parts, {std::string("x.png\0junk", 10), "", "y.png"}), "z",
      vyrStaticMesh::Form::Parts));
  EXPECT_EQ(host.TextureName(mesh.Materials()[0].textures[0]), "./base/tex/x.png");
  EXPECT_EQ(mesh.Materials()[0].textures[1], -1);
  EXPECT_EQ(mesh.GetPartCount(), 1u);
}

TEST(StaticMesh, KeepsEightNamesOfALongerList) {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back("t" + std::to_string(i) + ".png");
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(mesh.LoadFromMemory(HandWritten(vyrStaticMesh::Form::WithBounds, names), "ten",
                                  vyrStaticMesh::Form::WithBounds));
  for (int slot = 0; slot < 8; ++slot)
    EXPECT_EQ(host.TextureName(mesh.Materials()[0].textures[slot]), "./base/tex/" + names[slot]);
  // Names t8 and t9 have no slot but still take up bytes before the bounds, so a radius of 9 shows
  // they were read past.
  EXPECT_EQ(mesh.Bounds().radius, 9);
}

TEST(StaticMesh, SavesAllEightSlotsWithTheirPaths) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  Material full;
  for (int slot = 0; slot < 8; ++slot)
    full.textures[slot] = host.LoadTexture("dir/t" + std::to_string(slot), 0, 9);
  MeshPart part;
  part.faceCount = 1;
  ASSERT_TRUE(mesh.Assign({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2}, {part}, {full}));
  const auto bytes = mesh.Serialize(vyrStaticMesh::Form::Parts);
  // Header 18, vertices 96, indices 6, then the material: 17 floats, the count, the names.
  meshfile::Reader in(std::span<const std::uint8_t>(bytes).subspan(18 + 96 + 6 + 68));
  std::uint32_t count = 0;
  ASSERT_TRUE(in.U32(count));
  EXPECT_EQ(count, 8u);
  for (int slot = 0; slot < 8; ++slot) {
    std::uint32_t length;
    const std::uint8_t* text;
    ASSERT_TRUE(in.U32(length));
    ASSERT_TRUE(in.Bytes(length, text));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), length), "dir/t" + std::to_string(slot));
  }
  // Six 32-bit numbers. Any byte written beyond the eight names would make this larger.
  EXPECT_EQ(in.Remaining(), 24u);  // the part
}

TEST(StaticMesh, SavesTheSlotsBeforeTheFirstEmptyOne) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  // Slot 1 stays at -1 between two filled slots. Writing stops there, so the texture in slot 2
  // does not reach the file.
  Material gap;
  gap.textures[0] = host.LoadTexture("a", 0, 9);
  gap.textures[2] = host.LoadTexture("c", 0, 9);
  MeshPart part;
  ASSERT_TRUE(mesh.Assign({Vertex(0, 0, 0)}, {}, {part}, {gap}));
  vyrStaticMesh loaded(host);
  ASSERT_TRUE(loaded.LoadFromMemory(mesh.Serialize(vyrStaticMesh::Form::WithBounds), "gap",
                                    vyrStaticMesh::Form::WithBounds));
  // The name was stored as a bare "a", so loading looks for it in base/tex/.
  EXPECT_EQ(host.TextureName(loaded.Materials()[0].textures[0]), "./base/tex/a");
  EXPECT_EQ(loaded.Materials()[0].textures[1], -1);
  EXPECT_EQ(loaded.Materials()[0].textures[2], -1);
}

TEST(StaticMesh, FewerVerticesThanAnnouncedFailsAndSaveThenRefuses) {
  test_support::TempDir dir("mesh");
  // Five vertices need 5 * 32 = 160 bytes, but only 32 follow.
  Bytes b = Header(20, 5, 0, 0, 0);
  b.Floats({1, 2, 3, 0, 0, 1, 0, 0});  // one vertex of five
  dir.Write("short.vsm", b.data);
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  EXPECT_FALSE(mesh.Load(dir.File("short.vsm")));
  EXPECT_EQ(mesh.GetVersion(), 0);
  EXPECT_FALSE(mesh.Save(dir.File("out.vsm")));
  EXPECT_FALSE(mesh.SaveParts(dir.File("out.vsm")));
  // One check covers both refused saves: neither may leave even an empty file behind.
  EXPECT_FALSE(dir.Exists("out.vsm"));
}

TEST(StaticMesh, EveryTruncationFailsCleanly) {
  for (const auto form : {vyrStaticMesh::Form::WithBounds, vyrStaticMesh::Form::Parts}) {
    const auto bytes = HandWritten(form, {"a.png", "b.png"});
    // The full length is left out because those bytes are valid; every shorter prefix must fail.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      TestMeshHost host;
      vyrStaticMesh mesh(host);
      EXPECT_FALSE(mesh.LoadFromMemory(std::span(bytes.data(), length), "cut", form)) << length;
      EXPECT_EQ(mesh.GetVersion(), 0);
      EXPECT_EQ(mesh.GetVertexCount(), 0u);
      // Holds even when the cut falls after the names, so textures may be requested only once the
      // whole mesh has been read.
      EXPECT_TRUE(host.loads.empty());
    }
  }
}

TEST(StaticMesh, RefusesHugeCountsWithoutAllocatingForThem) {
  const std::uint32_t huge = 0xFFFFFFFFu;
  // Each header announces one enormous list with nothing behind it, so a count has to be held
  // against the bytes left before memory is reserved. As vertices of 32 bytes, this count would
  // ask for about 128 GiB.
  for (const auto& header : {Header(20, huge, 0, 0, 0), Header(20, 0, huge, 0, 0), Header(20, 0, 0, huge, 0),
                             Header(20, 0, 0, 0, huge)}) {
    TestMeshHost host;
    vyrStaticMesh mesh(host);
    EXPECT_FALSE(mesh.LoadFromMemory(header.data, "huge", vyrStaticMesh::Form::WithBounds));
    EXPECT_TRUE(host.Logged("Truncated Static Mesh File: huge"));
  }
}

TEST(StaticMesh, RefusesPartsThatDrawOutsideTheLists) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  auto bytes = HandWritten(vyrStaticMesh::Form::Parts, {});
  // Offset 50 is the 18-byte header plus the one vertex, which makes this the low byte of the
  // first index.
  bytes[18 + 32] = 1;  // the first index names vertex 1 of 1
  EXPECT_FALSE(mesh.LoadFromMemory(bytes, "range", vyrStaticMesh::Form::Parts));
  EXPECT_TRUE(host.Logged("Static Mesh Parts Out Of Range: range"));
  EXPECT_EQ(mesh.GetVersion(), 0);
}

TEST(StaticMesh, ReportsAFileThatCannotBeOpened) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  EXPECT_FALSE(mesh.Load("/nonexistent/folder/none.vsm"));
  EXPECT_TRUE(host.Logged("Error Opening Static Mesh: /nonexistent/folder/none.vsm"));
  EXPECT_FALSE(mesh.LoadParts("/nonexistent/folder/none.vsm"));
}

TEST(StaticMesh, ReleaseResetsCountsAndBounds) {
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  MakeQuad(mesh, host);
  mesh.Release();
  EXPECT_EQ(mesh.GetVersion(), 0);
  EXPECT_EQ(mesh.GetVertexCount() + mesh.GetIndexCount() + mesh.GetPartCount() + mesh.GetMaterialCount(), 0u);
  EXPECT_EQ(mesh.Bounds().radius, 0);
  // An empty result is how Serialize reports that there is no mesh to write.
  EXPECT_TRUE(mesh.Serialize(vyrStaticMesh::Form::WithBounds).empty());
}

}  // namespace
