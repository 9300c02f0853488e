// Loading costs of the two kinds of asset the game reads most: a 1024x1024 PNG texture with nine mip
// levels (decode and mip chain on the CPU, then with the upload to the GL device), and a .x model of
// about 10,000 faces (text and binary).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/xfile.h"
#include "platform/gpu/gpu.h"
#include "platform/window/window.h"
#include "tests/platform/gfx/image_fixtures.h"

namespace gfx = platform::gfx;
namespace gpu = platform::gpu;

namespace {

// The static is filled by the lambda at the first call, and later calls return the same bytes.
// Callers that time something call it once beforehand, or the encoding would land in their first
// iteration.
const fixtures::Bytes& Png1024() {
  static const fixtures::Bytes png = [] {
    gfx::Image image;
    image.width = image.height = 1024;
    image.pixels.resize(1024 * 1024);
    std::uint32_t seed = 1;
    for (std::uint32_t y = 0; y < 1024; ++y) {
      for (std::uint32_t x = 0; x < 1024; ++x) {
        // A linear congruential step whose unsigned overflow wraps modulo 2^32. Starting from 1 it
        // makes the same image in each run. The noise is taken from the top bits: a shift by 29
        // leaves 0 to 7, a shift by 30 leaves 0 to 3.
        seed = seed * 1664525u + 1013904223u;
        // Smooth gradients with some noise, like a painted texture.
        image.pixels[y * 1024 + x] = MakeArgb(255, x / 4 + (seed >> 29), y / 4, (x + y) / 8 + (seed >> 30));
      }
    }
    return fixtures::Png(image, 2);
  }();
  return png;
}

void PngWithNineMips(benchmark::State& state) {
  gfx::TextureRequest request;
  // Nine levels halve the 1024-pixel side down to 4; the 2 and 1 pixel levels are not asked for.
  request.mipLevels = 9;
  request.filter = gfx::FilterLinear;
  request.mipFilter = gfx::FilterLinear;
  Png1024();  // made once, outside the timing
  for (auto _ : state) {
    gfx::TextureImage texture;
    if (Failed(gfx::LoadTextureImage(Png1024(), request, false, texture))) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(texture.faces.data());
  }
  // The rate is in bytes of the compressed file, not of the decoded pixels.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Png1024().size()));
}
BENCHMARK(PngWithNineMips)->Unit(benchmark::kMillisecond);

// The same with the upload into a managed device texture on the GL driver.
void PngWithNineMipsOnDevice(benchmark::State& state) {
  platform::window::WindowDesc desc;
  // The window and back buffer are there because device creation asks for them. Nothing is drawn
  // or presented, so 64 x 64 will do.
  desc.width = desc.height = 64;
  auto window = platform::window::Window::Create(desc);
  auto gpuObject = gpu::Gpu::Create();
  std::unique_ptr<gpu::Device> device;
  gpu::PresentParameters params;
  params.backBufferWidth = params.backBufferHeight = 64;
  params.backBufferFormat = gpu::fmt::X8R8G8B8;
  params.deviceWindow = window.get();
  // The tests run from left to right, so CreateDevice is not reached without a window and a Gpu
  // object.
  if (!window || !gpuObject ||
      Failed(gpuObject->CreateDevice(0, gpu::DeviceType::Hal, window.get(),
                                     gpu::create::HardwareVertexProcessing, params, device))) {
    state.SkipWithError("no GL device");
    return;
  }
  gfx::TextureLoadParams load;
  load.mipLevels = 9;
  load.filter = load.mipFilter = gfx::FilterLinear;
  Png1024();
  for (auto _ : state) {
    // Declared inside the loop, so the time to destroy the texture counts as part of each
    // iteration.
    std::unique_ptr<gpu::Texture> texture;
    if (Failed(gfx::CreateTextureFromMemoryEx(*device, Png1024(), load, nullptr, texture))) {
      state.SkipWithError("load failed");
    }
  }
}
BENCHMARK(PngWithNineMipsOnDevice)->Unit(benchmark::kMillisecond);

// A 50 x 100 grid of quads (10,000 faces), alternating two materials by row.
std::string GridText() {
  const int columns = 50, rows = 100;
  std::string x = "xof 0303txt 0032\nMesh Grid {\n";
  x += std::to_string((columns + 1) * (rows + 1)) + ";\n";
  // Large enough for the longest text formatted into it: two faces with indices up to 5150 take
  // fewer than 40 characters.
  char line[96];
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= columns; ++c) {
      // Heights are multiples of 0.01 from 0 to 0.10, picked by a pattern modulo 11 so that
      // neighbouring vertices differ.
      std::snprintf(line, sizeof line, "%d.000000;%d.000000;%.6f;%s\n", c, r, 0.01 * ((c * 7 + r * 3) % 11),
                    (r == rows && c == columns) ? ";" : ",");
      x += line;
    }
  }
  x += std::to_string(columns * rows * 2) + ";\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // A row holds 51 vertices, one more than its quads. For r = 1 and c = 2 the corners are a =
      // 53, b = 54, d = 104 and e = 105.
      const int a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
      const bool last = r == rows - 1 && c == columns - 1;
      std::snprintf(line, sizeof line, "3;%d,%d,%d;,\n3;%d,%d,%d;%s\n", a, d, b, b, d, e, last ? ";" : ",");
      x += line;
    }
  }
  x += "MeshMaterialList {\n2;\n" + std::to_string(columns * rows * 2) + ";\n";
  for (int f = 0; f < columns * rows * 2; ++f) {
    // A row of quads has 100 triangles, so faces 0 to 99 get material 0, faces 100 to 199 material
    // 1, and so on in turn.
    x += std::to_string((f / (columns * 2)) % 2);
    x += f + 1 == columns * rows * 2 ? ";;\n" : ",\n";
  }
  // Material A names a texture and B does not, so the loader meets both kinds.
  x += "Material A { 1.0;0.0;0.0;1.0;; 5.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; TextureFilename { \"a.tex\"; } }\n";
  x += "Material B { 0.0;1.0;0.0;1.0;; 5.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; }\n}\n}\n";
  return x;
}

void XModel10kFaces(benchmark::State& state) {
  const std::string text = GridText();
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  for (auto _ : state) {
    gfx::XMesh mesh;
    if (Failed(gfx::LoadMeshFromXMemory(bytes, mesh))) state.SkipWithError("load failed");
    // Catches a load that reports success but loses faces: 50 * 100 quads of two triangles must
    // give 10000.
    if (mesh.mesh.FaceCount() != 10000) state.SkipWithError("wrong face count");
    benchmark::DoNotOptimize(mesh.mesh.vertices.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(XModel10kFaces)->Unit(benchmark::kMillisecond);

// The engine's whole path for a loaded model: load, clone to the mesh vertex, adjacency, normals, sort.
void XModel10kFacesPrepared(benchmark::State& state) {
  const std::string text = GridText();
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  for (auto _ : state) {
    gfx::XMesh mesh;
    if (Failed(gfx::LoadMeshFromXMemory(bytes, mesh))) state.SkipWithError("load failed");
    gfx::MeshData data;
    gfx::CloneMeshData(mesh.mesh, gfx::FvfMeshVertex, data);
    // The steps depend on their order. The adjacency describes the faces of the cloned data as
    // they stand now, and the normals are computed from it, so the sort, which reorders the faces,
    // comes last.
    const std::vector<std::uint32_t> adjacency = gfx::GenerateAdjacency(data, 0.01f);
    gfx::ComputeNormals(data, adjacency.data());
    gfx::SortFacesByAttribute(data);
    benchmark::DoNotOptimize(data.vertices.data());
  }
}
BENCHMARK(XModel10kFacesPrepared)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
