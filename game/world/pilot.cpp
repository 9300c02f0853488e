// The pilot without a person.
#include "game/world/pilot.h"

#include "game/world/world.h"
#include "game/world/world_host.h"

// Turns the world's state into one frame of control input: it finds the closest living enemy
// ahead, then slides, speeds up and fires as the style allows. Stored clock times limit how often
// the random slide changes and each weapon fires.
void Pilot::Fly(World& world) {
  Helicopter& h = world.helicopter;
  if (h.armour < 1) return;
  const Enemy* nearest = nullptr;
  for (const auto& e : world.enemies.Enemies()) {
    if (e->hitPoints > 0 && e->position.z < h.position.z &&
        (!nearest || e->position.z > nearest->position.z)) {
      nearest = e.get();
    }
  }
  // Strafing left moves towards positive x (the camera looks along negative z).
  if (style_.steer && nearest) {
    // The margin of 1 unit to either side stops the helicopter from sliding to and fro once it is
    // lined up.
    if (nearest->position.x > h.position.x + 1) h.StrafeLeft();
    if (nearest->position.x < h.position.x - 1) h.StrafeRight();
  }
  const std::uint32_t now = world.host.Now();
  if (style_.randomStrafe) {
    if (now >= nextStrafeChange_) {
      strafe_ = std::uniform_int_distribution<int>(-1, 1)(random_);
      nextStrafeChange_ =
          now + std::uniform_int_distribution<std::uint32_t>(ShortestStrafe, LongestStrafe)(random_);
    }
    if (strafe_ > 0) h.StrafeLeft();
    if (strafe_ < 0) h.StrafeRight();
  }
  if (style_.fullSpeed) h.SpeedUp();
  if (style_.trigger && now >= nextShot_) {
    h.Fire(false);
    nextShot_ = now + GunInterval;
  }
  // An enemy 599 units ahead draws a missile, one at 600 does not.
  if (style_.missiles && nearest && !world.host.Stores().missiles.Empty() && now >= nextMissile_ &&
      h.position.z - nearest->position.z < MissileRange) {
    h.Fire(true);
    nextMissile_ = now + MissileInterval;
  }
}
