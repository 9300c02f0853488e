// The programs' icons: 256 x 256 pictures for the game's window and the desktop entries of the game,
// the episode editor and the configuration tool.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/image.h"

namespace assetgen {

inline constexpr int IconSize = 256;

struct IconFile {
  std::string name;  // file name under icons/
  Image picture;
};

std::vector<IconFile> MakeIcons();

}  // namespace assetgen
