// A MeshHost for the mesh format tests: keeps the log items in memory, hands out texture indices by
// name the way the pool shares entries, and lets the test set the clock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/mesh/mesh_host.h"

// Records what mesh code asks of its host, so that a test can check it afterwards, and builds the
// input bytes for such tests. Log calls append to one list, indented by one blank per open group,
// and the log queries search that list with the indentation ignored. A texture's index is its
// position in the name list, which the methods only append to, so an index handed out keeps its
// meaning. The byte builder's calls return the builder itself, so a file is chained together in
// field order.
class TestMeshHost : public MeshHost {
 public:
  void Item(const std::string& text) override { items.push_back(std::string(depth, ' ') + text); }
  void BeginGroup(const std::string& title) override {
    items.push_back(std::string(depth, ' ') + "[" + title + "]");
    ++depth;
  }
  void EndGroup() override {
    // An unmatched end leaves the depth at 0; a negative depth would turn into a huge blank count
    // in the next item.
    if (depth > 0) --depth;
  }
  int LoadTexture(const std::string& name, ArgbColor colorKey, int mipLevels) override {
    // Recorded before the lookup, so repeated and failing requests are listed too.
    loads.push_back({name, colorKey, mipLevels});
    if (name == failingTexture) return -1;
    const auto it = std::find(textures.begin(), textures.end(), name);
    // Loading "a", "b", "a" gives 0, 1, 0.
    if (it != textures.end()) return static_cast<int>(it - textures.begin());
    textures.push_back(name);
    return static_cast<int>(textures.size()) - 1;
  }
  std::string TextureName(int index) override {
    return index >= 0 && index < static_cast<int>(textures.size()) ? textures[static_cast<std::size_t>(index)]
                                                                   : std::string();
  }
  std::uint32_t Milliseconds() override { return now; }

  // True when some log item, without its indentation, is exactly `text`.
  bool Logged(const std::string& text) const {
    // A group title matches only with its brackets, as in "[title]".
    return std::any_of(items.begin(), items.end(), [&](const std::string& item) {
      return item.size() >= text.size() &&
             item.compare(item.find_first_not_of(' '), std::string::npos, text) == 0;
    });
  }
  int CountLogged(const std::string& text) const {
    return static_cast<int>(std::count_if(items.begin(), items.end(), [&](const std::string& item) {
      return item.compare(item.find_first_not_of(' '), std::string::npos, text) == 0;
    }));
  }

  struct Load {
    std::string name;
    ArgbColor colorKey;
    int mipLevels;
  };
  std::vector<std::string> items;
  std::vector<std::string> textures;
  std::vector<Load> loads;
  std::string failingTexture;
  std::uint32_t now = 1000;
  int depth = 0;
};

// Builds little-endian test files by hand, independent of the engine's own writer.
class Bytes {
 public:
  Bytes& U16(std::uint16_t v) {
    data.push_back(static_cast<std::uint8_t>(v));
    data.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  Bytes& U32(std::uint32_t v) {
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& F32(float f) {
    std::uint32_t v;
    // Copies the bit pattern, not the numeric value: 1.0f becomes 0x3F800000.
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  Bytes& Floats(std::initializer_list<float> fs) {
    for (const float f : fs) F32(f);
    return *this;
  }
  // No length is written; a format that needs one must have it added separately.
  Bytes& Text(const std::string& s, bool terminator = false) {
    data.insert(data.end(), s.begin(), s.end());
    if (terminator) data.push_back(0);
    return *this;
  }
  Bytes& U8(std::uint8_t v) {
    data.push_back(v);
    return *this;
  }
  Bytes& Append(const std::vector<std::uint8_t>& more) {
    data.insert(data.end(), more.begin(), more.end());
    return *this;
  }
  std::vector<std::uint8_t> data;
};
