// The font rasteriser of the browser build: glyphs rendered when the page was built (packed_font.h),
// read from base/fonts/. A request for a height that was not rendered takes the nearest one of the
// same style, scaled, with a line on stderr; a face name without a file has no font, as a name that
// matches no installed face has none on the desktop.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/gfx/font_raster.h"
#include "platform/gfx/packed_font.h"
#include "platform/system/files.h"

namespace platform::gfx {

// Looks up ready-made glyph images and copies them into the caller's image; no outlines are
// processed at run time. Create reads the face's packed file, scores each size in it against the
// request and keeps one, rescaled if its height differs. That single size, held in
// FontRasterDetail, is all that Measure, Draw, GetFace and GetFile read, so a rasteriser never
// goes back to the file. ResolveFontFace runs the same path and keeps only the face record.
struct FontRasterDetail {
  PackedFontSize size;
};

namespace {

constexpr std::size_t MaxFontFileBytes = 64u << 20;

// The glyph scaled to `height` rows by nearest sampling, widths in proportion.
PackedFontSize Scaled(const PackedFontSize& from, int height) {
  // The copy carries over the style flags and face; only the heights, glyph widths and coverage
  // are replaced below.
  PackedFontSize to = from;
  to.pixelHeight = height;
  to.lineHeight = std::max(
      1, static_cast<int>(std::lround(double(from.lineHeight) * height / std::max(1, from.pixelHeight))));
  // Taken from the rounded line height, so columns shrink or grow by the same ratio as the rows.
  // Going from 20 to 30 pixels with a line height of 24 gives 36 rows and a scale of 1.5; a glyph
  // 10 wide becomes 15.
  const double scale = double(to.lineHeight) / std::max(1, from.lineHeight);
  for (std::size_t i = 0; i < to.glyphs.size(); ++i) {
    const PackedGlyph& g = from.glyphs[i];
    PackedGlyph& s = to.glyphs[i];
    // A glyph with any width keeps at least one column however small the scale; a zero-width one
    // stays empty.
    s.width = std::max(g.width > 0 ? 1 : 0, static_cast<int>(std::lround(g.width * scale)));
    s.cover.assign(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(to.lineHeight), 0);
    for (int y = 0; y < to.lineHeight; ++y) {
      const int sy = std::min(from.lineHeight - 1, static_cast<int>(y / scale));
      for (int x = 0; x < s.width; ++x) {
        const int sx = std::min(g.width - 1, static_cast<int>(x / scale));
        // A source line height of 0 makes sy -1; the cell then keeps its zero fill.
        if (sx >= 0 && sy >= 0)
          s.cover[static_cast<std::size_t>(y * s.width + x)] =
              g.cover[static_cast<std::size_t>(sy * g.width + sx)];
      }
    }
  }
  return to;
}

}  // namespace

bool ResolveFontFace(const std::string& faceName, bool bold, bool italic, FontFace& out, std::string* error) {
  // `out` is written only on success. The face comes from the entry that scores best for 20 pixels
  // without underline.
  auto raster = FontRasterizer::Create(faceName, 20, bold, italic, false, error);
  if (!raster) return false;
  out = raster->GetFace();
  return true;
}

FontRasterizer::FontRasterizer() = default;
// Defined here because unique_ptr needs the complete FontRasterDetail to delete it.
FontRasterizer::~FontRasterizer() = default;

std::unique_ptr<FontRasterizer> FontRasterizer::Create(const std::string& faceName, int pixelHeight,
                                                       bool bold, bool italic, bool underline,
                                                       std::string* error) {
  if (pixelHeight <= 0) {
    if (error) *error = "a pixel height of " + std::to_string(pixelHeight);
    return nullptr;
  }
  const std::string path = "base/fonts/" + PackedFontFileName(faceName);
  std::vector<std::uint8_t> bytes;
  if (platform::ReadFileBounded(path, MaxFontFileBytes, bytes, error) != platform::ReadStatus::Ok)
    return nullptr;
  std::vector<PackedFontSize> sizes;
  if (!UnpackFontSizes(bytes, sizes, error)) return nullptr;
  const PackedFontSize* best = nullptr;
  int bestScore = 0;
  for (const PackedFontSize& s : sizes) {
    // The style first, then the height.
    const int score = (s.bold != bold) * 100000 + (s.italic != italic) * 100000 +
                      (s.underline != underline) * 10000 + std::abs(s.pixelHeight - pixelHeight);
    // Strictly less, so on a tie the earlier entry stays: asked for 18, with 16 and 20 in the same
    // style, the first listed is used.
    if (!best || score < bestScore) {
      best = &s;
      bestScore = score;
    }
  }
  if (!best) {
    if (error) *error = path + " holds no sizes";
    return nullptr;
  }
  std::unique_ptr<FontRasterizer> raster(new FontRasterizer());
  raster->d_ = std::make_unique<FontRasterDetail>();
  if (best->pixelHeight == pixelHeight) {
    // Copied, since `best` points into the local `sizes`.
    raster->d_->size = *best;
  } else {
    std::fprintf(stderr, "font: \"%s\" was not rendered %d pixels high; the %d-pixel glyphs are scaled\n",
                 faceName.c_str(), pixelHeight, best->pixelHeight);
    raster->d_->size = Scaled(*best, pixelHeight);
  }
  return raster;
}

void FontRasterizer::Measure(unsigned char c, int& width, int& height) const {
  height = d_->size.lineHeight;
  // Glyphs are indexed from the space character, so 'A' (65) is entry 33. Other characters get
  // width 0 but still the full line height.
  width = (c >= 32 && c <= 126) ? d_->size.glyphs[c - 32].width : 0;
}

void FontRasterizer::Draw(unsigned char c, int x, int y, std::uint8_t* image, int width, int height,
                          int pitch) const {
  if (c < 32 || c > 126 || !image) return;
  const PackedGlyph& g = d_->size.glyphs[c - 32];
  const int rows = d_->size.lineHeight;
  for (int row = 0; row < rows; ++row) {
    const int ty = y + row;
    // Tested while still signed: a negative row or column cast to size_t would index far outside
    // the image.
    if (ty < 0 || ty >= height) continue;
    for (int col = 0; col < g.width; ++col) {
      const int tx = x + col;
      if (tx < 0 || tx >= width) continue;
      std::uint8_t& target = image[static_cast<std::size_t>(ty) * static_cast<std::size_t>(pitch) +
                                   static_cast<std::size_t>(tx)];
      target = std::max(target, g.cover[static_cast<std::size_t>(row * g.width + col)]);
    }
  }
}

const FontFace& FontRasterizer::GetFace() const {
  // The reference points into this rasteriser and must not outlive it.
  return d_->size.face;
}
const std::string& FontRasterizer::GetFile() const {
  return d_->size.face.file;
}

}  // namespace platform::gfx
