// Arbitrary bytes into the static mesh loader (the first byte picks the form). Whatever loads must
// write out and load again with the same geometry.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/mesh/static_mesh.h"
#include "fuzz/mesh/silent_mesh_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto form = (data[0] & 1) ? vyrStaticMesh::Form::Parts : vyrStaticMesh::Form::WithBounds;
  SilentMeshHost host;
  vyrStaticMesh mesh(host);
  if (!mesh.LoadFromMemory(std::span(data + 1, size - 1), "fuzz", form)) {
    if (mesh.GetVersion() != 0 || mesh.GetVertexCount() != 0) __builtin_trap();
    return 0;
  }
  CheckParts(mesh);
  const auto written = mesh.Serialize(form);
  vyrStaticMesh again(host);
  if (!again.LoadFromMemory(written, "again", form) || !SameBytes(again.Vertices(), mesh.Vertices()) ||
      !SameBytes(again.Indices(), mesh.Indices()) || !SameBytes(again.Parts(), mesh.Parts()) ||
      again.GetMaterialCount() != mesh.GetMaterialCount()) {
    __builtin_trap();
  }
  return 0;
}
