// Feeds arbitrary bytes to the font file reader; whatever it accepts must write out and read back the
// same: size, scale, glyph rectangles and pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PackedFont font;
  if (!ParseFont(data, size, font)) return 0;
  if (std::size_t(font.width) * font.height != font.pixels.size()) std::abort();
  const std::vector<std::uint8_t> written = SerializeFont(font);
  PackedFont again;
  if (!ParseFont(written.data(), written.size(), again)) std::abort();
  if (again.width != font.width || again.height != font.height || again.pixels != font.pixels ||
      std::memcmp(&again.fontSize, &font.fontSize, sizeof(float)) != 0 ||
      std::memcmp(again.glyphs.data(), font.glyphs.data(), sizeof(font.glyphs)) != 0) {
    std::abort();
  }
  return 0;
}
