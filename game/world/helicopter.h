// The player's helicopter: flies forward on its own at a trimmed speed, strafes inside the corridor,
// fires the gun and the bought missiles, takes enemy fire, and falls and burns when its armour is gone.
#pragma once

#include <cstdint>

#include "engine/core/math_types.h"

class BulletList;
class MissileList;
class ParticleSystem;
class WorldHost;
class WorldRenderer;

struct MuzzleFlash {
  std::uint32_t startTime = 0;  // 0 = off
  float angle = 0;              // radians about z
};

class Helicopter {
 public:
  static constexpr float HitRadius = 3;
  static constexpr float CorridorHalfWidth = 50;
  static constexpr int MaxWreckExplosions = 15;

  Helicopter(WorldHost& host, WorldRenderer* renderer, ParticleSystem& particles, BulletList& bullets,
             MissileList& missiles, int altitude);

  // Movement actions, once per action event.
  void SpeedUp();
  void SlowDown();
  void StrafeLeft();
  void StrafeRight();

  // Fires the gun, or a missile of the selected kind.
  void Fire(bool missile);

  // Once per frame while not paused: takes enemy hits, animates, draws and moves. Returns the
  // model's face count.
  int Update(bool drawModel, bool flatFlash);
  // Draws the model where it is, changing nothing (a paused world).
  void Draw(bool drawModel);

  // The win transition: fades to the end picture and shows the continue button; true the first time.
  bool EndFlight();

  int armour = 100;
  Vec3 position;
  Vec3 velocity;  // for placing sounds: x = this frame's sideways move, z = forward speed
  float speed = 0.1f;
  float strafe = 0;
  bool strafed = false;
  float yaw = 0;
  float mainRotorAngle = 0, tailRotorAngle = 0;
  bool ended = false;
  bool launcherSide = true;
  int shotCount = 0;
  int wreckExplosions = 0;
  std::uint32_t nextWreckExplosion = 0;
  MuzzleFlash muzzleFlash;

 private:
  bool Controllable() const { return armour >= 1 && !ended; }
  void TakeEnemyFire(float dt);
  // Armour lost to an enemy hit of this many points at the chosen difficulty (none in god mode).
  void TakeArmourDamage(int points);
  void DrawModel(bool drawModel);
  void DrawSubsets();

  WorldHost& host_;
  WorldRenderer* renderer_;
  ParticleSystem& particles_;
  BulletList& bullets_;
  MissileList& missiles_;
  int altitude_;
  int armourDamageOwed_ = 0;  // hundredths of a point not yet taken off the armour
  int rotorChannel_ = -1;
  bool rotorStarted_ = false;
  bool downPlayed_ = false;
  int rotorSound_ = -1, shotSound_ = -1, ricochetSound_ = -1, rocketSound_ = -1, downSound_ = -1,
      boomSound_ = -1;
};
