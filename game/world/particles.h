// Smoke, fire and explosions: smoke puffs that grow, turn and fade, and explosions that play a
// 16-frame animation in one second, drawn as textured quads.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math_types.h"

class WorldHost;
class WorldRenderer;

// Texture indices of the particle textures.
inline constexpr int SmokeTexture = 0;
inline constexpr int DarkSmokeTexture = 1;
inline constexpr int FireTexture = 2;
inline constexpr int FirstExplosionTexture = 3;

struct Particle {
  float alpha = 0;  // smoke only, 0 to 255
  float size = 0;   // smoke only
  float rotation = 0;
  Vec3 position;
  int texture = 0;
  float spin = 0;               // smoke only, radians per second
  bool fire = false;            // smoke only: drawn as fire while still at full alpha
  std::uint32_t startTime = 0;  // explosions only
  bool explosion = false;
};

// The frame of an explosion of the given age in ms (0 to 15) and its alpha.
int ExplosionFrame(std::uint32_t age);
int ExplosionAlpha(std::uint32_t age);

class ParticleSystem {
 public:
  static constexpr std::uint32_t ExplosionLifetime = 1000;

  ParticleSystem(WorldHost& host, WorldRenderer* renderer) : host_(host), renderer_(renderer) {}

  void AddSmoke(const Vec3& position, float size, int texture, bool fire);
  void AddExplosion(const Vec3& position);

  // Once per frame: fades, turns, draws and removes particles. Smoke at or beyond farLimit along z is
  // removed. flat draws the smoke lying in the x-z plane and leaves the fog alone.
  void Update(float farLimit, bool flat);
  // Draws the particles as the last update left them, changing nothing (a paused world).
  void Draw(float farLimit, bool flat);

  const std::vector<Particle>& Particles() const { return particles_; }
  bool SortPending() const { return sortPending_; }

 private:
  void DrawExplosion(const Particle& p, std::uint32_t age);
  void DrawSmoke(const Particle& p, int texture, bool asFire, bool flat);

  WorldHost& host_;
  WorldRenderer* renderer_;
  std::vector<Particle> particles_;
  bool sortPending_ = false;
};
