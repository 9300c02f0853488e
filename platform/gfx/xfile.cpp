// Reads .x files through assimp and turns its scene back into the file's own terms: left-handed
// coordinates, clockwise faces, row-vector matrices, v running down the texture, one subset per material.
#include "platform/gfx/xfile.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <zlib.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>

#include "platform/gfx/math.h"

namespace platform::gfx {

namespace {

// Largest file the loaders accept; models of the game are far smaller.
constexpr std::size_t MaxFileBytes = 256u << 20;
constexpr double DefaultTicksPerSecond = 4800;

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// "xof " then a four-character version and one of the four encodings.
bool HasXHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 16 || std::memcmp(bytes.data(), "xof ", 4) != 0) return false;
  const char* format = reinterpret_cast<const char*>(bytes.data()) + 8;
  return std::memcmp(format, "txt ", 4) == 0 || std::memcmp(format, "bin ", 4) == 0 ||
         std::memcmp(format, "tzip", 4) == 0 || std::memcmp(format, "bzip", 4) == 0;
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "cannot open " + path);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || std::uint64_t(size) > MaxFileBytes) {
    SetError(error, "file too large or unreadable: " + path);
    return false;
  }
  in.seekg(0);
  out.resize(std::size_t(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
    SetError(error, "cannot read " + path);
    return false;
  }
  return true;
}

// ---- checks before assimp sees a file ----
// assimp's .x reader trusts the counts in a file: a face claiming fifty million corners makes it read
// (zeros past the end of a binary file) fifty million times. So compressed files are unpacked here, and
// every integer that can serve as a count must not exceed the number of values the file holds.

constexpr std::size_t HeaderBytes = 16;

std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

// MSZIP: after the header, the unpacked size (header included), then blocks of (unpacked size, packed size
// with the two "CK" bytes, "CK", raw deflate data); each block may refer back into the one before.
bool Unpack(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& plain, std::string* error) {
  if (bytes.size() < HeaderBytes + 4) return SetError(error, "compressed .x file truncated"), false;
  const std::uint32_t total = Le32(&bytes[HeaderBytes]);
  if (total < HeaderBytes || total > MaxFileBytes)
    return SetError(error, "compressed .x file size out of range"), false;
  plain.assign(bytes.begin(), bytes.begin() + HeaderBytes);
  std::memcpy(plain.data() + 8, std::memcmp(&bytes[8], "bzip", 4) == 0 ? "bin " : "txt ", 4);
  std::size_t at = HeaderBytes + 4;
  std::vector<std::uint8_t> block;
  while (plain.size() < total) {
    if (bytes.size() - at < 6) return SetError(error, "compressed .x file truncated"), false;
    const std::uint32_t unpacked = std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8);
    const std::uint32_t packed = std::uint32_t(bytes[at + 2]) | (std::uint32_t(bytes[at + 3]) << 8);
    if (packed < 2 || bytes[at + 4] != 'C' || bytes[at + 5] != 'K' || packed - 2 > bytes.size() - at - 6) {
      return SetError(error, "compressed .x block damaged"), false;
    }
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return SetError(error, "cannot unpack .x file"), false;
    if (plain.size() > HeaderBytes) {
      const std::size_t history = std::min<std::size_t>(plain.size() - HeaderBytes, 32768);
      inflateSetDictionary(&z, plain.data() + plain.size() - history, uInt(history));
    }
    block.assign(unpacked, 0);
    z.next_in = const_cast<Bytef*>(&bytes[at + 6]);
    z.avail_in = packed - 2;
    z.next_out = block.data();
    z.avail_out = uInt(block.size());
    const int rc = inflate(&z, Z_FINISH);
    const std::size_t produced = block.size() - z.avail_out;
    inflateEnd(&z);
    if ((rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR) || produced != unpacked || unpacked == 0) {
      return SetError(error, "compressed .x block damaged"), false;
    }
    if (plain.size() + produced > total)
      return SetError(error, "compressed .x file longer than it says"), false;
    plain.insert(plain.end(), block.begin(), block.end());
    at += 4 + packed;
  }
  return true;
}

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
constexpr std::size_t MaxBlockNumbers = std::size_t{1} << 22;

// Whether a negative number stands at a place where assimp's reader reads an unsigned integer, by the
// layout of the templates whose integers size what follows. A mesh face of no corners is noted too.
bool NegativeWhereACountIs(const std::string& name, const std::vector<BlockNumber>& n,
                           bool& faceWithoutCorners) {
  const auto negative = [&](std::size_t i) { return i < n.size() && n[i].value < 0; };
  const auto count = [&](std::size_t i) -> std::size_t {
    return i < n.size() && n[i].value > 0 ? static_cast<std::size_t>(std::min(n[i].value, 1e12f)) : 0;
  };
  // Where `floats` floats starting at `at` end: a float written with a decimal comma takes two numbers.
  const auto skipFloats = [&](std::size_t at, std::size_t floats) {
    for (std::size_t k = 0; k < floats && at < n.size(); ++k) at += n[at].joinsNext ? 2 : 1;
    return at;
  };
  if (name == "Mesh" || name == "MeshNormals") {
    // Count, three floats each, count of faces, each face its corner count and corners.
    if (negative(0)) return true;
    std::size_t at = skipFloats(1, 3 * count(0));
    if (at >= n.size()) return false;
    if (negative(at)) return true;
    const std::size_t faces = count(at++);
    for (std::size_t f = 0; f < faces && at < n.size(); ++f) {
      // assimp takes a face of no corners for a polygon, and its triangulation then aborts.
      if (name == "Mesh" && n[at].value == 0) {
        faceWithoutCorners = true;
        return false;
      }
      const std::size_t corners = count(at);
      for (std::size_t i = at; i <= at + corners && i < n.size(); ++i)
        if (negative(i)) return true;
      at += 1 + corners;
    }
    return false;
  }
  if (name == "MeshTextureCoords") return negative(0);
  if (name == "MeshVertexColors") {
    // Count, then each colour's vertex index and four floats.
    if (negative(0)) return true;
    for (std::size_t k = 0, at = 1; k < count(0) && at < n.size(); ++k, at = skipFloats(at + 1, 4))
      if (negative(at)) return true;
    return false;
  }
  if (name == "SkinWeights") {
    for (std::size_t i = 0; i <= count(0) && i < n.size(); ++i)
      if (negative(i)) return true;
    return false;
  }
  if (name == "AnimationKey") {
    // Key type, key count, then each key's time, value count and values.
    if (negative(0) || negative(1)) return true;
    std::size_t at = 2;
    for (std::size_t k = 0; k < count(1) && at < n.size(); ++k) {
      if (negative(at) || negative(at + 1)) return true;
      at = skipFloats(at + 2, count(at + 1));
    }
    return false;
  }
  if (name == "MeshMaterialList" || name == "MeshFaceWraps" || name == "VertexDuplicationIndices" ||
      name == "DeclData" || name == "FVFData") {
    for (std::size_t i = 0; i < n.size(); ++i)
      if (negative(i)) return true;
  }
  return false;
}

// Whether a skin's vertex indices (its weight count, then that many indices) reach past the vertex
// count its mesh opens with.
bool WeightPastTheVertices(const std::vector<BlockNumber>& skin, const std::vector<BlockNumber>& mesh) {
  const float vertices = mesh.empty() ? 0 : mesh[0].value;
  const std::size_t weights =
      skin.empty() || skin[0].value <= 0 ? 0 : static_cast<std::size_t>(std::min(skin[0].value, 1e12f));
  for (std::size_t i = 1; i <= weights && i < skin.size(); ++i)
    if (skin[i].value >= vertices) return true;
  return false;
}

// Templates whose integers are data rather than counts.
bool HoldsRawIntegers(const std::string& name) {
  return name == "AnimTicksPerSecond" || name == "DeclData" || name == "FVFData";
}

// Templates that assimp's reader opens with a quoted string.
bool OpensWithAString(const std::string& name) {
  return name == "SkinWeights" || name == "TextureFilename" || name == "TextureFileName" ||
         name == "NormalmapFilename" || name == "NormalmapFileName";
}

// The objects assimp's reader knows inside an object it knows (the file itself: an empty name); it
// passes over any other as one of a type it does not know.
bool KnownInside(const std::string& parent, const std::string& name) {
  static const std::map<std::string, std::vector<std::string>> Known = {
      {"", {"template", "Frame", "Mesh", "AnimTicksPerSecond", "AnimationSet", "Material"}},
      {"Frame", {"Frame", "FrameTransformMatrix", "Mesh"}},
      {"Mesh",
       {"MeshNormals", "MeshTextureCoords", "MeshVertexColors", "MeshMaterialList", "XSkinMeshHeader",
        "SkinWeights"}},
      {"MeshMaterialList", {"Material"}},
      {"Material", {"TextureFilename", "TextureFileName", "NormalmapFilename", "NormalmapFileName"}},
      {"AnimationSet", {"Animation"}},
      {"Animation", {"AnimationKey"}},
  };
  const auto it = Known.find(parent);
  return it != Known.end() && std::find(it->second.begin(), it->second.end(), name) != it->second.end();
}

// Objects the reader reads as a list of objects, after their numbers if they have any.
bool HoldsObjects(const std::string& name) {
  return name.empty() || name == "Frame" || name == "Mesh" || name == "MeshMaterialList" ||
         name == "Material" || name == "AnimationSet" || name == "Animation";
}

// How assimp's reader reads the numbers a mesh, a material or a material list opens with before its
// objects, one read at a time: an integer, a float, or a separator it takes only if one is there.
class OpeningNumbers {
 public:
  enum class Read { Integer, Float, MaybeSeparator, Done };
  explicit OpeningNumbers(const std::string& type) {
    if (type == "Mesh") {
      type_ = Type::Mesh;
    } else if (type == "Material") {
      type_ = Type::Material;
    } else if (type == "MeshMaterialList") {
      type_ = Type::MaterialList;
    }
    Settle();
  }
  bool Done() const { return want_ == Read::Done; }
  // A number with its separator. A float written with a decimal comma is two numbers here; the second
  // is passed over.
  void Number(double value, bool joinsNext) {
    if (fraction_) {
      fraction_ = false;
      return;
    }
    if (want_ == Read::MaybeSeparator) Advance(0);  // none there
    if (want_ == Read::Done) return;
    fraction_ = want_ == Read::Float && joinsNext;
    Advance(value > 0 ? static_cast<std::uint64_t>(std::min(value, 1e12)) : 0);
  }
  // A separator that no number took for its own.
  void Separator() {
    if (want_ == Read::MaybeSeparator) Advance(0);
  }
  // A word: the reader gives up on the file here unless the numbers are over.
  void Stop() { want_ = Read::Done; }

 private:
  enum class Type { None, Mesh, Material, MaterialList };
  // Takes the read that was wanted (with the count it read) and works out the next one.
  void Advance(std::uint64_t count) {
    switch (type_) {
      case Type::Mesh:
        // Vertex count; three floats and a separator per vertex; face count; per face its corner
        // count, the corners and a separator.
        if (stage_ == 0 || stage_ == 2) {
          left_ = count;
        } else if (stage_ == 1) {
          if (++part_ == 4) part_ = 0, --left_;
        } else if (part_ == 0) {
          corners_ = count, part_ = 1;
        } else if (part_ == 1) {
          --corners_;
        } else {
          part_ = 0, --left_;
        }
        if (stage_ == 0 || stage_ == 2) ++stage_, part_ = 0;
        break;
      case Type::Material:
        ++stage_;
        break;
      case Type::MaterialList:
        // Material count, index count, the indices.
        if (stage_ == 1) left_ = count;
        if (stage_ < 2)
          ++stage_;
        else
          --left_;
        break;
      case Type::None:
        break;
    }
    Settle();
  }
  void Settle() {
    switch (type_) {
      case Type::Mesh:
        if (stage_ == 1 && left_ == 0) stage_ = 2;
        if (stage_ == 0 || stage_ == 2) {
          want_ = Read::Integer;
        } else if (stage_ == 1) {
          want_ = part_ < 3 ? Read::Float : Read::MaybeSeparator;
        } else if (left_ == 0) {
          want_ = Read::Done;
        } else {
          if (part_ == 1 && corners_ == 0) part_ = 2;
          want_ = part_ == 2 ? Read::MaybeSeparator : Read::Integer;
        }
        break;
      case Type::Material: {
        // Diffuse colour and a separator, power, specular and emissive colours each with a separator.
        static constexpr std::string_view Reads = "ffffsffffsfffs";
        want_ = stage_ >= Reads.size() ? Read::Done
                : Reads[stage_] == 'f' ? Read::Float
                                       : Read::MaybeSeparator;
        break;
      }
      case Type::MaterialList:
        want_ = stage_ < 2 || left_ > 0 ? Read::Integer : Read::Done;
        break;
      case Type::None:
        want_ = Read::Done;
        break;
    }
  }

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
  void Word(const std::string& word) {
    if (!blocks_.empty()) blocks_.back().opening.Stop();
    pending_.push_back(word);
    Took();
  }
  // A number with its separator.
  void Number(double value, bool integer, bool joinsNext = false) {
    Took();
    if (InList()) {
      pending_.push_back("0");  // where only objects are read
    } else {
      pending_.clear();
      if (!blocks_.empty()) blocks_.back().opening.Number(value, joinsNext);
    }
    if (blocks_.empty()) return;
    std::vector<BlockNumber>& n = blocks_.back().numbers;
    if (n.size() < MaxBlockNumbers) n.push_back(BlockNumber{static_cast<float>(value), integer, joinsNext});
  }
  // A separator that no number took for its own: a word of its own where only objects are read, except
  // for the semicolons a material list passes over.
  void Separator(char c) {
    Took();
    if (!InList()) {
      if (!blocks_.empty()) blocks_.back().opening.Separator();
      return;
    }
    if (c == ';' && !blocks_.empty() && blocks_.back().name == "MeshMaterialList") return;
    pending_.push_back(std::string(1, c));
  }
  // A quoted string where the block's template opens with one.
  void String() {
    Took();
    pending_.clear();
  }
  bool ExpectsString() const { return atStart_; }
  void Open() {
    atStart_ = false;
    if (!blocks_.empty() && blocks_.back().kind == Kind::Template) return;  // no nesting in a template
    Kind kind = Kind::Unknown;
    const std::string name = pending_.empty() ? std::string() : pending_.front();
    if (InList()) {
      const std::string parent = blocks_.empty() ? std::string() : blocks_.back().name;
      if (pending_.empty()) {
        if (parent != "MeshMaterialList" && parent != "Animation") {
          // The brace is the first word of an object of no known type, which opens at the next one.
          pending_.push_back("{");
          return;
        }
        kind = Kind::Reference;
      } else if (KnownInside(parent, name)) {
        kind = name == "template" ? Kind::Template : Kind::Known;
      }
      // A material, or a reference to one by name, in a material list.
      if (parent == "MeshMaterialList" &&
          (kind == Kind::Reference || (kind == Kind::Known && name == "Material")))
        ++blocks_.back().materials;
    } else if (!blocks_.empty() && blocks_.back().name == "MeshMaterialList" &&
               (name == "Material" || name.empty())) {
      ++blocks_.back().materials;  // inside a material list the reader does not know: judged by the name
    }
    blocks_.push_back(Block{name, kind, {}, 0, 0, false, OpeningNumbers(kind == Kind::Known ? name : "")});
    pending_.clear();
    atStart_ = kind == Kind::Known && OpensWithAString(name);
  }
  void Close(NumberScan& scan) {
    atStart_ = false;
    if (InList() && !pending_.empty()) return;  // read on to the brace that opens the pending object
    if (!blocks_.empty() && blocks_.back().kind == Kind::Reference && !blocks_.back().named) {
      blocks_.back().named = true;  // a reference's name may be a closing brace
      return;
    }
    if (!blocks_.empty()) {
      const Block& block = blocks_.back();
      if (block.name == "MeshMaterialList" && block.materials == 0) scan.emptyMaterialList = true;
      bool faceWithoutCorners = false;
      if (scan.negativeCountIn.empty() &&
          NegativeWhereACountIs(block.name, block.numbers, faceWithoutCorners))
        scan.negativeCountIn = block.name;
      scan.faceWithoutCorners |= faceWithoutCorners;
      // A skin the reader knows sits right inside the mesh it weights.
      if (block.kind == Kind::Known && block.name == "SkinWeights" && blocks_.size() >= 2 &&
          WeightPastTheVertices(block.numbers, blocks_[blocks_.size() - 2].numbers))
        scan.weightPastTheVertices = true;
      blocks_.pop_back();
    }
    pending_.clear();
  }
  // Blocks left open at the end of the file are judged as if closed there: assimp's reader allocates
  // for a count long before it finds the end missing.
  void Finish(NumberScan& scan) {
    pending_.clear();
    while (!blocks_.empty()) {
      blocks_.back().named = true;
      Close(scan);
      pending_.clear();
    }
  }
  void Integer(std::uint64_t value, NumberScan& scan) {
    ++scan.numbers;
    if (blocks_.empty()) return;
    Block& block = blocks_.back();
    // Animation keys: the key kind and key count are counts; times and values are not.
    const std::uint32_t index = block.seen++;
    if (HoldsRawIntegers(block.name) || (block.name == "AnimationKey" && index >= 2)) return;
    scan.integers.emplace_back(value, block.name);
  }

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
  void Took() {
    atStart_ = false;
    if (!blocks_.empty() && blocks_.back().kind == Kind::Reference) blocks_.back().named = true;
  }
  // Whether the reader reads a list of objects here, past the block's own numbers.
  bool InList() const {
    if (blocks_.empty()) return true;
    const Block& block = blocks_.back();
    return block.kind == Kind::Known && HoldsObjects(block.name) && block.opening.Done();
  }

  std::vector<Block> blocks_;
  std::vector<std::string> pending_;  // the words since the last item ended
  bool atStart_ = false;              // at the start of a block that opens with a string
};

// How many characters at the start of `word` assimp's float reader takes for a number: a sign, then
// "nan", "inf" or "infinity" in any case, or digits, a point and digits (at least one digit in all) and
// an exponent. Zero when it takes none.
std::size_t NumberLength(std::string_view word) {
  std::size_t i = 0;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) ++i;
  const auto named = [&](std::string_view name) {
    return word.size() - i >= name.size() &&
           std::equal(name.begin(), name.end(), word.begin() + std::ptrdiff_t(i),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  };
  if (named("nan")) return i + 3;
  if (named("infinity")) return i + 8;
  if (named("inf")) return i + 3;
  std::size_t digits = 0;
  while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]))) ++i, ++digits;
  if (i < word.size() && word[i] == '.') {
    ++i;
    while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
    ++i;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) ++i;
    while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]))) ++i;
  }
  return i;
}

// Reads a text file as assimp's reader splits it: whitespace and the characters ;,{} end a word, a
// comment starts with # or // where a word could start, a number is a whole word (the reader wants a
// separator right after every number it reads), and quotes are ordinary characters except for the
// string a few templates open with. The reader passes over the rest of the header's line.
void ScanText(std::span<const std::uint8_t> b, NumberScan& scan) {
  BlockNames blocks;
  std::size_t at = HeaderBytes;
  while (at < b.size() && b[at] != '\n' && b[at] != '\r') ++at;
  ++at;
  const auto isDelimiter = [](std::uint8_t c) { return c == ';' || c == ',' || c == '{' || c == '}'; };
  // Whitespace and comments, as the reader skips them before every word.
  const auto skipSpace = [&] {
    while (at < b.size()) {
      if (std::isspace(b[at])) {
        ++at;
      } else if (b[at] == '#' || (b[at] == '/' && at + 1 < b.size() && b[at + 1] == '/')) {
        while (at < b.size() && b[at] != '\n') ++at;
      } else {
        break;
      }
    }
  };
  for (skipSpace(); at < b.size(); skipSpace()) {
    const std::uint8_t c = b[at];
    if (c == '{' || c == '}' || c == ';' || c == ',') {
      if (c == '{') blocks.Open();
      if (c == '}') blocks.Close(scan);
      if (c == ';' || c == ',') blocks.Separator(static_cast<char>(c));
      ++at;
      continue;
    }
    if (c == '"' && blocks.ExpectsString()) {
      // The string runs to the next quote, on whatever line, and a ';' must follow at once; otherwise the
      // reader gives up on the file, and the quote is read on as part of a word.
      const std::size_t close =
          std::size_t(std::find(b.begin() + std::ptrdiff_t(at) + 1, b.end(), '"') - b.begin());
      if (close + 1 < b.size() && b[close + 1] == ';') {
        if (std::any_of(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(close),
                        [](std::uint8_t x) { return x == '{' || x == '}'; }))
          scan.braceInString = true;
        blocks.String();
        at = close + 2;
        continue;
      }
    }
    std::size_t end = at;
    while (end < b.size() && !std::isspace(b[end]) && !isDelimiter(b[end])) ++end;
    const std::string_view word(reinterpret_cast<const char*>(&b[at]), end - at);
    // Values some exporters write for a float that is not a number; the reader takes them for zero, and
    // skips one character more after "1.#IND00", which must not be a brace.
    const bool undefined = word == "-1.#IND00" || word == "1.#IND00" || word == "1.#QNAN0";
    const std::size_t length = undefined ? word.size() : NumberLength(word);
    if (length == 0 || length < word.size()) {
      const std::string_view rest = word.substr(length);
      if (length > 0 && (rest[0] == '#' || rest.substr(0, 2) == "//")) scan.numberIntoComment = true;
      blocks.Word(std::string(word));
      at = end;
      continue;
    }
    if (word == "1.#IND00" && end < b.size() && (b[end] == '{' || b[end] == '}'))
      scan.numberIntoComment = true;
    // Digits only, right before a comma and a digit: one float with a decimal comma where floats are read.
    const bool joinsNext = std::isdigit(static_cast<unsigned char>(word.back())) &&
                           word.find_first_of(".eE") == std::string_view::npos && end + 1 < b.size() &&
                           b[end] == ',' && std::isdigit(b[end + 1]);
    at = end;
    skipSpace();
    if (at >= b.size() || (b[at] != ';' && b[at] != ',')) {
      // Without a separator the reader fails where it wants a number, so this can only be a name.
      blocks.Word(std::string(word));
      continue;
    }
    ++at;
    const bool integer =
        !undefined && std::all_of(word.begin() + (word[0] == '-' || word[0] == '+'), word.end(),
                                  [](char x) { return std::isdigit(static_cast<unsigned char>(x)); });
    const std::string number(undefined ? std::string_view("0") : word.substr(0, 64));
    blocks.Number(std::strtod(number.c_str(), nullptr), integer, joinsNext);
    if (integer && word[0] != '-') {
      std::uint64_t value = 0;
      for (std::size_t i = (word[0] == '+' ? 1 : 0); i < word.size() && value < (1ull << 40); ++i) {
        value = value * 10 + std::uint64_t(word[i] - '0');
      }
      blocks.Integer(value, scan);
    } else {
      // Floats, and negative integers, which the reader turns into counts too large to allocate.
      ++scan.numbers;
    }
  }
  blocks.Finish(scan);
}

void ScanBinary(std::span<const std::uint8_t> b, NumberScan& scan) {
  const bool doubles = std::memcmp(&b[12], "0064", 4) == 0;
  BlockNames blocks;
  std::size_t at = HeaderBytes;
  auto need = [&](std::uint64_t n) { return n <= b.size() - at; };
  while (at < b.size()) {
    if (!need(2)) return void(scan.ok = false);
    const std::uint32_t token = std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8);
    at += 2;
    switch (token) {
      case 1:    // name
      case 2: {  // string, then its terminator
        if (!need(4)) return void(scan.ok = false);
        const std::uint32_t length = Le32(&b[at]);
        at += 4;
        if (!need(std::uint64_t(length) + (token == 2 ? 2 : 0))) return void(scan.ok = false);
        if (token == 1) blocks.Word(std::string(reinterpret_cast<const char*>(&b[at]), length));
        at += length + (token == 2 ? 2 : 0);
        break;
      }
      case 3:  // one integer
        if (!need(4)) return void(scan.ok = false);
        blocks.Number(Le32(&b[at]), true);
        blocks.Integer(Le32(&b[at]), scan);
        at += 4;
        break;
      case 5:  // GUID
        if (!need(16)) return void(scan.ok = false);
        at += 16;
        break;
      case 6:    // integer list
      case 7: {  // float list
        if (!need(4)) return void(scan.ok = false);
        const std::uint32_t count = Le32(&b[at]);
        at += 4;
        const std::uint64_t size = std::uint64_t(count) * (token == 6 ? 4 : (doubles ? 8 : 4));
        if (!need(size)) return void(scan.ok = false);
        if (token == 6) {
          for (std::uint32_t i = 0; i < count; ++i) {
            blocks.Number(Le32(&b[at + 4 * std::size_t(i)]), true);
            blocks.Integer(Le32(&b[at + 4 * std::size_t(i)]), scan);
          }
        } else {
          scan.numbers += count;
        }
        at += std::size_t(size);
        break;
      }
      case 10:
        blocks.Open();
        break;
      case 11:
        blocks.Close(scan);
        break;
      default:
        // Punctuation and the words of template definitions carry no data.
        if (!((token >= 12 && token <= 20) || (token >= 31 && token <= 53))) return void(scan.ok = false);
        break;
    }
  }
}

bool CountsArePlausible(std::span<const std::uint8_t> plain, std::string* error) {
  NumberScan scan;
  if (std::memcmp(&plain[8], "bin ", 4) == 0) {
    ScanBinary(plain, scan);
  } else {
    scan.floor = 1u << 20;
    ScanText(plain, scan);
  }
  if (!scan.ok) return SetError(error, "damaged .x token stream"), false;
  if (scan.numberIntoComment) return SetError(error, "a number that runs into a comment mark"), false;
  if (scan.braceInString) return SetError(error, "a brace inside a quoted string"), false;
  if (scan.emptyMaterialList) return SetError(error, "a material list that holds no material"), false;
  if (scan.faceWithoutCorners) return SetError(error, "a mesh face without corners"), false;
  if (scan.weightPastTheVertices)
    return SetError(error, "a skin weight for a vertex the mesh does not have"), false;
  if (!scan.negativeCountIn.empty())
    return SetError(error, "a negative count or index in " + scan.negativeCountIn), false;
  const std::uint64_t limit = std::max(scan.numbers + 16, scan.floor);
  for (const auto& [value, name] : scan.integers) {
    if (value > limit) {
      SetError(error,
               "implausible count " + std::to_string(value) + " in " + (name.empty() ? "a reference" : name));
      return false;
    }
  }
  return true;
}

// ---- nesting ----
// assimp's .x reader descends once per nested frame, so a file nested some ten thousand levels deep runs
// it out of stack. The depth is measured over the tokens as that reader splits them (whitespace and the
// characters ;,{} end a token, comments start only where a token could), erring on the deep side where
// the two could disagree: braces inside a quoted string count as openings and never as closings, and a
// closing brace right after an object keyword is taken as that object's name, as the reader would take it.

constexpr int MaxNesting = 256;

bool IsObjectKeyword(std::string_view word) {
  static constexpr std::string_view Keywords[] = {"template",
                                                  "Frame",
                                                  "FrameTransformMatrix",
                                                  "Mesh",
                                                  "MeshNormals",
                                                  "MeshTextureCoords",
                                                  "MeshVertexColors",
                                                  "MeshMaterialList",
                                                  "Material",
                                                  "SkinWeights",
                                                  "XSkinMeshHeader",
                                                  "AnimationSet",
                                                  "Animation",
                                                  "AnimationKey",
                                                  "AnimationOptions",
                                                  "AnimTicksPerSecond",
                                                  "TextureFilename",
                                                  "TextureFileName",
                                                  "NormalmapFilename",
                                                  "NormalmapFileName",
                                                  "VertexDuplicationIndices",
                                                  "DeclData",
                                                  "FVFData"};
  return std::find(std::begin(Keywords), std::end(Keywords), word) != std::end(Keywords);
}

bool NestingIsBounded(std::span<const std::uint8_t> b, std::string* error) {
  auto isDelimiter = [](std::uint8_t c) { return c == ';' || c == ',' || c == '{' || c == '}'; };
  int depth = 0;
  bool afterKeyword = false;
  auto open = [&](int levels) {
    depth += levels;
    return depth <= MaxNesting;
  };
  std::size_t at = HeaderBytes;
  while (at < b.size()) {
    const std::uint8_t c = b[at];
    if (std::isspace(c)) {
      ++at;
      continue;
    }
    if (c == '#' || (c == '/' && at + 1 < b.size() && b[at + 1] == '/')) {
      while (at < b.size() && b[at] != '\n') ++at;
      continue;
    }
    bool ok = true;
    if (c == '"') {
      const auto close = std::find(b.begin() + std::ptrdiff_t(at) + 1, b.end(), std::uint8_t('"'));
      const std::size_t end = std::size_t(close - b.begin());
      if (end + 1 < b.size() && b[end + 1] == ';') {
        ok = open(int(std::count(b.begin() + at, b.begin() + end, '{')));
        afterKeyword = false;
        at = end + 2;
        if (!ok) break;
        continue;
      }
    }
    if (c == '{') {
      ok = open(1);
      afterKeyword = false;
      ++at;
    } else if (c == '}') {
      if (!afterKeyword) depth = std::max(0, depth - 1);
      afterKeyword = false;
      ++at;
    } else if (isDelimiter(c)) {
      afterKeyword = false;
      ++at;
    } else {
      const std::size_t start = at;
      while (at < b.size() && !std::isspace(b[at]) && !isDelimiter(b[at])) ++at;
      afterKeyword = IsObjectKeyword(std::string_view(reinterpret_cast<const char*>(&b[start]), at - start));
    }
    if (!ok) break;
  }
  if (depth > MaxNesting) {
    SetError(error, "objects nested deeper than " + std::to_string(MaxNesting) + " levels");
    return false;
  }
  return true;
}

// ---- the binary form as text ----
// assimp's binary reader takes any two bytes before a number as its type and reads past the end as
// zeros, so a binary stream can make it read a count from bytes a token walk sees as something else.
// Binary files are therefore rewritten here as text (token for token, templates left out) and given to
// the text reader, which stops at the first thing that is not a number where one is due; the checks on
// text then hold for both forms.

std::string TextName(const std::uint8_t* p, std::size_t length) {
  std::string name;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = char(p[i]);
    name += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ? c : '_';
  }
  return name.empty() ? "_" : name;
}

std::string TextString(const std::uint8_t* p, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = char(p[i]);
    text += c == '"' || c == '{' || c == '}' || c == '\n' || c == '\r' || c == '\0' ? '_' : c;
  }
  return text;
}

void AppendNumber(std::string& out, double value, bool integer) {
  char text[40];
  if (integer) {
    std::snprintf(text, sizeof text, "%.0f;", value);
  } else {
    std::snprintf(text, sizeof text, "%.9g;", std::isfinite(value) ? value : 0.0);
  }
  out += text;
}

// The separators the text reader insists on beyond the one after each number: an extra ';' closes a
// transformation matrix and a skin's offset matrix, and two close every animation key.
class TextSeparators {
 public:
  void Open(const std::string& name) { blocks_.push_back({name, 0, 2}); }
  std::string Close() {
    std::string extra;
    if (!blocks_.empty()) {
      const std::string& name = blocks_.back().name;
      if (name == "FrameTransformMatrix" || name == "SkinWeights") extra = ";";
      blocks_.pop_back();
    }
    return extra;
  }
  // Called after each number is written; returns what must follow it.
  std::string AfterNumber(double value) {
    if (blocks_.empty() || blocks_.back().name != "AnimationKey") return {};
    Block& key = blocks_.back();
    const std::uint64_t index = key.numbers++;
    if (index < 2) return {};  // key type and key count
    // Each key: time, value count n, n values.
    const std::uint64_t inKey = index - key.keyStart;
    if (inKey == 1) key.keyValues = value >= 0 && value < 1e6 ? std::uint64_t(value) : 0;
    if (inKey >= 1 && inKey == 1 + key.keyValues) {
      key.keyStart = key.numbers;
      return ";;";
    }
    return {};
  }

 private:
  struct Block {
    std::string name;
    std::uint64_t numbers;
    std::uint64_t keyStart;
    std::uint64_t keyValues = 0;
  };
  std::vector<Block> blocks_;
};

bool BinaryToText(std::span<const std::uint8_t> b, std::string& out, std::string* error) {
  const bool doubles = std::memcmp(&b[12], "0064", 4) == 0;
  out = "xof 0303txt 0032\n";
  TextSeparators separators;
  std::string pendingName;
  int templateDepth = 0;  // inside a template definition, which the text reader does not need
  std::size_t at = HeaderBytes;
  auto damaged = [&] { return SetError(error, "damaged .x token stream"), false; };
  auto need = [&](std::uint64_t n) { return n <= b.size() - at; };
  auto number = [&](double value, bool integer) {
    if (templateDepth > 0) return;
    AppendNumber(out, value, integer);
    out += separators.AfterNumber(value);
    out += ' ';
  };
  while (at < b.size()) {
    if (!need(2)) return damaged();
    // Numbers take a few times more room as text; the text is held to the same size as any file.
    if (out.size() > MaxFileBytes) return SetError(error, "file too large"), false;
    const std::uint32_t token = std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8);
    at += 2;
    switch (token) {
      case 1:
      case 2: {
        if (!need(4)) return damaged();
        const std::uint32_t length = Le32(&b[at]);
        at += 4;
        if (!need(std::uint64_t(length) + (token == 2 ? 2 : 0))) return damaged();
        if (templateDepth == 0) {
          if (token == 1) {
            pendingName = TextName(&b[at], length);
            out += pendingName + ' ';
          } else {
            out += '"' + TextString(&b[at], length) + "\";\n";
          }
        }
        at += length + (token == 2 ? 2 : 0);
        break;
      }
      case 3:
        if (!need(4)) return damaged();
        number(Le32(&b[at]), true);
        at += 4;
        break;
      case 5:
        if (!need(16)) return damaged();
        at += 16;
        break;
      case 6:
      case 7: {
        if (!need(4)) return damaged();
        const std::uint32_t count = Le32(&b[at]);
        at += 4;
        const std::size_t width = token == 6 ? 4 : (doubles ? 8 : 4);
        if (!need(std::uint64_t(count) * width)) return damaged();
        for (std::uint32_t i = 0; i < count; ++i, at += width) {
          if (out.size() > MaxFileBytes) return SetError(error, "file too large"), false;
          if (token == 6) {
            number(Le32(&b[at]), true);
          } else if (doubles) {
            double d;
            std::memcpy(&d, &b[at], 8);
            number(d, false);
          } else {
            float f;
            std::memcpy(&f, &b[at], 4);
            number(f, false);
          }
        }
        out += '\n';
        break;
      }
      case 10:
        if (templateDepth > 0) {
          ++templateDepth;
        } else {
          separators.Open(pendingName);
          out += "{\n";
        }
        pendingName.clear();
        break;
      case 11:
        if (templateDepth > 0) {
          --templateDepth;
        } else {
          out += separators.Close() + "}\n";
        }
        pendingName.clear();
        break;
      case 31:  // a template definition: skipped up to its closing brace
        if (templateDepth == 0) {
          templateDepth = 1;
          // Its name and opening brace follow; the brace must not count twice.
          while (at + 2 <= b.size() && !(b[at] == 10 && b[at + 1] == 0)) {
            const std::uint32_t inner = std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8);
            if (inner != 1) return damaged();
            at += 2;
            if (!need(4) || !need(4 + std::uint64_t(Le32(&b[at])))) return damaged();
            at += 4 + Le32(&b[at]);
          }
          if (at + 2 > b.size()) return damaged();
          at += 2;
        }
        break;
      default:
        // Punctuation and the words of template definitions carry no data.
        if (!((token >= 12 && token <= 20) || (token >= 32 && token <= 53))) return damaged();
        break;
    }
  }
  return true;
}

// assimp's importer undoes the file's handedness, winding and texture orientation; converting back
// (the three steps are their own inverses) gives the file's own space.
constexpr unsigned ImportFlags = aiProcess_ConvertToLeftHanded | aiProcess_Triangulate |
                                 aiProcess_JoinIdenticalVertices | aiProcess_ValidateDataStructure;

const aiScene* ImportScene(Assimp::Importer& importer, std::span<const std::uint8_t> bytes,
                           std::string* error) {
  std::string checked;
  if (Failed(CheckXFile(bytes, checked, error))) return nullptr;
  const aiScene* scene = importer.ReadFileFromMemory(checked.data(), checked.size(), ImportFlags, "x");
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    SetError(error, std::string("unreadable .x file: ") + importer.GetErrorString());
    return nullptr;
  }
  return scene;
}

// assimp stores matrices for column vectors; ours take row vectors.
Matrix ToMatrix(const aiMatrix4x4& a) {
  Matrix m;
  const float* src = &a.a1;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[c][r] = src[r * 4 + c];
  return m;
}

// assimp adds a grey material to files that have none; unlike the file's own, it carries no name at all.
bool IsStandInMaterial(const aiMaterial* material) {
  aiString name;
  return material->Get(AI_MATKEY_NAME, name) != AI_SUCCESS;
}

bool SceneHasOwnMaterials(const aiScene* scene) {
  return !(scene->mNumMaterials == 1 && IsStandInMaterial(scene->mMaterials[0]));
}

MeshMaterial ToMaterial(const aiMaterial* material) {
  MeshMaterial m;
  aiColor4D c;
  if (material->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS) m.diffuse = {c.r, c.g, c.b, c.a};
  aiColor3D c3;
  if (material->Get(AI_MATKEY_COLOR_SPECULAR, c3) == AI_SUCCESS) m.specular = {c3.r, c3.g, c3.b, 1};
  if (material->Get(AI_MATKEY_COLOR_EMISSIVE, c3) == AI_SUCCESS) m.emissive = {c3.r, c3.g, c3.b, 1};
  float power = 0;
  if (material->Get(AI_MATKEY_SHININESS, power) == AI_SUCCESS) m.power = power;
  // The file names one texture per material; assimp files some names under other kinds by their suffix.
  for (aiTextureType type :
       {aiTextureType_DIFFUSE, aiTextureType_NORMALS, aiTextureType_HEIGHT, aiTextureType_SPECULAR,
        aiTextureType_LIGHTMAP, aiTextureType_SHININESS, aiTextureType_UNKNOWN}) {
    aiString path;
    if (material->GetTextureCount(type) > 0 && material->GetTexture(type, 0, &path) == AI_SUCCESS) {
      m.textureFilename = path.C_Str();
      break;
    }
  }
  return m;
}

struct MeshFormat {
  bool normals = false, colours = false, texCoords = false;
  std::uint32_t Fvf() const {
    return FvfXyz | (normals ? FvfNormal : 0) | (colours ? FvfDiffuse : 0) | (texCoords ? FvfTex1 : 0);
  }
  void Include(const aiMesh* mesh) {
    normals |= mesh->HasNormals();
    colours |= mesh->HasVertexColors(0);
    texCoords |= mesh->HasTextureCoords(0);
  }
};

std::uint32_t PackColour(const aiColor4D& c) {
  auto channel = [](float f) { return unsigned(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
  return MakeArgb(channel(c.a), channel(c.r), channel(c.g), channel(c.b));
}

// Appends one assimp mesh's triangles; positions and normals go through `transform` when given.
// Returns the first vertex number it used.
std::uint32_t AppendMesh(MeshData& out, const aiMesh* mesh, std::uint32_t attribute,
                         const Matrix* transform) {
  const VertexLayout layout = DescribeFvf(out.fvf);
  const std::uint32_t base = out.VertexCount();
  out.ResizeVertices(base + mesh->mNumVertices);
  Matrix normalMatrix;
  if (transform) {
    Matrix inverse;
    normalMatrix = MatrixInverse(*transform, inverse) ? MatrixTranspose(inverse) : *transform;
  }
  for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
    const std::uint32_t v = base + i;
    Vec3 p{mesh->mVertices[i].x, mesh->mVertices[i].y, mesh->mVertices[i].z};
    if (transform) p = Vec3TransformCoord(p, *transform);
    out.SetPosition(v, p);
    if (mesh->HasNormals()) {
      Vec3 n{mesh->mNormals[i].x, mesh->mNormals[i].y, mesh->mNormals[i].z};
      if (transform) n = Vec3Normalize(Vec3TransformNormal(n, normalMatrix));
      out.SetNormal(v, n);
    }
    if (layout.diffuse >= 0) {
      const std::uint32_t colour = mesh->HasVertexColors(0) ? PackColour(mesh->mColors[0][i]) : 0xFFFFFFFFu;
      std::memcpy(&out.vertices[std::size_t(v) * out.stride + layout.diffuse], &colour, 4);
    }
    if (mesh->HasTextureCoords(0))
      out.SetTexCoord(v, {mesh->mTextureCoords[0][i].x, mesh->mTextureCoords[0][i].y});
  }
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    const aiFace& face = mesh->mFaces[f];
    if (face.mNumIndices != 3) continue;  // points and lines are not drawn
    bool inRange = true;
    for (int c = 0; c < 3; ++c) inRange &= face.mIndices[c] < mesh->mNumVertices;
    if (!inRange) continue;
    for (int c = 0; c < 3; ++c) out.indices.push_back(base + face.mIndices[c]);
    out.attributes.push_back(attribute);
  }
  return base;
}

void FlattenNode(const aiScene* scene, const aiNode* node, const Matrix& parent, MeshData& out, int depth) {
  if (depth > MaxNesting) return;  // deeper files are refused before the import
  const Matrix global = MatrixMultiply(ToMatrix(node->mTransformation), parent);
  const bool identity = MatrixIsIdentity(global);
  for (unsigned i = 0; i < node->mNumMeshes; ++i) {
    if (node->mMeshes[i] >= scene->mNumMeshes) continue;
    const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
    AppendMesh(out, mesh, mesh->mMaterialIndex, identity ? nullptr : &global);
  }
  for (unsigned i = 0; i < node->mNumChildren; ++i)
    FlattenNode(scene, node->mChildren[i], global, out, depth + 1);
}

void VisitMeshes(const aiScene* scene, const aiNode* node, MeshFormat& format, int depth) {
  if (depth > MaxNesting) return;
  for (unsigned i = 0; i < node->mNumMeshes; ++i) {
    if (node->mMeshes[i] < scene->mNumMeshes) format.Include(scene->mMeshes[node->mMeshes[i]]);
  }
  for (unsigned i = 0; i < node->mNumChildren; ++i) VisitMeshes(scene, node->mChildren[i], format, depth + 1);
}

}  // namespace

HRESULT CheckXFile(std::span<const std::uint8_t> bytes, std::string& text, std::string* error) {
  text.clear();
  if (bytes.size() > MaxFileBytes) {
    SetError(error, "file too large");
    return E_FAIL;
  }
  if (!HasXHeader(bytes)) {
    SetError(error, "not a .x file");
    return E_FAIL;
  }
  std::vector<std::uint8_t> unpacked;
  if (std::memcmp(&bytes[8], "tzip", 4) == 0 || std::memcmp(&bytes[8], "bzip", 4) == 0) {
    if (!Unpack(bytes, unpacked, error)) return E_FAIL;
    bytes = unpacked;
  }
  if (!CountsArePlausible(bytes, error)) return E_FAIL;
  if (std::memcmp(&bytes[8], "bin ", 4) == 0) {
    if (!BinaryToText(bytes, text, error)) {
      text.clear();  // nothing of a file given up on part way is left to import
      return E_FAIL;
    }
  } else {
    text.assign(bytes.begin(), bytes.end());
  }
  const std::span<const std::uint8_t> plain(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (!CountsArePlausible(plain, error) || !NestingIsBounded(plain, error)) {
    text.clear();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT LoadMeshFromXMemory(std::span<const std::uint8_t> bytes, XMesh& out, std::string* error) {
  Assimp::Importer importer;
  const aiScene* scene = ImportScene(importer, bytes, error);
  if (!scene) return E_FAIL;
  MeshFormat format;
  VisitMeshes(scene, scene->mRootNode, format, 0);
  XMesh result;
  result.mesh.Reset(format.Fvf());
  FlattenNode(scene, scene->mRootNode, MatrixIdentity(), result.mesh, 0);
  if (result.mesh.FaceCount() == 0) {
    SetError(error, "the file holds no triangles");
    return E_FAIL;
  }
  if (SceneHasOwnMaterials(scene)) {
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
      result.materials.push_back(ToMaterial(scene->mMaterials[i]));
  } else {
    result.materials.push_back(MeshMaterial{});
  }
  for (std::uint32_t& a : result.mesh.attributes)
    a = std::min<std::uint32_t>(a, std::uint32_t(result.materials.size() - 1));
  result.mesh.use32BitIndices = result.mesh.VertexCount() > 0xFFFF;
  SortFacesByAttribute(result.mesh);
  std::string why;
  if (!IsValidMesh(result.mesh, &why)) {
    SetError(error, "inconsistent mesh: " + why);
    return E_FAIL;
  }
  out = std::move(result);
  return S_OK;
}

HRESULT LoadMeshFromX(const std::string& path, XMesh& out, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, error)) return E_FAIL;
  return LoadMeshFromXMemory(bytes, out, error);
}

// ---- hierarchy ----

std::uint32_t SkinInfo::MaxVertexInfluences(std::uint32_t vertexCount) const {
  std::vector<std::uint32_t> count(vertexCount, 0);
  std::uint32_t most = 0;
  for (const SkinBone& bone : bones) {
    for (std::size_t i = 0; i < bone.vertices.size(); ++i) {
      if (bone.vertices[i] < vertexCount && bone.weights[i] != 0)
        most = std::max(most, ++count[bone.vertices[i]]);
    }
  }
  return most;
}

HRESULT PlainHierarchyAllocator::CreateFrame(const std::string& name, Frame** out) {
  if (!out) return E_POINTER;
  auto frame = std::make_unique<Frame>();
  frame->name = name;
  *out = frame.release();
  return S_OK;
}

HRESULT PlainHierarchyAllocator::CreateMeshContainer(std::unique_ptr<MeshContainer> loaded,
                                                     MeshContainer** out) {
  if (!out || !loaded) return E_POINTER;
  *out = loaded.release();
  return S_OK;
}

HRESULT PlainHierarchyAllocator::DestroyFrame(Frame* frame) {
  delete frame;
  return S_OK;
}

HRESULT PlainHierarchyAllocator::DestroyMeshContainer(MeshContainer* container) {
  delete container;
  return S_OK;
}

namespace {

// Builds one container from all of a node's meshes (assimp splits a mesh by material).
std::unique_ptr<MeshContainer> BuildContainer(const aiScene* scene, const aiNode* node, bool ownMaterials) {
  MeshFormat format;
  std::vector<unsigned> materialIndices;
  std::vector<const aiMesh*> meshes;
  for (unsigned i = 0; i < node->mNumMeshes; ++i) {
    if (node->mMeshes[i] >= scene->mNumMeshes) continue;
    const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
    meshes.push_back(mesh);
    format.Include(mesh);
    materialIndices.push_back(mesh->mMaterialIndex);
  }
  std::sort(materialIndices.begin(), materialIndices.end());
  materialIndices.erase(std::unique(materialIndices.begin(), materialIndices.end()), materialIndices.end());

  auto container = std::make_unique<MeshContainer>();
  container->name = meshes.front()->mName.C_Str();
  container->mesh.Reset(format.Fvf());
  if (ownMaterials) {
    for (unsigned index : materialIndices) {
      container->materials.push_back(index < scene->mNumMaterials ? ToMaterial(scene->mMaterials[index])
                                                                  : MeshMaterial{});
    }
  }
  std::map<std::string, std::size_t> boneByName;
  auto skin = std::make_unique<SkinInfo>();
  for (const aiMesh* mesh : meshes) {
    const std::uint32_t subset =
        ownMaterials ? std::uint32_t(std::lower_bound(materialIndices.begin(), materialIndices.end(),
                                                      mesh->mMaterialIndex) -
                                     materialIndices.begin())
                     : 0;
    const std::uint32_t base = AppendMesh(container->mesh, mesh, subset, nullptr);
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
      const aiBone* bone = mesh->mBones[b];
      auto [it, added] = boneByName.try_emplace(bone->mName.C_Str(), skin->bones.size());
      if (added) {
        skin->bones.push_back(SkinBone{bone->mName.C_Str(), ToMatrix(bone->mOffsetMatrix), {}, {}});
      }
      SkinBone& target = skin->bones[it->second];
      for (unsigned w = 0; w < bone->mNumWeights; ++w) {
        if (bone->mWeights[w].mVertexId >= mesh->mNumVertices) continue;
        target.vertices.push_back(base + bone->mWeights[w].mVertexId);
        target.weights.push_back(bone->mWeights[w].mWeight);
      }
    }
  }
  container->mesh.use32BitIndices = container->mesh.VertexCount() > 0xFFFF;
  std::vector<std::uint32_t> vertexRemap;
  SortFacesByAttribute(container->mesh, nullptr, &vertexRemap);
  if (!skin->bones.empty()) {
    std::vector<std::uint32_t> newOf(vertexRemap.size());
    for (std::uint32_t n = 0; n < vertexRemap.size(); ++n) newOf[vertexRemap[n]] = n;
    for (SkinBone& bone : skin->bones) {
      for (std::uint32_t& v : bone.vertices) v = newOf[v];
    }
    container->skinInfo = std::move(skin);
  }
  container->adjacency = GenerateAdjacency(container->mesh, 0.0f);
  return container;
}

struct HierarchyBuilder {
  const aiScene* scene;
  HierarchyAllocator& allocator;
  bool ownMaterials;
  std::string error;

  // Returns the new frame (with its children) or null after a failure, having freed what it made.
  Frame* Build(const aiNode* node, int depth) {
    if (depth > MaxNesting) {
      error = "frames nested too deeply";
      return nullptr;
    }
    Frame* frame = nullptr;
    if (Failed(allocator.CreateFrame(node->mName.C_Str(), &frame)) || !frame) {
      error = "the allocator refused a frame";
      return nullptr;
    }
    frame->transformation = ToMatrix(node->mTransformation);
    if (node->mNumMeshes > 0) {
      std::unique_ptr<MeshContainer> loaded = BuildContainer(scene, node, ownMaterials);
      MeshContainer* container = nullptr;
      if (Failed(allocator.CreateMeshContainer(std::move(loaded), &container)) || !container) {
        error = "the allocator refused a mesh container";
        DestroyFrameHierarchy(frame, allocator);
        return nullptr;
      }
      frame->meshContainer = container;
    }
    Frame** link = &frame->firstChild;
    for (unsigned i = 0; i < node->mNumChildren; ++i) {
      Frame* child = Build(node->mChildren[i], depth + 1);
      if (!child) {
        DestroyFrameHierarchy(frame, allocator);
        return nullptr;
      }
      *link = child;
      link = &child->sibling;
    }
    return frame;
  }
};

AnimationSet ToAnimationSet(const aiAnimation* animation) {
  AnimationSet set;
  set.name = animation->mName.C_Str();
  set.ticksPerSecond = animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : DefaultTicksPerSecond;
  set.periodTicks = std::isfinite(animation->mDuration) ? std::max(0.0, animation->mDuration) : 0.0;
  for (unsigned c = 0; c < animation->mNumChannels; ++c) {
    const aiNodeAnim* channel = animation->mChannels[c];
    FrameAnimation a;
    a.frameName = channel->mNodeName.C_Str();
    for (unsigned k = 0; k < channel->mNumScalingKeys; ++k) {
      const aiVectorKey& key = channel->mScalingKeys[k];
      a.scaleKeys.push_back({key.mTime, {key.mValue.x, key.mValue.y, key.mValue.z}});
    }
    for (unsigned k = 0; k < channel->mNumRotationKeys; ++k) {
      const aiQuatKey& key = channel->mRotationKeys[k];
      a.rotationKeys.push_back({key.mTime, {key.mValue.x, key.mValue.y, key.mValue.z, key.mValue.w}});
    }
    for (unsigned k = 0; k < channel->mNumPositionKeys; ++k) {
      const aiVectorKey& key = channel->mPositionKeys[k];
      a.translationKeys.push_back({key.mTime, {key.mValue.x, key.mValue.y, key.mValue.z}});
    }
    set.animations.push_back(std::move(a));
  }
  return set;
}

}  // namespace

HRESULT LoadMeshHierarchyFromXMemory(std::span<const std::uint8_t> bytes, HierarchyAllocator& allocator,
                                     Frame** root, std::unique_ptr<AnimationController>* controller,
                                     std::string* error) {
  if (!root) return E_POINTER;
  *root = nullptr;
  Assimp::Importer importer;
  const aiScene* scene = ImportScene(importer, bytes, error);
  if (!scene) return E_FAIL;
  HierarchyBuilder builder{scene, allocator, SceneHasOwnMaterials(scene), {}};
  const aiNode* top = scene->mRootNode;
  Frame* first = nullptr;
  // Several top-level frames sit under a root that is not in the file: they become siblings.
  if (std::strcmp(top->mName.C_Str(), "$dummy_root") == 0 && top->mNumMeshes == 0 && top->mNumChildren > 0) {
    Frame** link = &first;
    for (unsigned i = 0; i < top->mNumChildren; ++i) {
      Frame* frame = builder.Build(top->mChildren[i], 1);
      if (!frame) {
        if (first) DestroyFrameHierarchy(first, allocator);
        SetError(error, builder.error);
        return E_FAIL;
      }
      *link = frame;
      link = &frame->sibling;
    }
  } else {
    first = builder.Build(top, 0);
    if (!first) {
      SetError(error, builder.error);
      return E_FAIL;
    }
  }
  if (controller) {
    controller->reset();
    if (scene->mNumAnimations > 0) {
      auto c = std::make_unique<AnimationController>();
      for (unsigned i = 0; i < scene->mNumAnimations; ++i)
        c->AddAnimationSet(ToAnimationSet(scene->mAnimations[i]));
      c->RegisterFrames(first);
      c->SetTrackAnimationSet(0, 0);
      c->SetTrackEnable(0, true);
      *controller = std::move(c);
    }
  }
  *root = first;
  return S_OK;
}

HRESULT LoadMeshHierarchyFromX(const std::string& path, HierarchyAllocator& allocator, Frame** root,
                               std::unique_ptr<AnimationController>* controller, std::string* error) {
  if (root) *root = nullptr;
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, error)) return E_FAIL;
  return LoadMeshHierarchyFromXMemory(bytes, allocator, root, controller, error);
}

HRESULT DestroyFrameHierarchy(Frame* root, HierarchyAllocator& allocator) {
  // With an explicit list of pending frames, so that no depth of nesting can exhaust the stack.
  std::vector<Frame*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    Frame* frame = pending.back();
    pending.pop_back();
    if (frame->sibling) pending.push_back(frame->sibling);
    if (frame->firstChild) pending.push_back(frame->firstChild);
    MeshContainer* container = frame->meshContainer;
    while (container) {
      MeshContainer* following = container->next;
      allocator.DestroyMeshContainer(container);
      container = following;
    }
    allocator.DestroyFrame(frame);
  }
  return S_OK;
}

Frame* FindFrame(Frame* root, const std::string& name) {
  std::vector<Frame*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    Frame* frame = pending.back();
    pending.pop_back();
    if (frame->name == name) return frame;
    if (frame->sibling) pending.push_back(frame->sibling);
    if (frame->firstChild) pending.push_back(frame->firstChild);
  }
  return nullptr;
}

namespace {

void CollectPositions(const Frame* root, std::vector<Vec3>& out) {
  // Each pending frame with the combined transformation of its parents.
  std::vector<std::pair<const Frame*, Matrix>> pending;
  if (root) pending.emplace_back(root, MatrixIdentity());
  while (!pending.empty()) {
    const auto [frame, parent] = pending.back();
    pending.pop_back();
    const Matrix combined = MatrixMultiply(frame->transformation, parent);
    for (const MeshContainer* c = frame->meshContainer; c; c = c->next) {
      const std::uint32_t count = c->mesh.VertexCount();
      for (std::uint32_t v = 0; v < count; ++v)
        out.push_back(Vec3TransformCoord(c->mesh.Position(v), combined));
    }
    if (frame->sibling) pending.emplace_back(frame->sibling, parent);
    if (frame->firstChild) pending.emplace_back(frame->firstChild, combined);
  }
}

}  // namespace

HRESULT FrameCalculateBoundingSphere(const Frame* root, Vec3& center, float& radius) {
  std::vector<Vec3> positions;
  CollectPositions(root, positions);
  if (!ComputeBoundingSphere(positions.data(), positions.size(), sizeof(Vec3), center, radius)) return E_FAIL;
  return S_OK;
}

// ---- animation ----

namespace {

template <typename T, typename Lerp>
T SampleKeys(const std::vector<AnimationKey<T>>& keys, double ticks, T none, Lerp lerp) {
  if (keys.empty()) return none;
  if (ticks <= keys.front().time) return keys.front().value;
  if (ticks >= keys.back().time) return keys.back().value;
  auto after = std::upper_bound(keys.begin(), keys.end(), ticks,
                                [](double t, const AnimationKey<T>& key) { return t < key.time; });
  auto before = after - 1;
  const double span = after->time - before->time;
  const float t = span > 0 ? float((ticks - before->time) / span) : 0.0f;
  return lerp(before->value, after->value, t);
}

}  // namespace

void AnimationSet::Sample(const FrameAnimation& animation, double ticks, Vec3& scale, Quaternion& rotation,
                          Vec3& translation) const {
  if (periodTicks > 0 && std::isfinite(ticks)) {
    ticks = std::fmod(ticks, periodTicks);
    if (ticks < 0) ticks += periodTicks;
  }
  scale = SampleKeys(animation.scaleKeys, ticks, Vec3{1, 1, 1}, Vec3Lerp);
  rotation = SampleKeys(animation.rotationKeys, ticks, Quaternion{}, QuaternionSlerp);
  translation = SampleKeys(animation.translationKeys, ticks, Vec3{}, Vec3Lerp);
}

void AnimationController::RegisterFrames(Frame* root) {
  std::vector<Frame*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    Frame* frame = pending.back();
    pending.pop_back();
    frames_.push_back(frame);
    if (frame->sibling) pending.push_back(frame->sibling);
    if (frame->firstChild) pending.push_back(frame->firstChild);
  }
}

void AnimationController::AddAnimationSet(AnimationSet set) {
  sets_.push_back(std::move(set));
}

const AnimationSet* AnimationController::GetAnimationSet(std::uint32_t index) const {
  return index < sets_.size() ? &sets_[index] : nullptr;
}

int AnimationController::FindAnimationSet(const std::string& name) const {
  for (std::size_t i = 0; i < sets_.size(); ++i) {
    if (sets_[i].name == name) return int(i);
  }
  return -1;
}

bool AnimationController::SetTrackAnimationSet(std::uint32_t track, std::uint32_t setIndex) {
  if (track >= TrackCount || setIndex >= sets_.size()) return false;
  tracks_[track].set = int(setIndex);
  return true;
}

void AnimationController::SetTrackEnable(std::uint32_t track, bool enable) {
  if (track < TrackCount) tracks_[track].enabled = enable;
}

void AnimationController::SetTrackSpeed(std::uint32_t track, double speed) {
  if (track < TrackCount) tracks_[track].speed = speed;
}

void AnimationController::SetTrackWeight(std::uint32_t track, float weight) {
  if (track < TrackCount) tracks_[track].weight = weight;
}

void AnimationController::SetTrackPosition(std::uint32_t track, double seconds) {
  if (track < TrackCount) tracks_[track].position = seconds;
}

double AnimationController::GetTrackPosition(std::uint32_t track) const {
  return track < TrackCount ? tracks_[track].position : 0;
}

void AnimationController::AddCallbackKey(std::uint32_t setIndex, double seconds, void* callbackData) {
  callbacks_.push_back({setIndex, seconds, callbackData});
}

void AnimationController::ResetTime() {
  time_ = 0;
  for (Track& t : tracks_) t.position = 0;
}

HRESULT AnimationController::AdvanceTime(double seconds, AnimationCallbackHandler* handler) {
  if (!std::isfinite(seconds)) return E_INVALIDARG;
  time_ += seconds;
  for (std::uint32_t i = 0; i < TrackCount; ++i) {
    Track& track = tracks_[i];
    if (!track.enabled || track.set < 0) continue;
    const double from = track.position;
    track.position += seconds * track.speed;
    if (!handler) continue;
    const double period = sets_[track.set].PeriodSeconds();
    for (const CallbackKey& key : callbacks_) {
      if (key.set != std::uint32_t(track.set)) continue;
      // Every pass over the key's moment within [from, to) counts, including wrapped laps.
      const double lo = std::min(from, track.position), hi = std::max(from, track.position);
      if (period <= 0) {
        if (key.seconds >= lo && key.seconds < hi) handler->HandleCallback(i, key.data);
        continue;
      }
      const double firstLap = std::ceil((lo - key.seconds) / period);
      for (double lap = firstLap; key.seconds + lap * period < hi; lap += 1) {
        handler->HandleCallback(i, key.data);
      }
    }
  }
  Pose();
  return S_OK;
}

void AnimationController::Pose() {
  for (Frame* frame : frames_) {
    float totalWeight = 0;
    Vec3 scale{}, translation{};
    Quaternion rotation;
    bool animated = false;
    for (const Track& track : tracks_) {
      if (!track.enabled || track.set < 0 || track.weight <= 0) continue;
      const AnimationSet& set = sets_[track.set];
      for (const FrameAnimation& a : set.animations) {
        if (a.frameName != frame->name) continue;
        Vec3 s, t;
        Quaternion r;
        set.Sample(a, track.position * set.ticksPerSecond, s, r, t);
        totalWeight += track.weight;
        const float share = track.weight / totalWeight;
        scale = animated ? Vec3Lerp(scale, s, share) : s;
        translation = animated ? Vec3Lerp(translation, t, share) : t;
        rotation = animated ? QuaternionSlerp(rotation, r, share) : r;
        animated = true;
        break;
      }
    }
    if (animated)
      frame->transformation = MatrixTransformation(scale, QuaternionNormalize(rotation), translation);
  }
}

}  // namespace platform::gfx
