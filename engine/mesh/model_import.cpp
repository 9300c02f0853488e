// The 3DS and OBJ importers of vyrStaticMesh: gather vertices, indices, materials and parts while
// reading, then copy them into the mesh. Every step is written to the run log.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/mesh/mesh_file.h"
#include "engine/mesh/mesh_host.h"
#include "engine/mesh/static_mesh.h"
#include "platform/gfx/math.h"

namespace {

constexpr int ImportMipLevels = 9;
// Indices are 16-bit, so one part can address this many vertices from its base vertex.
constexpr std::size_t MaxPartVertices = 65536;
// Polygons with more corners than this are cut as a fan instead of by ear clipping, whose cost grows
// with the cube of the corner count.
constexpr std::size_t MaxClippedCorners = 256;

// What an importer gathers: faces index the whole vertex list and carry their material; the parts and
// 16-bit indices of the mesh are made from them at the end.
struct Imported {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<std::uint32_t> faceMaterials;  // one per face; MeshPart::DefaultMaterial when none
  std::vector<std::uint32_t> partOrder;      // materials in the order their parts are made
  std::vector<Material> materials;
};

std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char text[128];
  std::snprintf(text, sizeof(text), format, a, b, c, d);
  return text;
}

// Adds each face's normal to its three vertices and normalises the sums: smooth normals, each
// vertex facing the average of the faces around it.
void ComputeVertexNormals(std::vector<MeshVertex>& vertices, const std::vector<std::uint32_t>& indices) {
  std::vector<Vec3> sums(vertices.size());
  for (std::size_t f = 0; f + 2 < indices.size(); f += 3) {
    const MeshVertex& a = vertices[indices[f]];
    const MeshVertex& b = vertices[indices[f + 1]];
    const MeshVertex& c = vertices[indices[f + 2]];
    const Vec3 normal = platform::gfx::Vec3Normalize(platform::gfx::Vec3Cross(
        Vec3{b.x - a.x, b.y - a.y, b.z - a.z}, Vec3{c.x - a.x, c.y - a.y, c.z - a.z}));
    for (int k = 0; k < 3; ++k) sums[indices[f + static_cast<std::size_t>(k)]] += normal;
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const Vec3 n = platform::gfx::Vec3Normalize(sums[i]);
    vertices[i].nx = n.x;
    vertices[i].ny = n.y;
    vertices[i].nz = n.z;
  }
}

// Cuts a polygon into triangles that keep its winding, by ear clipping in the plane it lies in most,
// so that concave polygons come out right. A convex polygon (a, b, c, d, ...) gives the fan (a, b, c),
// (a, c, d), ... Corner numbers index `points`.
std::vector<std::array<std::size_t, 3>> Triangulate(const std::vector<Vec3>& points) {
  const std::size_t n = points.size();
  std::vector<std::array<std::size_t, 3>> triangles;
  if (n < 3) return triangles;
  // The polygon's normal (Newell's method) picks the two axes to work in and the turning direction.
  Vec3 normal{};
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3& p = points[i];
    const Vec3& q = points[(i + 1) % n];
    normal.x += (p.y - q.y) * (p.z + q.z);
    normal.y += (p.z - q.z) * (p.x + q.x);
    normal.z += (p.x - q.x) * (p.y + q.y);
  }
  const float ax = std::abs(normal.x), ay = std::abs(normal.y), az = std::abs(normal.z);
  struct P2 {
    float u, v;
  };
  std::vector<P2> flat(n);
  float sign;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3& p = points[i];
    if (az >= ax && az >= ay) {
      flat[i] = {p.x, p.y};
    } else if (ax >= ay) {
      flat[i] = {p.y, p.z};
    } else {
      flat[i] = {p.z, p.x};
    }
  }
  sign = az >= ax && az >= ay ? normal.z : (ax >= ay ? normal.x : normal.y);
  sign = sign < 0 ? -1.0f : 1.0f;
  auto cross = [&](std::size_t a, std::size_t b, std::size_t c) {
    return ((flat[b].u - flat[a].u) * (flat[c].v - flat[a].v) -
            (flat[b].v - flat[a].v) * (flat[c].u - flat[a].u)) *
           sign;
  };
  std::vector<std::size_t> left(n);
  for (std::size_t i = 0; i < n; ++i) left[i] = i;
  if (n <= MaxClippedCorners) {
    while (left.size() > 3) {
      const std::size_t m = left.size();
      bool clipped = false;
      for (std::size_t k = 1; k <= m && !clipped; ++k) {
        const std::size_t at = k % m;
        const std::size_t a = left[(at + m - 1) % m], b = left[at], c = left[(at + 1) % m];
        if (cross(a, b, c) <= 0) continue;  // a reflex or flat corner is no ear
        bool empty = true;
        for (std::size_t j = 0; j < m && empty; ++j) {
          const std::size_t p = left[j];
          if (p == a || p == b || p == c) continue;
          empty = !(cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0);
        }
        if (!empty) continue;
        triangles.push_back({a, b, c});
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
        clipped = true;
      }
      if (!clipped) break;  // no ear (the polygon crosses itself): the rest as a fan
    }
  }
  for (std::size_t i = 1; i + 1 < left.size(); ++i) triangles.push_back({left[0], left[i], left[i + 1]});
  return triangles;
}

// The mesh's lists from what was gathered: one part per material, in `partOrder` with the faces of no
// material last, each part's faces in file order. A mesh of more vertices than 16-bit indices reach is
// split into parts of at most 65,536 vertices each, every part with its own copy of the vertices it uses.
struct Finished {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;
  std::vector<MeshPart> parts;
};

Finished Finish(Imported& data, MeshHost& host) {
  std::vector<std::uint32_t> order = data.partOrder;
  const std::size_t faceCount = data.faceMaterials.size();
  for (std::uint32_t m : data.faceMaterials) {
    if (std::find(order.begin(), order.end(), m) == order.end()) order.push_back(m);
  }
  std::vector<std::vector<std::uint32_t>> facesOf(order.size());
  for (std::size_t f = 0; f < faceCount; ++f) {
    const auto slot = std::find(order.begin(), order.end(), data.faceMaterials[f]) - order.begin();
    facesOf[static_cast<std::size_t>(slot)].push_back(static_cast<std::uint32_t>(f));
  }
  Finished out;
  const bool split = data.vertices.size() > MaxPartVertices;
  std::vector<std::uint32_t> localOf;  // global vertex -> local number in the part being made, or none
  std::vector<std::uint32_t> usedGlobals;
  constexpr std::uint32_t None = 0xFFFFFFFFu;
  if (split) localOf.assign(data.vertices.size(), None);
  for (std::size_t p = 0; p < order.size(); ++p) {
    if (facesOf[p].empty()) continue;
    MeshPart part;
    part.materialIndex = order[p];
    part.firstFace = static_cast<std::uint32_t>(out.indices.size() / 3);
    part.baseVertex = split ? static_cast<std::uint32_t>(out.vertices.size()) : 0;
    auto closePart = [&] {
      part.faceCount = static_cast<std::uint32_t>(out.indices.size() / 3) - part.firstFace;
      part.vertexCount = split ? static_cast<std::uint32_t>(usedGlobals.size())
                               : static_cast<std::uint32_t>(data.vertices.size());
      for (std::uint32_t g : usedGlobals) localOf[g] = None;
      usedGlobals.clear();
      if (part.faceCount > 0) out.parts.push_back(part);
    };
    for (std::uint32_t f : facesOf[p]) {
      const std::uint32_t* corner = &data.indices[std::size_t(f) * 3];
      if (!split) {
        for (int k = 0; k < 3; ++k) out.indices.push_back(static_cast<std::uint16_t>(corner[k]));
        continue;
      }
      int fresh = 0;
      for (int k = 0; k < 3; ++k) fresh += localOf[corner[k]] == None ? 1 : 0;
      if (usedGlobals.size() + std::size_t(fresh) > MaxPartVertices) {
        closePart();
        part.firstFace = static_cast<std::uint32_t>(out.indices.size() / 3);
        part.baseVertex = static_cast<std::uint32_t>(out.vertices.size());
      }
      for (int k = 0; k < 3; ++k) {
        std::uint32_t& local = localOf[corner[k]];
        if (local == None) {
          local = static_cast<std::uint32_t>(usedGlobals.size());
          usedGlobals.push_back(corner[k]);
          out.vertices.push_back(data.vertices[corner[k]]);
        }
        out.indices.push_back(static_cast<std::uint16_t>(local));
      }
    }
    closePart();
  }
  if (split) {
    host.Item("Vertices: " + std::to_string(data.vertices.size()) + ", split into " +
              std::to_string(out.parts.size()) + " parts for 16-bit indices");
  } else {
    out.vertices = std::move(data.vertices);
  }
  return out;
}

// Copies what an importer gathered into the mesh, under the log group "Copying".
bool CopyImported(vyrStaticMesh& mesh, MeshHost& host, Imported& data) {
  Finished finished = Finish(data, host);
  host.BeginGroup("Copying");
  const std::size_t vertexCount = finished.vertices.size();
  const std::size_t indexCount = finished.indices.size();
  const std::size_t materialCount = data.materials.size();
  const std::size_t partCount = finished.parts.size();
  const bool ok = mesh.Assign(std::move(finished.vertices), std::move(finished.indices),
                              std::move(finished.parts), std::move(data.materials));
  if (!ok) {
    host.Item("Failed copying: a part refers to faces or vertices that were not read");
  } else {
    host.Item("Successfully copied verts: " + std::to_string(vertexCount));
    host.Item("Successfully copied indices: " + std::to_string(indexCount));
    host.Item(materialCount ? "Successfully copied materials: " + std::to_string(materialCount)
                            : std::string("No materials to copy."));
    host.Item(partCount ? "Successfully copied parts: " + std::to_string(partCount)
                        : std::string("No parts to copy."));
  }
  host.EndGroup();
  return ok;
}

// ---- 3DS ----

class Reader3DS {
 public:
  Reader3DS(std::span<const std::uint8_t> bytes, MeshHost& host, const std::string& texturePath)
      : in_(bytes), host_(host), texturePath_(texturePath) {}

  void Run();
  Imported& Result() { return data_; }

 private:
  enum class Colour { None, Ambient, Diffuse, Specular };
  enum class Percent { None, Shininess, Transparency };

  // A zero-terminated string inside the chunk; false when the chunk ends before the terminator.
  bool ReadName(std::size_t chunkEnd, std::string& out);
  bool Chunk(std::uint16_t id, std::uint32_t length, std::size_t chunkEnd);
  Material* Current() {
    return current_ >= 0 ? &data_.materials[static_cast<std::size_t>(current_)] : nullptr;
  }

  meshfile::Reader in_;
  MeshHost& host_;
  std::string texturePath_;
  Imported data_;
  std::size_t objectVertexBase_ = 0;
  std::size_t objectFaceBase_ = 0;
  int current_ = -1;
  Colour colour_ = Colour::None;
  Percent percent_ = Percent::None;
  int textureSlot_ = -1;
};

bool Reader3DS::ReadName(std::size_t chunkEnd, std::string& out) {
  out.clear();
  std::uint8_t c;
  while (in_.Position() < chunkEnd && in_.U8(c)) {
    if (c == 0) return true;
    out.push_back(static_cast<char>(c));
  }
  return false;
}

void Reader3DS::Run() {
  for (;;) {
    const std::size_t start = in_.Position();
    std::uint16_t id;
    std::uint32_t length;
    if (!in_.U16(id) || !in_.U32(length)) break;
    if (id == 0 || length < 6) {
      host_.Item("Abnormal termination");
      break;
    }
    const std::size_t chunkEnd = start + length;
    if (!Chunk(id, length, chunkEnd)) break;
  }
}

// Reads one chunk's own data; containers only announce that their sub-chunks follow. False ends the
// import loop (the stream ended inside the chunk, or the mesh cannot grow further).
bool Reader3DS::Chunk(std::uint16_t id, std::uint32_t length, std::size_t chunkEnd) {
  switch (id) {
    case 0x4D4D:
      host_.Item("File Length: " + std::to_string(length));
      return true;
    case 0x0002:
    case 0x3D3E: {
      std::uint32_t version;
      if (!in_.U32(version)) return false;
      host_.Item((id == 0x0002 ? "File Version: " : "Mesh Version: ") + std::to_string(version));
      return true;
    }
    case 0x3D3D:
      host_.Item("Object Mesh");
      return true;
    case 0x4000: {
      std::string name;
      if (!ReadName(chunkEnd, name)) return false;
      host_.Item("Object Name: " + name);
      return true;
    }
    case 0x4100:
      host_.Item("Triangle Mesh");
      objectVertexBase_ = data_.vertices.size();
      objectFaceBase_ = data_.indices.size() / 3;
      return true;
    case 0x4110: {
      std::uint16_t count;
      if (!in_.U16(count) || !in_.Fits(count, 12)) return false;
      // A vertex list starts the vertices of the object that follows.
      objectVertexBase_ = data_.vertices.size();
      objectFaceBase_ = data_.indices.size() / 3;
      for (std::uint16_t i = 0; i < count; ++i) {
        MeshVertex v;
        in_.F32(v.x);
        in_.F32(v.y);
        in_.F32(v.z);
        data_.vertices.push_back(v);
      }
      host_.Item("Vertices Chunk: " + std::to_string(count));
      return true;
    }
    case 0x4120: {
      std::uint16_t count;
      if (!in_.U16(count) || !in_.Fits(count, 8)) return false;
      const std::size_t objectVertices = data_.vertices.size() - objectVertexBase_;
      for (std::uint16_t f = 0; f < count; ++f) {
        std::uint16_t corner[4];
        for (std::uint16_t& c : corner) in_.U16(c);
        // Face corners count from the object's first vertex; a corner outside the object makes the
        // face degenerate, so face numbers stay as the file gives them.
        const bool valid =
            corner[0] < objectVertices && corner[1] < objectVertices && corner[2] < objectVertices;
        if (!valid && objectVertices == 0) continue;
        for (int k = 0; k < 3; ++k) {
          const std::size_t local = valid ? corner[k] : 0;
          data_.indices.push_back(static_cast<std::uint32_t>(objectVertexBase_ + local));
        }
        data_.faceMaterials.push_back(MeshPart::DefaultMaterial);
      }
      host_.Item("Faces Chunk: " + std::to_string(count));
      return true;
    }
    case 0x4130: {
      std::string name;
      std::uint16_t count;
      if (!ReadName(chunkEnd, name) || !in_.U16(count) || !in_.Fits(count, 2)) return false;
      MeshPart part;
      part.materialIndex = MeshPart::DefaultMaterial;
      for (std::size_t m = 0; m < data_.materials.size(); ++m) {
        if (data_.materials[m].name == name) part.materialIndex = static_cast<std::uint32_t>(m);
      }
      // The group lists its faces one by one; each listed face takes the material.
      const std::size_t faces = data_.faceMaterials.size();
      std::uint16_t first = 0;
      for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t face;
        in_.U16(face);
        if (i == 0) first = face;
        const std::size_t target = objectFaceBase_ + face;
        if (target < faces) data_.faceMaterials[target] = part.materialIndex;
      }
      if (std::find(data_.partOrder.begin(), data_.partOrder.end(), part.materialIndex) ==
          data_.partOrder.end())
        data_.partOrder.push_back(part.materialIndex);
      part.firstFace = static_cast<std::uint32_t>(std::min(objectFaceBase_ + first, faces));
      part.faceCount = count;
      part.baseVertex = 0;
      part.vertexCount = static_cast<std::uint32_t>(data_.vertices.size());
      host_.BeginGroup("Renderable Part");
      host_.Item("Attribute ID: " + std::to_string(static_cast<std::int32_t>(part.materialIndex)));
      host_.Item("Face Start: " + std::to_string(part.firstFace));
      host_.Item("Face Count: " + std::to_string(part.faceCount));
      host_.Item("Vertex Start: " + std::to_string(part.baseVertex));
      host_.Item("Vertex Count: " + std::to_string(part.vertexCount));
      host_.EndGroup();
      return true;
    }
    case 0x4140: {
      std::uint16_t count;
      if (!in_.U16(count) || !in_.Fits(count, 8)) return false;
      for (std::uint16_t i = 0; i < count; ++i) {
        float u, v;
        in_.F32(u);
        in_.F32(v);
        const std::size_t target = objectVertexBase_ + i;
        if (target < data_.vertices.size()) {
          data_.vertices[target].u = u;
          data_.vertices[target].v = v;
        }
      }
      host_.Item("Texture Coords: " + std::to_string(count));
      return true;
    }
    case 0xAFFF:
      host_.Item("Materials Chunk");
      data_.materials.emplace_back();
      current_ = static_cast<int>(data_.materials.size()) - 1;
      return true;
    case 0xA000: {
      std::string name;
      if (!ReadName(chunkEnd, name)) return false;
      if (Material* m = Current()) m->name = name;
      host_.Item("Material Name: " + name);
      return true;
    }
    case 0xA010:
      colour_ = Colour::Ambient;
      return true;
    case 0xA020:
      colour_ = Colour::Diffuse;
      return true;
    case 0xA030:
      colour_ = Colour::Specular;
      return true;
    case 0x0011: {
      std::uint8_t rgb[3];
      if (!in_.U8(rgb[0]) || !in_.U8(rgb[1]) || !in_.U8(rgb[2])) return false;
      Material* m = Current();
      if (m == nullptr || colour_ == Colour::None) return true;
      ColorValue& c = colour_ == Colour::Ambient   ? m->ambient
                      : colour_ == Colour::Diffuse ? m->diffuse
                                                   : m->specular;
      c.r = rgb[0] * (1.0f / 255);
      c.g = rgb[1] * (1.0f / 255);
      c.b = rgb[2] * (1.0f / 255);
      const char* label = colour_ == Colour::Ambient   ? "Ambient: %.1f, %.1f, %.1f, %.1f"
                          : colour_ == Colour::Diffuse ? "Diffuse: %.1f, %.1f, %.1f, %.1f"
                                                       : "Specular: %.1f, %.1f, %.1f, %.1f";
      host_.Item(Format(label, c.r, c.g, c.b, c.a));
      return true;
    }
    case 0xA040:
      percent_ = Percent::Shininess;
      return true;
    case 0xA050:
      percent_ = Percent::Transparency;
      return true;
    case 0x0030:
    case 0x0031: {
      float value;
      if (id == 0x0030) {
        std::uint16_t whole;
        if (!in_.U16(whole)) return false;
        value = static_cast<std::int16_t>(whole);
      } else if (!in_.F32(value)) {
        return false;
      }
      value *= 0.01f;
      Material* m = Current();
      if (m == nullptr) return true;
      if (percent_ == Percent::Shininess) {
        m->shininess = value;
        host_.Item(Format("Shininess: %.1f", value));
      } else if (percent_ == Percent::Transparency) {
        m->diffuse.a = 1 - value;
        host_.Item(Format("Transparency: %.1f", value));
      }
      return true;
    }
    case 0xA200: {
      textureSlot_ = -1;
      if (Material* m = Current()) {
        for (int slot = 0; slot < MaterialTextureSlots && textureSlot_ < 0; ++slot) {
          if (m->textures[slot] == -1) textureSlot_ = slot;
        }
      }
      return true;
    }
    case 0xA300: {
      std::string name;
      if (!ReadName(chunkEnd, name)) return false;
      const std::string joined = texturePath_ + name;
      host_.Item("Texture Filename: " + joined);
      Material* m = Current();
      if (m != nullptr && textureSlot_ >= 0) {
        m->textures[textureSlot_] = host_.LoadTexture(joined, 0, ImportMipLevels);
        textureSlot_ = -1;
      }
      return true;
    }
    default:
      return in_.Skip(length - 6);
  }
}

// ---- OBJ ----

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string_view NextWord(std::string_view& s) {
  s = Trim(s);
  std::size_t end = 0;
  while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
  const std::string_view word = s.substr(0, end);
  s.remove_prefix(end);
  return word;
}

// Reads up to `count` numbers; true when all were there.
bool ReadFloats(std::string_view s, float* out, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string word(NextWord(s));
    if (word.empty()) return false;
    char* end = nullptr;
    out[i] = std::strtof(word.c_str(), &end);
    if (end == word.c_str()) return false;
  }
  return true;
}

// One number of a face corner as a 0-based index into a list of `count` items; negative numbers count
// back from the last item read. -1 when the text is no number or names no item that exists.
long ObjIndex(std::string_view text, std::size_t count) {
  const std::string number(text);
  char* end = nullptr;
  const long value = std::strtol(number.c_str(), &end, 10);
  if (number.empty() || end == number.c_str() || *end != '\0' || value == 0) return -1;
  const long index = value > 0 ? value - 1 : static_cast<long>(count) + value;
  return index >= 0 && static_cast<std::size_t>(index) < count ? index : -1;
}

// What one face corner names: a position, and a texture coordinate and normal or none (-1).
struct ObjCorner {
  long position = -1, texture = -1, normal = -1;
  bool operator==(const ObjCorner&) const = default;
};

// A corner in one of the forms "v", "v/vt", "v//vn" and "v/vt/vn", with each number counted against the
// lines read so far. The position must exist; a texture coordinate or normal that does not is left out
// and counted in `missing`.
bool ReadCorner(std::string_view text, std::size_t positions, std::size_t textures, std::size_t normals,
                ObjCorner& out, std::size_t& missing) {
  const std::size_t first = text.find('/');
  out = ObjCorner{};
  out.position = ObjIndex(text.substr(0, first), positions);
  if (out.position < 0) return false;
  if (first == std::string_view::npos) return true;
  std::string_view rest = text.substr(first + 1);
  const std::size_t second = rest.find('/');
  const std::string_view texture = rest.substr(0, second);
  const std::string_view normal =
      second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
  if (!texture.empty()) {
    out.texture = ObjIndex(texture, textures);
    missing += out.texture < 0 ? 1 : 0;
  }
  if (!normal.empty()) {
    out.normal = ObjIndex(normal, normals);
    missing += out.normal < 0 ? 1 : 0;
  }
  return true;
}

// Builds the vertices from the corners: vertex i is position i, taking the texture coordinate and
// normal of the first corner that uses it; a corner naming the same position with another texture
// coordinate or normal gets a vertex of its own (one per distinct corner), added after the positions.
// Corners without a normal get smooth ones, each position facing the average of the faces around it.
void BuildObjVertices(Imported& data, const std::vector<Vec3>& positions,
                      const std::vector<std::array<float, 2>>& textures, const std::vector<Vec3>& normals,
                      const std::vector<ObjCorner>& corners) {
  data.vertices.assign(positions.size(), MeshVertex{});
  std::vector<ObjCorner> owner(positions.size());  // the corner a position's vertex was given to
  std::vector<std::uint32_t> positionOf(positions.size());
  for (std::size_t p = 0; p < positions.size(); ++p) {
    data.vertices[p].x = positions[p].x;
    data.vertices[p].y = positions[p].y;
    data.vertices[p].z = positions[p].z;
    positionOf[p] = static_cast<std::uint32_t>(p);
  }
  std::vector<bool> computedNormal(positions.size(), true);
  std::map<std::tuple<long, long, long>, std::uint32_t> splits;  // corner -> its own vertex
  auto give = [&](std::uint32_t vertex, const ObjCorner& c) {
    MeshVertex& v = data.vertices[vertex];
    if (c.texture >= 0) {
      v.u = textures[static_cast<std::size_t>(c.texture)][0];
      v.v = textures[static_cast<std::size_t>(c.texture)][1];
    }
    if (c.normal >= 0) {
      const Vec3& n = normals[static_cast<std::size_t>(c.normal)];
      v.nx = n.x;
      v.ny = n.y;
      v.nz = n.z;
    }
    computedNormal[vertex] = c.normal < 0;
  };
  std::vector<bool> given(positions.size(), false);
  data.indices.reserve(corners.size());
  for (const ObjCorner& c : corners) {
    const auto p = static_cast<std::uint32_t>(c.position);
    std::uint32_t vertex = p;
    if (!given[p]) {
      given[p] = true;
      owner[p] = c;
      give(p, c);
    } else if (!(owner[p] == c)) {
      const auto key = std::make_tuple(c.position, c.texture, c.normal);
      const auto found = splits.find(key);
      if (found != splits.end()) {
        vertex = found->second;
      } else {
        vertex = static_cast<std::uint32_t>(data.vertices.size());
        data.vertices.push_back(data.vertices[p]);
        data.vertices.back().u = data.vertices.back().v = 0;
        data.vertices.back().nx = data.vertices.back().ny = data.vertices.back().nz = 0;
        positionOf.push_back(p);
        computedNormal.push_back(true);
        give(vertex, c);
        splits.emplace(key, vertex);
      }
    }
    data.indices.push_back(vertex);
  }
  std::vector<Vec3> sums(positions.size());
  for (std::size_t f = 0; f + 2 < corners.size(); f += 3) {
    const Vec3& a = positions[static_cast<std::size_t>(corners[f].position)];
    const Vec3& b = positions[static_cast<std::size_t>(corners[f + 1].position)];
    const Vec3& c = positions[static_cast<std::size_t>(corners[f + 2].position)];
    const Vec3 normal = platform::gfx::Vec3Normalize(platform::gfx::Vec3Cross(
        Vec3{b.x - a.x, b.y - a.y, b.z - a.z}, Vec3{c.x - a.x, c.y - a.y, c.z - a.z}));
    for (int k = 0; k < 3; ++k)
      sums[static_cast<std::size_t>(corners[f + static_cast<std::size_t>(k)].position)] += normal;
  }
  for (std::size_t i = 0; i < data.vertices.size(); ++i) {
    if (!computedNormal[i]) continue;
    const Vec3 n = platform::gfx::Vec3Normalize(sums[positionOf[i]]);
    data.vertices[i].nx = n.x;
    data.vertices[i].ny = n.y;
    data.vertices[i].nz = n.z;
  }
}

// Reads the whole file first, so that every vertex number means the position it names whatever
// follows; faces take the material of the "usemtl" line before them (none before the first).
void ReadOBJ(std::string_view text, MeshHost& host, Imported& data) {
  std::vector<Vec3> positions, normals;
  std::vector<std::array<float, 2>> textures;
  std::vector<ObjCorner> corners;  // three per triangle
  std::size_t skipped = 0, missing = 0;
  std::vector<ObjCorner> polygon;
  std::vector<Vec3> points;
  std::uint32_t material = MeshPart::DefaultMaterial;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;
    const std::string_view word = NextWord(line);
    if (word == "v") {
      float p[3];
      if (ReadFloats(line, p, 3)) positions.push_back({p[0], p[1], p[2]});
    } else if (word == "vt") {
      float t[2] = {0, 0};
      if (ReadFloats(line, t, 1)) {
        ReadFloats(line, t, 2);  // the second number may be left out
        textures.push_back({t[0], t[1]});
      }
    } else if (word == "vn") {
      float n[3];
      if (ReadFloats(line, n, 3)) normals.push_back({n[0], n[1], n[2]});
    } else if (word == "usemtl") {
      const std::string name(NextWord(line));
      material = MeshPart::DefaultMaterial;
      for (std::size_t m = 0; m < data.materials.size(); ++m) {
        if (data.materials[m].name == name) material = static_cast<std::uint32_t>(m);
      }
      if (material == MeshPart::DefaultMaterial) {
        Material m;
        m.name = name;
        material = static_cast<std::uint32_t>(data.materials.size());
        data.materials.push_back(m);
        data.partOrder.push_back(material);
        host.Item("Creating material: " + name);
      }
    } else if (word == "f") {
      polygon.clear();
      bool valid = true;
      std::size_t faceMissing = 0;
      for (std::string_view c = NextWord(line); !c.empty() && valid; c = NextWord(line)) {
        ObjCorner corner;
        valid = ReadCorner(c, positions.size(), textures.size(), normals.size(), corner, faceMissing);
        polygon.push_back(corner);
      }
      if (!valid || polygon.size() < 3) {
        ++skipped;
        continue;
      }
      missing += faceMissing;
      points.clear();
      for (const ObjCorner& c : polygon) points.push_back(positions[static_cast<std::size_t>(c.position)]);
      for (const auto& triangle : Triangulate(points)) {
        for (std::size_t k : triangle) corners.push_back(polygon[k]);
        data.faceMaterials.push_back(material);
      }
    }
  }
  if (skipped != 0) host.Item("Skipped faces naming vertices that do not exist: " + std::to_string(skipped));
  if (missing != 0) {
    host.Item("Left out texture coordinates and normals that do not exist: " + std::to_string(missing));
  }
  BuildObjVertices(data, positions, textures, normals, corners);
}

// Refuses an import that read nothing to draw, so that an unreadable file never becomes an empty mesh.
bool HasFaces(const Imported& data, MeshHost& host, const std::string& fileName) {
  if (!data.faceMaterials.empty()) return true;
  host.Item("No faces read from " + fileName);
  return false;
}

}  // namespace

bool vyrStaticMesh::Import3DS(const std::string& fileName, const std::string& texturePath) {
  Release();
  std::vector<std::uint8_t> bytes;
  if (!meshfile::ReadFile(fileName, bytes)) {
    host_.Item("Failed opening .3DS file: " + fileName);
    return false;
  }
  return Import3DSFromMemory(bytes, fileName, texturePath);
}

bool vyrStaticMesh::Import3DSFromMemory(std::span<const std::uint8_t> bytes, const std::string& fileName,
                                        const std::string& texturePath) {
  Release();
  host_.BeginGroup("3DS Model Import");
  // Every 3DS file is one main chunk.
  if (bytes.size() < 6 || bytes[0] != 0x4D || bytes[1] != 0x4D) {
    host_.Item("Not a .3DS file: " + fileName);
    host_.EndGroup();
    return false;
  }
  Reader3DS reader(bytes, host_, texturePath);
  reader.Run();
  Imported& data = reader.Result();
  ComputeVertexNormals(data.vertices, data.indices);
  const bool ok = HasFaces(data, host_, fileName) && CopyImported(*this, host_, data);
  host_.EndGroup();
  return ok;
}

bool vyrStaticMesh::ImportOBJ(const std::string& fileName) {
  Release();
  std::vector<std::uint8_t> bytes;
  if (!meshfile::ReadFile(fileName, bytes)) {
    host_.Item("Failed opening .OBJ file: " + fileName);
    return false;
  }
  return ImportOBJFromMemory(bytes, fileName);
}

bool vyrStaticMesh::ImportOBJFromMemory(std::span<const std::uint8_t> bytes, const std::string& fileName) {
  Release();
  host_.BeginGroup("Importing OBJ File");
  Imported data;
  ReadOBJ(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), host_, data);
  const bool ok = HasFaces(data, host_, fileName) && CopyImported(*this, host_, data);
  host_.EndGroup();
  return ok;
}
