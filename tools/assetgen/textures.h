// The texture designs: interface pictures, buttons with their labels, HUD pieces, effects, and the
// floors, skies, helicopter skins and model textures the missions and models name.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/image_files.h"

namespace assetgen {

struct TextureFile {
  std::string name;  // file name under tex/
  ImageFormat format;
  Image image;
};

std::vector<TextureFile> MakeTextures();

}  // namespace assetgen
