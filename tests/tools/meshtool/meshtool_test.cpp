// meshtool on files the tests write: import of 3DS and OBJ, summaries, dynamic mesh conversion, errors.
#include "tools/meshtool/meshtool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "engine/mesh/dynamic_mesh.h"
#include "engine/mesh/static_mesh.h"
#include "tests/support/mesh_test_host.h"
#include "tests/support/temp_dir.h"

// Checks the mesh command line tool from outside: each test writes its inputs into a temporary
// folder, runs a command, and compares the exit code, the messages and the file that came out.
// Most commands run through Tool inside the test process with both output streams captured, while
// RunProgram and one test start the built program instead. Written meshes are read back through
// the engine's own loaders with a TestMeshHost, so the tool and the engine must agree on the
// format. Exit code 0 stands for success, 1 for an input or output that failed, and 2 for wrong
// use.
extern char** environ;

namespace {

struct ToolRun {
  int code;
  std::string out, err;
};

// Calls the tool's entry function in this process, so a command that hangs would hang the whole
// test program; inputs that could block go through RunProgram. The two streams are kept apart
// because tests check which one a text lands in.
ToolRun Tool(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = RunMeshTool(args, out, err);
  return {code, out.str(), err.str()};
}

// Wraps a payload in a chunk header of a 16-bit id and a 32-bit length. The length counts the 6
// header bytes too, so the three colour bytes below give a length of 9. Calls nest, and an inner
// chunk must be complete before the outer one is built, as the outer length depends on it.
std::vector<std::uint8_t> Chunk(std::uint16_t id, const std::vector<std::uint8_t>& payload) {
  Bytes b;
  b.U16(id).U32(static_cast<std::uint32_t>(payload.size() + 6)).Append(payload);
  return b.data;
}

// A textured triangle pair in a 3DS file, with one material named "Hull".
std::vector<std::uint8_t> Quad3DS() {
  Bytes material, object, vertices, faces, faceMaterial, mapping;
  material.Append(Chunk(0xA000, Bytes().Text("Hull", true).data));
  material.Append(Chunk(0xA020, Chunk(0x0011, {0, 128, 255})));
  material.Append(Chunk(0xA200, Chunk(0xA300, Bytes().Text("hull.png", true).data)));
  // The corners run top left, top right, bottom left, bottom right, the same order as in QuadObj.
  vertices.U16(4).Floats({-1, 1, 0, 1, 1, 0, -1, -1, 0, 1, -1, 0});
  faceMaterial.Text("Hull", true).U16(2).U16(0).U16(1);
  // Each face is three vertex numbers and a fourth word, here 0, which is no index: the import
  // test expects 0, 1, 2, 2, 1, 3. The material chunk nested behind the faces assigns faces 0 and
  // 1 to "Hull" by name, so the name must match the one in the material chunk.
  faces.U16(2).U16(0).U16(1).U16(2).U16(0).U16(2).U16(1).U16(3).U16(0).Append(
      Chunk(0x4130, faceMaterial.data));
  mapping.U16(4).Floats({0, 0, 1, 0, 0, 1, 1, 1});
  Bytes mesh;
  mesh.Append(Chunk(0x4110, vertices.data))
      .Append(Chunk(0x4120, faces.data))
      .Append(Chunk(0x4140, mapping.data));
  object.Text("Quad", true).Append(Chunk(0x4100, mesh.data));
  Bytes editor;
  editor.Append(Chunk(0xAFFF, material.data)).Append(Chunk(0x4000, object.data));
  return Chunk(0x4D4D, Chunk(0x3D3D, editor.data));
}

// The same four corners as OBJ text. OBJ counts from 1, and its single face has four corners,
// which the import must split into two triangles: the tests expect 2 faces and 6 indices.
const char* const QuadObj =
    "v -1 1 0\nv 1 1 0\nv -1 -1 0\nv 1 -1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\nusemtl Hull\nf 1/1 2/2 3/3 "
    "4/4\n";

TEST(MeshTool, ImportsA3DSFileIntoTheStaticMeshFile) {
  test_support::TempDir dir("mesh");
  dir.Write("quad.3ds", Quad3DS());
  // The option's value is put in front of the texture name stored in the model, so "skins/" and
  // "hull.png" give "skins/hull.png". The slash has to be part of the value.
  const ToolRun run =
      Tool({"import", dir.File("quad.3ds"), dir.File("quad.vsm"), "--texture-path", "skins/"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("4 vertices, 2 faces, 1 parts, 1 materials"), std::string::npos) << run.out;
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(mesh.Load(dir.File("quad.vsm")));
  EXPECT_EQ(mesh.Indices(), (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
  EXPECT_EQ(mesh.Vertices()[3].u, 1);
  // The colour byte 128 comes back as a float of about 0.502; the tolerance leaves room for
  // rounding.
  EXPECT_NEAR(mesh.Materials()[0].diffuse.g, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(host.TextureName(mesh.Materials()[0].textures[0]),
            "skins/hull.png");  // the path it was loaded from
  EXPECT_EQ(mesh.Parts()[0].materialIndex, 0u);
}

TEST(MeshTool, ImportsAnObjFileIntoEitherForm) {
  test_support::TempDir dir("mesh");
  dir.Write("quad.obj", QuadObj);
  ASSERT_EQ(Tool({"import", dir.File("quad.obj"), dir.File("a.vsm")}).code, 0);
  ASSERT_EQ(Tool({"import", dir.File("quad.obj"), dir.File("b.vsm"), "--parts"}).code, 0);
  TestMeshHost host;
  vyrStaticMesh bounded(host), parts(host);
  ASSERT_TRUE(bounded.Load(dir.File("a.vsm")));
  // A file written with --parts has no bounds block, so it is read with LoadParts, not Load. Apart
  // from that block both files must carry the same mesh.
  ASSERT_TRUE(parts.LoadParts(dir.File("b.vsm")));
  EXPECT_EQ(bounded.Indices(), parts.Indices());
  EXPECT_EQ(bounded.Vertices(), parts.Vertices());
  EXPECT_FLOAT_EQ(bounded.Bounds().boxMax.x, 1);
  EXPECT_EQ(dir.Read("b.vsm").size() + 52, dir.Read("a.vsm").size());  // the bounds

  const ToolRun a = Tool({"info", dir.File("a.vsm")});
  ASSERT_EQ(a.code, 0) << a.err;
  EXPECT_NE(a.out.find("kind: static mesh, version 20, with bounds"), std::string::npos) << a.out;
  EXPECT_NE(a.out.find("part 0: material 0, faces 0+2, vertices 0+4, lowest index 0"), std::string::npos);
  EXPECT_NE(a.out.find("box: min (-1, -1, 0) max (1, 1, 0)"), std::string::npos);
  const ToolRun b = Tool({"info", dir.File("b.vsm")});
  EXPECT_NE(b.out.find("parts form (no bounds)"), std::string::npos) << b.out;
}

TEST(MeshTool, ConvertsADynamicMeshAndSummarisesIt) {
  test_support::TempDir dir("mesh");
  TestMeshHost host;
  DynamicMesh dynamic(host);
  std::vector<MeshVertex> vertices(6);
  // Distinct x values let the vertex comparison after the conversion notice vertices that were
  // reordered or lost.
  for (std::size_t i = 0; i < vertices.size(); ++i) vertices[i].x = static_cast<float>(i);
  const std::vector<std::uint16_t> indices{0, 1, 2, 3, 4, 5};
  Bone root;
  root.name = "hull";
  // The root draws face 0 with vertices 0 to 2 and the rotor face 1 with vertices 3 to 5, so every
  // vertex belongs to exactly one bone.
  root.part = {MeshPart::DefaultMaterial, 1, 0, 3, 0, 0};
  root.keyframes.resize(1);
  auto rotor = std::make_unique<Bone>();
  rotor->name = "rotor";
  rotor->part = {MeshPart::DefaultMaterial, 1, 1, 3, 0, 3};
  rotor->keyframes.resize(1);
  root.children.push_back(std::move(rotor));
  // Starts and ends at keyframe 0, the one keyframe each bone has, lasts 500 ms and is followed by
  // itself, as the info text below spells out.
  const Animation spin{0, 0, 500, 0};
  ASSERT_TRUE(dynamic.Import(6, vertices.data(), 6, indices.data(), 0, nullptr, root, 1, 1, &spin));
  ASSERT_TRUE(dynamic.Save(dir.File("heli.vdm")));

  const ToolRun info = Tool({"info", dir.File("heli.vdm")});
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_NE(info.out.find("kind: dynamic mesh, version 397"), std::string::npos);
  // The leading spaces belong to the match: the child bone has to be indented by at least four.
  EXPECT_NE(info.out.find("    bone \"rotor\""), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("animation 0: keyframe 0 to 0 in 500 ms, then animation 0"), std::string::npos);

  const ToolRun convert = Tool({"convert", dir.File("heli.vdm"), dir.File("heli.vsm")});
  ASSERT_EQ(convert.code, 0) << convert.err;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(mesh.Load(dir.File("heli.vsm")));
  // One part per bone, the root's first, so part 1 is the rotor and keeps its first face of 1.
  ASSERT_EQ(mesh.GetPartCount(), 2u);
  EXPECT_EQ(mesh.Parts()[1].firstFace, 1u);
  EXPECT_EQ(mesh.Vertices(), dynamic.Vertices());
}

TEST(MeshTool, ReportsWrongUseAndBadFiles) {
  test_support::TempDir dir("mesh");
  dir.Write("bad.obj", std::string("v 1 2 3\nv 0 0 0\nv 1 0 0\nf 1 2 3\nf 1 2 9\n"));
  // The explicit length is needed because the second byte is zero; without it the string would end
  // after one byte.
  dir.Write("junk.vsm", std::string("\x14\x00\xff\xff", 4));
  dir.Write("model.ply", std::string("ply"));
  // The messages are matched as substrings, and those that go on with a path stop before it, since
  // the temporary folder differs between runs.
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{}, 2, "usage: meshtool"},
      {{"explode"}, 2, "unknown command explode"},
      {{"import", dir.File("model.ply"), dir.File("o.vsm")}, 2, "neither a .3ds nor an .obj"},
      {{"import", dir.File("none.obj"), dir.File("o.vsm")}, 1, "Failed opening .OBJ file: "},
      {{"import", dir.File("bad.obj"), dir.File("o.vsm"), "--fast"}, 2, "unknown option --fast"},
      {{"info", dir.File("junk.vsm")}, 1, "Truncated Static Mesh File: "},
      {{"info", dir.File("model.ply")}, 1, "not an engine mesh file"},
      {{"convert", dir.File("junk.vsm"), dir.File("o.vsm")}, 1, "Invalid Dynamic Mesh: "},
  };
  for (const auto& c : cases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.code, c.code) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // A face naming a missing vertex is dropped; the import itself succeeds with what is left.
  EXPECT_EQ(Tool({"import", dir.File("bad.obj"), dir.File("o.vsm")}).code, 0);
}

// Usage that was asked for goes to standard output with code 0, whereas running without arguments
// puts it on the error stream with code 2.
TEST(MeshTool, HelpPrintsTheUsage) {
  for (const char* flag : {"--help", "-h"}) {
    const ToolRun run = Tool({flag});
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("usage: meshtool import"), std::string::npos) << run.out;
    EXPECT_TRUE(run.err.empty());
  }
}

TEST(MeshTool, UnreadableInputFailsAndLeavesTheOutputAlone) {
  test_support::TempDir dir("mesh");
  dir.Write("good.obj", QuadObj);
  ASSERT_EQ(Tool({"import", dir.File("good.obj"), dir.File("out.vsm")}).code, 0);
  const std::vector<std::uint8_t> good = dir.Read<std::vector<std::uint8_t>>("out.vsm");
  // Without this check, an empty reference would make the later comparisons pass on an output that
  // was emptied.
  ASSERT_FALSE(good.empty());
  dir.Write("empty.obj", std::string());
  dir.Write("empty.3ds", std::string());
  dir.Write("garbage.3ds", std::string("\x12\x34 this is not a model at all, only words \x01\x02"));
  dir.Write("text.obj", std::string("Dear reader,\nthis file holds a letter.\n"));
  // Vertices and a line but no face: a model with nothing to draw counts as a failed import.
  dir.Write("lines.obj", std::string("v 0 0 0\nv 1 0 0\nl 1 2\n"));
  // OBJ text under a .3ds name must fail, as the extension and not the content picks the importer.
  dir.Write("obj.3ds", std::string(QuadObj));
  for (const char* name : {"empty.obj", "empty.3ds", "garbage.3ds", "text.obj", "lines.obj", "obj.3ds"}) {
    const ToolRun run = Tool({"import", dir.File(name), dir.File("out.vsm")});
    EXPECT_EQ(run.code, 1) << name;
    EXPECT_NE(run.err.find("importing"), std::string::npos) << name << ": " << run.err;
    EXPECT_EQ(dir.Read<std::vector<std::uint8_t>>("out.vsm"), good) << name;
  }
}

TEST(MeshTool, ModelsPastSixteenBitIndicesKeepEveryFace) {
  // A 300 x 300 grid: 90,000 vertices and 178,802 triangles.
  constexpr int Side = 300;
  std::string obj;
  for (int y = 0; y < Side; ++y)
    for (int x = 0; x < Side; ++x) obj += "v " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
  for (int y = 0; y + 1 < Side; ++y) {
    for (int x = 0; x + 1 < Side; ++x) {
      // The 1-based number of the cell's first corner. The face then goes round the cell: for x =
      // 0, y = 0 it is 1, 2, 302, 301, the corners (0,0), (1,0), (1,1), (0,1), so either way of
      // splitting it gives two triangles of area 0.5.
      const int a = y * Side + x + 1;
      obj += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + Side + 1) +
             " " + std::to_string(a + Side) + "\n";
    }
  }
  test_support::TempDir dir("mesh");
  dir.Write("grid.obj", obj);
  const ToolRun run = Tool({"import", dir.File("grid.obj"), dir.File("grid.vsm")});
  ASSERT_EQ(run.code, 0) << run.err;
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  ASSERT_TRUE(mesh.Load(dir.File("grid.vsm")));
  constexpr std::uint32_t Faces = 2 * (Side - 1) * (Side - 1);
  EXPECT_EQ(mesh.GetIndexCount(), 3 * Faces);
  // 90,000 vertices cannot be reached by one part with 16-bit indices, which end at 65,535, so the
  // import has to split the mesh.
  ASSERT_GE(mesh.GetPartCount(), 2u);
  // Every part stays within what 16-bit indices reach, and every grid cell is drawn by some part.
  std::uint32_t faces = 0;
  double area = 0;
  for (const MeshPart& part : mesh.Parts()) {
    EXPECT_LE(part.vertexCount, 65536u);
    faces += part.faceCount;
    for (std::uint32_t f = part.firstFace; f < part.firstFace + part.faceCount; ++f) {
      const MeshVertex* v[3];
      for (int k = 0; k < 3; ++k) {
        // The stored index is relative to the part's base vertex, and the sum is taken in 32 bits
        // because it can pass 65,535. The range check comes before the vertex is used.
        const std::uint32_t index = part.baseVertex + mesh.Indices()[3 * f + std::uint32_t(k)];
        ASSERT_LT(index, part.baseVertex + part.vertexCount);
        v[k] = &mesh.Vertices()[index];
      }
      area += 0.5 *
              std::abs((v[1]->x - v[0]->x) * (v[2]->y - v[0]->y) - (v[1]->y - v[0]->y) * (v[2]->x - v[0]->x));
    }
  }
  EXPECT_EQ(faces, Faces);
  // 299 x 299 cells of area 1 give 89,401. The face count alone would not notice faces joined to
  // wrong vertices after the split; the area does. Halves and whole numbers of this size add up
  // without rounding.
  EXPECT_DOUBLE_EQ(area, double(Side - 1) * (Side - 1));
}

TEST(MeshTool, TheBuiltProgramImportsAFile) {
  test_support::TempDir dir("mesh");
  dir.Write("quad.obj", QuadObj);
  const std::string program = VYR_MESHTOOL_PROGRAM;
  const std::string in = dir.File("quad.obj"), out = dir.File("quad.vsm");
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("import"),
                             const_cast<char*>(in.c_str()), const_cast<char*>(out.c_str()), nullptr};
  pid_t pid;
  // posix_spawn returns an error number instead of setting errno, and 0 means the child was
  // started.
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  TestMeshHost host;
  vyrStaticMesh mesh(host);
  EXPECT_TRUE(mesh.Load(out));
  EXPECT_EQ(mesh.GetIndexCount(), 6u);
}

// Runs the built program with a time limit; -1 when it had to be killed (it waited on something).
int RunProgram(const std::vector<std::string>& args, int seconds, std::string* err = nullptr,
               const std::string& errFile = "") {
  const std::string program = VYR_MESHTOOL_PROGRAM;
  std::vector<std::string> store{program};
  // All strings must be in place before their pointers are taken below, as a growing vector would
  // move them.
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard error goes to a file rather than a pipe, so the child cannot block on a full pipe
  // while the loop below only polls. Truncating lets several runs share one file without leftovers
  // from the run before.
  if (!errFile.empty())
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Told apart from -1, so a failed start does not look like a run that was killed.
  if (spawned != 0) return -2;
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // With WNOHANG, waitpid gives 0 as long as the child runs, which leaves room to check the clock
  // between polls.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      // Collects the killed child so no zombie is left. The caller's err stays untouched on this
      // path.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (err && !errFile.empty()) {
    std::ifstream in(errFile);
    *err = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MeshTool, PipesAndDevicesAsInputAreRefusedWithoutWaiting) {
  // A named pipe without a writer held the program at the open for ever.
  test_support::TempDir dir("mesh");
  ASSERT_EQ(::mkfifo(dir.File("pipe.obj").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(dir.File("pipe.vsm").c_str(), 0600), 0);
  // Reading this device never reaches an end, so the tool must look at what the link leads to
  // before it reads.
  std::filesystem::create_symlink("/dev/zero", dir.File("zero.vsm"));
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"info", dir.File("pipe.vsm")}, "a named pipe, not a regular file"},
      {{"info", dir.File("zero.vsm")}, "a character device, not a regular file"},
      {{"import", dir.File("pipe.obj"), dir.File("out.vsm")}, "Failed opening .OBJ file: "},
      {{"convert", dir.File("pipe.vsm"), dir.File("out.vsm")}, "Can't open dynamic mesh: "},
  };
  for (const auto& c : cases) {
    std::string err;
    // A hang would come back as -1 after 20 seconds and fail here, instead of stopping the whole
    // test program.
    EXPECT_EQ(RunProgram(c.args, 20, &err, dir.File("err.txt")), 1) << c.args[0] << " " << c.args[1];
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(dir.Exists("out.vsm"));
  }
}

TEST(MeshTool, OutputsThatAreNoRegularFileOrAreTheInputAreRefused) {
  namespace fs = std::filesystem;
  test_support::TempDir dir("mesh");
  dir.Write("quad.obj", QuadObj);
  ASSERT_EQ(Tool({"import", dir.File("quad.obj"), dir.File("quad.vsm")}).code, 0);
  // The bytes of a good import, used below both to show that a refused command left the file alone
  // and as the expected result of writing through a link.
  const std::string quad = dir.Read<std::string>("quad.vsm");
  ASSERT_EQ(::mkfifo(dir.File("pipe.vsm").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir.File("null.vsm"));
  fs::create_directories(dir.Path() / "folder.vsm");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"import", dir.File("quad.obj"), dir.File("pipe.vsm")}, "a named pipe, not a regular file"},
      {{"import", dir.File("quad.obj"), dir.File("null.vsm")}, "a character device, not a regular file"},
      {{"import", dir.File("quad.obj"), dir.File("folder.vsm")}, "is a folder"},
      {{"import", dir.File("quad.obj"), dir.File("quad.obj")}, "is the input file"},
      {{"convert", dir.File("quad.vsm"), dir.File("quad.vsm")}, "is the input file"},
      {{"convert", dir.File("quad.vsm"), dir.File("pipe.vsm")}, "a named pipe, not a regular file"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.code, 1) << c.args[0] << " " << c.args[2];
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // Each stayed what it was.
  EXPECT_TRUE(fs::is_fifo(dir.File("pipe.vsm")));
  EXPECT_TRUE(fs::is_symlink(dir.File("null.vsm")));
  // This query follows the link while is_symlink does not; together they show that neither the
  // link nor its target was replaced.
  EXPECT_TRUE(fs::is_character_file(dir.File("null.vsm")));
  EXPECT_TRUE(fs::is_directory(dir.File("folder.vsm")));
  EXPECT_EQ(dir.Read<std::string>("quad.obj"), QuadObj);
  EXPECT_EQ(dir.Read<std::string>("quad.vsm"), quad);

  // A link to a regular file is written through: the link stays and the file it leads to is new.
  fs::create_directories(dir.Path() / "real");
  dir.Write("real/target.vsm", std::string("old"));
  fs::create_symlink(dir.File("real/target.vsm"), dir.File("link.vsm"));
  ASSERT_EQ(Tool({"import", dir.File("quad.obj"), dir.File("link.vsm")}).code, 0);
  EXPECT_TRUE(fs::is_symlink(dir.File("link.vsm")));
  // The same input must give the same bytes. Had the link itself been replaced, the target would
  // still hold "old".
  EXPECT_EQ(dir.Read<std::string>("real/target.vsm"), quad);
}

}  // namespace
