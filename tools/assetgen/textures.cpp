// The texture list, and the drawing helpers the interface and scenery designs share.
#include "tools/assetgen/textures.h"

#include <cmath>

#include "tools/assetgen/texture_designs.h"

namespace assetgen {

// Each star draws x, y, opacity and radius in that fixed order, so a seed repeats its sky and one
// extra draw would shift the later stars.
void Stars(Image& img, int count, std::uint64_t seed, float maxY) {
  Random random(seed);
  for (int i = 0; i < count; ++i) {
    const float x = random.Uniform(0, img.Width()), y = random.Uniform(0, maxY);
    const float b = random.Uniform(0.3f, 1.0f);
    img.Disc(x, y, random.Uniform(0.5f, 1.4f), Colour{1, 1, 1, b});
  }
}

void Star(Image& img, float cx, float cy, float outer, float inner, Colour c, float turn) {
  std::vector<Point> points;
  for (int i = 0; i < 10; ++i) {
    // Ten corners lie 36 degrees apart, even ones on the outer radius. Taking off Pi / 2 puts
    // corner 0 straight up, because y grows downwards.
    const float a = turn - Pi / 2 + i * Pi / 5;
    const float r = i % 2 == 0 ? outer : inner;
    points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  img.Polygon(points, c);
}

std::vector<TextureFile> MakeTextures() {
  std::vector<TextureFile> list;
  AddInterfaceTextures(list);
  AddVictoryTextures(list);
  AddSceneryTextures(list);
  return list;
}

}  // namespace assetgen
