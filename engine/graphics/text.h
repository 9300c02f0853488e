// TextRenderer: ASCII text in one font. The printable characters (32..126) are rasterised once into a
// texture with 4-bit alpha; drawing emits two triangles per character into a dynamic buffer, drawn in
// batches of 100 triangles. "&" and a digit switch the colour inside a string. Positions are on the
// 1280 x 1024 virtual screen, y up, unless raw pixels are asked for.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class VYR;

namespace platform::gpu {
class Device;
class Texture;
class VertexBuffer;
}  // namespace platform::gpu

// x, y, z, ARGB colour, u, v; vertex format 0x142.
struct TextVertex {
  float x = 0, y = 0, z = 0;
  std::uint32_t color = 0;
  float u = 0, v = 0;
};
static_assert(sizeof(TextVertex) == 24, "text vertices are 24 bytes");

struct TextRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Texture rectangle of one character, in texture coordinates.
struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// The packed font: glyph rectangles of characters 32..127 (the last is never filled) and the
// rasterised image as 32-bit pixels whose low byte is the coverage.
struct PackedFont {
  static constexpr std::uint32_t Magic = 31337;
  static constexpr int GlyphCount = 96;
  float fontSize = 0;
  std::uint32_t width = 0, height = 0;
  float textScale = 1.0f;
  std::array<Glyph, GlyphCount> glyphs{};
  std::vector<std::uint32_t> pixels;
  // Where the rasterised glyphs came from (not part of the font file): the installed face and its
  // file, and whether it stood in for a face that is not installed.
  std::string face, file;
  bool substituted = false, fallback = false;
};

// Rasterises the face at the pixel height 96 dpi gives `size` points (times the text scale) and
// packs characters 32..126 row by row into an edge x edge image. False when no face can be made.
bool PackFont(const std::string& faceName, float size, bool bold, bool italic, bool underline,
              std::uint32_t edge, float textScale, PackedFont& out, std::string* error = nullptr);
// The font file image, and its reader (false for a file too short for what its header announces or
// with an unusable size).
std::vector<std::uint8_t> SerializeFont(const PackedFont& font);
bool ParseFont(const std::uint8_t* bytes, std::size_t size, PackedFont& out);
// The 16-bit A4R4G4B4 value of a packed pixel: white with the coverage's top four bits as alpha.
std::uint16_t GlyphTexel(std::uint32_t pixel);

class TextRenderer {
 public:
  static constexpr std::uint32_t BufferVertices = 300;
  static constexpr std::uint32_t BatchTriangles = 100;
  static constexpr std::uint32_t TextVertexFormat = 0x142;

  explicit TextRenderer(VYR* app);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  bool CreateFont(const std::string& faceName, float size, bool bold, bool italic, bool underline);
  // x, y: the top-left of the text block; colour: the default ARGB colour.
  TextRect Draw(float x, float y, std::uint32_t colour, std::string_view text, bool raw = false);
  // The text over an outline: the glyphs drawn in `outline` (colour codes ignored) around the text by
  // `width` pixels in eight directions, then the text itself, so it reads on any background.
  TextRect DrawOutlined(float x, float y, std::uint32_t colour, std::uint32_t outline, std::string_view text,
                        float width = 2.0f, bool raw = false);
  TextRect Printf(float x, float y, std::uint32_t colour, const char* format, ...)
      __attribute__((format(printf, 5, 6)));
  TextRect Measure(float x, float y, std::string_view text, bool raw = false) const;
  float GetLineHeight(float factor) const { return factor * fontSize_; }

  void Invalidate();
  bool Restore();
  void Release();

  bool SaveFont(const std::string& fileName);
  bool LoadFont(const std::string& fileName);

  // ARGB of colour code d (0 gives `base`).
  static std::uint32_t CodeColour(int digit, std::uint32_t base);

  std::uint32_t GetTextureWidth() const { return width_; }
  std::uint32_t GetTextureHeight() const { return height_; }
  float GetTextScale() const { return textScale_; }
  float GetFontSize() const { return fontSize_; }
  int GetLayoutMode() const { return layoutMode_; }
  const std::array<Glyph, PackedFont::GlyphCount>& GetGlyphs() const { return glyphs_; }
  platform::gpu::Texture* GetTexture() const { return texture_.get(); }
  // Draw calls made by the last Draw.
  int GetLastDrawCalls() const { return lastDrawCalls_; }

 private:
  // A pass over the text moved by (dx, dy) pixels, in one colour when `oneColour`.
  struct Pass {
    float dx = 0, dy = 0;
    bool oneColour = false;
  };
  template <typename Emit, typename Flush>
  TextRect Layout(float x, float y, std::uint32_t colour, std::string_view text, bool raw, Emit&& emit,
                  Flush&& flush, Pass pass = Pass{0, 0, false}) const;
  TextRect DrawPass(float x, float y, std::uint32_t colour, std::string_view text, bool raw, Pass pass);
  bool CreateBuffer();
  bool UploadTexture(const PackedFont& font);

  VYR* app_;
  platform::gpu::Device* device_ = nullptr;
  std::unique_ptr<platform::gpu::VertexBuffer> buffer_;
  std::unique_ptr<platform::gpu::Texture> texture_;
  std::uint32_t width_ = 0, height_ = 0;
  std::array<Glyph, PackedFont::GlyphCount> glyphs_{};
  float textScale_ = 1.0f;
  int layoutMode_ = 0;
  float fontSize_ = 0;
  // What CreateFont was given, for SaveFont.
  std::string faceName_;
  bool bold_ = false, italic_ = false, underline_ = false;
  int lastDrawCalls_ = 0;
};
