// Arbitrary bytes into the 3DS importer. Whatever it builds draws inside its lists and survives the
// static mesh file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/mesh/static_mesh.h"
#include "fuzz/mesh/silent_mesh_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SilentMeshHost host;
  vyrStaticMesh mesh(host);
  const bool ok = mesh.Import3DSFromMemory(std::span(data, size), "fuzz", "tex/");
  if (host.depth != 0) __builtin_trap();
  if (!ok) return 0;
  CheckParts(mesh);
  vyrStaticMesh again(host);
  const auto written = mesh.Serialize(vyrStaticMesh::Form::WithBounds);
  if (!again.LoadFromMemory(written, "again", vyrStaticMesh::Form::WithBounds)) __builtin_trap();
  return 0;
}
