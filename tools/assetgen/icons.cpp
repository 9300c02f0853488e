// The three icons, drawn on the generator's canvas: a gunship against a dusk sky (the game), a
// mission map with its flight path (the episode editor), a gear over a screen (the configuration
// tool). Each sits on a rounded tile with a dark rim so it reads on light and dark desktops.
#include "tools/assetgen/icons.h"

#include <cmath>

namespace assetgen {

namespace {

constexpr float S = static_cast<float>(IconSize);

Image Tile(Colour top, Colour bottom) {
  Image tile(IconSize, IconSize, {0, 0, 0, 0});
  Image gradient(IconSize, IconSize, {0, 0, 0, 0});
  gradient.VerticalGradient(0, S, top, bottom);
  // The tile: the gradient cut to a rounded square.
  Image mask(IconSize, IconSize, {0, 0, 0, 0});
  mask.RoundRect(8, 8, S - 8, S - 8, 40, {1, 1, 1, 1});
  for (int y = 0; y < IconSize; ++y) {
    for (int x = 0; x < IconSize; ++x) {
      Colour c = gradient.At(x, y);
      c.a = mask.At(x, y).a;
      tile.At(x, y) = c;
    }
  }
  tile.RoundRectOutline(8, 8, S - 8, S - 8, 40, 6, Rgb(16, 20, 28));
  return tile;
}

Image Gunship() {
  Image icon = Tile(Rgb(38, 52, 96), Rgb(214, 120, 64));
  // Ground haze and a low sun.
  icon.Disc(190, 176, 34, Rgb(255, 214, 140, 0.85f));
  icon.FillRect(16, 196, S - 16, 204, Rgb(60, 40, 48, 0.6f));
  const Colour hull = Rgb(24, 28, 34);
  // Body, nose and tail boom.
  icon.RoundRect(70, 106, 170, 150, 22, hull);
  icon.Polygon({{160, 112}, {206, 124}, {206, 138}, {160, 148}}, hull);
  icon.Polygon({{74, 118}, {24, 124}, {24, 132}, {74, 138}}, hull);
  icon.Polygon({{22, 104}, {36, 104}, {40, 132}, {24, 132}}, hull);
  // Cockpit glass.
  icon.Polygon({{150, 114}, {186, 124}, {186, 130}, {150, 130}}, Rgb(120, 200, 230));
  // Rotor mast and blades, skids.
  icon.FillRect(114, 92, 122, 108, hull);
  icon.Line(34, 88, 204, 92, 6, hull);
  icon.Line(88, 160, 176, 160, 5, hull);
  icon.Line(104, 148, 100, 160, 4, hull);
  icon.Line(150, 148, 154, 160, 4, hull);
  // Stub wing with missiles.
  icon.FillRect(100, 140, 150, 146, hull);
  icon.Line(104, 150, 136, 150, 4, Rgb(200, 60, 40));
  icon.LabelCentred(S / 2, 226, "KORVATHEL", 3.0f, Rgb(255, 240, 210), Rgb(20, 16, 20));
  return icon;
}

Image MissionMap() {
  Image icon = Tile(Rgb(232, 218, 180), Rgb(196, 170, 120));
  // Grid of the map.
  for (float v = 40; v < S - 30; v += 30) {
    icon.Line(v, 24, v, S - 24, 1.5f, Rgb(150, 120, 80, 0.5f));
    icon.Line(24, v, S - 24, v, 1.5f, Rgb(150, 120, 80, 0.5f));
  }
  // The flight path with its waypoints and the enemies along it.
  const Point path[] = {{48, 210}, {96, 160}, {128, 170}, {168, 110}, {210, 56}};
  for (int i = 0; i + 1 < 5; ++i)
    icon.Line(path[i].x, path[i].y, path[i + 1].x, path[i + 1].y, 6, Rgb(40, 70, 140));
  for (const Point& p : path) {
    icon.Disc(p.x, p.y, 11, Rgb(255, 255, 255));
    icon.Ring(p.x, p.y, 11, 4, Rgb(40, 70, 140));
  }
  for (const Point& p : {Point{80, 92}, Point{182, 176}, Point{140, 60}}) {
    icon.Line(p.x - 12, p.y - 12, p.x + 12, p.y + 12, 6, Rgb(190, 40, 30));
    icon.Line(p.x - 12, p.y + 12, p.x + 12, p.y - 12, 6, Rgb(190, 40, 30));
  }
  return icon;
}

Image Gear() {
  Image icon = Tile(Rgb(70, 84, 104), Rgb(28, 34, 44));
  // A monitor behind the gear.
  icon.RoundRect(36, 44, 220, 170, 10, Rgb(20, 24, 30));
  icon.RoundRect(46, 54, 210, 160, 6, Rgb(60, 130, 200));
  icon.FillRect(116, 170, 140, 196, Rgb(20, 24, 30));
  icon.RoundRect(84, 194, 172, 206, 5, Rgb(20, 24, 30));
  // The gear: a disc with eight teeth and a hole.
  const float cx = 160, cy = 150, r = 46;
  const Colour metal = Rgb(226, 230, 236);
  for (int t = 0; t < 8; ++t) {
    const float a = static_cast<float>(t) * 3.14159265f / 4.0f;
    const float c = std::cos(a), s = std::sin(a);
    auto at = [&](float along, float across) {
      return Point{cx + c * along - s * across, cy + s * along + c * across};
    };
    icon.Polygon({at(r - 4, -10), at(r + 16, -8), at(r + 16, 8), at(r - 4, 10)}, metal);
  }
  icon.Disc(cx, cy, r, metal);
  icon.Disc(cx, cy, 18, Rgb(60, 130, 200));
  icon.Ring(cx, cy, 18, 3, Rgb(120, 124, 130));
  return icon;
}

}  // namespace

std::vector<IconFile> MakeIcons() {
  return {{"korvathel.png", Gunship()}, {"episodeforge.png", MissionMap()}, {"vyrconfig.png", Gear()}};
}

}  // namespace assetgen
