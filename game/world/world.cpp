// The world's part of the play frame.
#include "game/world/world.h"

#include "game/world/world_host.h"

// Builds the world's objects around one shared host, then steps them or redraws them in a fixed
// order. Hits are tested first, along the path the projectiles are about to fly, and particles
// come last because the steps before them add new ones. The missile list keeps references to this
// object's particles and bullets, so a World must stay where it was built.
World::World(WorldHost& worldHost, WorldRenderer* renderer, int altitude)
    : host(worldHost),
      particles(worldHost, renderer),
      bullets(worldHost, renderer),
      missiles(worldHost, renderer, particles, bullets),
      enemies(worldHost, renderer, particles, altitude),
      helicopter(worldHost, renderer, particles, bullets, missiles, altitude),
      renderer_(renderer) {}

void World::Frame(bool paused, int cameraMode) {
  if (paused) {
    Draw(cameraMode);
    return;
  }
  HitEnemies(host, enemies, bullets, missiles);
  if (renderer_) renderer_->SetWorldLighting();
  if (helicopter.armour > 0) enemies.Update(helicopter.position, bullets, missiles);
  if (renderer_) renderer_->SetCulling(Culling::CounterClockwise);
  missiles.Update(helicopter.position, &enemies);
  if (renderer_) renderer_->SetLighting(false);
  // Runs after the missiles, so fragments from a burst are drawn and moved in the same frame.
  bullets.Update(helicopter.position.x);
  helicopter.Update(cameraMode != ModelHiddenCameraMode, false);
  particles.Update(helicopter.position.z + 50, false);
}

void World::Draw(int cameraMode) {
  if (!renderer_) return;
  renderer_->SetWorldLighting();
  if (helicopter.armour > 0) enemies.Draw();
  renderer_->SetCulling(Culling::CounterClockwise);
  missiles.Draw();
  renderer_->SetLighting(false);
  bullets.Draw(helicopter.position.x);
  helicopter.Draw(cameraMode != ModelHiddenCameraMode);
  particles.Draw(helicopter.position.z + 50, false);
}
