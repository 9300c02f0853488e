// A font rasteriser: renders single characters of a named face at a pixel height into an 8-bit
// coverage image, anti-aliased, with bold, italic and underline. Stands in for the system's text
// drawing into a memory bitmap: fontconfig picks the installed face that best matches the name (and
// the bold and italic styles), FreeType renders it; a missing style is synthesised (emboldened or
// slanted outlines). Does no shaping, kerning or right-to-left text: one character at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::gfx {

struct FontRasterDetail;

class FontRasterizer {
 public:
  // None (with the reason in `error`) when no face matches or FreeType refuses it.
  static std::unique_ptr<FontRasterizer> Create(const std::string& faceName, int pixelHeight, bool bold,
                                                bool italic, bool underline, std::string* error = nullptr);
  ~FontRasterizer();
  FontRasterizer(const FontRasterizer&) = delete;
  FontRasterizer& operator=(const FontRasterizer&) = delete;

  // The cell of one character drawn alone: its advance width and the line height, in pixels.
  void Measure(unsigned char c, int& width, int& height) const;
  // Draws the character with its cell's top-left at (x, y) into a top-down 8-bit coverage image,
  // clipped to the image; coverage combines with what is there by taking the larger value.
  void Draw(unsigned char c, int x, int y, std::uint8_t* image, int width, int height, int pitch) const;
  // The file fontconfig chose.
  const std::string& GetFile() const;

 private:
  FontRasterizer();
  std::unique_ptr<FontRasterDetail> d_;
};

}  // namespace platform::gfx
