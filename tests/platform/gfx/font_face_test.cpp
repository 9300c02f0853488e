// Which installed face draws a requested font name: the face itself when installed, else a free
// stand-in, never a symbol or dingbat face.
#include <gtest/gtest.h>

#include "platform/gfx/font_raster.h"

namespace {

using platform::gfx::FontFace;

// The faces the game and the engine ask for, with the family that must draw them on a machine where
// the install script's fonts are present (and the real faces are not).
TEST(FontFace, RequestedFacesResolveToLatinStandIns) {
  const struct {
    const char* requested;
    bool bold;
    const char* family;
    bool boldFace;
  } cases[] = {
      {"Verdana", false, "DejaVu Sans", false},
      {"Impact", false, "DejaVu Sans Condensed", true},
      {"Arial", false, "Liberation Sans", false},
      {"Arial", true, "Liberation Sans", true},
  };
  for (const auto& c : cases) {
    FontFace face;
    std::string error;
    ASSERT_TRUE(platform::gfx::ResolveFontFace(c.requested, c.bold, false, face, &error))
        << c.requested << ": " << error;
    EXPECT_EQ(face.family, c.family) << c.requested;
    EXPECT_EQ(face.source, FontFace::Source::Substitute) << c.requested;
    EXPECT_EQ(face.weight >= 200, c.boldFace) << c.requested << " weight " << face.weight;  // FC_WEIGHT_BOLD
    EXPECT_FALSE(face.file.empty());
  }
}

// An installed face is used as it is.
TEST(FontFace, InstalledFaceIsUsedItself) {
  FontFace face;
  ASSERT_TRUE(platform::gfx::ResolveFontFace("DejaVu Sans", false, false, face));
  EXPECT_EQ(face.family, "DejaVu Sans");
  EXPECT_EQ(face.source, FontFace::Source::Requested);
  EXPECT_NE(face.file.find("DejaVuSans"), std::string::npos) << face.file;
}

// The URW dingbat and symbol faces are installed here, and fontconfig's best match for an unknown
// name can be one of them; none of them draws letters, so none is ever chosen.
TEST(FontFace, SymbolFacesAreNeverChosen) {
  for (const char* name : {"D050000L", "Standard Symbols PS", "Korvathel Unknown Face", ""}) {
    FontFace face;
    ASSERT_TRUE(platform::gfx::ResolveFontFace(name, false, false, face)) << name;
    EXPECT_EQ(face.file.find("D050000L"), std::string::npos) << name << ": " << face.file;
    EXPECT_EQ(face.file.find("StandardSymbols"), std::string::npos) << name << ": " << face.file;
    EXPECT_EQ(face.source, FontFace::Source::Fallback) << name;
  }
}

// The rasteriser draws a letter with the chosen face: the glyph has ink and a width.
TEST(FontFace, RasteriserDrawsLettersOfTheChosenFace) {
  auto raster = platform::gfx::FontRasterizer::Create("Impact", 40, false, false, false);
  ASSERT_NE(raster, nullptr);
  EXPECT_EQ(raster->GetFace().family, "DejaVu Sans Condensed");
  int w = 0, h = 0;
  raster->Measure('K', w, h);
  ASSERT_GT(w, 0);
  std::vector<std::uint8_t> image(static_cast<std::size_t>(w * h), 0);
  raster->Draw('K', 0, 0, image.data(), w, h, w);
  int ink = 0;
  for (std::uint8_t v : image) ink += v > 128;
  EXPECT_GT(ink, w * h / 20);
}

}  // namespace
