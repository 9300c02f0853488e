// A pilot that flies the helicopter without a person: the timed demo's autopilot, and the campaign
// checks that play every mission the way a careful player would, the way one who only holds the
// trigger would, or the way one who holds it and slides about at random would.
#pragma once

#include <cstdint>
#include <random>

class World;

struct PilotStyle {
  bool steer = true;       // slide across to the nearest enemy ahead
  bool fullSpeed = false;  // keep the speed trimmed to the top
  bool missiles = false;   // fire an owned missile at an enemy closing in, four a second at most
  // Slide left, right or not at all, each for a random while (in place of steering).
  bool randomStrafe = false;
  bool trigger = true;  // hold the gun
};

class Pilot {
 public:
  // Enemies nearer than this ahead draw a missile.
  static constexpr float MissileRange = 600;
  static constexpr std::uint32_t MissileInterval = 250;
  // The gun fires at most this often, as the game's fire key repeats while it is held.
  static constexpr std::uint32_t GunInterval = 50;

  // A random strafe holds one way for this long at least and at most.
  static constexpr std::uint32_t ShortestStrafe = 300, LongestStrafe = 1500;

  // `seed` starts the pilot's own generator (random strafing), apart from the world's.
  explicit Pilot(PilotStyle style = {}, std::uint32_t seed = 1) : style_(style), random_(seed) {}

  // One frame's inputs, given before the world's frame; the gun is held unless the style says not,
  // and fires as a held fire key repeats.
  void Fly(World& world);

 private:
  PilotStyle style_;
  std::uint32_t nextMissile_ = 0;
  std::uint32_t nextShot_ = 0;
  std::minstd_rand random_;
  int strafe_ = 0;  // -1 right, 0 none, 1 left
  std::uint32_t nextStrafeChange_ = 0;
};
