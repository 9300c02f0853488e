// Plain vector, matrix and quaternion records shared by the device layer and the engine.
// Matrices are used with row vectors in a left-handed world: p' = p * M, translation in row 3.
// The operations on them live in platform/gfx/math.h.
#pragma once

#include <cstdint>

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
};

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
};

// m[row][column]; the identity by default.
struct Matrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// A colour with float channels, as lights and materials take it.
struct ColorValue {
  float r = 0, g = 0, b = 0, a = 0;
};

// Colours elsewhere are 32-bit ARGB values, alpha in the top byte.
using ArgbColor = std::uint32_t;

inline constexpr ArgbColor MakeArgb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return (ArgbColor(a & 0xFF) << 24) | (ArgbColor(r & 0xFF) << 16) | (ArgbColor(g & 0xFF) << 8) |
         ArgbColor(b & 0xFF);
}
