// Shared pieces of the game world tests: a renderer that records what it is asked to draw, and a
// world on a headless host stepped with a fixed frame time and a seeded generator.
#pragma once

#include <cstdint>
#include <vector>

#include "game/world/headless_host.h"
#include "game/world/world.h"
#include "game/world/world_host.h"

class RecordingRenderer final : public WorldRenderer {
 public:
  struct SmokeDraw {
    int texture;
    ArgbColor colour;
    Matrix world;
  };
  struct ExplosionDraw {
    int texture;
    int frame;
    ArgbColor colour;
    Vec3 position;
  };
  struct SubsetDraw {
    int subset;
    Matrix world;
  };

  void SetCulling(Culling c) override { culling.push_back(c); }
  void SetLighting(bool) override {}
  void SetWorldLighting() override {}
  bool IsVisible(const Vec3&) override { return visible; }
  bool HelicopterLoaded() override { return true; }
  int HelicopterSubsetCount() override { return 6; }
  void DrawHelicopterSubset(int subset, const Matrix& world) override { subsets.push_back({subset, world}); }
  int HelicopterFaceCount() override { return 1234; }
  void DrawMuzzleFlash(const Matrix& world) override { flashes.push_back(world); }
  void DrawEnemy(int kind, const Matrix&) override { enemies.push_back(kind); }
  void DrawBullet(bool flat, const Matrix&) override { bullets.push_back(flat); }
  void DrawMissile(const Matrix&) override { ++missiles; }
  void BeginParticles(bool) override { ++particleBegins; }
  void DrawSmoke(int texture, ArgbColor colour, const Matrix& world) override {
    smoke.push_back({texture, colour, world});
  }
  void DrawExplosion(int texture, int frame, ArgbColor colour, float, const Vec3& position) override {
    explosions.push_back({texture, frame, colour, position});
  }
  void EndParticles(bool) override { ++particleEnds; }

  void Clear() {
    culling.clear(), subsets.clear(), flashes.clear(), enemies.clear(), bullets.clear();
    smoke.clear(), explosions.clear();
    missiles = particleBegins = particleEnds = 0;
  }

  bool visible = true;
  std::vector<Culling> culling;
  std::vector<SubsetDraw> subsets;
  std::vector<Matrix> flashes;
  std::vector<int> enemies;
  std::vector<bool> bullets;
  int missiles = 0;
  int particleBegins = 0, particleEnds = 0;
  std::vector<SmokeDraw> smoke;
  std::vector<ExplosionDraw> explosions;
};

// A world with 10 ms frames. Altitude -100 keeps air units flying unless a test lowers them.
struct WorldFixture {
  explicit WorldFixture(std::uint32_t seed = 1, int altitude = -100, double frameMs = 10)
      : host(seed, frameMs), world(host, &renderer, altitude) {}

  // One play frame, then the clock moves on.
  void Step(bool paused = false) {
    world.Frame(paused);
    host.Advance();
  }
  void StepFor(std::uint32_t milliseconds) {
    const std::uint32_t end = host.Now() + milliseconds;
    while (host.Now() < end) Step();
  }

  int ExplosionParticles() const {
    int n = 0;
    for (const Particle& p : world.particles.Particles()) n += p.explosion ? 1 : 0;
    return n;
  }

  HeadlessHost host;
  RecordingRenderer renderer;
  World world;
};
