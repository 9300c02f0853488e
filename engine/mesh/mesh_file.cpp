// The records of the engine's mesh files.
#include "engine/mesh/mesh_file.h"

#include <cctype>
#include <filesystem>

#include "engine/mesh/mesh_host.h"
#include "platform/gfx/math.h"
#include "platform/system/atomic_file.h"
#include "platform/system/files.h"

namespace meshfile {

namespace {

// Colours are stored alpha first.
bool ReadColor(Reader& in, ColorValue& c) {
  return in.F32(c.a) && in.F32(c.r) && in.F32(c.g) && in.F32(c.b);
}

// Must keep the alpha-first order of ReadColor.
void WriteColor(Writer& out, const ColorValue& c) {
  out.F32(c.a);
  out.F32(c.r);
  out.F32(c.g);
  out.F32(c.b);
}

}  // namespace

bool ReadMaterial(Reader& in, MaterialRecord& out) {
  // Starting from a fresh record drops names left from an earlier read and sets all texture slots
  // to -1.
  out = MaterialRecord{};
  Material& m = out.material;
  // The file order is ambient, diffuse, emissive, specular, which differs from the member order in
  // Material, so the struct cannot be read as one block.
  if (!ReadColor(in, m.ambient) || !ReadColor(in, m.diffuse) || !ReadColor(in, m.emissive) ||
      !ReadColor(in, m.specular) || !in.F32(m.power)) {
    return false;
  }
  std::uint32_t count;
  // Each name takes at least its 4-byte length, so a count the remaining bytes cannot hold is
  // refused before the loop starts.
  if (!in.U32(count) || !in.Fits(count, 4)) return false;
  bool listEnded = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t length;
    const std::uint8_t* bytes;
    // The bytes are consumed before the name is judged, so a name that is passed over still leaves
    // the reader at the next length or the next material.
    if (!in.U32(length) || !in.Bytes(length, bytes)) return false;
    if (length == 0 || length >= MaxTextureNameLength) listEnded = true;
    // Once set, listEnded stays set, so a valid name after a bad one is dropped too. The size test
    // keeps the list within the slots that LoadMaterialTextures indexes.
    if (listEnded || out.textureNames.size() == MaterialTextureSlots) continue;
    // The name ends at its first zero byte, as in a zero-filled 64-byte buffer.
    std::size_t size = 0;
    while (size < length && bytes[size] != 0) ++size;
    out.textureNames.emplace_back(reinterpret_cast<const char*>(bytes), size);
  }
  return true;
}

bool ReadMaterials(Reader& in, std::uint32_t count, std::vector<MaterialRecord>& out) {
  // The smallest material is 17 floats (four colours of four, and the power) plus the name count,
  // 72 bytes. A count of 1000 therefore needs at least 72,000 bytes left.
  if (!in.Fits(count, 17 * 4 + 4)) return false;
  out.resize(count);
  for (MaterialRecord& m : out) {
    if (!ReadMaterial(in, m)) return false;
  }
  return true;
}

// Names go out as a length and bare bytes, without a terminator. ReadMaterial ends the list at a
// length of 0 or of 64 and above, so names meant to be read back need 1 to 63 bytes.
void WriteMaterial(Writer& out, const Material& material, const std::vector<std::string>& textureNames) {
  WriteColor(out, material.ambient);
  WriteColor(out, material.diffuse);
  WriteColor(out, material.emissive);
  WriteColor(out, material.specular);
  out.F32(material.power);
  out.U32(static_cast<std::uint32_t>(textureNames.size()));
  for (const std::string& name : textureNames) {
    out.U32(static_cast<std::uint32_t>(name.size()));
    out.Bytes(name.data(), name.size());
  }
}

bool ReadVertices(Reader& in, std::uint32_t count, std::vector<MeshVertex>& out) {
  if (!in.Fits(count, sizeof(MeshVertex))) return false;
  out.resize(count);
  // Fits has already covered all the bytes, so the result is not tested. Reading eight floats from
  // x relies on the members of MeshVertex staying eight adjacent floats in file order.
  for (MeshVertex& v : out) in.Floats(&v.x, 8);
  return true;
}

// Writes no count. ReadVertices takes the count as an argument, so the caller has to store it; the
// same holds for WriteIndices and WriteMaterials.
void WriteVertices(Writer& out, const std::vector<MeshVertex>& vertices) {
  for (const MeshVertex& v : vertices) {
    for (const float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) out.F32(f);
  }
}

bool ReadIndices(Reader& in, std::uint32_t count, std::vector<std::uint16_t>& out) {
  if (!in.Fits(count, 2)) return false;
  out.resize(count);
  for (std::uint16_t& index : out) in.U16(index);
  return true;
}

void WriteIndices(Writer& out, const std::vector<std::uint16_t>& indices) {
  for (const std::uint16_t index : indices) out.U16(index);
}

bool ReadPart(Reader& in, MeshPart& p) {
  return in.U32(p.materialIndex) && in.U32(p.faceCount) && in.U32(p.firstFace) && in.U32(p.vertexCount) &&
         in.U32(p.baseVertex) && in.U32(p.lowestIndex);
}

bool ReadParts(Reader& in, std::uint32_t count, std::vector<MeshPart>& out) {
  if (!in.Fits(count, sizeof(MeshPart))) return false;
  out.resize(count);
  for (MeshPart& p : out) ReadPart(in, p);
  return true;
}

// The value order must match ReadPart.
void WritePart(Writer& out, const MeshPart& p) {
  for (const std::uint32_t value :
       {p.materialIndex, p.faceCount, p.firstFace, p.vertexCount, p.baseVertex, p.lowestIndex}) {
    out.U32(value);
  }
}

std::string FileNamePart(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string StoredTextureName(const std::string& loadedName, TextureNames names) {
  if (names == TextureNames::FileName) return FileNamePart(loadedName);
  std::string stored = loadedName;
  if (!stored.empty() && stored.front() == '/') {
    // Texture names are compared ignoring case, so the working folder is too.
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).generic_string();
    if (!error) {
      // The closing slash makes the match stop at a folder boundary: "/game" would otherwise also
      // match "/game2/a.png".
      if (folder.empty() || folder.back() != '/') folder.push_back('/');
      auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
      };
      // Only the comparison is in lower case; the stored name keeps its own. With folder "/game/",
      // "/Game/art/a.png" becomes "./art/a.png". The "./" also keeps a slash in the name of a file
      // directly in the working folder, so TextureFileOf does not send it to TextureFolder.
      if (lower(stored).starts_with(lower(folder))) stored = "./" + stored.substr(folder.size());
    }
  }
  // ReadMaterial would end the list at a name this long, losing the names after it as well.
  if (stored.size() >= MaxTextureNameLength) return FileNamePart(stored);
  return stored;
}

std::string TextureFileOf(const std::string& storedName, TextureNames names) {
  if (names == TextureNames::FileName || storedName.find('/') != std::string::npos) return storedName;
  return TextureFolder + storedName;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
  return platform::ReadFileBounded(path, MaxFileSize, out, error) == platform::ReadStatus::Ok;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return platform::WriteFileAtomically(
      path, std::span<const char>(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool PartsInRange(const std::vector<MeshPart>& parts, const std::vector<std::uint16_t>& indices,
                  std::size_t vertexCount) {
  for (const MeshPart& p : parts) {
    // The products are widened first because they can pass 32 bits: a firstFace of 1431655766
    // times 3 would wrap to 2 and seem in range.
    const std::uint64_t first = static_cast<std::uint64_t>(p.firstFace) * 3;
    const std::uint64_t count = static_cast<std::uint64_t>(p.faceCount) * 3;
    // This has to come before the loop, which reads indices[i] without a further check.
    if (first + count > indices.size()) return false;
    for (std::uint64_t i = first; i < first + count; ++i) {
      // Indices count from the part's base vertex: base 100 with index 20 needs at least 121
      // vertices.
      if (static_cast<std::uint64_t>(p.baseVertex) + indices[i] >= vertexCount) return false;
    }
  }
  return true;
}

}  // namespace meshfile

namespace meshfile {

MeshBounds ComputeBounds(const std::vector<MeshVertex>& vertices) {
  MeshBounds b;
  if (vertices.empty()) return b;
  platform::gfx::ComputeBoundingBox(vertices.data(), vertices.size(), sizeof(MeshVertex), b.boxMin, b.boxMax);
  platform::gfx::ComputeBoundingSphere(vertices.data(), vertices.size(), sizeof(MeshVertex), b.sphereCentre,
                                       b.radius);
  // Along an axis from -2 to 6 the centroid is 2 and the half extent 4.
  b.centroid = {(b.boxMax.x + b.boxMin.x) / 2, (b.boxMax.y + b.boxMin.y) / 2, (b.boxMax.z + b.boxMin.z) / 2};
  b.halfExtents = {b.boxMax.x - b.centroid.x, b.boxMax.y - b.centroid.y, b.boxMax.z - b.centroid.z};
  return b;
}

}  // namespace meshfile

namespace meshfile {

bool ReadBounds(Reader& in, MeshBounds& out) {
  float values[13];
  // Reading into a local array first leaves `out` untouched when the data runs short.
  if (!in.Floats(values, 13)) return false;
  out.boxMax = {values[0], values[1], values[2]};
  out.boxMin = {values[3], values[4], values[5]};
  out.centroid = {values[6], values[7], values[8]};
  out.halfExtents = {values[9], values[10], values[11]};
  out.radius = values[12];
  out.sphereCentre = out.centroid;
  return true;
}

// Writes the 13 floats in the order ReadBounds takes them; sphereCentre is not among them.
void WriteBounds(Writer& out, const MeshBounds& b) {
  for (const float f :
       {b.boxMax.x, b.boxMax.y, b.boxMax.z, b.boxMin.x, b.boxMin.y, b.boxMin.z, b.centroid.x, b.centroid.y,
        b.centroid.z, b.halfExtents.x, b.halfExtents.y, b.halfExtents.z, b.radius}) {
    out.F32(f);
  }
}

std::vector<Material> LoadMaterialTextures(const std::vector<MaterialRecord>& records, MeshHost& host,
                                           int mipLevels, TextureNames names) {
  std::vector<Material> materials;
  for (const MaterialRecord& record : records) {
    Material material = record.material;
    // Name i fills slot i, and slots beyond the list keep the -1 set by ReadMaterial.
    for (std::size_t slot = 0; slot < record.textureNames.size(); ++slot) {
      material.textures[slot] =
          host.LoadTexture(TextureFileOf(record.textureNames[slot], names), 0, mipLevels);
    }
    materials.push_back(material);
  }
  return materials;
}

void WriteMaterials(Writer& out, const std::vector<Material>& materials, MeshHost& host, TextureNames names) {
  for (const Material& material : materials) {
    std::vector<std::string> stored;
    // The file holds no slot numbers, so names are read back into slots 0, 1, 2 and so on.
    // Stopping at the first -1 keeps each written name in its slot; with slots 0 and 2 in use,
    // only slot 0 is written.
    for (int slot = 0; slot < MaterialTextureSlots && material.textures[slot] != -1; ++slot) {
      stored.push_back(StoredTextureName(host.TextureName(material.textures[slot]), names));
    }
    WriteMaterial(out, material, stored);
  }
}

}  // namespace meshfile
