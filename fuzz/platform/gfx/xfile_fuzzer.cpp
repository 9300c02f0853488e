// Feeds arbitrary bytes to the .x readers: the one-mesh loader, then the hierarchy loader with its
// animation controller driven for a few steps, and the hierarchy freed again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/gfx/xfile.h"

// assimp leaks a few parser objects when it gives up on a damaged file; the leak checker of sanitizer
// builds is told to look past them (our own allocations are still checked).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libassimp.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace gfx = platform::gfx;
  const std::span<const std::uint8_t> bytes(data, size);
  gfx::XMesh mesh;
  if (Succeeded(gfx::LoadMeshFromXMemory(bytes, mesh))) {
    gfx::ComputeNormals(mesh.mesh, gfx::GenerateAdjacency(mesh.mesh, 0.01f).data());
  }
  gfx::PlainHierarchyAllocator allocator;
  gfx::Frame* root = nullptr;
  std::unique_ptr<gfx::AnimationController> controller;
  if (Succeeded(gfx::LoadMeshHierarchyFromXMemory(bytes, allocator, &root, &controller))) {
    if (controller) {
      for (int step = 0; step < 4; ++step) controller->AdvanceTime(0.37, nullptr);
    }
    Vec3 centre;
    float radius;
    gfx::FrameCalculateBoundingSphere(root, centre, radius);
    gfx::DestroyFrameHierarchy(root, allocator);
  }
  return 0;
}
