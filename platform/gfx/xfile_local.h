// The parts of the .x loaders that their files share; nothing outside them includes this. Who does what:
//   xfile_check.cpp          CheckXFile: the header, the compressed form unpacked, the nesting bound and
//                            the binary form rewritten as text
//   xfile_check_words.cpp    the text and binary forms read word by word, and the verdict on their counts
//   xfile_check_objects.cpp  the objects of a file as assimp's reader meets them, with each template's rules
//   xfile_import.cpp         the assimp call, its scene turned back into the file's terms, the one-mesh
//   loader xfile_hierarchy.cpp      frames, mesh containers and skin weights, and the hierarchy loader
//   xfile_animation.cpp      animation sets and the controller that plays them
#pragma once

#include <assimp/matrix4x4.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/xfile.h"

struct aiMaterial;
struct aiMesh;
struct aiScene;
namespace Assimp {
class Importer;
}

namespace platform::gfx::xfile {

// Largest model file the loaders accept, as stored and as unpacked: 8 MB, some seventy times the
// largest model the game ships (chopper.x, 113 KB), and read, checked and imported in about a second.
// A file past it is refused at once, before a byte is read.
inline constexpr std::size_t MaxFileBytes = 8u << 20;
inline constexpr const char* MaxFileText = "8 MB";
// A binary file rewritten as text takes a few times its room, numbers being longer as text.
inline constexpr std::size_t MaxTextBytes = 3 * MaxFileBytes;
// "xof ", a four-character version, the encoding and the float size.
inline constexpr std::size_t HeaderBytes = 16;
// Deepest nesting of objects a file may have, and of frames a walk over a loaded hierarchy follows.
inline constexpr int MaxNesting = 256;

inline void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// ---- checks before assimp sees a file ----

// The integers of the file with the template each sits in, and how many numbers there are in all.
struct NumberScan {
  std::uint64_t numbers = 0;
  // Text files may write coordinates without a decimal point, so their integers are only held to a
  // size whose allocation is harmless; binary files keep integers apart from floats.
  std::uint64_t floor = 0;
  std::vector<std::pair<std::uint64_t, std::string>> integers;  // value, innermost template name
  bool ok = true;
  // assimp's importer dereferences a mesh's first material when its material list holds none.
  bool emptyMaterialList = false;
  // A template in which a negative number stands where assimp reads a count or an index: its reader
  // takes -5 for 4294967291 and allocates for that many.
  std::string negativeCountIn;
  bool faceWithoutCorners = false;
  // A skin weight for a vertex past the end of its mesh's list: assimp's importer stores each weight
  // at the index the file gives, in an array as long as that list, and so writes into whatever memory
  // lies there.
  bool weightPastTheVertices = false;
  // A number running straight into a comment mark ("5#", "5//"): where assimp's reader wants a number it
  // reads the number and skips the rest of the line; where it wants a name it takes the whole word and
  // reads on. The two readings nest the rest of the line differently, so no one reading can judge it.
  bool numberIntoComment = false;
  // A brace inside a string where assimp's reader reads one: inside a block of a type it does not know
  // the same quotes are ordinary characters, and the brace opens or closes a block.
  bool braceInString = false;
};

// The numbers of one block of a text file in order, the first few million of them.
struct BlockNumber {
  float value = 0;
  bool integer = false;
  // Digits, a comma and a digit with nothing between ("0,5"): where assimp's reader wants a float it
  // reads the comma as a decimal point and the two numbers as one.
  bool joinsNext = false;
};
inline constexpr std::size_t MaxBlockNumbers = std::size_t{1} << 22;

// How assimp's reader reads the numbers a mesh, a material or a material list opens with before its
// objects, one read at a time: an integer, a float, or a separator it takes only if one is there.
class OpeningNumbers {
 public:
  enum class Read { Integer, Float, MaybeSeparator, Done };
  explicit OpeningNumbers(const std::string& type);
  bool Done() const { return want_ == Read::Done; }
  // A number with its separator. A float written with a decimal comma is two numbers here; the second
  // is passed over.
  void Number(double value, bool joinsNext);
  // A separator that no number took for its own.
  void Separator();
  // A word: the reader gives up on the file here unless the numbers are over.
  void Stop() { want_ = Read::Done; }

 private:
  enum class Type { None, Mesh, Material, MaterialList };
  // Takes the read that was wanted (with the count it read) and works out the next one.
  void Advance(std::uint64_t count);
  void Settle();

  Type type_ = Type::None;
  Read want_ = Read::Done;
  std::size_t stage_ = 0;
  std::uint64_t left_ = 0;     // vertices, faces or indices still to read
  std::uint64_t corners_ = 0;  // corners of the face being read still to read
  int part_ = 0;               // place within a vertex or a face
  bool fraction_ = false;      // the next number is the fraction of a float with a decimal comma
};

// Follows the objects of a file as assimp's reader meets them. Where it reads a list of objects, the
// first word after the item before decides: a name it knows there starts that object, a bare opening
// brace a reference by name (in material lists and animations), anything else (a number, a separator,
// a brace) an object of a type it does not know, which runs to the next opening brace, closing braces
// on the way included, and then to its matching closing brace. A template runs to its first closing
// brace. Blocks keep their type's name for the checks, known or not.
class BlockNames {
 public:
  void Word(const std::string& word);
  // A number with its separator.
  void Number(double value, bool integer, bool joinsNext = false);
  // A separator that no number took for its own: a word of its own where only objects are read, except
  // for the semicolons a material list passes over.
  void Separator(char c);
  // A quoted string where the block's template opens with one.
  void String();
  bool ExpectsString() const { return atStart_; }
  void Open();
  void Close(NumberScan& scan);
  // Blocks left open at the end of the file are judged as if closed there: assimp's reader allocates
  // for a count long before it finds the end missing.
  void Finish(NumberScan& scan);
  void Integer(std::uint64_t value, NumberScan& scan);

 private:
  enum class Kind { Known, Reference, Unknown, Template };
  struct Block {
    std::string name;
    Kind kind = Kind::Unknown;
    std::vector<BlockNumber> numbers;  // the first few million
    std::uint32_t seen = 0;            // integers so far
    std::uint32_t materials = 0;       // materials and references to them inside
    bool named = false;                // a reference past its name
    OpeningNumbers opening{""};        // the numbers of a known block before its objects
  };
  // A word, number or separator was read: the string a block opens with can no longer come, and the
  // name of a reference is read.
  void Took();
  // Whether the reader reads a list of objects here, past the block's own numbers.
  bool InList() const;

  std::vector<Block> blocks_;
  std::vector<std::string> pending_;  // the words since the last item ended
  bool atStart_ = false;              // at the start of a block that opens with a string
};

// Whether every count in a file (text or binary, not compressed) is within what the file holds, and
// none of the constructs that make assimp misbehave is there; `error` says which when not.
bool CountsArePlausible(std::span<const std::uint8_t> plain, std::string* error);

// ---- the import ----

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out, std::string* error);

// The checked file imported by assimp, or null with `error` set. The scene belongs to `importer`.
const aiScene* ImportScene(Assimp::Importer& importer, std::span<const std::uint8_t> bytes,
                           std::string* error);

// assimp stores matrices for column vectors; ours take row vectors.
Matrix ToMatrix(const aiMatrix4x4& a);
// Whether the scene carries the file's own materials rather than assimp's stand-in for none.
bool SceneHasOwnMaterials(const aiScene* scene);
MeshMaterial ToMaterial(const aiMaterial* material);

// The vertex parts that the meshes of one output mesh have between them.
struct MeshFormat {
  bool normals = false, colours = false, texCoords = false;
  std::uint32_t Fvf() const {
    return FvfXyz | (normals ? FvfNormal : 0) | (colours ? FvfDiffuse : 0) | (texCoords ? FvfTex1 : 0);
  }
  void Include(const aiMesh* mesh);
};

// Appends one assimp mesh's triangles; positions and normals go through `transform` when given.
// Returns the first vertex number it used.
std::uint32_t AppendMesh(MeshData& out, const aiMesh* mesh, std::uint32_t attribute, const Matrix* transform);

}  // namespace platform::gfx::xfile
