// Bullets and missiles in flight, the player's and the enemies' alike: who fired one is told only by
// the sign of its z velocity (negative: the player's, flying ahead; positive: the enemies').
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math_types.h"
#include "game/world/player_stores.h"

class EnemyList;
class ParticleSystem;
class WorldHost;
class WorldRenderer;

// Enemies and missiles name each other by id, never by pointer, so either may leave its list first.
using EnemyId = std::uint32_t;
using MissileId = std::uint32_t;
inline constexpr std::uint32_t NoId = 0;

struct Bullet {
  bool visible = true;  // drawn as a tracer
  Vec3 position;
  Vec3 velocity;  // units per second
  std::uint32_t spawnTime = 0;
  bool spent = false;  // it struck something; removed at the next update and hits nothing more
};

class BulletList {
 public:
  static constexpr std::uint32_t Lifetime = 900;

  BulletList(WorldHost& host, WorldRenderer* renderer) : host_(host), renderer_(renderer) {}

  // A tracer along z with a little sideways scatter.
  void FireBullet(const Vec3& position, float speed, bool visible);
  void AddBullet(const Vec3& position, const Vec3& velocity, bool visible);
  // Once per frame while not paused: removes old and spent bullets, draws and moves the others.
  void Update(float helicopterX);
  // Draws the bullets in flight where they are, changing nothing (a paused world).
  void Draw(float helicopterX);

  // Marks a bullet that struck something.
  static void Expire(Bullet& bullet);

  std::vector<Bullet>& Bullets() { return bullets_; }
  const std::vector<Bullet>& Bullets() const { return bullets_; }

 private:
  void DrawBullet(const Bullet& b, bool flat);

  WorldHost& host_;
  WorldRenderer* renderer_;
  std::vector<Bullet> bullets_;
};

struct Missile {
  MissileId id = NoId;
  int damage = 0;
  bool homing = false;
  bool jitter = false;
  EnemyId target = NoId;  // the enemy a player's homing missile is locked on
  float turnRate = 0;     // steering of the enemies' homing missiles
  bool bursts = false;
  int fragmentCount = 0;
  bool fragmentsVisible = false;
  float fragmentSpreadX = 0, fragmentSpreadY = 0;
  Vec3 position;
  Vec3 velocity;
  std::uint32_t endTime = 0;  // it bursts at the first update at or after this time
  bool spent = false;         // it struck something and bursts at its next update
};

class MissileList {
 public:
  MissileList(WorldHost& host, WorldRenderer* renderer, ParticleSystem& particles, BulletList& bullets);

  // Velocities are along z; the enemies launch with positive ones.
  void LaunchDumbfire(const Vec3& position, float velocityZ);
  void LaunchHoming(const Vec3& position, float velocityZ, float turnRate);
  void LaunchFrag(const Vec3& position, float velocityZ, int fragmentCount, float spreadX, float spreadY);
  void LaunchSwarm(const Vec3& position, float velocityZ, int count, float spreadX, float spreadY);

  // Once per frame while not paused: steers, moves and draws the missiles in flight and bursts the
  // others. The enemies are told when a missile locked on one of them is gone.
  void Update(const Vec3& helicopter, EnemyList* enemies);
  // Draws the missiles in flight where they are, changing nothing (a paused world).
  void Draw();

  // Marks a missile that struck something: it bursts at its next update.
  void Strike(Missile& missile);

  Missile* Find(MissileId id);
  std::vector<Missile>& Missiles() { return missiles_; }
  const std::vector<Missile>& Missiles() const { return missiles_; }

 private:
  void DrawMissile(const Missile& m);
  Missile& Add(const Vec3& position, const Vec3& velocity, int damage, std::uint32_t flightTime);

  WorldHost& host_;
  WorldRenderer* renderer_;
  ParticleSystem& particles_;
  BulletList& bullets_;
  std::vector<Missile> missiles_;
  MissileId nextId_ = 1;
  int blastSound_ = -1;
};

// The player's bullets and missiles against the enemies, with the credits each hit earns. Runs once
// per frame, also while the game is paused.
void HitEnemies(WorldHost& host, EnemyList& enemies, BulletList& bullets, MissileList& missiles);
