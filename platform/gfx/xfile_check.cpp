// CheckXFile: what both .x loaders run before assimp sees a file. The header is checked, the compressed
// form unpacked, the counts judged (xfile_check_words.cpp), the binary form rewritten as text and the
// nesting bounded; assimp is given only the text that passed.
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "platform/gfx/xfile.h"
#include "platform/gfx/xfile_local.h"
#include "platform/system/byte_io.h"

namespace platform::gfx {

using namespace xfile;

namespace {

// "xof " then a four-character version and one of the four encodings.
bool HasXHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 16 || std::memcmp(bytes.data(), "xof ", 4) != 0) return false;
  const char* format = reinterpret_cast<const char*>(bytes.data()) + 8;
  return std::memcmp(format, "txt ", 4) == 0 || std::memcmp(format, "bin ", 4) == 0 ||
         std::memcmp(format, "tzip", 4) == 0 || std::memcmp(format, "bzip", 4) == 0;
}

// ---- checks before assimp sees a file ----
// assimp's .x reader trusts the counts in a file: a face claiming fifty million corners makes it read
// (zeros past the end of a binary file) fifty million times. So compressed files are unpacked here, and
// every integer that can serve as a count must not exceed the number of values the file holds.

// MSZIP: after the header, the unpacked size (header included), then blocks of (unpacked size, packed size
// with the two "CK" bytes, "CK", raw deflate data); each block may refer back into the one before.
bool Unpack(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& plain, std::string* error) {
  ByteReader in(bytes);
  std::uint32_t total;
  if (!in.Skip(HeaderBytes) || !in.U32(total)) return SetError(error, "compressed .x file truncated"), false;
  if (total < HeaderBytes) return SetError(error, "compressed .x file size out of range"), false;
  if (total > MaxFileBytes) {
    return SetError(error, "compressed .x file unpacks to " + std::to_string(total) +
                               " bytes, more than a model may have (" + MaxFileText + ")"),
           false;
  }
  plain.assign(bytes.begin(), bytes.begin() + HeaderBytes);
  std::memcpy(plain.data() + 8, std::memcmp(&bytes[8], "bzip", 4) == 0 ? "bin " : "txt ", 4);
  std::vector<std::uint8_t> block;
  while (plain.size() < total) {
    std::uint16_t unpacked, packed;
    const std::uint8_t* mark;
    if (!in.U16(unpacked) || !in.U16(packed) || !in.Bytes(2, mark))
      return SetError(error, "compressed .x file truncated"), false;
    const std::uint8_t* deflated;
    if (packed < 2 || mark[0] != 'C' || mark[1] != 'K' || !in.Bytes(packed - 2, deflated))
      return SetError(error, "compressed .x block damaged"), false;
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return SetError(error, "cannot unpack .x file"), false;
    if (plain.size() > HeaderBytes) {
      const std::size_t history = std::min<std::size_t>(plain.size() - HeaderBytes, 32768);
      inflateSetDictionary(&z, plain.data() + plain.size() - history, uInt(history));
    }
    block.assign(unpacked, 0);
    z.next_in = const_cast<Bytef*>(deflated);
    z.avail_in = packed - 2u;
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
  }
  return true;
}

// ---- nesting ----
// assimp's .x reader descends once per nested frame, so a file nested some ten thousand levels deep runs
// it out of stack. The depth is measured over the tokens as that reader splits them (whitespace and the
// characters ;,{} end a token, comments start only where a token could), erring on the deep side where
// the two could disagree: braces inside a quoted string count as openings and never as closings, and a
// closing brace right after an object keyword is taken as that object's name, as the reader would take it.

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
  ByteReader in(b.subspan(HeaderBytes));
  auto damaged = [&] { return SetError(error, "damaged .x token stream"), false; };
  auto number = [&](double value, bool integer) {
    if (templateDepth > 0) return;
    AppendNumber(out, value, integer);
    out += separators.AfterNumber(value);
    out += ' ';
  };
  while (!in.AtEnd()) {
    std::uint16_t token;
    if (!in.U16(token)) return damaged();
    // Numbers take a few times more room as text; the text is held to a bound of its own.
    if (out.size() > MaxTextBytes) return SetError(error, "file too large as text"), false;
    switch (token) {
      case 1:
      case 2: {
        std::uint32_t length;
        const std::uint8_t* p;
        if (!in.U32(length) || !in.Bytes(length, p) || (token == 2 && !in.Skip(2))) return damaged();
        if (templateDepth == 0) {
          if (token == 1) {
            pendingName = TextName(p, length);
            out += pendingName + ' ';
          } else {
            out += '"' + TextString(p, length) + "\";\n";
          }
        }
        break;
      }
      case 3: {
        std::uint32_t value;
        if (!in.U32(value)) return damaged();
        number(value, true);
        break;
      }
      case 5:
        if (!in.Skip(16)) return damaged();
        break;
      case 6:
      case 7: {
        std::uint32_t count;
        const std::size_t width = token == 6 ? 4 : (doubles ? 8 : 4);
        if (!in.U32(count) || !in.Fits(count, width)) return damaged();
        // The whole list is there, so the reads of its items cannot fail.
        for (std::uint32_t i = 0; i < count; ++i) {
          if (out.size() > MaxTextBytes) return SetError(error, "file too large as text"), false;
          if (token == 6) {
            std::uint32_t value;
            in.U32(value);
            number(value, true);
          } else if (doubles) {
            double d;
            in.F64(d);
            number(d, false);
          } else {
            float f;
            in.F32(f);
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
          for (std::uint16_t inner; in.U16(inner) && inner != 10;) {
            std::uint32_t length;
            if (inner != 1 || !in.U32(length) || !in.Skip(length)) return damaged();
          }
          if (!in.Ok()) return damaged();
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

}  // namespace

HRESULT CheckXFile(std::span<const std::uint8_t> bytes, std::string& text, std::string* error) {
  text.clear();
  if (bytes.size() > MaxFileBytes) {
    SetError(error, "file of " + std::to_string(bytes.size()) + " bytes, more than a model may have (" +
                        MaxFileText + ")");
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

}  // namespace platform::gfx
