// What the texture design files share: the drawing helpers more than one of them uses, and the
// parts of the texture list each of them adds.
#pragma once

#include <vector>

#include "tools/assetgen/image.h"
#include "tools/assetgen/textures.h"

namespace assetgen {

// Scattered white stars of random size and brightness above `maxY`.
void Stars(Image& img, int count, std::uint64_t seed, float maxY);
// A five-pointed star; `turn` rotates it (radians), 0 points it up.
void Star(Image& img, float cx, float cy, float outer, float inner, Colour c, float turn = 0);

// The interface pictures, buttons, HUD pieces and effects, in the order the list has them.
void AddInterfaceTextures(std::vector<TextureFile>& list);
// The victory picture of the campaign's end.
void AddVictoryTextures(std::vector<TextureFile>& list);
// The floors, skies, helicopter skins and model textures of the missions.
void AddSceneryTextures(std::vector<TextureFile>& list);

}  // namespace assetgen
