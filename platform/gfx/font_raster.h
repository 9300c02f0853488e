// A font rasteriser: renders single characters of a named face at a pixel height into an 8-bit
// coverage image, anti-aliased, with bold, italic and underline. Stands in for the system's text
// drawing into a memory bitmap: the named face is looked up among the installed faces (or a
// metric-close free face standing in for it), always one that draws the Latin letters, digits and
// punctuation; FreeType renders it; a missing style is synthesised (emboldened or slanted outlines).
// Does no shaping, kerning or right-to-left text: one character at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::gfx {

struct FontRasterDetail;

// The installed face chosen for a requested face name.
struct FontFace {
  std::string family;  // the family asked of fontconfig and found installed
  std::string style;
  std::string fullName;  // family and style as the face names itself ("DejaVu Sans Condensed Bold")
  std::string file;
  int index = 0;  // face index within the file
  int weight = 0, slant = 0;
  // How it was found: the requested face itself, a stand-in from the substitution table, or the first
  // Latin-capable face fontconfig offered when neither is installed.
  enum class Source { Requested, Substitute, Fallback } source = Source::Requested;
};

// Finds the face to draw `faceName` with. A face qualifies only when it has every printable ASCII
// character (symbol and dingbat faces never do). False, with the reason, when no installed face does.
bool ResolveFontFace(const std::string& faceName, bool bold, bool italic, FontFace& out,
                     std::string* error = nullptr);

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
  // The face chosen for the requested name.
  const FontFace& GetFace() const;
  const std::string& GetFile() const;

 private:
  FontRasterizer();
  std::unique_ptr<FontRasterDetail> d_;
};

}  // namespace platform::gfx
