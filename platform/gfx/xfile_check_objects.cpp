// The .x check's model of assimp's text reader: which objects it knows where, the numbers each known
// object opens with, and the rules per template that catch the counts and indices it would misread.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/xfile_local.h"

namespace platform::gfx::xfile {

namespace {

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

}  // namespace

OpeningNumbers::OpeningNumbers(const std::string& type) {
  if (type == "Mesh") {
    type_ = Type::Mesh;
  } else if (type == "Material") {
    type_ = Type::Material;
  } else if (type == "MeshMaterialList") {
    type_ = Type::MaterialList;
  }
  Settle();
}

void OpeningNumbers::Number(double value, bool joinsNext) {
  if (fraction_) {
    fraction_ = false;
    return;
  }
  if (want_ == Read::MaybeSeparator) Advance(0);  // none there
  if (want_ == Read::Done) return;
  fraction_ = want_ == Read::Float && joinsNext;
  Advance(value > 0 ? static_cast<std::uint64_t>(std::min(value, 1e12)) : 0);
}

void OpeningNumbers::Separator() {
  if (want_ == Read::MaybeSeparator) Advance(0);
}

void OpeningNumbers::Advance(std::uint64_t count) {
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

void OpeningNumbers::Settle() {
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
      want_ = stage_ >= Reads.size() ? Read::Done : Reads[stage_] == 'f' ? Read::Float : Read::MaybeSeparator;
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

void BlockNames::Word(const std::string& word) {
  if (!blocks_.empty()) blocks_.back().opening.Stop();
  pending_.push_back(word);
  Took();
}

void BlockNames::Number(double value, bool integer, bool joinsNext) {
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

void BlockNames::Separator(char c) {
  Took();
  if (!InList()) {
    if (!blocks_.empty()) blocks_.back().opening.Separator();
    return;
  }
  if (c == ';' && !blocks_.empty() && blocks_.back().name == "MeshMaterialList") return;
  pending_.push_back(std::string(1, c));
}

void BlockNames::String() {
  Took();
  pending_.clear();
}

void BlockNames::Open() {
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

void BlockNames::Close(NumberScan& scan) {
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
    if (scan.negativeCountIn.empty() && NegativeWhereACountIs(block.name, block.numbers, faceWithoutCorners))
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

void BlockNames::Finish(NumberScan& scan) {
  pending_.clear();
  while (!blocks_.empty()) {
    blocks_.back().named = true;
    Close(scan);
    pending_.clear();
  }
}

void BlockNames::Integer(std::uint64_t value, NumberScan& scan) {
  ++scan.numbers;
  if (blocks_.empty()) return;
  Block& block = blocks_.back();
  // Animation keys: the key kind and key count are counts; times and values are not.
  const std::uint32_t index = block.seen++;
  if (HoldsRawIntegers(block.name) || (block.name == "AnimationKey" && index >= 2)) return;
  scan.integers.emplace_back(value, block.name);
}

void BlockNames::Took() {
  atStart_ = false;
  if (!blocks_.empty() && blocks_.back().kind == Kind::Reference) blocks_.back().named = true;
}

bool BlockNames::InList() const {
  if (blocks_.empty()) return true;
  const Block& block = blocks_.back();
  return block.kind == Kind::Known && HoldsObjects(block.name) && block.opening.Done();
}

}  // namespace platform::gfx::xfile
