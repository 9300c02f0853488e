// The programs' icons in the staged run directory: 256 x 256 PNG pictures on a rounded tile, clear in
// the corners, solid in the middle, and each its own picture.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/image.h"
#include "tests/tools/assetgen/asset_paths.h"

namespace {

TEST(AssetIcons, EachProgramHasA256PixelPngOnARoundedTile) {
  std::vector<std::vector<std::uint32_t>> pictures;
  for (const char* name : {"korvathel.png", "episodeforge.png", "vyrconfig.png"}) {
    const std::string path = TestRunDir() + "/base/icons/" + name;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(platform::gfx::ReadImageFile(path, bytes)) << path;
    platform::gfx::DecodedImage decoded;
    ASSERT_EQ(platform::gfx::DecodeImage(bytes, decoded), S_OK) << path;
    EXPECT_EQ(decoded.info.imageFileFormat, platform::gfx::ImageFilePng) << path;
    ASSERT_FALSE(decoded.faces.empty());
    const platform::gfx::Image& image = decoded.faces[0][0];
    ASSERT_EQ(image.width, 256u) << path;
    ASSERT_EQ(image.height, 256u) << path;
    const std::pair<std::uint32_t, std::uint32_t> corners[] = {{1, 1}, {254, 1}, {1, 254}, {254, 254}};
    for (const auto& [x, y] : corners)
      EXPECT_EQ(image.At(x, y) >> 24, 0u) << path << " corner " << x << "," << y;
    EXPECT_EQ(image.At(128, 128) >> 24, 0xFFu) << path;
    pictures.push_back(image.pixels);
  }
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);
}

}  // namespace
