// Small vector and matrix helpers for the game world (row vectors, left-handed, as the device uses).
#pragma once

#include <cmath>

#include "platform/system/math_types.h"

namespace world_math {

// Builds the rotation, scaling and translation matrices that place models, with the vector
// operators beside them. Each builder writes only the entries that differ from identity, so it
// relies on a default Matrix being the identity.
inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Radians(float degrees) {
  return degrees * Pi / 180.0f;
}

inline Vec3 operator+(const Vec3& a, const Vec3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(const Vec3& a, const Vec3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(const Vec3& a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}

// With row vectors the left factor acts first: Scaling * Translation scales about the origin, then
// moves.
inline Matrix operator*(const Matrix& a, const Matrix& b) {
  Matrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  }
  return r;
}

// The offset sits in the bottom row, where a row vector with w = 1 picks it up.
inline Matrix Translation(const Vec3& p) {
  Matrix r;
  r.m[3][0] = p.x;
  r.m[3][1] = p.y;
  r.m[3][2] = p.z;
  return r;
}

inline Matrix Scaling(float x, float y, float z) {
  Matrix r;
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  return r;
}

inline Matrix RotationX(float a) {
  Matrix r;
  const float c = std::cos(a), s = std::sin(a);
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

// A positive angle turns +z towards +x: at 90 degrees (0, 0, 1) becomes (1, 0, 0).
inline Matrix RotationY(float a) {
  Matrix r;
  const float c = std::cos(a), s = std::sin(a);
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

inline Matrix RotationZ(float a) {
  Matrix r;
  const float c = std::cos(a), s = std::sin(a);
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

// Moves value towards target by step, stopping exactly at the target.
inline void Approach(float target, float& value, float step) {
  // Expects step >= 0. From 9 towards 10 by 3 gives 10, not 12.
  if (value < target) {
    value = value + step > target ? target : value + step;
  } else if (value > target) {
    value = value - step < target ? target : value - step;
  }
}

}  // namespace world_math
