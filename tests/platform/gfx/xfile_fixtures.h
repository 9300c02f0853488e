// .x files written by the tests: the binary token stream, the compressed form, a text's binary form,
// and the rig (frames, a skinned mesh, an animation) that the loading, hierarchy and check tests share.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/math.h"
#include "platform/gfx/xfile.h"

namespace xfixtures {

inline std::vector<std::uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// Writes the binary token stream of a model, token by token.
class BinaryXWriter {
 public:
  BinaryXWriter() { Raw("xof 0303bin 0032"); }
  void Name(const std::string& name) {
    Word(1);
    Dword(std::uint32_t(name.size()));
    Raw(name);
  }
  void String(const std::string& text) {
    Word(2);
    Dword(std::uint32_t(text.size()));
    Raw(text);
    Word(20);  // terminated by a semicolon
  }
  void Ints(const std::vector<std::uint32_t>& values) {
    Word(6);
    Dword(std::uint32_t(values.size()));
    for (std::uint32_t v : values) Dword(v);
  }
  void Floats(const std::vector<float>& values) {
    Word(7);
    Dword(std::uint32_t(values.size()));
    for (float f : values) {
      std::uint32_t bits;
      std::memcpy(&bits, &f, 4);
      Dword(bits);
    }
  }
  void Open() { Word(10); }
  void Close() { Word(11); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void Raw(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
  void Word(std::uint16_t w) { bytes_.insert(bytes_.end(), {std::uint8_t(w), std::uint8_t(w >> 8)}); }
  void Dword(std::uint32_t d) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(std::uint8_t(d >> (8 * i)));
  }
  std::vector<std::uint8_t> bytes_;
};

// The compressed form: the header with "tzip" (text) or "bzip" (binary), the size of the whole
// uncompressed file, then blocks of (uncompressed size, compressed size, "CK", raw deflate data), each
// block free to refer back into the one before it.
inline std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& plain,
                                          std::size_t blockSize = 32768) {
  std::vector<std::uint8_t> out(plain.begin(), plain.begin() + 16);
  std::memcpy(out.data() + 8, std::memcmp(out.data() + 8, "bin ", 4) == 0 ? "bzip" : "tzip", 4);
  const std::uint32_t total = std::uint32_t(plain.size());
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(total >> (8 * i)));
  for (std::size_t start = 16; start < plain.size(); start += blockSize) {
    const std::size_t size = std::min(blockSize, plain.size() - start);
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    if (start > 16) deflateSetDictionary(&z, plain.data() + 16, uInt(start - 16));
    std::vector<std::uint8_t> packed(deflateBound(&z, uLong(size)) + 16);
    z.next_in = const_cast<Bytef*>(plain.data() + start);
    z.avail_in = uInt(size);
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    packed.resize(z.total_out);
    deflateEnd(&z);
    const std::uint16_t plainSize = std::uint16_t(size);
    const std::uint16_t packedSize = std::uint16_t(packed.size() + 2);
    out.insert(out.end(), {std::uint8_t(plainSize), std::uint8_t(plainSize >> 8), std::uint8_t(packedSize),
                           std::uint8_t(packedSize >> 8), 'C', 'K'});
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

inline void ExpectVec(const Vec3& actual, const Vec3& expected, float eps = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

inline void ExpectColour(const ColorValue& c, float r, float g, float b, float a) {
  EXPECT_NEAR(c.r, r, 1e-5f);
  EXPECT_NEAR(c.g, g, 1e-5f);
  EXPECT_NEAR(c.b, b, 1e-5f);
  EXPECT_NEAR(c.a, a, 1e-5f);
}

// Frame Body (translated by 0,1,0) holding a two-triangle skinned mesh and a child frame Arm (translated
// by 2,0,0); two bones with offsets, and an animation moving Arm from x=2 to x=4 over 100 ticks.
inline constexpr const char* RigText = R"(xof 0303txt 0032
Frame Body {
 FrameTransformMatrix {
  1.000000,0.000000,0.000000,0.000000,
  0.000000,1.000000,0.000000,0.000000,
  0.000000,0.000000,1.000000,0.000000,
  0.000000,1.000000,0.000000,1.000000;;
 }
 Frame Arm {
  FrameTransformMatrix {
   1.000000,0.000000,0.000000,0.000000,
   0.000000,1.000000,0.000000,0.000000,
   0.000000,0.000000,1.000000,0.000000,
   2.000000,0.000000,0.000000,1.000000;;
  }
 }
 Mesh Skin {
  4;
  0.000000;0.000000;0.000000;,
  0.000000;1.000000;0.000000;,
  1.000000;0.000000;0.000000;,
  1.000000;1.000000;-3.000000;;
  2;
  3;0,1,2;,
  3;2,1,3;;
  MeshMaterialList { 1; 2; 0,0;; Material Grey { 0.5;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }
  XSkinMeshHeader { 2; 2; 2; }
  SkinWeights {
   "Body";
   2;
   0,1;
   1.000000,0.500000;
   1.000000,0.000000,0.000000,0.000000,
   0.000000,1.000000,0.000000,0.000000,
   0.000000,0.000000,1.000000,0.000000,
   0.000000,-1.000000,0.000000,1.000000;;
  }
  SkinWeights {
   "Arm";
   3;
   1,2,3;
   0.500000,1.000000,1.000000;
   1.000000,0.000000,0.000000,0.000000,
   0.000000,1.000000,0.000000,0.000000,
   0.000000,0.000000,1.000000,0.000000,
   -2.000000,-1.000000,0.000000,1.000000;;
  }
 }
}
AnimationSet Wave {
 Animation {
  {Arm}
  AnimationKey { 2; 2; 0;3;2.000000,0.000000,0.000000;;, 100;3;4.000000,0.000000,0.000000;;; }
 }
}
)";

// The same tokens in the binary form: words as names, quoted text as strings, numbers one by one.
inline std::vector<std::uint8_t> TextToBinary(const std::string& text) {
  BinaryXWriter w;
  std::size_t at = 16;
  while (at < text.size()) {
    const char c = text[at];
    if (std::isspace(static_cast<unsigned char>(c)) || c == ';' || c == ',') {
      ++at;
    } else if (c == '{' || c == '}') {
      c == '{' ? w.Open() : w.Close();
      ++at;
    } else if (c == '"') {
      const std::size_t end = text.find('"', at + 1);
      w.String(text.substr(at + 1, end - at - 1));
      at = end + 1;
    } else {
      std::size_t end = at;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
             std::string_view(";,{}").find(text[end]) == std::string_view::npos)
        ++end;
      const std::string word = text.substr(at, end - at);
      if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-') {
        if (word.find_first_of(".eE") == std::string::npos && word[0] != '-') {
          w.Ints({std::uint32_t(std::stoul(word))});
        } else {
          w.Floats({std::stof(word)});
        }
      } else {
        w.Name(word);
      }
      at = end;
    }
  }
  return w.bytes();
}

}  // namespace xfixtures
