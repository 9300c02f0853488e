// Fonts rendered at build time for the browser build, which has no FreeType or fontconfig: for one
// requested face name, the glyphs of the printable ASCII characters at the pixel heights the game
// asks for, as the desktop's rasteriser draws them (cell sizes and 8-bit coverage), with the face
// that was chosen for the name. Kept in base/fonts/<face name>.glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/font_raster.h"

namespace platform::gfx {

struct PackedGlyph {
  int width = 0;                    // the cell's advance width
  std::vector<std::uint8_t> cover;  // width x line height coverage, rows from the top
};

struct PackedFontSize {
  FontFace face;
  int pixelHeight = 0;  // the height asked for
  bool bold = false, italic = false, underline = false;
  int lineHeight = 0;
  std::array<PackedGlyph, 95> glyphs;  // characters 32 to 126
};

// The file's name for a face name: the name with characters other than letters, digits, '-' and '_'
// turned into '_', and ".glyphs".
std::string PackedFontFileName(const std::string& faceName);

std::vector<std::uint8_t> PackFontSizes(const std::vector<PackedFontSize>& sizes);
// False, with the reason, when the bytes are not a whole packed font.
bool UnpackFontSizes(std::span<const std::uint8_t> bytes, std::vector<PackedFontSize>& out,
                     std::string* error);

}  // namespace platform::gfx
