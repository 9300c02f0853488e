// Cost of a crowded play frame: 300 enemies, 2,000 bullets, 200 missiles and 3,000 particles, stepped
// headless without drawing, and stepped and drawn on the GL device (off-screen, presented) with the
// last mission's sky, ground and models.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "game/app/game_app.h"
#include "game/app/world_renderer.h"
#include "game/world/headless_host.h"
#include "game/world/world.h"
#include "platform/gpu/device.h"
#include "platform/system/process.h"
#include "tests/support/staged_dir.h"

namespace {

struct Crowd {
  int enemies = 300, bullets = 2000, missiles = 200, particles = 3000;
};

std::unique_ptr<World> Populate(HeadlessHost& host, const Crowd& crowd, WorldRenderer* renderer = nullptr) {
  auto world = std::make_unique<World>(host, renderer, -100);
  for (int i = 0; i < crowd.enemies; ++i) {
    const float x = static_cast<float>(i % 21) * 5 - 50;
    world->enemies.CreateEnemy(i % 6, {x, 0, -400.0f - 12.0f * i});
  }
  for (int i = 0; i < crowd.bullets; ++i) {
    const bool players = i % 2 == 0;
    const float x = static_cast<float>(i % 41) * 2.5f - 50;
    world->bullets.AddBullet({x, 0, -2.0f * i}, {0, 0, players ? -1000.0f : 700.0f}, true);
  }
  for (int i = 0; i < crowd.missiles; ++i) {
    const Vec3 at{static_cast<float>(i % 11) * 10 - 50, 0, -20.0f * i};
    if (i % 2 == 0) {
      world->missiles.LaunchHoming(at, -400, 30);
    } else {
      world->missiles.LaunchHoming(at, 300, 0.75f);
    }
  }
  for (int i = 0; i < crowd.particles; ++i) {
    const Vec3 at{static_cast<float>(i % 31) * 3 - 45, 0, -1.5f * i};
    if (i % 10 == 0) {
      world->particles.AddExplosion(at);
    } else {
      world->particles.AddSmoke(at, 1, i % 2, false);
    }
  }
  return world;
}

// Steps the crowd for the benchmark's frames, with `frame` running each world frame. The populations
// thin out as bullets expire and enemies leave, so the world is rebuilt (untimed) every 30 frames.
template <typename RunFrame>
void StepCrowd(benchmark::State& state, WorldRenderer* renderer, RunFrame&& frame) {
  Crowd crowd;
  HeadlessHost host(1, 1000.0 / 60);
  host.cheats.godMode = true;
  std::unique_ptr<World> world;
  int frames = 0;
  std::size_t bullets = 0, particles = 0;
  for (auto _ : state) {
    if (frames++ % 30 == 0) {
      state.PauseTiming();
      world = Populate(host, crowd, renderer);
      state.ResumeTiming();
    }
    frame(*world);
    host.Advance();
    bullets += world->bullets.Bullets().size();
    particles += world->particles.Particles().size();
  }
  state.counters["bullets"] =
      benchmark::Counter(static_cast<double>(bullets), benchmark::Counter::kAvgIterations);
  state.counters["particles"] =
      benchmark::Counter(static_cast<double>(particles), benchmark::Counter::kAvgIterations);
}

void CrowdedWorldFrame(benchmark::State& state) {
  StepCrowd(state, nullptr, [](World& world) { world.Frame(false); });
}
BENCHMARK(CrowdedWorldFrame)->Unit(benchmark::kMicrosecond);

// The player's hits alone: every enemy against every bullet and missile.
void CrowdedHitTest(benchmark::State& state) {
  HeadlessHost host(1, 1000.0 / 60);
  Crowd crowd;
  auto world = Populate(host, crowd);
  // Move the player's projectiles out of reach so nothing is spent and every frame tests them all.
  for (Bullet& b : world->bullets.Bullets()) b.position.y = 500;
  for (Missile& m : world->missiles.Missiles()) {
    m.position.y = 500;
    m.homing = false;
  }
  for (auto _ : state) HitEnemies(host, world->enemies, world->bullets, world->missiles);
  state.SetItemsProcessed(state.iterations() * crowd.enemies * (crowd.bullets + crowd.missiles));
}
BENCHMARK(CrowdedHitTest)->Unit(benchmark::kMicrosecond);

// A started game (device, sound off) in a temporary folder holding the staged base files.
struct StartedGame {
  StartedGame() : dir("korvathel_world_bench") {
    game = std::make_unique<GameApp>();
    // The timed demo's two sizes; the first one unless the environment asks for the larger.
    const bool large = std::getenv("KORVATHEL_BENCH_LARGE") != nullptr;
    game->SetWindowedBackBuffer(large ? 1280 : 800, large ? 1024 : 600);
    InitRecord record;
    record.caption = "Korvathel World Bench " + std::to_string(platform::ProcessId());
    record.sound = false;
    ok = game->Initialize(record) == S_OK && game->GetDevice() != nullptr && game->State().MissionCount() > 0;
  }
  game_test::StagedDir dir;  // the game goes before its folder
  std::unique_ptr<GameApp> game;
  bool ok = false;
};

// The crowd stepped and drawn as the play scene does: backdrop, world, presented. Real time is the
// whole frame including the software rasteriser's threads; CPU time is this thread's work:
// simulation, culling, state changes and submission.
void CrowdedWorldFrameDrawn(benchmark::State& state) {
  StartedGame started;
  if (!started.ok) {
    state.SkipWithError("the game did not start with a device");
    return;
  }
  GameApp& g = *started.game;
  g.State().stores.mission = g.State().MissionCount() - 1;
  EngineWorldRenderer renderer(g, g.State().settings.fogMode);
  renderer.LoadMission(g.State().CurrentMission());
  g.ApplyFog();
  platform::gpu::Device* d = g.GetDevice();
  const int drawnBefore = renderer.DrawnObjects();
  StepCrowd(state, &renderer, [&](World& world) {
    d->Clear(0, nullptr, platform::gpu::clear::Target | platform::gpu::clear::ZBuffer, 0xFF000000u, 1, 0);
    d->BeginScene();
    g.SetView(Vec3{0, 10, 30}, Vec3{0, 0, -40}, Vec3{0, 1, 0});
    g.ApplyView();
    renderer.DrawSky(g.GetPosition());
    renderer.DrawGround(0, -100);
    world.Frame(false);
    d->EndScene();
    d->Present();
  });
  state.counters["objects_drawn"] = benchmark::Counter(
      static_cast<double>(renderer.DrawnObjects() - drawnBefore), benchmark::Counter::kAvgIterations);
  state.counters["width"] = g.GetWidth();
}
BENCHMARK(CrowdedWorldFrameDrawn)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace

BENCHMARK_MAIN();
