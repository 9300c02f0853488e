// The enemies of a mission: six kinds with their attack and dying behaviour, and the list that
// drives them each frame and counts kills and escapes for the kill ratio.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/math_types.h"
#include "game/episode/episode.h"
#include "game/world/projectiles.h"

class BulletList;
class MissileList;
class ParticleSystem;
class WorldHost;
class WorldRenderer;

// What an enemy's behaviour may reach while it runs.
struct EnemyContext {
  WorldHost& host;
  ParticleSystem& particles;
  BulletList& bullets;
  MissileList& missiles;
  float dt;
  std::uint32_t now;
};

class Enemy {
 public:
  virtual ~Enemy() = default;

  // Effects and motion while the hit points are below 1.
  virtual void UpdateDying(EnemyContext& c) = 0;
  // The kind's attack, while the hit points are 1 or more; distance is to the helicopter.
  virtual void Attack(EnemyContext& c, float distance, const Vec3& helicopter) = 0;
  // Effects while alive.
  virtual void UpdateAlive(EnemyContext&) {}

  EnemyId id = NoId;
  int kind = 0;
  Vec3 position;
  Vec3 velocity;       // units per second
  Matrix orientation;  // fixed model orientation
  float pitch = 0, roll = 0;
  float hitRadius = 15;
  float fireRange = 700;
  int hitPoints = 100;
  bool alive = true;
  std::uint32_t nextActionTime = 0;
  std::uint32_t shotInterval = 150;
  int burstSize = 3;
  int killReward = 100;
  int count = 0;
  bool locked = false;  // a homing missile has locked on it (the HUD's marker)
  MissileId lockedBy = NoId;
  std::uint32_t lockCooldown = 0;
  bool inRange = false;
  int spin = 0;
  bool special = false;
  bool exploded = false;
};

class EnemyList {
 public:
  EnemyList(WorldHost& host, WorldRenderer* renderer, ParticleSystem& particles, int altitude);

  // Appends an enemy of the kind; codes outside 0 to 5 create nothing and give null.
  Enemy* CreateEnemy(int kind, const Vec3& position);
  // One enemy per placement, in order; placements of unknown kinds are skipped.
  void CreateEnemies(std::span<const EnemyPlacement> placements);

  // Once per frame while the helicopter is alive and the game runs: removes the enemies that left
  // play, attacks, moves, draws, and takes out those that struck the ground or fell behind.
  // Returns the number drawn.
  int Update(const Vec3& helicopter, BulletList& bullets, MissileList& missiles);
  // Draws the enemies in play where they stand, changing nothing (a paused world).
  void Draw();

  // Releases the lock of the homing missile locked on the enemy, if that missile is still in flight.
  static void ReleaseLock(Enemy& enemy, MissileList& missiles);

  float KillRatio() const;
  int Count() const { return static_cast<int>(enemies_.size()); }
  int Kills() const { return kills_; }
  int Escapes() const { return escapes_; }
  Enemy* Find(EnemyId id);
  const std::vector<std::unique_ptr<Enemy>>& Enemies() const { return enemies_; }

 private:
  // Draws the enemy when it is in view; true when it was drawn.
  bool DrawEnemy(const Enemy& e);

  WorldHost& host_;
  WorldRenderer* renderer_;
  ParticleSystem& particles_;
  int altitude_;
  std::vector<std::unique_ptr<Enemy>> enemies_;
  EnemyId nextId_ = 1;
  int kills_ = 0;
  int escapes_ = 0;
  int groundSound_ = -1;
  int killSound_ = -1;
  int hitSound_ = -1;

  friend void HitEnemies(WorldHost&, EnemyList&, BulletList&, MissileList&);
};
