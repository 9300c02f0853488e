// Glyph packing with the platform rasteriser, and the font file (magic, size, texture size, text scale,
// 96 glyph rectangles, then the 32-bit pixels row by row; little-endian).
#include <algorithm>
#include <cmath>

#include "engine/graphics/text.h"
#include "platform/gfx/font_raster.h"
#include "platform/system/byte_io.h"

namespace {

// The largest texture edge a font file may announce.
constexpr std::uint32_t MaxFontEdge = 8192;

}  // namespace

// Lays the printable characters 32 to 126 out left to right in rows on a square coverage map,
// noting each cell's rectangle as fractions of the edge. A bad edge or a failed rasteriser returns
// false before `out` is touched, so the caller's old font survives.
bool PackFont(const std::string& faceName, float size, bool bold, bool italic, bool underline,
              std::uint32_t edge, float textScale, PackedFont& out, std::string* error) {
  if (edge == 0 || edge > MaxFontEdge) {
    if (error) *error = "texture size out of range";
    return false;
  }
  // The height in pixels of `size` points at 96 dots per inch, rounded as MulDiv rounds.
  const int dpi = static_cast<int>(96.0f * textScale);
  // The point size loses its fraction here. Adding 36, half of 72, rounds the division to nearest:
  // 11 points at scale 1 give (11 * 96 + 36) / 72 = 15 pixels.
  const long long points = static_cast<long long>(size);
  const int pixelHeight = static_cast<int>((points * dpi + 36) / 72);
  auto raster = platform::gfx::FontRasterizer::Create(faceName, pixelHeight, bold, italic, underline, error);
  if (!raster) return false;

  out = PackedFont{};
  const platform::gfx::FontFace& chosen = raster->GetFace();
  out.face = chosen.fullName;
  out.file = chosen.file;
  out.substituted = chosen.source == platform::gfx::FontFace::Source::Substitute;
  out.fallback = chosen.source == platform::gfx::FontFace::Source::Fallback;
  out.fontSize = size;
  out.width = out.height = edge;
  out.textScale = textScale;
  const int e = static_cast<int>(edge);
  std::vector<std::uint8_t> coverage(static_cast<std::size_t>(edge) * edge, 0);
  int x = 0, y = 0;
  for (int c = 32; c <= 126; ++c) {
    int w = 0, h = 0;
    raster->Measure(static_cast<unsigned char>(c), w, h);
    // The extra 1 keeps an empty texel between neighbours. With an edge of 256, x = 250 and w = 8
    // make 259, so the character starts a new row at x = 0.
    if (x + w + 1 > e) {
      x = 0;
      y = y + h + 1;
    }
    // Drawn opaque: the cell is cleared to the background first.
    for (int row = std::max(0, y); row < std::min(e, y + h); ++row) {
      for (int col = std::max(0, x); col < std::min(e, x + w); ++col) {
        coverage[static_cast<std::size_t>(row) * edge + static_cast<std::size_t>(col)] = 0;
      }
    }
    raster->Draw(static_cast<unsigned char>(c), x, y, coverage.data(), e, e, e);
    const float fe = static_cast<float>(edge);
    out.glyphs[static_cast<std::size_t>(c - 32)] = {static_cast<float>(x) / fe, static_cast<float>(y) / fe,
                                                    static_cast<float>(x + w) / fe,
                                                    static_cast<float>(y + h) / fe};
    x = x + w + 1;
  }
  out.pixels.resize(coverage.size());
  // Coverage goes into the three low bytes and leaves the top byte 0, so 0x80 becomes 0x00808080.
  // GlyphTexel later needs only the lowest byte.
  for (std::size_t i = 0; i < coverage.size(); ++i) {
    const std::uint32_t v = coverage[i];
    out.pixels[i] = v | v << 8 | v << 16;  // white text on black, as RGB
  }
  return true;
}

// The field order here must stay in step with ParseFont, which reads the same sequence back.
std::vector<std::uint8_t> SerializeFont(const PackedFont& font) {
  platform::ByteWriter out;
  // 20 bytes are the five 4-byte header fields, and 16 are the four floats of one glyph.
  out.Reserve(20 + PackedFont::GlyphCount * 16 + font.pixels.size() * 4);
  out.U32(PackedFont::Magic);
  out.F32(font.fontSize);
  out.U32(font.width);
  out.U32(font.height);
  out.F32(font.textScale);
  for (const Glyph& g : font.glyphs) {
    out.F32(g.u0);
    out.F32(g.v0);
    out.F32(g.u1);
    out.F32(g.v1);
  }
  for (std::uint32_t p : font.pixels) out.U32(p);
  return out.Take();
}

// Everything is read into a local font and moved to `out` at the very end, so a false return
// leaves `out` as it was. Null bytes count as an empty file and fail at the first read.
bool ParseFont(const std::uint8_t* bytes, std::size_t size, PackedFont& out) {
  platform::ByteReader r(bytes ? std::span<const std::uint8_t>(bytes, size)
                               : std::span<const std::uint8_t>());
  PackedFont font;
  std::uint32_t magic = 0;  // not checked: files are read whatever it holds
  if (!r.U32(magic) || !r.F32(font.fontSize) || !r.U32(font.width) || !r.U32(font.height) ||
      !r.F32(font.textScale)) {
    return false;
  }
  if (font.width == 0 || font.height == 0 || font.width > MaxFontEdge || font.height > MaxFontEdge)
    return false;
  if (!std::isfinite(font.fontSize) || !std::isfinite(font.textScale) || font.textScale <= 0.0f) return false;
  for (Glyph& g : font.glyphs) {
    if (!r.F32(g.u0) || !r.F32(g.v0) || !r.F32(g.u1) || !r.F32(g.v1)) return false;
  }
  const std::size_t count = static_cast<std::size_t>(font.width) * font.height;
  // Checked before the resize, so a truncated file fails without allocating up to 8192 x 8192
  // pixels. It also lets the loop below ignore the result of each read.
  if (!r.Fits(count, 4)) return false;
  font.pixels.resize(count);
  for (std::uint32_t& p : font.pixels) r.U32(p);
  out = std::move(font);
  return true;
}

// Turns the pixel's low byte into a 16-bit texel: its upper four bits become alpha in bits 12 to
// 15 over white. 0x80 gives 0x8FFF, while values below 16 give 0, colour included.
std::uint16_t GlyphTexel(std::uint32_t pixel) {
  const std::uint32_t a = (pixel & 0xFFu) >> 4;
  return a == 0 ? 0 : static_cast<std::uint16_t>((a << 12) | 0x0FFFu);
}
