// Canvas drawing, tileable noise and the generator's 5 x 7 bitmap font.
#include "tools/assetgen/image.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// 5 x 7 glyphs, one string per row, '#' for a set pixel. Capitals only: lower case is drawn as capitals.
struct Glyph {
  char c;
  // Top row first. Text reads all seven rows and five columns without checking lengths, so every
  // string must be exactly five characters long.
  const char* rows[7];
};

constexpr Glyph Font[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {'$', {"  #  ", " ####", "# #  ", " ### ", "  # #", "#### ", "  #  "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    {'%', {"##  #", "##  #", "   # ", "  #  ", " #   ", "#  ##", "#  ##"}},
    {'*', {"     ", "# # #", " ### ", "#####", " ### ", "# # #", "     "}},
};

// Folds a to z onto the capitals, then searches the table in order. Characters without an entry,
// the space among them, give null, which Text turns into an empty advance.
const Glyph* FindGlyph(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& g : Font) {
    if (g.c == c) return &g;
  }
  return nullptr;
}

constexpr float GlyphAdvance = 6.0f;  // five columns and one of spacing

// Unsigned arithmetic wraps, so equal inputs give equal values on every run. The shifts fold high
// bits into the low ones, which matters because Lattice keeps only the low 24.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

// Random value from 0 to 1 for a lattice point, repeating every `period` points. The % operator
// keeps the sign of a negative operand, hence the second step: with period 4, -1 becomes 3 and 4
// becomes 0. The period must be positive.
float Lattice(int x, int y, int period, std::uint32_t seed) {
  const auto wrap = [period](int v) { return static_cast<std::uint32_t>(((v % period) + period) % period); };
  return static_cast<float>(Hash(wrap(x), wrap(y), seed) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// The slope is zero at both 0 and 1, so neighbouring noise cells meet without a crease. An input
// of 0.25 gives about 0.156.
float SmoothStep(float t) {
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace

// Alpha is interpolated like the colour channels. `t` is not clamped here, so a value outside 0 to
// 1 extrapolates.
Colour Mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour WithAlpha(Colour c, float a) {
  c.a = a;
  return c;
}

Image::Image(int width, int height, Colour fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

// Lays `c` over the pixel, with its alpha scaled by the share of the pixel that is covered. Pixels
// off the canvas are ignored, so shapes may hang over the edge. Half-transparent white over opaque
// black gives outA = 0.5 + 1 * 0.5 = 1 and channels of 0.5.
void Image::Blend(int x, int y, Colour c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const float a = Clamp01(c.a * coverage);
  if (a <= 0.0f) return;
  Colour& d = At(x, y);
  const float outA = a + d.a * (1.0f - a);
  if (outA <= 0.0f) {
    d = {0, 0, 0, 0};
    return;
  }
  // Pixels hold straight, not premultiplied, colour, so the weighted sum is divided by the new
  // alpha. Over a fully transparent pixel this yields exactly `c`'s colour, with no dark fringe.
  d.r = (c.r * a + d.r * d.a * (1.0f - a)) / outA;
  d.g = (c.g * a + d.g * d.a * (1.0f - a)) / outA;
  d.b = (c.b * a + d.b * d.a * (1.0f - a)) / outA;
  d.a = outA;
}

void Image::Fill(Colour c) {
  std::fill(pixels_.begin(), pixels_.end(), c);
}

// Shared rasteriser for every shape described by a signed distance in pixels, negative inside. The
// box only limits which pixels are visited; `distance`, taken at pixel centres, decides what is
// painted.
template <typename Distance>
void Image::Shape(float x0, float y0, float x1, float y1, Colour c, Distance distance) {
  // One pixel of margin on each side leaves room for the soft edge, which reaches half a pixel
  // beyond the outline. Clamping to the canvas leaves the loops empty for a shape wholly outside.
  const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
  const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
  const int ix1 = std::min(width_ - 1, static_cast<int>(std::ceil(x1)) + 1);
  const int iy1 = std::min(height_ - 1, static_cast<int>(std::ceil(y1)) + 1);
  for (int y = iy0; y <= iy1; ++y) {
    for (int x = ix0; x <= ix1; ++x) {
      const float d = distance(x + 0.5f, y + 0.5f);
      // The edge fades over one pixel: a distance of -0.5 or less is full coverage, 0 is half, and
      // 0.5 or more is none.
      const float coverage = Clamp01(0.5f - d);
      if (coverage > 0.0f) Blend(x, y, c, coverage);
    }
  }
}

// Sides at fractional positions come out soft: with x0 = 10.25, pixel 10 has distance -0.25 and so
// coverage 0.75.
void Image::FillRect(float x0, float y0, float x1, float y1, Colour c) {
  RoundRect(x0, y0, x1, y1, 0.0f, c);
}

// Signed distance from a point to a rounded rectangle (negative inside).
struct RoundBox {
  float cx, cy, hx, hy, radius;
  // Stores the centre and half extents. The radius is cut to half the shorter side, so a 40 x 10
  // box asked for radius 22 gets 5 and becomes a capsule.
  RoundBox(float x0, float y0, float x1, float y1, float r)
      : cx((x0 + x1) * 0.5f),
        cy((y0 + y1) * 0.5f),
        hx((x1 - x0) * 0.5f),
        hy((y1 - y0) * 0.5f),
        radius(std::min({r, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f})) {}
  // The absolute values fold the four corners into one. The hypot term measures past the rounded
  // corner, the min term measures inside. For a 20 x 10 box of radius 2, the centre gives qx = -8
  // and qy = -3, so the result is -3 - 2 = -5, the distance to the nearest side.
  float operator()(float px, float py) const {
    const float qx = std::fabs(px - cx) - hx + radius;
    const float qy = std::fabs(py - cy) - hy + radius;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
  }
};

void Image::RoundRect(float x0, float y0, float x1, float y1, float radius, Colour c) {
  Shape(x0, y0, x1, y1, c, RoundBox(x0, y0, x1, y1, radius));
}

// The stroke lies wholly inside the box, so the box itself is a sufficient bound. With width 6 it
// covers box distances from -6 to 0, centred on -3.
void Image::RoundRectOutline(float x0, float y0, float x1, float y1, float radius, float width, Colour c) {
  const RoundBox box(x0, y0, x1, y1, radius);
  Shape(x0, y0, x1, y1, c,
        [=](float px, float py) { return std::fabs(box(px, py) + width * 0.5f) - width * 0.5f; });
}

void Image::Disc(float cx, float cy, float radius, Colour c) {
  Shape(cx - radius, cy - radius, cx + radius, cy + radius, c,
        [=](float px, float py) { return std::hypot(px - cx, py - cy) - radius; });
}

// Unlike RoundRectOutline, the stroke straddles the radius: radius 11 with width 4 covers 9 to 13,
// so the bounds use the outer edge.
void Image::Ring(float cx, float cy, float radius, float width, Colour c) {
  const float outer = radius + width * 0.5f;
  Shape(cx - outer, cy - outer, cx + outer, cy + outer, c,
        [=](float px, float py) { return std::fabs(std::hypot(px - cx, py - cy) - radius) - width * 0.5f; });
}

void Image::Line(float x0, float y0, float x1, float y1, float width, Colour c) {
  const float dx = x1 - x0, dy = y1 - y0;
  // The lower limit prevents a division by zero when both ends coincide; such a line is drawn as a
  // dot of diameter `width`.
  const float length2 = std::max(dx * dx + dy * dy, 1e-6f);
  const float half = width * 0.5f;
  Shape(std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half, std::max(y0, y1) + half, c,
        [=](float px, float py) {
          // Position of the nearest point along the segment. Clamping it to the ends is what gives
          // the line round caps.
          const float t = Clamp01(((px - x0) * dx + (py - y0) * dy) / length2);
          return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - half;
        });
}

// Fills by the even-odd rule, so concave outlines work and areas the outline covers twice stay
// empty. The last point joins the first by itself, and fewer than three points draw nothing.
void Image::Polygon(const std::vector<Point>& points, Colour c) {
  if (points.size() < 3) return;
  float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (const Point& p : points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  constexpr int Samples = 4;  // 4 x 4 samples per pixel
  const int ix0 = std::max(0, static_cast<int>(std::floor(minX)));
  const int iy0 = std::max(0, static_cast<int>(std::floor(minY)));
  const int ix1 = std::min(width_ - 1, static_cast<int>(std::ceil(maxX)));
  const int iy1 = std::min(height_ - 1, static_cast<int>(std::ceil(maxY)));
  for (int y = iy0; y <= iy1; ++y) {
    for (int x = ix0; x <= ix1; ++x) {
      int inside = 0;
      for (int sy = 0; sy < Samples; ++sy) {
        for (int sx = 0; sx < Samples; ++sx) {
          const float px = x + (sx + 0.5f) / Samples, py = y + (sy + 0.5f) / Samples;
          bool in = false;
          for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Point& a = points[i];
            const Point& b = points[j];
            // Counts the edges crossed by a ray going right from the sample. The first test fails
            // for horizontal edges, which keeps the division from a zero height, and its one-sided
            // comparison makes a vertex at sample height count consistently for its two edges.
            if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
          }
          inside += in ? 1 : 0;
        }
      }
      // One blend per pixel with the covered share, for example 6 of 16 samples as 0.375. Blending
      // each sample separately would compound the alpha.
      if (inside > 0) Blend(x, y, c, static_cast<float>(inside) / (Samples * Samples));
    }
  }
}

// Paints every row of the canvas: rows above y0 take `top` and rows below y1 take `bottom`. It
// blends rather than overwrites, so translucent colours let the existing picture through.
void Image::VerticalGradient(float y0, float y1, Colour top, Colour bottom) {
  for (int y = 0; y < height_; ++y) {
    const float t = Clamp01((y + 0.5f - y0) / std::max(1.0f, y1 - y0));
    const Colour c = Mix(top, bottom, t);
    for (int x = 0; x < width_; ++x) Blend(x, y, c);
  }
}

// (x, y) is the top left corner of the first character. The result is the pen's full advance,
// including the gap after the last character: "AB" at scale 2 returns 24, while TextWidth gives
// 22.
float Image::Text(float x, float y, std::string_view text, float scale, Colour c) {
  float pen = x;
  for (char ch : text) {
    const Glyph* g = FindGlyph(ch);
    if (g != nullptr) {
      for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
          if (g->rows[row][col] != '#') continue;
          // Each font pixel overlaps its neighbours a little so strokes join without seams.
          const float px = pen + col * scale, py = y + row * scale, grow = std::min(0.5f, scale * 0.1f);
          RoundRect(px - grow, py - grow, px + scale + grow, py + scale + grow, scale * 0.2f, c);
        }
      }
    }
    pen += GlyphAdvance * scale;
  }
  return pen - x;
}

// Leaves out the gap after the last character so that centring is even; nine characters at scale 3
// measure (54 - 1) * 3 = 159. Without the empty case the width would be negative.
float Image::TextWidth(std::string_view text, float scale) {
  return text.empty() ? 0.0f : (GlyphAdvance * text.size() - 1.0f) * scale;
}

void Image::LabelCentred(float cx, float cy, std::string_view text, float scale, Colour c, Colour shadow) {
  const float x = cx - TextWidth(text, scale) * 0.5f;
  // Half of the glyphs' seven rows.
  const float y = cy - 3.5f * scale;
  const float offset = std::max(1.0f, scale * 0.35f);
  // The shadow goes first so that the label covers it where they overlap.
  Text(x + offset, y + offset, text, scale, shadow);
  Text(x, y, text, scale, c);
}

std::vector<std::uint8_t> Image::Rgba8() const {
  std::vector<std::uint8_t> out(pixels_.size() * 4);
  // Clamping comes before the conversion, since a channel outside 0 to 1 would not fit a byte.
  // Values are rounded, so 0.5 becomes 128.
  const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    out[i * 4 + 0] = byte(pixels_[i].r);
    out[i * 4 + 1] = byte(pixels_[i].g);
    out[i * 4 + 2] = byte(pixels_[i].b);
    out[i * 4 + 3] = byte(pixels_[i].a);
  }
  return out;
}

// Adds octaves of smoothed lattice noise, each at twice the frequency and half the strength, and
// divides by the total strength to stay within 0 to 1. Each octave wraps at its own `p`, so the
// pattern repeats whenever u or v grows by 1. `octaves` must be at least 1, or the division is 0
// by 0.
float TileNoise(float u, float v, int period, int octaves, std::uint32_t seed) {
  float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
  int p = period;
  for (int o = 0; o < octaves; ++o) {
    const float x = u * p, y = v * p;
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const float tx = SmoothStep(x - xi), ty = SmoothStep(y - yi);
    // A separate seed per octave keeps the layers from reusing the same lattice values.
    const std::uint32_t s = seed + static_cast<std::uint32_t>(o) * 7919u;
    const float a = Lattice(xi, yi, p, s), b = Lattice(xi + 1, yi, p, s);
    const float c = Lattice(xi, yi + 1, p, s), d = Lattice(xi + 1, yi + 1, p, s);
    // Bilinear blend of the four corners; with tx = ty = 1 everything but `d` cancels.
    sum += amplitude * (a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty);
    total += amplitude;
    amplitude *= 0.5f;
    p *= 2;
  }
  return sum / total;
}

// The SplitMix64 generator: the state moves by a fixed step and the rest only scrambles a copy.
// The sequence depends on the seed alone, so adding or reordering draws changes every value after
// them.
std::uint64_t Random::Next() {
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float Random::Uniform(float low, float high) {
  // Keeps the top 53 bits, as many as a double holds exactly, giving a value from 0 up to but not
  // including 1. Rounding to float afterwards can still produce `high` itself.
  const double unit = static_cast<double>(Next() >> 11) / static_cast<double>(1ull << 53);
  return static_cast<float>(low + (high - low) * unit);
}

// Both ends are included: for 1 and 6 the remainder is 0 to 5 and the result 1 to 6. `high` must
// not be below `low`; at low - 1 the divisor would be zero.
int Random::Int(int low, int high) {
  return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
}

}  // namespace assetgen
