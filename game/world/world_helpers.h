// Small helpers the game objects share on top of platform/gfx maths.
#pragma once

#include "engine/graphics/math.h"

constexpr float Radians(float degrees) {
  return degrees * platform::gfx::Pi / 180.0f;
}

inline Matrix TranslationTo(const Vec3& p) {
  return platform::gfx::MatrixTranslation(p.x, p.y, p.z);
}

// Moves value towards target by step, stopping exactly at the target.
inline void Approach(float target, float& value, float step) {
  if (value < target) {
    value = value + step > target ? target : value + step;
  } else if (value > target) {
    value = value - step < target ? target : value - step;
  }
}
