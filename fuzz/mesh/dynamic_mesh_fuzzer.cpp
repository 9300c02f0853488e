// Arbitrary bytes into the dynamic mesh loader. Whatever loads must write out and load again with the
// same geometry and bones, and animate without fault.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/mesh/dynamic_mesh.h"
#include "fuzz/mesh/silent_mesh_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SilentMeshHost host;
  DynamicMesh mesh(host);
  if (!mesh.LoadFromMemory(std::span(data, size), "fuzz")) {
    if (mesh.GetVersion() != 0 || mesh.Root() != nullptr) __builtin_trap();
    return 0;
  }
  const auto written = mesh.Serialize();
  DynamicMesh again(host);
  if (!again.LoadFromMemory(written, "again") || !SameBytes(again.Vertices(), mesh.Vertices()) ||
      !SameBytes(again.Indices(), mesh.Indices()) || again.GetBoneCount() != mesh.GetBoneCount()) {
    __builtin_trap();
  }
  for (int animation = 0; animation < static_cast<int>(mesh.Animations().size()) && animation < 4;
       ++animation) {
    mesh.StartAnimation(animation, 1 + animation * 7);
    for (int step = 0; step < 8; ++step) {
      host.now += 13;
      if (mesh.Update() != mesh.GetBoneCount()) __builtin_trap();
    }
  }
  return 0;
}
