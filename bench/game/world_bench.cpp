// Simulation cost of a crowded play frame: 300 enemies, 2,000 bullets, 200 missiles and 3,000
// particles, stepped headless without drawing.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/headless_host.h"
#include "game/world.h"

namespace {

struct Crowd {
  int enemies = 300, bullets = 2000, missiles = 200, particles = 3000;
};

std::unique_ptr<World> Populate(HeadlessHost& host, const Crowd& crowd) {
  auto world = std::make_unique<World>(host, nullptr, -100);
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

// The populations thin out as bullets expire and enemies leave, so the world is rebuilt (untimed)
// every 30 frames.
void CrowdedWorldFrame(benchmark::State& state) {
  Crowd crowd;
  HeadlessHost host(1, 1000.0 / 60);
  host.godMode = true;
  std::unique_ptr<World> world;
  int frame = 0;
  std::size_t bullets = 0, particles = 0;
  for (auto _ : state) {
    if (frame++ % 30 == 0) {
      state.PauseTiming();
      world = Populate(host, crowd);
      state.ResumeTiming();
    }
    world->Frame(false);
    host.Advance();
    bullets += world->bullets.Bullets().size();
    particles += world->particles.Particles().size();
  }
  state.counters["bullets"] =
      benchmark::Counter(static_cast<double>(bullets), benchmark::Counter::kAvgIterations);
  state.counters["particles"] =
      benchmark::Counter(static_cast<double>(particles), benchmark::Counter::kAvgIterations);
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

}  // namespace

BENCHMARK_MAIN();
