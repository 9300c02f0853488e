// The world's part of the play frame.
#include "game/world/world.h"

#include "game/world/world_host.h"

// Holds the world's objects and steps them for one frame. The lists are wired together by
// reference as they are built, so each must be declared before those that take it: the missiles
// need particles and bullets, the helicopter both projectile lists.
World::World(WorldHost& worldHost, WorldRenderer* renderer, int altitude)
    : host(worldHost),
      particles(worldHost, renderer),
      bullets(worldHost, renderer),
      missiles(worldHost, renderer, particles, bullets),
      enemies(worldHost, renderer, particles, altitude),
      helicopter(worldHost, renderer, particles, bullets, missiles, altitude),
      renderer_(renderer) {}

void World::Frame(bool paused, int cameraMode) {
  HitEnemies(host, enemies, bullets, missiles);
  if (renderer_) renderer_->SetWorldLighting();
  if (helicopter.armour > 0 && !paused) enemies.Update(helicopter.position, bullets, missiles);
  if (renderer_) renderer_->SetCulling(Culling::CounterClockwise);
  if (paused) return;
  // Missiles keep flying after the helicopter's armour is gone, though the enemies then stand
  // still.
  missiles.Update(helicopter.position, &enemies);
  if (renderer_) renderer_->SetLighting(false);
  bullets.Update(helicopter.position.x);
  helicopter.Update(cameraMode != ModelHiddenCameraMode, false);
  particles.Update(helicopter.position.z + 50, false);
}
