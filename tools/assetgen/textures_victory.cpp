// The victory picture behind the end of the campaign: a night sky over the home base lit by
// fireworks, with a gold medal on its laurel at the right. The scene writes its title and score
// across the top (down to about a sixth of the height) and the closing credits over the lower half
// from the left to about four fifths of the width, so the medal and the fireworks keep clear of both.
#include <cmath>

#include "tools/assetgen/texture_designs.h"

namespace assetgen {

namespace {

// A burst of sparks: rays of fading dots from the centre, a bright core.
void Burst(Image& img, float cx, float cy, float radius, Colour c, int rays, std::uint64_t seed) {
  Random random(seed);
  for (int i = 0; i < rays; ++i) {
    const float a = i * 2 * Pi / rays + random.Uniform(-0.08f, 0.08f);
    const float reach = radius * random.Uniform(0.75f, 1.0f);
    for (float t = 0.25f; t <= 1.0f; t += 0.09f) {
      const float x = cx + reach * t * std::cos(a), y = cy + reach * t * std::sin(a) + 6 * t * t;
      img.Disc(x, y, 1.6f * (1.2f - t), WithAlpha(c, 0.9f * (1.1f - t)));
    }
  }
  img.Disc(cx, cy, radius * 0.35f, WithAlpha(c, 0.12f));
  img.Disc(cx, cy, 2.5f, Rgb(255, 255, 240));
}

// Rolling hills along the foot with the base's hangars and a tower, as one dark shape.
void Skyline(Image& img, Colour c) {
  std::vector<Point> hills{{0, 512}};
  for (int x = 0; x <= 512; x += 8) {
    const float y = 452 - 14 * std::sin(x * 0.011f) - 8 * std::sin(x * 0.037f + 1.3f);
    hills.push_back({static_cast<float>(x), y});
  }
  hills.push_back({512, 512});
  img.Polygon(hills, c);
  for (const float x : {300.0f, 352.0f}) {
    std::vector<Point> hangar;
    for (int i = 0; i <= 12; ++i) {
      const float a = Pi * i / 12;
      hangar.push_back({x + 22 - 22 * std::cos(a), 450 - 18 * std::sin(a)});
    }
    hangar.push_back({x + 44, 470});
    hangar.push_back({x, 470});
    img.Polygon(hangar, c);
  }
  img.FillRect(420, 404, 428, 460, c);
  img.FillRect(412, 396, 436, 408, c);
  img.Disc(424, 392, 2.5f, Rgb(255, 80, 60));
}

// A laurel branch curving up from the foot of the medal: leaves in pairs along an arc.
void Laurel(Image& img, float cx, float cy, float radius, float side, Colour c) {
  for (int i = 0; i < 9; ++i) {
    const float a = Pi / 2 + side * (0.35f + i * 0.25f);
    const float x = cx + radius * std::cos(a), y = cy + radius * std::sin(a);
    for (const float lean : {-0.6f, 0.6f}) {
      const float d = a + side * Pi / 2 + lean;
      const float lx = x + 9 * std::cos(d), ly = y + 9 * std::sin(d);
      img.Polygon({{x, y},
                   {(x + lx) / 2 + 3 * std::cos(d + Pi / 2), (y + ly) / 2 + 3 * std::sin(d + Pi / 2)},
                   {lx, ly},
                   {(x + lx) / 2 - 3 * std::cos(d + Pi / 2), (y + ly) / 2 - 3 * std::sin(d + Pi / 2)}},
                  c);
    }
  }
}

Image Victory() {
  Image img(512, 512);
  img.VerticalGradient(0, 470, Rgb(6, 8, 26), Rgb(46, 26, 70));
  Stars(img, 140, 61, 400);
  // Fireworks over the base, between the title and the closing credits and down the right.
  Burst(img, 90, 160, 40, Rgb(255, 210, 90), 22, 1);
  Burst(img, 220, 125, 30, Rgb(120, 220, 255), 18, 2);
  Burst(img, 345, 175, 36, Rgb(255, 120, 170), 20, 3);
  Burst(img, 478, 330, 24, Rgb(160, 255, 150), 14, 4);
  Burst(img, 470, 420, 18, Rgb(255, 210, 90), 12, 5);
  // The medal on its laurel, with a glow behind it.
  constexpr float MedalX = 446, MedalY = 150;
  for (int i = 6; i >= 1; --i) img.Disc(MedalX, MedalY, 44 + i * 6.0f, Rgb(255, 200, 90, 0.035f));
  Laurel(img, MedalX, MedalY, 50, 1, Rgb(70, 150, 60));
  Laurel(img, MedalX, MedalY, 50, -1, Rgb(70, 150, 60));
  img.Polygon({{MedalX - 22, MedalY + 40},
               {MedalX - 6, MedalY + 40},
               {MedalX - 14, MedalY + 92},
               {MedalX - 26, MedalY + 84}},
              Rgb(200, 40, 40));
  img.Polygon({{MedalX + 6, MedalY + 40},
               {MedalX + 22, MedalY + 40},
               {MedalX + 26, MedalY + 84},
               {MedalX + 14, MedalY + 92}},
              Rgb(30, 60, 150));
  img.Disc(MedalX, MedalY, 40, Rgb(110, 70, 10));
  img.Disc(MedalX, MedalY, 36, Rgb(240, 186, 56));
  img.Ring(MedalX, MedalY, 29, 2.5f, Rgb(160, 110, 24));
  Star(img, MedalX, MedalY, 24, 10, Rgb(255, 244, 200));
  Skyline(img, Rgb(8, 6, 14));
  // Runway lights along the foot.
  for (int i = 0; i < 16; ++i) img.Disc(16 + i * 32.0f, 496, 1.6f, Rgb(255, 220, 120, 0.9f));
  return img;
}

}  // namespace

void AddVictoryTextures(std::vector<TextureFile>& list) {
  list.push_back({"victory.tex", ImageFormat::Png, [] { return Victory(); }});
}

}  // namespace assetgen
