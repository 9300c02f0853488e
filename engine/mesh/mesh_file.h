// The records the engine's binary mesh files share (materials, vertices, indices, parts, bounds), read
// and written through the bounded little-endian reader and writer. Every count read from a file is
// checked against the bytes that remain before anything is allocated for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/mesh/mesh_records.h"
#include "platform/system/byte_io.h"

class MeshHost;

namespace meshfile {

// Mesh files larger than this are refused before reading.
inline constexpr std::size_t MaxFileSize = 256u << 20;
// Texture names of this length or longer end a material's list of names.
inline constexpr std::uint32_t MaxTextureNameLength = 64;

using Reader = platform::ByteReader;
using Writer = platform::ByteWriter;

// A material as stored: colours and power, and the texture names that were accepted.
struct MaterialRecord {
  Material material;
  std::vector<std::string> textureNames;  // at most MaterialTextureSlots
};

// Reads one material. A name of length 0 or MaxTextureNameLength and above ends the material's list:
// it and the names after it are passed over (their bytes are still consumed) and not loaded. Names
// past the eighth are passed over too, as the material has eight slots.
bool ReadMaterial(Reader& in, MaterialRecord& out);
bool ReadMaterials(Reader& in, std::uint32_t count, std::vector<MaterialRecord>& out);
void WriteMaterial(Writer& out, const Material& material, const std::vector<std::string>& textureNames);

bool ReadVertices(Reader& in, std::uint32_t count, std::vector<MeshVertex>& out);
void WriteVertices(Writer& out, const std::vector<MeshVertex>& vertices);
bool ReadIndices(Reader& in, std::uint32_t count, std::vector<std::uint16_t>& out);
void WriteIndices(Writer& out, const std::vector<std::uint16_t>& indices);
bool ReadParts(Reader& in, std::uint32_t count, std::vector<MeshPart>& out);
void WritePart(Writer& out, const MeshPart& part);
bool ReadPart(Reader& in, MeshPart& out);

// The texture's stored name with everything up to and including the last '/' removed.
std::string FileNamePart(const std::string& name);

// Where the textures of mesh files are looked for when a file names them without a folder.
inline constexpr const char* TextureFolder = "./base/tex/";
// How a mesh file names its textures: by file name alone, or by the path they were loaded from,
// relative to the game's folder (the working folder).
enum class TextureNames { FileName, Path };
// The name a texture loaded as `loadedName` is written under: `FileName` keeps the file name;
// `Path` keeps the path, made relative to the working folder when it lies inside it (a path that
// would not fit a file's name length, MaxTextureNameLength, keeps the file name only).
std::string StoredTextureName(const std::string& loadedName, TextureNames names);
// The file a stored name is loaded from: as stored, except that under `Path` a bare file name (as
// older files and the file-name form hold) is looked for in TextureFolder.
std::string TextureFileOf(const std::string& storedName, TextureNames names);

// Reads a whole regular file of at most MaxFileSize bytes; `error` gets the reason when it cannot.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::string* error = nullptr);
// Writes a whole file atomically.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// True when every part's faces lie inside the index list and every index it draws names a vertex.
bool PartsInRange(const std::vector<MeshPart>& parts, const std::vector<std::uint16_t>& indices,
                  std::size_t vertexCount);

}  // namespace meshfile

namespace meshfile {

// Bounds from vertex positions: the axis-aligned box, the oriented box's centroid = the box's middle
// and half extents = maximum - centroid, and the bounding sphere around the positions' average.
// All zero for no vertices.
MeshBounds ComputeBounds(const std::vector<MeshVertex>& vertices);

}  // namespace meshfile

namespace meshfile {

// The bounds as both mesh files end: box maximum, box minimum, oriented-box centroid and half extents,
// sphere radius; the sphere's centre is the centroid.
bool ReadBounds(Reader& in, MeshBounds& out);
void WriteBounds(Writer& out, const MeshBounds& bounds);

// Materials as read, with their texture names loaded through the pool (colour key 0).
std::vector<Material> LoadMaterialTextures(const std::vector<MaterialRecord>& records, MeshHost& host,
                                           int mipLevels, TextureNames names = TextureNames::FileName);
// Each material with the slots in use before the first empty one, each by StoredTextureName.
void WriteMaterials(Writer& out, const std::vector<Material>& materials, MeshHost& host,
                    TextureNames names = TextureNames::FileName);

}  // namespace meshfile
