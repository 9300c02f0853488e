// Interface texture designs: buttons and their labels, the GUI atlas, the title and shop pictures, the
// HUD pieces and the effects. PNG where alpha or crisp labels matter, TGA for effects.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/assetgen/texture_designs.h"

namespace assetgen {

namespace {

// ---------------------------------------------------------------- buttons and labels

struct ButtonLook {
  // A `glow` with zero alpha switches the halo off in Button, which is how NormalLook goes without
  // one.
  Colour top, bottom, rim, text, glow;
};

const ButtonLook NormalLook{Rgb(70, 86, 104), Rgb(28, 36, 48), Rgb(150, 170, 190), Rgb(225, 232, 240),
                            Rgb(0, 0, 0, 0)};
const ButtonLook HoverLook{Rgb(255, 178, 60), Rgb(196, 92, 16), Rgb(255, 236, 170), Rgb(255, 255, 255),
                           Rgb(255, 200, 80, 0.55f)};

Image Button(int width, int height, const char* label, const ButtonLook& look) {
  Image img(width, height, {0, 0, 0, 0});
  const float inset = height * 0.08f;
  const float radius = height * 0.28f;
  if (look.glow.a > 0) {
    // The halo goes from the widest, faintest layer to the narrowest, strongest one: with alpha
    // 0.55 the steps are 0.11, 0.14, 0.18 and 0.28. It reaches 4 pixels past the body, so the
    // inset must be at least 4, which means a height of 50 or more; at 64 the inset is 5.12.
    for (int i = 4; i >= 1; --i) {
      img.RoundRect(inset - i, inset - i, width - inset + i, height - inset + i, radius + i,
                    WithAlpha(look.glow, look.glow.a / (i + 1)));
    }
  }
  // Body: a vertical gradient clipped to the rounded shape, drawn as thin rounded bands.
  Image body(width, height, {0, 0, 0, 0});
  // VerticalGradient takes only a range of rows and cannot round corners, so the gradient goes
  // into an image of its own, and the alpha of a second image decides how much of it reaches the
  // button. Pixels with zero mask alpha keep the halo drawn before.
  body.VerticalGradient(inset, height - inset, look.top, look.bottom);
  Image mask(width, height, {0, 0, 0, 0});
  mask.RoundRect(inset, inset, width - inset, height - inset, radius, {1, 1, 1, 1});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float m = mask.At(x, y).a;
      if (m > 0) img.Blend(x, y, body.At(x, y), m);
    }
  }
  // Gloss on the upper half and the rim.
  img.RoundRect(inset + 3, inset + 2, width - inset - 3, height * 0.5f, radius * 0.8f,
                Rgb(255, 255, 255, 0.16f));
  // Drawn after the gloss, so the rim stays unbroken over its edges. Its width grows with the
  // button, 2.88 at height 64 and 5.76 at 128, but never falls below 2.
  img.RoundRectOutline(inset, inset, width - inset, height - inset, radius, std::max(2.0f, height * 0.045f),
                       look.rim);
  // The label, as large as fits.
  const float scale = std::min((height - 2 * inset) * 0.55f / 7.0f,
                               (width - 2 * inset) * 0.8f / Image::TextWidth(label, 1.0f));
  // The scale is the smaller of a height limit and a width limit. At 256 x 64 the height allows
  // 53.76 * 0.55 / 7 = 4.22, so a label wider than about 46 units at scale 1 is shrunk to fit 80 %
  // of the inner width instead.
  img.LabelCentred(width * 0.5f, height * 0.5f, label, scale, look.text, Rgb(0, 0, 0, 0.6f));
  return img;
}

// ---------------------------------------------------------------- GUI atlas

Image GuiAtlas() {
  constexpr int Size = 256;
  Image img(Size, Size, {0, 0, 0, 0});
  // Cell edges lie at 0.33 and 0.66 of the texture; keep every drawing inside its cell with a margin.
  const float edges[4] = {0.0f, 0.33f * Size, 0.66f * Size, static_cast<float>(Size)};
  // Gives the drawable part of a cell, 3 pixels in from each edge: column 1 runs from 84.48 to
  // 168.96, so x goes from 87.48 to 165.96. The results land in the four variables shared by all
  // the drawings below, so finish one cell before asking for the next.
  const auto cell = [&](int column, int row, float& x0, float& y0, float& x1, float& y1) {
    x0 = edges[column] + 3;
    x1 = edges[column + 1] - 3;
    y0 = edges[row] + 3;
    y1 = edges[row + 1] - 3;
  };
  float x0, y0, x1, y1;
  const Colour steel = Rgb(60, 72, 88), light = Rgb(230, 236, 242), accent = Rgb(255, 170, 40);
  // (0,0) radio off, (1,0) radio on.
  for (int on = 0; on < 2; ++on) {
    cell(on, 0, x0, y0, x1, y1);
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, r = (x1 - x0) / 2 - 4;
    img.Disc(cx, cy, r, light);
    img.Ring(cx, cy, r, 6, steel);
    // Both states share the same disc and ring and differ only in this dot, so switching between
    // the two cells does not make the button jump.
    if (on) img.Disc(cx, cy, r * 0.45f, accent);
  }
  // (2,0) edit box background.
  cell(2, 0, x0, y0, x1, y1);
  img.RoundRect(x0, y0, x1, y1, 6, Rgb(250, 250, 246));
  img.RoundRectOutline(x0, y0, x1, y1, 6, 3, Rgb(120, 130, 140));
  // (0,1) check box, (1,1) checked.
  for (int on = 0; on < 2; ++on) {
    cell(on, 1, x0, y0, x1, y1);
    img.RoundRect(x0 + 4, y0 + 4, x1 - 4, y1 - 4, 10, light);
    img.RoundRectOutline(x0 + 4, y0 + 4, x1 - 4, y1 - 4, 10, 6, steel);
    if (on) {
      const float w = x1 - x0, h = y1 - y0;
      img.Line(x0 + w * 0.25f, y0 + h * 0.52f, x0 + w * 0.44f, y0 + h * 0.72f, 9, accent);
      img.Line(x0 + w * 0.44f, y0 + h * 0.72f, x0 + w * 0.78f, y0 + h * 0.28f, 9, accent);
    }
  }
  // (2,1) the cursor: an arrow whose tip is the cell's top-left corner (the hot spot).
  cell(2, 1, x0, y0, x1, y1);
  // Takes back the cell margin, because the tip has to sit at the cell's real corner. The tip is 2
  // pixels in and the outline reaches 1.5 pixels to either side of its line, so it just stays
  // inside the cell. The scale below is worked out after this shift: 84.04 / 10 = 8.4.
  x0 -= 3;
  y0 -= 3;
  const float s = (x1 - x0) / 10.0f;
  const std::vector<Point> arrow = {{x0 + 2, y0 + 2},
                                    {x0 + 2, y0 + 8.2f * s},
                                    {x0 + 2.9f * s, y0 + 6.3f * s},
                                    {x0 + 4.6f * s, y0 + 9.6f * s},
                                    {x0 + 6.0f * s, y0 + 8.9f * s},
                                    {x0 + 4.4f * s, y0 + 5.7f * s},
                                    {x0 + 7.0f * s, y0 + 5.7f * s}};
  img.Polygon(arrow, Rgb(255, 255, 255));
  for (std::size_t i = 0; i < arrow.size(); ++i) {
    const Point& a = arrow[i];
    // The remainder leads from the last corner back to the first, which closes the outline.
    const Point& b = arrow[(i + 1) % arrow.size()];
    img.Line(a.x, a.y, b.x, b.y, 3.0f, Rgb(20, 20, 24));
  }
  // (0,2) slider thumb, (1,2) slider track.
  cell(0, 2, x0, y0, x1, y1);
  img.RoundRect(x0 + 16, y0 + 2, x1 - 16, y1 - 2, 8, Rgb(90, 104, 122));
  img.RoundRect(x0 + 20, y0 + 6, x1 - 20, y1 - 6, 6, accent);
  for (int i = 0; i < 3; ++i)
    img.Line(x0 + 26, y0 + 30 + i * 10, x1 - 26, y0 + 30 + i * 10, 2, Rgb(120, 60, 0));
  cell(1, 2, x0, y0, x1, y1);
  // The track is a bar about 25 pixels high in the middle of an 81 pixel cell; the space above and
  // below it stays transparent.
  img.RoundRect(x0, y0 + 28, x1, y1 - 28, 10, Rgb(40, 48, 60));
  img.RoundRect(x0 + 3, y0 + 34, x1 - 3, y1 - 34, 6, Rgb(110, 124, 140));
  return img;
}

// ---------------------------------------------------------------- backgrounds and pictures

// A mountain ridge from the noise: filled from the ridge line down.
void Ridge(Image& img, float base, float height, int period, std::uint32_t seed, Colour c) {
  // The outline starts at the bottom left, follows the ridge in steps of 4 pixels and ends at the
  // bottom right, so the polygon closes along the lower edge. The last step meets the right edge
  // only if the width is a multiple of 4, as 512 is.
  std::vector<Point> points = {{0, static_cast<float>(img.Height())}};
  for (int x = 0; x <= img.Width(); x += 4) {
    const float n = TileNoise(static_cast<float>(x) / img.Width(), 0.5f, period, 4, seed);
    // Larger noise means a higher ridge, since y grows downwards: base 330, height 90 and noise
    // 0.5 give y = 285.
    points.push_back({static_cast<float>(x), base - n * height});
  }
  points.push_back({static_cast<float>(img.Width()), static_cast<float>(img.Height())});
  img.Polygon(points, c);
}

// Side view of a helicopter, nose to the left, scaled by `s` around (cx, cy).
void HelicopterSilhouette(Image& img, float cx, float cy, float s, Colour c) {
  // All offsets, and the line widths too, are multiplied by `s`, so the proportions hold at any
  // size. Unscaled, the shape reaches from 46 left of the centre to 70 right of it, so at s = 1.6
  // and cx = 150 it covers x from about 76 to 262. With a translucent colour, overlapping parts
  // come out denser.
  img.RoundRect(cx - 30 * s, cy - 9 * s, cx + 12 * s, cy + 9 * s, 9 * s, c);  // cabin
  img.Polygon({{cx + 5 * s, cy - 5 * s},
               {cx + 62 * s, cy - 2 * s},
               {cx + 62 * s, cy + 1 * s},
               {cx + 5 * s, cy + 5 * s}},
              c);  // tail boom
  img.Polygon({{cx + 56 * s, cy - 2 * s},
               {cx + 66 * s, cy - 16 * s},
               {cx + 70 * s, cy - 16 * s},
               {cx + 64 * s, cy + 1 * s}},
              c);                                                                  // fin
  img.Disc(cx + 64 * s, cy - 6 * s, 6 * s, WithAlpha(c, c.a * 0.5f));              // tail rotor blur
  img.FillRect(cx - 3 * s, cy - 15 * s, cx + 1 * s, cy - 9 * s, c);                // mast
  img.RoundRect(cx - 46 * s, cy - 17 * s, cx + 44 * s, cy - 14 * s, 1.5f * s, c);  // rotor
  img.Line(cx - 22 * s, cy + 14 * s, cx + 8 * s, cy + 14 * s, 2.2f * s, c);        // skid
  img.Line(cx - 16 * s, cy + 9 * s, cx - 18 * s, cy + 14 * s, 1.8f * s, c);
  img.Line(cx + 2 * s, cy + 9 * s, cx + 4 * s, cy + 14 * s, 1.8f * s, c);
  img.Polygon({{cx - 14 * s, cy + 2 * s},
               {cx - 2 * s, cy + 2 * s},
               {cx - 4 * s, cy + 6 * s},
               {cx - 14 * s, cy + 6 * s}},
              c);  // pylon
}

Image Title() {
  Image img(512, 512);
  img.VerticalGradient(0, 360, Rgb(18, 28, 64), Rgb(236, 128, 54));
  // The picture is painted from back to front. The sun reaches down to y = 344 and has to come
  // before the ridges, whose fill then hides its lower part.
  img.Disc(380, 300, 44, Rgb(255, 214, 120, 0.9f));
  Ridge(img, 330, 90, 5, 3, Rgb(72, 44, 60));
  Ridge(img, 380, 70, 7, 9, Rgb(40, 26, 40));
  img.FillRect(0, 400, 512, 512, Rgb(22, 16, 26));
  // Limited to the top 160 rows, well above the sun, and drawn before the title so that no star
  // lies on its letters.
  Stars(img, 70, 5, 160);
  HelicopterSilhouette(img, 150, 235, 1.6f, Rgb(14, 12, 20));
  HelicopterSilhouette(img, 330, 180, 0.6f, Rgb(30, 22, 40, 0.9f));
  img.LabelCentred(256, 70, "KORVATHEL", 7.0f, Rgb(255, 196, 70), Rgb(60, 16, 0, 0.8f));
  img.FillRect(96, 108, 416, 111, Rgb(255, 196, 70, 0.8f));
  img.LabelCentred(256, 126, "ATTACK HELICOPTER", 2.2f, Rgb(255, 236, 200), Rgb(0, 0, 0, 0.6f));
  return img;
}

// Brushed steel with rivets: the shop's backdrop and the options panel.
Image SteelPlate(int size, Colour base, std::uint32_t seed, bool rivets) {
  Image img(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
      // Squeezing u to a twentieth makes this noise change slowly across and quickly downwards,
      // which gives long horizontal streaks. The second noise uses u and v alike, for uneven
      // patches.
      const float brushed = TileNoise(u * 0.05f, v, 64, 3, seed) - 0.5f;
      const float blotch = TileNoise(u, v, 4, 4, seed + 1) - 0.5f;
      // Both noises are centred on zero, so the plate keeps its base colour on average. With noise
      // between 0 and 1 the factor stays within 0.81 and 1.19; nothing clamps the result, so a
      // base near full brightness could pass 1.
      const float k = 1.0f + brushed * 0.18f + blotch * 0.2f;
      img.At(x, y) = {base.r * k, base.g * k, base.b * k, 1};
    }
  }
  if (rivets) {
    for (float p : {12.0f, size - 12.0f}) {
      // For size 256, q takes 12, 76, 140 and 204. Each pair is used both ways round, so one pass
      // sets rivets along a column and along a row.
      for (float q = 12.0f; q < size; q += size / 4.0f) {
        for (const auto& [x, y] : {std::pair{p, q}, std::pair{q, p}}) {
          // The shadow comes first and one pixel down and right, so the rivet covers all of it but
          // a thin crescent.
          img.Disc(x + 1, y + 1, 4, Rgb(0, 0, 0, 0.4f));
          img.Disc(x, y, 4, Mix(base, Rgb(255, 255, 255), 0.35f));
        }
      }
    }
  }
  return img;
}

Image Loadout() {
  Image img = SteelPlate(512, Rgb(70, 78, 86), 21, false);
  // Panel seams and hazard stripes at the foot.
  for (int i = 1; i < 4; ++i) img.FillRect(0, i * 128.0f, 512, i * 128.0f + 2, Rgb(20, 24, 28, 0.6f));
  for (int i = 0; i < 4; ++i) img.FillRect(i * 128.0f, 0, i * 128.0f + 2, 512, Rgb(20, 24, 28, 0.5f));
  Image stripes(512, 24, {0, 0, 0, 0});
  // Each stripe is 12 wide in a step of 24 and leans 24 to the right over its 24 rows, a 45 degree
  // slant. Starting left of the image fills the corner: the stripe at x = -24 has its top between
  // 0 and 12.
  for (int i = -2; i < 30; ++i) {
    const float x = i * 24.0f;
    stripes.Polygon({{x, 24}, {x + 12, 24}, {x + 24, 0}, {x + 12, 0}}, Rgb(230, 180, 30));
  }
  // The dark strip shows between the stripes, where their image is transparent. It starts at row
  // 488 because the stripes are 24 high and end at 512.
  img.FillRect(0, 488, 512, 512, Rgb(20, 20, 20));
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 512; ++x) img.Blend(x, 488 + y, stripes.At(x, y), stripes.At(x, y).a);
  img.LabelCentred(300, 26, "ARMOURY", 3.0f, Rgb(240, 200, 80), Rgb(0, 0, 0, 0.7f));
  img.LabelCentred(300, 50, "ALL SALES ARE FINAL", 1.2f, Rgb(200, 206, 212), Rgb(0, 0, 0, 0.6f));
  return img;
}

Image Console() {
  Image img(512, 256);
  img.VerticalGradient(0, 256, Rgb(12, 20, 36), Rgb(30, 44, 70));
  for (int y = 0; y < 256; y += 3) img.FillRect(0, y, 512, y + 1, Rgb(0, 0, 0, 0.18f));
  for (int x = 0; x < 512; x += 32) img.FillRect(x, 0, x + 1, 256, Rgb(80, 120, 180, 0.12f));
  img.LabelCentred(256, 128, "VYR", 14.0f, Rgb(80, 120, 180, 0.12f), Rgb(0, 0, 0, 0));
  // Drawn last, so the scan lines at rows 252 and 255 do not darken the orange edge.
  img.FillRect(0, 252, 512, 256, Rgb(255, 170, 40));
  return img;
}

Image Damage() {
  Image img(256, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const float dx = (x - 127.5f) / 128, dy = (y - 127.5f) / 128;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float n = TileNoise(x / 256.0f, y / 256.0f, 6, 4, 31);
      // Damage brightens outwards: with noise 0.5 the factor is 0.35 at the centre, 0.9 at the
      // middle of a side and 1 in the corners, where the clamp cuts 1.12. Red follows it from 0.56
      // to 0.95.
      const float k = Clamp01(0.35f + r * 0.55f + (n - 0.5f) * 0.3f);
      img.At(x, y) = {0.35f + 0.6f * k, 0.02f + 0.05f * n, 0.02f, 1};
    }
  }
  return img;
}

// The mission-won picture behind the play scene's "You win!" (dark blue, at 400, 768 of the 1280 x
// 1024 screen) and the white bonus lines below it: a pale banner carries the title, the lines stay
// on the dark sky, and the emblem keeps to the right, clear of both.
Image Won() {
  Image img(512, 512);
  img.VerticalGradient(0, 512, Rgb(8, 16, 40), Rgb(20, 40, 80));
  Stars(img, 120, 41, 512);
  // The emblem's left edge is 410 - 56 = 354, which leaves 18 pixels to the panel ending at 336.
  // Moving or enlarging either one has to keep that gap.
  constexpr float EmblemX = 410, EmblemY = 230;
  // Sixteen rays, 22.5 degrees apart and about 8 degrees wide, all start at the emblem's centre.
  // The discs drawn afterwards hide the point where they meet.
  for (int i = 0; i < 16; ++i) {
    const float a = i * Pi / 8;
    img.Polygon({{EmblemX, EmblemY},
                 {EmblemX + 300 * std::cos(a - 0.07f), EmblemY + 300 * std::sin(a - 0.07f)},
                 {EmblemX + 300 * std::cos(a + 0.07f), EmblemY + 300 * std::sin(a + 0.07f)}},
                Rgb(255, 220, 120, 0.05f));
  }
  img.Disc(EmblemX, EmblemY, 56, Rgb(120, 80, 10));
  img.Disc(EmblemX, EmblemY, 50, Rgb(250, 196, 60));
  Star(img, EmblemX, EmblemY, 40, 17, Rgb(255, 244, 200));
  // A dark glass panel under the bonus lines keeps stars and rays from behind the white text.
  img.RoundRect(104, 172, 336, 306, 10, Rgb(6, 12, 30, 0.88f));
  img.RoundRectOutline(104, 172, 336, 306, 10, 2, Rgb(255, 210, 90, 0.5f));
  // The title's banner: from just left of the title to past its end, a little above and below it.
  img.RoundRect(132, 98, 330, 166, 10, Rgb(120, 90, 30));
  // The title's place, 400 of 1280 across and 768 of 1024 counted from the bottom, comes to (160,
  // 128) in this 512 pixel picture, inside the pale area. The darker shape beneath is 4 pixels
  // larger on each side and forms the border.
  img.RoundRect(136, 102, 326, 162, 8, Rgb(250, 244, 222));
  img.FillRect(136, 157, 326, 159, Rgb(220, 190, 110));
  // Above the continue button, which the play scene shows at the bottom right.
  img.LabelCentred(256, 372, "MISSION COMPLETE", 3.4f, Rgb(255, 210, 90), Rgb(0, 0, 0, 0.8f));
  img.FillRect(60, 470, 452, 473, Rgb(255, 210, 90, 0.7f));
  return img;
}

Image Award() {
  Image img(256, 256, {0, 0, 0, 0});
  // Ribbon.
  img.Polygon({{88, 0}, {168, 0}, {150, 120}, {106, 120}}, Rgb(30, 60, 150));
  // The ribbon's bands are trapezoids around x = 128, each narrower one laid over the last. They
  // end at y = 120, and the medal, whose top is at 168 - 72 = 96, must come later to cover their
  // cut ends.
  img.Polygon({{112, 0}, {144, 0}, {136, 120}, {120, 120}}, Rgb(200, 40, 40));
  img.Polygon({{124, 0}, {132, 0}, {130, 120}, {126, 120}}, Rgb(240, 240, 240));
  // Medal.
  img.Disc(128, 168, 72, Rgb(110, 70, 10));
  img.Disc(128, 168, 66, Rgb(236, 180, 50));
  img.Ring(128, 168, 54, 3, Rgb(150, 100, 20));
  Star(img, 128, 168, 46, 19, Rgb(255, 236, 160));
  Star(img, 128, 168, 30, 12, Rgb(220, 150, 30));
  return img;
}

Image SeatGun() {
  Image img = SteelPlate(256, Rgb(176, 182, 188), 51, true);
  img.RoundRectOutline(6, 6, 250, 250, 10, 3, Rgb(90, 96, 104));
  return img;
}

Image Blades() {
  Image img(128, 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const float n = TileNoise(x / 128.0f, y / 128.0f, 8, 3, 61);
      // Grey stays close to 0.16 to 0.22, with the first ten rows 0.05 lighter as a bright edge
      // along the blade.
      const float k = 0.16f + 0.06f * n + (y < 10 ? 0.05f : 0.0f);
      img.At(x, y) = {k, k, k * 1.05f, 1};
    }
  }
  img.FillRect(112, 0, 120, 128, Rgb(240, 200, 30));  // tip stripes
  img.FillRect(100, 0, 106, 128, Rgb(230, 230, 230));
  return img;
}

// ---------------------------------------------------------------- HUD

Image MissileIcon(int kind, bool highlighted) {
  // `kind` indexes both tables without a check, so it must be 0 to 3, even though the switch below
  // has a default branch. The order here has to match the cases there and the file stems in
  // AddInterfaceTextures.
  static const char* const Names[4] = {"DUMBFIRE", "HOMING", "FRAG", "SWARM"};
  static const Colour Tints[4] = {Rgb(200, 60, 40), Rgb(40, 120, 220), Rgb(230, 150, 20), Rgb(60, 170, 80)};
  Image img(256, 128, {0, 0, 0, 0});
  const Colour panel = highlighted ? Rgb(255, 238, 196) : Rgb(196, 202, 208);
  img.RoundRect(4, 4, 252, 124, 18, panel);
  img.RoundRectOutline(4, 4, 252, 124, 18, highlighted ? 6.0f : 3.0f,
                       highlighted ? Rgb(255, 150, 20) : Rgb(90, 100, 112));
  // The missile, side on, nose right.
  const Colour tint = Tints[kind];
  const Colour body = Rgb(236, 236, 236);
  // Draws one missile that reaches from 74 * s left of x to 62 * s right of it, and 22 * s up and
  // down at the fins. The outline's width is not scaled, so the small missiles of the swarm keep a
  // visible edge.
  const auto missile = [&](float x, float y, float s) {
    img.Polygon({{x - 60 * s, y - 8 * s}, {x - 74 * s, y - 22 * s}, {x - 54 * s, y - 8 * s}}, tint);
    img.Polygon({{x - 60 * s, y + 8 * s}, {x - 74 * s, y + 22 * s}, {x - 54 * s, y + 8 * s}}, tint);
    img.RoundRect(x - 66 * s, y - 8 * s, x + 40 * s, y + 8 * s, 3 * s, body);
    img.Polygon({{x + 40 * s, y - 8 * s}, {x + 62 * s, y}, {x + 40 * s, y + 8 * s}}, tint);
    img.FillRect(x - 30 * s, y - 8 * s, x - 22 * s, y + 8 * s, tint);
    img.RoundRectOutline(x - 66 * s, y - 8 * s, x + 40 * s, y + 8 * s, 3 * s, 1.5f, Rgb(40, 40, 40, 0.7f));
  };
  switch (kind) {
    case 0:
      missile(112, 52, 1.0f);
      break;
    case 1:
      missile(112, 52, 1.0f);
      // The missile's nose ends at 112 + 62 = 174, exactly where the sight's horizontal line
      // begins.
      img.Ring(196, 52, 16, 3, tint);
      img.Line(196, 30, 196, 74, 2, tint);
      img.Line(174, 52, 218, 52, 2, tint);
      break;
    case 2:
      missile(100, 52, 1.0f);
      for (int i = 0; i < 7; ++i) {
        // Seven fragments fan out from -0.6 to 0.6 radians around (172, 52), just ahead of the
        // nose at 162.
        const float a = -0.6f + i * 0.2f;
        img.Line(172 + 8 * std::cos(a), 52 + 8 * std::sin(a), 172 + 40 * std::cos(a), 52 + 40 * std::sin(a),
                 3, tint);
      }
      break;
    default:
      missile(70, 34, 0.55f);
      missile(120, 56, 0.55f);
      missile(90, 76, 0.55f);
      missile(160, 40, 0.55f);
      break;
  }
  img.Text(18, 96, Names[kind], 2.6f, Rgb(30, 34, 40));
  return img;
}

Image ArmourFrame() {
  Image img(256, 64, {0, 0, 0, 0});
  img.RoundRectOutline(2, 2, 254, 62, 10, 7, Rgb(70, 80, 92));
  img.RoundRectOutline(5, 5, 251, 59, 8, 2, Rgb(200, 210, 220));
  // Nine ticks, 24.4 apart, divide the inside into ten parts: the first is at 30.4 and the last at
  // 225.6. Everything inside the frame except the ticks stays transparent.
  for (int i = 1; i < 10; ++i) img.FillRect(6 + i * 24.4f, 8, 7.5f + i * 24.4f, 14, Rgb(220, 226, 232, 0.8f));
  return img;
}

Image Marker(bool locked) {
  Image img(64, 64, {0, 0, 0, 0});
  if (!locked) {
    const Colour c = Rgb(90, 255, 120);
    for (int corner = 0; corner < 4; ++corner) {
      // The low bit of `corner` picks right or left and the next one bottom or top. The arms point
      // inwards: corner 3 starts at (60, 60) and runs to 44 both ways, leaving the middle of each
      // side open.
      const float x = corner % 2 ? 60 : 4, y = corner / 2 ? 60 : 4;
      const float dx = corner % 2 ? -16 : 16, dy = corner / 2 ? -16 : 16;
      img.Line(x, y, x + dx, y, 4, c);
      img.Line(x, y, x, y + dy, 4, c);
    }
  } else {
    const Colour c = Rgb(255, 60, 50);
    img.Polygon({{32, 2}, {62, 32}, {32, 62}, {2, 32}}, c);
    img.Polygon({{32, 9}, {55, 32}, {32, 55}, {9, 32}}, {0, 0, 0, 0});
    // Clear the inside: polygons blend, so cut by redrawing transparent pixels.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        if (std::fabs(x + 0.5f - 32) + std::fabs(y + 0.5f - 32) < 22) img.At(x, y) = {0, 0, 0, 0};
    // The dot has to follow the clearing loop, which would otherwise wipe it out. That loop clears
    // up to 22 of the diamond's 30 units, leaving a band about 5.7 pixels thick.
    img.Disc(32, 32, 4, c);
  }
  return img;
}

// ---------------------------------------------------------------- effects

// A soft noisy puff; `core` and `edge` colour the centre and the rim.
Image Puff(int size, Colour core, Colour edge, std::uint32_t seed) {
  Image img(size, size, {0, 0, 0, 0});
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float n = TileNoise(x / static_cast<float>(size), y / static_cast<float>(size), 4, 4, seed);
      // Noise moves the rim in and out. At noise 0.5 the puff is solid up to r = 0.4 and gone at
      // 0.91; at noise 1 it already ends at 0.74.
      const float a = Clamp01((1.0f - r * (1.1f + 0.5f * (n - 0.5f))) * 1.8f);
      Colour c = Mix(core, edge, Clamp01(r * 1.2f));
      c.r *= 0.8f + 0.4f * n;
      c.g *= 0.8f + 0.4f * n;
      c.b *= 0.8f + 0.4f * n;
      // Eases the alpha at both ends, so neither the solid core nor the outer rim shows a hard
      // edge: 0.25 becomes 0.16, while 0.5 stays 0.5.
      c.a = a * a * (3 - 2 * a);
      img.At(x, y) = c;
    }
  }
  return img;
}

Image Flash() {
  Image img(128, 128, {0, 0, 0, 0});
  for (int i = 0; i < 6; ++i) {
    // Six spikes, 60 degrees apart, alternate between 60 and 40 pixels long. From the centre at 64
    // the long ones stop 4 pixels short of the image edge.
    const float a = i * Pi / 3;
    const float len = i % 2 ? 40 : 60;
    img.Polygon({{64 + 8 * std::cos(a + 1.2f), 64 + 8 * std::sin(a + 1.2f)},
                 {64 + len * std::cos(a), 64 + len * std::sin(a)},
                 {64 + 8 * std::cos(a - 1.2f), 64 + 8 * std::sin(a - 1.2f)}},
                Rgb(255, 200, 80, 0.85f));
  }
  // Thirteen faint discs of shrinking size add up to a soft glow: near its edge only one covers a
  // pixel, at the centre all of them do, which makes about 0.9 opacity.
  for (int r = 26; r > 0; r -= 2) img.Disc(64, 64, static_cast<float>(r), Rgb(255, 250, 200, 0.16f));
  img.Disc(64, 64, 9, Rgb(255, 255, 240));
  return img;
}

Image Bullet() {
  Image img(64, 16, {0, 0, 0, 0});
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 64; ++x) {
      // `across` is 0.94 on the two middle rows and 0.06 on the outermost, and `along` fades the
      // first and last ten columns. The alpha below multiplies `across` by 2.2 before clamping, so
      // rows 4 to 11 are fully opaque.
      const float across = 1.0f - std::fabs((y + 0.5f) / 8.0f - 1.0f);
      const float along = Clamp01(std::min(x + 0.5f, 64 - x - 0.5f) / 10.0f);
      const float k = across * across;
      // Drawn as added light: a white-hot core over most of its width, fading only at the very edge,
      // so that a tracer a few pixels wide still reads as a bright streak.
      img.At(x, y) = {1.0f, 0.85f + 0.15f * k, 0.35f + 0.65f * k * k, Clamp01(across * 2.2f) * along};
    }
  }
  return img;
}

// Fire colours from cool to hot: smouldering red, orange, yellow, white-hot; `hot` tints the top end.
Colour FireRamp(float temperature, Colour hot, Colour warm) {
  // Callers pass temperatures above 1, so clamp first. Each range starts with the colour the one
  // before ended on, and each divisor is the width of its range; moving a threshold means changing
  // the divisors on both sides, or the ramp jumps.
  const float t = Clamp01(temperature);
  if (t < 0.3f) return Mix(Rgb(60, 14, 4), Rgb(200, 50, 8), t / 0.3f);
  if (t < 0.6f) return Mix(Rgb(200, 50, 8), warm, (t - 0.3f) / 0.3f);
  if (t < 0.85f) return Mix(warm, Mix(warm, hot, 0.6f), (t - 0.6f) / 0.25f);
  return Mix(Mix(warm, hot, 0.6f), hot, (t - 0.85f) / 0.15f);
}

// 4 x 4 frames of a growing, cooling fireball on pure black (black is the colour key).
Image ExplosionSheet(std::uint32_t seed, Colour hot, Colour warm) {
  constexpr int Size = 512, Frame = 128;
  Image img(Size, Size, {0, 0, 0, 1});
  for (int f = 0; f < 16; ++f) {
    const float t = f / 15.0f;
    // Frames run left to right, then down, by integer division: frame 6 starts at (256, 128).
    const float fx = (f % 4) * Frame, fy = (f / 4) * Frame;
    // The square root makes the ball grow fast at first and slowly later: the radius is 0.2 in
    // frame 0, already 0.56 in frame 4 and 0.9 in frame 15. Meanwhile the heat falls evenly from
    // 1.15 to 0.05.
    const float radius = 0.2f + 0.7f * std::sqrt(t);
    const float heat = 1.15f - t * 1.1f;
    for (int y = 0; y < Frame; ++y) {
      for (int x = 0; x < Frame; ++x) {
        const float dx = (x + 0.5f) / Frame * 2 - 1, dy = (y + 0.5f) / Frame * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float u = x / static_cast<float>(Frame), v = y / static_cast<float>(Frame);
        // Billows around the rim: noise over the angle (which wraps), drifting slowly outwards.
        const float angle = std::atan2(dy, dx) / (2 * Pi) + 0.5f;
        const float lobes = TileNoise(angle, 0.25f + 0.15f * t + 0.2f * r, 7, 3, seed);
        const float churn =
            TileNoise(u + t * 0.25f, v - t * 0.4f, 8, 3, seed + 1 + static_cast<std::uint32_t>(f));
        const float edge = radius * (0.55f + 0.7f * lobes);
        // Depth below the billowing rim: 1 at the centre, 0 on the rim, negative outside. Both
        // density and temperature are built on it, so the ball is thickest and hottest in the
        // middle.
        const float inside = (edge - r) / edge;
        if (inside <= 0.0f) continue;  // stays pure black for the colour key
        float density = Clamp01(inside * 3.0f) * (0.75f + 0.5f * churn);
        const float temperature = heat * (0.35f + 0.9f * inside) * (0.7f + 0.6f * churn);
        Colour c = FireRamp(temperature, hot, warm);
        // Smoke appears where age outweighs heat. In frame 0 it is zero everywhere, and in the
        // last frame little heat is left to hold it back. Its share stops at 85 %, so some of the
        // fire colour remains.
        const float smoke = Clamp01(t * 1.3f - temperature);
        c = Mix(c, Mix(Rgb(40, 36, 34), Rgb(110, 104, 98), churn), smoke * 0.85f);
        // Frame 12 keeps 82 % of its density and frame 15 only 28 %.
        density *= f >= 12 ? 1.0f - (f - 11) * 0.18f : 1.0f;  // the last frames thin out
        // The sheet is opaque, so thin parts are darkened towards black rather than given a lower
        // alpha.
        c.r *= density;
        c.g *= density;
        c.b *= density;
        // Never exactly black inside the fireball, so the key does not punch holes in it.
        c.r = std::max(c.r, 2.0f / 255);
        img.At(static_cast<int>(fx) + x, static_cast<int>(fy) + y) = {c.r, c.g, c.b, 1};
      }
    }
  }
  return img;
}

}  // namespace

void AddInterfaceTextures(std::vector<TextureFile>& t) {
  const auto add = [&t](std::string name, ImageFormat format, std::function<Image()> draw) {
    t.push_back({std::move(name), format, std::move(draw)});
  };
  using F = ImageFormat;

  add("console.tex", F::DdsDxt1, [=] { return Console(); });
  add("TexPack.tex", F::Png, [=] { return GuiAtlas(); });
  add("title.tex", F::Png, [=] { return Title(); });
  add("loadout.tex", F::DdsDxt1, [=] { return Loadout(); });
  add("damage.tex", F::Tga, [=] { return Damage(); });
  add("won.tex", F::Png, [=] { return Won(); });
  add("award.tex", F::Png, [=] { return Award(); });
  add("seatgun.bmp", F::Bmp, [=] { return SeatGun(); });
  add("Blades.bmp", F::Bmp, [=] { return Blades(); });

  struct Labelled {
    const char* stem;
    const char* label;
    int width, height;
  };
  const Labelled buttons[] = {
      {"ng", "NEW GAME", 256, 64},     {"opt", "OPTIONS", 256, 64}, {"qt", "QUIT", 256, 64},
      {"cancel", "CANCEL", 256, 64},   {"save", "SAVE", 256, 64},   {"continue", "CONTINUE", 256, 64},
      {"yes", "YES", 256, 64},         {"no", "NO", 256, 64},       {"go", "GO!", 256, 128},
      {"purch", "PURCHASE", 256, 128},
  };
  // Each entry gives two pictures that differ only in their look, such as ng1.tex in the normal
  // one and ng2.tex in the highlighted one. The captures copy the entry, so the drawing does not
  // depend on the loop variable.
  for (const Labelled& b : buttons) {
    add(std::string(b.stem) + "1.tex", F::Png,
        [=] { return Button(b.width, b.height, b.label, NormalLook); });
    add(std::string(b.stem) + "2.tex", F::Png, [=] { return Button(b.width, b.height, b.label, HoverLook); });
  }
  const char* const iconStems[4] = {"missile", "homer", "cluster", "swarm"};
  // `k` is the `kind` of MissileIcon, so the stems must keep its order: homer is 1 and gets the
  // HOMING label, cluster is 2 and gets FRAG.
  for (int k = 0; k < 4; ++k) {
    add(std::string(iconStems[k]) + "1.tex", F::Png, [=] { return MissileIcon(k, false); });
    add(std::string(iconStems[k]) + "2.tex", F::Png, [=] { return MissileIcon(k, true); });
  }
  add("armor.tex", F::Png, [=] { return ArmourFrame(); });
  add("inrange.tex", F::Tga, [=] { return Marker(false); });
  add("locked.tex", F::Tga, [=] { return Marker(true); });

  add("flash.tex", F::Tga, [=] { return Flash(); });
  add("bullet.tex", F::Tga, [=] { return Bullet(); });
  add("smoke.tex", F::Tga, [=] { return Puff(128, Rgb(230, 230, 226), Rgb(170, 170, 166), 211); });
  add("smoke2.tex", F::Tga, [=] { return Puff(128, Rgb(90, 88, 86), Rgb(40, 38, 36), 212); });
  add("fire.tex", F::DdsDxt5, [=] { return Puff(128, Rgb(255, 240, 160), Rgb(240, 90, 10), 213); });
  // The four explosions share one routine and differ by seed, which changes the billows, and by
  // the two colours handed to FireRamp; the last one burns blue instead of orange.
  add("expo1.tex", F::Png, [=] { return ExplosionSheet(221, Rgb(255, 248, 200), Rgb(240, 110, 20)); });
  add("expo2.tex", F::Png, [=] { return ExplosionSheet(231, Rgb(255, 255, 230), Rgb(250, 150, 40)); });
  add("expo3.tex", F::Png, [=] { return ExplosionSheet(241, Rgb(255, 230, 170), Rgb(220, 70, 10)); });
  add("expo4.tex", F::Png, [=] { return ExplosionSheet(251, Rgb(230, 240, 255), Rgb(120, 140, 255)); });
}

}  // namespace assetgen
