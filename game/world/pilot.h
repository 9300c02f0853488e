// A pilot that flies the helicopter without a person: the timed demo's autopilot, and the campaign
// checks that play every mission the way a careful player would, or the way one who only holds the
// trigger would.
#pragma once

#include <cstdint>

class World;

struct PilotStyle {
  bool steer = true;       // slide across to the nearest enemy ahead
  bool fullSpeed = false;  // keep the speed trimmed to the top
  bool missiles = false;   // fire an owned missile at an enemy closing in, one a second at most
};

class Pilot {
 public:
  // Enemies nearer than this ahead draw a missile.
  static constexpr float MissileRange = 600;
  static constexpr std::uint32_t MissileInterval = 1000;

  explicit Pilot(PilotStyle style = {}) : style_(style) {}

  // One frame's inputs, given before the world's frame; the gun is always held.
  void Fly(World& world);

 private:
  PilotStyle style_;
  std::uint32_t nextMissile_ = 0;
};
