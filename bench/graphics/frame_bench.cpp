// Frame times of the graphics services on the GL device (off-screen): 2,000 characters of text per
// frame, and 200 .x meshes per frame, each frame presented.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/frame/vyr.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/text.h"
#include "platform/gfx/math.h"
#include "platform/gpu/device.h"
#include "platform/system/process.h"

namespace gpu = platform::gpu;
namespace gfx = platform::gfx;

namespace {

// An application on the device in a temporary working folder, for the whole run.
struct Bench {
  // The order matters: the folders must exist before the working directory moves there, and
  // vyr.cfg is written by relative name before the application is built. base/mdl later receives
  // the generated grid models.
  Bench() {
    dir = std::filesystem::temp_directory_path() /
          ("vyr_graphics_bench_" + std::to_string(platform::ProcessId()));
    std::filesystem::create_directories(dir / "base" / "mdl");
    std::filesystem::current_path(dir);
    std::ofstream("vyr.cfg") << "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\n";
    app = std::make_unique<VYR>();
    InitRecord record;
    record.caption = "VYR Graphics Bench " + std::to_string(platform::ProcessId());
    record.sound = false;
    // Success needs both the result code and a device, so the benchmarks test this one flag before
    // they use the device.
    ok = app->Initialize(record) == S_OK && app->GetDevice() != nullptr;
  }
  ~Bench() {
    // The application goes before its folder is deleted. The error_code form of remove_all reports
    // a failed deletion without throwing, which a destructor must not do.
    app.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::filesystem::path dir;
  std::unique_ptr<VYR> app;
  bool ok = false;
};

// The object is built at the first call and lives until the program ends, so the benchmarks share
// one application and device. If the start failed, ok stays false for each later caller too.
Bench& Shared() {
  static Bench bench;
  return bench;
}

// A .x grid of n x n quads (2 n^2 triangles) in two materials.
std::string GridModel(int n) {
  std::ostringstream x;
  // A grid of n quads a side has n + 1 vertices a side: n = 4 gives 25 vertices and 32 triangles.
  x << "xof 0303txt 0032\nMesh Grid {\n " << (n + 1) * (n + 1) << ";\n";
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      // x and y run from -0.5 to 0.5, and the height cycles through 0, 0.1 and 0.2, so the surface
      // is not flat. Only the last vertex ends with the semicolon that closes the list; the others
      // end with a comma.
      x << " " << (float(i) / n - 0.5f) << ";" << (float(j) / n - 0.5f) << ";" << 0.1f * float((i + j) % 3)
        << ";" << ((i == n && j == n) ? ";\n" : ",\n");
    }
  }
  x << " " << 2 * n * n << ";\n";
  int written = 0;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      // These are the quad's corners in row order. With n = 4, i = 1 and j = 2 they are 11, 12, 16
      // and 17. The triangles a-c-b and b-c-d share the edge between b and c and wind the same
      // way.
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      x << " 3;" << a << "," << c << "," << b << ";,";
      // The count goes up once per quad, so it reaches n * n at the last one, whose second
      // triangle must close the list.
      x << " 3;" << b << "," << c << "," << d << (++written == n * n ? ";;\n" : ";,\n");
    }
  }
  x << " MeshMaterialList {\n  2; " << 2 * n * n << "; ";
  // Faces alternate between the materials, and as each quad writes two faces, its first triangle
  // gets material 0 and its second material 1.
  for (int f = 0; f < 2 * n * n; ++f) x << (f % 2) << (f + 1 == 2 * n * n ? ";;\n" : ",");
  x << "  Material A { 1.0;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n";
  x << "  Material B { 0.5;0.5;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n }\n}\n";
  return x.str();
}

void BM_Text2000CharactersPerFrame(benchmark::State& state) {
  Bench& b = Shared();
  if (!b.ok) {
    state.SkipWithError("no device");
    return;
  }
  TextRenderer text(b.app.get());
  if (!text.CreateFont("Verdana", 20, false, false, false)) {
    state.SkipWithError("no font");
    return;
  }
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) {
    // Lines are filled to 52 characters, two of which are the colour code. The step of 7 shares no
    // factor with 26, so the filler goes through the whole alphabet before a letter repeats.
    std::string line = "&" + std::to_string(i % 10) + "Line " + std::to_string(i) + ": ";
    while (line.size() < 52) line += char('a' + (line.size() * 7 + i) % 26);
    lines.push_back(line);  // 50 characters after the colour code
  }
  gpu::Device* d = b.app->GetDevice();
  for (auto _ : state) {
    d->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, 0xFF000000u, 1, 0);
    d->BeginScene();
    b.app->Begin2D();
    b.app->SetAlphaBlend(true);
    // The lines are 25 units apart, from 1000 down to 25 for the last one.
    for (int i = 0; i < 40; ++i) text.Draw(10, 1000 - 25.0f * float(i), 0xFFFFFFFFu, lines[std::size_t(i)]);
    d->EndScene();
    d->Present();
  }
  state.counters["chars_per_frame"] = 2000;
}
BENCHMARK(BM_Text2000CharactersPerFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_200XMeshesPerFrame(benchmark::State& state) {
  Bench& b = Shared();
  if (!b.ok) {
    state.SkipWithError("no device");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  // The grid size is part of the name, so the runs with 4 and 16 use different files. The relative
  // path relies on the working directory that Bench has set.
  const std::string file = "./base/mdl/grid" + std::to_string(n) + ".x";
  std::ofstream(file) << GridModel(n);
  std::vector<std::unique_ptr<vyrMesh>> meshes;
  for (int i = 0; i < 200; ++i) {
    // Each of the 200 is a mesh object of its own that loads the same file; all loading is done
    // before the timed loop.
    meshes.push_back(std::make_unique<vyrMesh>(b.app.get()));
    if (!meshes.back()->Load(file, "./base/tex/")) {
      state.SkipWithError("model did not load");
      return;
    }
  }
  gpu::Device* d = b.app->GetDevice();
  gpu::Light light;
  light.direction = {0.3f, -0.5f, 1.0f};
  std::uint64_t faces = 0;
  for (auto _ : state) {
    d->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, 0xFF000000u, 1, 0);
    d->BeginScene();
    b.app->SetView({0, 0, -20}, {0, 0, 0}, {0, 1, 0});
    b.app->ApplyView();
    d->SetLight(0, light);
    d->LightEnable(0, true);
    for (int i = 0; i < 200; ++i) {
      // The meshes stand in 20 columns and 10 rows centred on the origin, at seven depths. Mesh 45
      // is in column 5 and row 2, at (-4.5, -2.5, 3).
      b.app->SetWorld(gfx::MatrixRotationY(0.05f * float(i)) *
                      gfx::MatrixTranslation(float(i % 20) - 9.5f, float(i / 20) - 4.5f, float(i % 7)));
      faces += meshes[std::size_t(i)]->Draw();
    }
    d->EndScene();
    d->Present();
  }
  // This is worked out from the grid, not from what Draw returned: 6,400 faces for n = 4 and
  // 102,400 for n = 16.
  state.counters["faces_per_frame"] = double(2 * n * n * 200);
  benchmark::DoNotOptimize(faces);
}
BENCHMARK(BM_200XMeshesPerFrame)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
