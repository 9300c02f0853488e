// A MeshHost for the fuzzers: drops log lines, numbers textures by name, and keeps a fixed clock.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/mesh/mesh_host.h"
#include "engine/mesh/mesh_records.h"

class SilentMeshHost : public MeshHost {
 public:
  void Item(const std::string&) override {}
  void BeginGroup(const std::string&) override { ++depth; }
  void EndGroup() override {
    if (depth == 0) __builtin_trap();  // every group opened is closed once
    --depth;
  }
  int LoadTexture(const std::string& name, ArgbColor, int) override {
    names.push_back(name);
    return static_cast<int>(names.size()) - 1;
  }
  std::string TextureName(int index) override {
    return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)] : "";
  }
  std::uint32_t Milliseconds() override { return now; }

  std::vector<std::string> names;
  std::uint32_t now = 0;
  int depth = 0;
};

// Element lists compared by their bytes, so that NaN coordinates compare equal to themselves.
template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Every part of a loaded mesh draws inside its lists.
template <class Mesh>
void CheckParts(const Mesh& mesh) {
  for (const MeshPart& p : mesh.Parts()) {
    const std::uint64_t end = (static_cast<std::uint64_t>(p.firstFace) + p.faceCount) * 3;
    if (end > mesh.Indices().size()) __builtin_trap();
    for (std::uint64_t i = static_cast<std::uint64_t>(p.firstFace) * 3; i < end; ++i) {
      if (p.baseVertex + static_cast<std::uint64_t>(mesh.Indices()[i]) >= mesh.Vertices().size())
        __builtin_trap();
    }
  }
}
