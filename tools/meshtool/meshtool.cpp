// The commands of meshtool over vyrStaticMesh and DynamicMesh. Textures are not loaded: their names
// are kept in a table so that they are written back as they were read.
#include "tools/meshtool/meshtool.h"

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <ostream>
#include <string>
#include <vector>

#include "engine/mesh/dynamic_mesh.h"
#include "engine/mesh/mesh_file.h"
#include "engine/mesh/mesh_host.h"
#include "engine/mesh/static_mesh.h"
#include "platform/system/byte_io.h"
#include "platform/system/files.h"

namespace {

// Reads, prints and writes engine mesh files for three commands, picked by the first argument in
// RunMeshTool. A command creates one ToolHost ahead of its meshes, so the host outlives them, and
// hands it to each mesh it builds for logging and texture lookups. Texture indices in materials
// mean something only together with the host that gave them out, so loading, printing and saving
// must share one. A failed import or load prints the host's log to the error stream and returns 1,
// while wrong arguments return 2.
constexpr const char* Usage =
    "usage: meshtool import MODEL.3ds|MODEL.obj OUT [--parts] [--texture-path PATH]\n"
    "       meshtool info MESHFILE\n"
    "       meshtool convert DYNAMIC OUT [--parts]\n"
    "       meshtool --help\n";

// Keeps the mesh log for when a step fails, and texture names in place of a texture pool.
class ToolHost : public MeshHost {
 public:
  void Item(const std::string& text) override { log_.push_back(std::string(2 * depth_, ' ') + text); }
  // The title is logged at the outer depth before the depth grows, so with depth_ at 1 the title
  // gets two spaces and its items four.
  void BeginGroup(const std::string& title) override {
    Item(title);
    ++depth_;
  }
  void EndGroup() override {
    // An unmatched EndGroup must not take the depth below zero: Item uses 2 * depth_ as a string
    // length, and a negative value would turn into a huge count.
    if (depth_ > 0) --depth_;
  }
  // Gives the same index for a repeated name: loading a, b, a returns 0, 1, 0. No file is opened
  // and the colour is ignored, so a texture absent from disk does not matter here.
  int LoadTexture(const std::string& name, ArgbColor, int) override {
    const auto it = std::find(names_.begin(), names_.end(), name);
    if (it != names_.end()) return static_cast<int>(it - names_.begin());
    names_.push_back(name);
    return static_cast<int>(names_.size()) - 1;
  }
  // The reverse of LoadTexture. An index outside the table, -1 included, gives an empty name
  // instead of reading past the vector.
  std::string TextureName(int index) override {
    return index >= 0 && index < static_cast<int>(names_.size()) ? names_[static_cast<std::size_t>(index)]
                                                                 : "";
  }
  // A clock that stands still: the difference between two readings is zero.
  std::uint32_t Milliseconds() override { return 0; }

  void WriteLog(std::ostream& err) const {
    for (const std::string& line : log_) err << "  " << line << '\n';
  }

 private:
  std::vector<std::string> log_;
  std::vector<std::string> names_;
  int depth_ = 0;
};

std::string Lower(std::string s) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 0x7F can be.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  // The size test has to come first, since the subtraction would wrap around for a string shorter
  // than its tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::ostream& operator<<(std::ostream& out, const Vec3& v) {
  return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

std::ostream& operator<<(std::ostream& out, const ColorValue& c) {
  return out << c.r << ' ' << c.g << ' ' << c.b << ' ' << c.a;
}

// `host` must be the one the mesh was loaded with, or the indices would look up the wrong names.
void PrintMaterials(std::ostream& out, const std::vector<Material>& materials, ToolHost& host) {
  out << "materials: " << materials.size() << '\n';
  for (std::size_t i = 0; i < materials.size(); ++i) {
    const Material& m = materials[i];
    out << "  material " << i;
    if (!m.name.empty()) out << " \"" << m.name << '"';
    out << ": diffuse " << m.diffuse << ", ambient " << m.ambient << ", specular " << m.specular
        << ", emissive " << m.emissive << ", power " << m.power << ", textures:";
    int shown = 0;
    for (int slot = 0; slot < MaterialTextureSlots; ++slot) {
      // -1 marks an empty slot. Used slots need not be adjacent, so the loop goes on past it, and
      // `shown` tells whether "none" is due.
      if (m.textures[slot] == -1) continue;
      out << ' ' << host.TextureName(m.textures[slot]);
      ++shown;
    }
    if (shown == 0) out << " none";
    out << '\n';
  }
}

// Ranges print as first+count: "faces 10+4" covers faces 10 to 13. The line is left open, because
// PrintBone adds the pivot and keyframes while PrintStatic ends it.
void PrintPart(std::ostream& out, const MeshPart& p) {
  out << "material ";
  if (p.materialIndex == MeshPart::DefaultMaterial) {
    out << "default";
  } else {
    out << p.materialIndex;
  }
  out << ", faces " << p.firstFace << "+" << p.faceCount << ", vertices " << p.baseVertex << "+"
      << p.vertexCount << ", lowest index " << p.lowestIndex;
}

void PrintBounds(std::ostream& out, const MeshBounds& b) {
  out << "box: min " << b.boxMin << " max " << b.boxMax << '\n';
  out << "oriented box: centre " << b.centroid << " half extents " << b.halfExtents << '\n';
  out << "sphere: centre " << b.sphereCentre << " radius " << b.radius << '\n';
}

// `form` must be the one the mesh was loaded with. It decides whether bounds are printed, as the
// parts form carries none.
void PrintStatic(std::ostream& out, const vyrStaticMesh& mesh, vyrStaticMesh::Form form, ToolHost& host) {
  out << "kind: static mesh, version " << mesh.GetVersion() << ", "
      << (form == vyrStaticMesh::Form::WithBounds ? "with bounds" : "parts form (no bounds)") << '\n';
  out << "vertices: " << mesh.GetVertexCount() << "\nindices: " << mesh.GetIndexCount() << '\n';
  out << "parts: " << mesh.GetPartCount() << '\n';
  for (std::size_t i = 0; i < mesh.Parts().size(); ++i) {
    out << "  part " << i << ": ";
    PrintPart(out, mesh.Parts()[i]);
    out << '\n';
  }
  PrintMaterials(out, mesh.Materials(), host);
  if (form == vyrStaticMesh::Form::WithBounds) PrintBounds(out, mesh.Bounds());
}

// Prints a bone before its children, two spaces deeper per level: the root gets 2 spaces, its
// grandchildren 6.
void PrintBone(std::ostream& out, const Bone& bone, int depth) {
  out << std::string(2 + 2 * static_cast<std::size_t>(depth), ' ') << "bone \"" << bone.name << "\" id "
      << bone.id << ": ";
  PrintPart(out, bone.part);
  out << ", pivot " << bone.pivot << ", keyframes " << bone.keyframes.size() << '\n';
  for (const auto& child : bone.children) PrintBone(out, *child, depth + 1);
}

void PrintDynamic(std::ostream& out, const DynamicMesh& mesh, ToolHost& host) {
  out << "kind: dynamic mesh, version " << mesh.GetVersion() << '\n';
  out << "vertices: " << mesh.Vertices().size() << "\nindices: " << mesh.Indices().size() << '\n';
  out << "keyframes: " << mesh.GetKeyframeCount() << '\n';
  out << "bones: " << mesh.GetBoneCount() << '\n';
  if (mesh.Root()) PrintBone(out, *mesh.Root(), 0);
  out << "animations: " << mesh.Animations().size() << '\n';
  for (std::size_t i = 0; i < mesh.Animations().size(); ++i) {
    const Animation& a = mesh.Animations()[i];
    out << "  animation " << i << ": keyframe " << a.from << " to " << a.to << " in " << a.duration
        << " ms, then animation " << a.next << '\n';
  }
  PrintMaterials(out, mesh.Materials(), host);
  PrintBounds(out, mesh.Bounds());
}

// args[0] is the command word, so the model and the target are args[1] and args[2] and the options
// start at 3.
int Import(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 3) {
    err << Usage;
    return 2;
  }
  const std::string& model = args[1];
  const std::string& target = args[2];
  bool parts = false;
  std::string texturePath;
  for (std::size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--parts") {
      // The test for i + 1 keeps ++i inside the list. A trailing --texture-path without a value
      // falls through to the unknown option message.
      parts = true;
    } else if (args[i] == "--texture-path" && i + 1 < args.size()) {
      texturePath = args[++i];
    } else {
      err << "meshtool: unknown option " << args[i] << '\n' << Usage;
      return 2;
    }
  }
  ToolHost host;
  vyrStaticMesh mesh(host);
  // Only the lowered copy is compared. The import gets the path as typed, so TANK.3DS still opens
  // where file names are case-sensitive.
  const std::string kind = Lower(model);
  bool ok;
  if (EndsWith(kind, ".3ds")) {
    ok = mesh.Import3DS(model, texturePath);
  } else if (EndsWith(kind, ".obj")) {
    ok = mesh.ImportOBJ(model);
  } else {
    err << "meshtool: " << model << " is neither a .3ds nor an .obj file\n";
    return 2;
  }
  if (!ok) {
    err << "meshtool: importing " << model << " failed:\n";
    host.WriteLog(err);
    return 1;
  }
  std::string output, why;
  // Saving goes to `output`, the path filled in here, while the messages keep naming the target as
  // the user typed it.
  if (!platform::ResolveOutputFile(target, model, output, why)) {
    err << "meshtool: " << why << '\n';
    return 1;
  }
  if (!(parts ? mesh.SaveParts(output) : mesh.Save(output))) {
    err << "meshtool: cannot write " << target << '\n';
    return 1;
  }
  out << "imported " << model << ": " << mesh.GetVertexCount() << " vertices, " << mesh.GetIndexCount() / 3
      << " faces, " << mesh.GetPartCount() << " parts, " << mesh.GetMaterialCount() << " materials -> "
      << target << '\n';
  return 0;
}

// Reads the file once and lets its leading 16-bit version choose the reader, so the file extension
// plays no part.
int Info(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) {
    err << Usage;
    return 2;
  }
  const std::string& file = args[1];
  std::vector<std::uint8_t> bytes;
  if (std::string why; !meshfile::ReadFile(file, bytes, &why)) {
    err << "meshtool: cannot read " << file << ": " << why << '\n';
    return 1;
  }
  std::uint16_t version = 0;  // stays 0 for a file shorter than its version
  platform::ByteReader(bytes).U16(version);
  ToolHost host;
  out << "file: " << file << " (" << bytes.size() << " bytes)\n";
  if (DynamicMesh::IsFileVersion(version)) {
    DynamicMesh mesh(host);
    if (!mesh.LoadFromMemory(bytes, file)) {
      err << "meshtool: " << file << " is not a readable dynamic mesh:\n";
      host.WriteLog(err);
      return 1;
    }
    PrintDynamic(out, mesh, host);
    return 0;
  }
  if (version == vyrStaticMesh::FileVersion) {
    // The file does not say which form it has: take the form that loads and accounts for every byte,
    // else the one that loads.
    int chosen = -1;
    // Each form is tried on a fresh mesh, so nothing from a failed attempt carries over. Writing
    // the mesh back in the same form and comparing sizes shows whether the load used the whole
    // file: a 1000-byte file that serializes to 960 bytes is not an exact match, and the next form
    // is tried.
    for (const auto form : {vyrStaticMesh::Form::WithBounds, vyrStaticMesh::Form::Parts}) {
      vyrStaticMesh mesh(host);
      if (!mesh.LoadFromMemory(bytes, file, form)) continue;
      if (mesh.Serialize(form).size() == bytes.size()) {
        chosen = static_cast<int>(form);
        break;
      }
      // Remembers only the first form that loads without matching in size. A later exact match
      // still overwrites it above, and -1 after the loop means that neither form loaded.
      if (chosen < 0) chosen = static_cast<int>(form);
    }
    if (chosen >= 0) {
      const auto form = static_cast<vyrStaticMesh::Form>(chosen);
      // The trial meshes ended with their loop passes, so the chosen form is loaded again. Its
      // result is not tested, as the same bytes already loaded in this form. Names kept from the
      // trials do no harm, because a repeated name finds its old index.
      vyrStaticMesh mesh(host);
      mesh.LoadFromMemory(bytes, file, form);
      PrintStatic(out, mesh, form, host);
      return 0;
    }
    err << "meshtool: " << file << " is not a readable static mesh:\n";
    // The host served both attempts, so the log holds what each of them reported.
    host.WriteLog(err);
    return 1;
  }
  err << "meshtool: " << file << " is not an engine mesh file (version " << version << ")\n";
  return 1;
}

// The dynamic mesh's vertices, indices and materials as a static mesh in its stored (unposed) shape,
// one part for every bone that draws.
int Convert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 3 || args.size() > 4 || (args.size() == 4 && args[3] != "--parts")) {
    err << Usage;
    return 2;
  }
  std::string output, why;
  // Resolved ahead of the load, so an unusable target ends the command before any mesh work.
  if (!platform::ResolveOutputFile(args[2], args[1], output, why)) {
    err << "meshtool: " << why << '\n';
    return 1;
  }
  // Both meshes share this host. The materials are handed over with their texture indices
  // unchanged, and these must still find the same names when the static mesh is saved.
  ToolHost host;
  DynamicMesh dynamic(host);
  if (!dynamic.Load(args[1])) {
    err << "meshtool: cannot load the dynamic mesh " << args[1] << ":\n";
    host.WriteLog(err);
    return 1;
  }
  std::vector<MeshPart> parts;
  for (int i = 0; i < dynamic.GetBoneCount(); ++i) {
    const MeshPart& part = dynamic.GetBone(i)->part;
    // Bones without faces add no part: bones with 12, 0 and 8 faces give two parts, in bone order.
    // The summary below therefore can report more bones than parts.
    if (part.faceCount != 0) parts.push_back(part);
  }
  vyrStaticMesh mesh(host);
  // Only vertices, indices, parts and materials are handed over; the bone tree, pivots, keyframes
  // and animations are left behind.
  if (!mesh.Assign(dynamic.Vertices(), dynamic.Indices(), parts, dynamic.Materials())) {
    err << "meshtool: the bones of " << args[1] << " draw outside its lists\n";
    return 1;
  }
  // The count alone is enough, since the check at the top lets a fourth argument through only when
  // it is --parts.
  const bool partsForm = args.size() == 4;
  if (!(partsForm ? mesh.SaveParts(output) : mesh.Save(output))) {
    err << "meshtool: cannot write " << args[2] << '\n';
    return 1;
  }
  out << "converted " << args[1] << ": " << dynamic.GetBoneCount() << " bones, " << parts.size()
      << " parts -> " << args[2] << '\n';
  return 0;
}

}  // namespace

// The command word stays in the list passed on, and the commands count on that when they index
// from 1. Requested help goes to `out` with code 0, whereas an empty list prints the same text to
// `err` with code 2.
int RunMeshTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << Usage;
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out << Usage;
    return 0;
  }
  // Six significant digits, whatever the caller had set: 0.1234567 prints as 0.123457. The setting
  // stays on the stream after the return.
  out << std::setprecision(6);
  if (args[0] == "import") return Import(args, out, err);
  if (args[0] == "info") return Info(args, out, err);
  if (args[0] == "convert") return Convert(args, out, err);
  err << "meshtool: unknown command " << args[0] << '\n' << Usage;
  return 2;
}
