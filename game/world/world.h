// The play scene's game world in one steppable piece: particles, bullets, missiles, enemies and the
// helicopter, updated and drawn in the play frame's order.
#pragma once

#include "game/world/enemies.h"
#include "game/world/helicopter.h"
#include "game/world/particles.h"
#include "game/world/projectiles.h"

class WorldHost;
class WorldRenderer;

class World {
 public:
  // Camera mode in which the helicopter's own model is not drawn.
  static constexpr int ModelHiddenCameraMode = 1;

  World(WorldHost& host, WorldRenderer* renderer, int altitude);

  // The world's part of one play frame, between the ground and the HUD: the player's hits, then the
  // enemies while the helicopter is alive, the missiles, the bullets, the helicopter and the
  // particles. Paused, nothing moves, hits or locks: everything is drawn where it stands.
  void Frame(bool paused, int cameraMode = 0);

  WorldHost& host;
  ParticleSystem particles;
  BulletList bullets;
  MissileList missiles;
  EnemyList enemies;
  Helicopter helicopter;

 private:
  void Draw(int cameraMode);

  WorldRenderer* renderer_;
};
