// A floating-point RGBA canvas with the few drawing operations the texture designs need:
// anti-aliased shapes, gradients, tileable noise and text in the generator's own bitmap font.
// Everything is deterministic: the same calls give the same pixels on every run.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace assetgen {

inline constexpr float Pi = 3.14159265358979f;

inline float Clamp01(float v) {
  return std::min(1.0f, std::max(0.0f, v));
}

struct Colour {
  float r = 0, g = 0, b = 0, a = 1;
};

inline Colour Rgb(int r, int g, int b, float a = 1.0f) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}
Colour Mix(Colour a, Colour b, float t);
Colour WithAlpha(Colour c, float a);

struct Point {
  float x = 0, y = 0;
};

class Image {
 public:
  Image(int width, int height, Colour fill = {0, 0, 0, 1});

  int Width() const { return width_; }
  int Height() const { return height_; }
  Colour& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  const Colour& At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

  // Blends `c` over the pixel with `coverage` (0..1) times its alpha; outside pixels are ignored.
  void Blend(int x, int y, Colour c, float coverage = 1.0f);

  void Fill(Colour c);
  void FillRect(float x0, float y0, float x1, float y1, Colour c);
  // Anti-aliased rounded rectangle; `radius` 0 gives square corners.
  void RoundRect(float x0, float y0, float x1, float y1, float radius, Colour c);
  void RoundRectOutline(float x0, float y0, float x1, float y1, float radius, float width, Colour c);
  void Disc(float cx, float cy, float radius, Colour c);
  void Ring(float cx, float cy, float radius, float width, Colour c);
  void Line(float x0, float y0, float x1, float y1, float width, Colour c);
  // Anti-aliased filled polygon (any winding, even-odd rule).
  void Polygon(const std::vector<Point>& points, Colour c);
  void VerticalGradient(float y0, float y1, Colour top, Colour bottom);

  // Text in the built-in 5 x 7 font; `scale` is the size of one font pixel. Returns the width drawn.
  float Text(float x, float y, std::string_view text, float scale, Colour c);
  static float TextWidth(std::string_view text, float scale);
  // Centred text with a dark drop shadow, as on buttons.
  void LabelCentred(float cx, float cy, std::string_view text, float scale, Colour c, Colour shadow);

  // 8-bit RGBA, rows from the top.
  std::vector<std::uint8_t> Rgba8() const;

 private:
  // Coverage of a pixel by a shape given as a signed distance function (negative inside).
  template <typename Distance>
  void Shape(float x0, float y0, float x1, float y1, Colour c, Distance distance);

  int width_;
  int height_;
  std::vector<Colour> pixels_;
};

// Tileable value noise in [0, 1]: `period` lattice cells across the tile, `octaves` layers.
float TileNoise(float u, float v, int period, int octaves, std::uint32_t seed);

// Deterministic generator for the designs (splitmix64).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  float Uniform(float low, float high);  // [low, high)
  int Int(int low, int high);            // [low, high]

 private:
  std::uint64_t state_;
};

}  // namespace assetgen
