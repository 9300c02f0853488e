// FreeType and fontconfig behind FontRasterizer.
#include "platform/gfx/font_raster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform::gfx {

struct FontRasterDetail {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string file;
  bool emboldened = false;  // bold asked for and the face is not bold itself
  bool slanted = false;     // italic asked for and the face is upright
  bool underline = false;
  int ascent = 0;
  int lineHeight = 0;
  int underlineTop = 0;  // from the cell top
  int underlineThickness = 1;

  ~FontRasterDetail() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  // Loads the glyph of c as an outline with the synthetic styles applied; false for a missing glyph.
  bool Load(unsigned char c) const {
    const FT_UInt index = FT_Get_Char_Index(face, c);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (slanted) {
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
        FT_Outline_Transform(&slot->outline, &shear);
      }
      if (emboldened) FT_GlyphSlot_Embolden(slot);
    }
    return true;
  }
};

namespace {

std::mutex& FontconfigMutex() {
  static std::mutex mutex;
  return mutex;
}

int Round26(FT_Pos v) {
  return static_cast<int>((v + 32) >> 6);
}

}  // namespace

FontRasterizer::FontRasterizer() : d_(std::make_unique<FontRasterDetail>()) {}
FontRasterizer::~FontRasterizer() = default;

const std::string& FontRasterizer::GetFile() const {
  return d_->file;
}

std::unique_ptr<FontRasterizer> FontRasterizer::Create(const std::string& faceName, int pixelHeight,
                                                       bool bold, bool italic, bool underline,
                                                       std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::unique_ptr<FontRasterizer>();
  };
  if (pixelHeight <= 0 || pixelHeight > 4096) return fail("pixel height out of range");

  std::string file;
  int faceIndex = 0, matchedWeight = FC_WEIGHT_REGULAR, matchedSlant = FC_SLANT_ROMAN;
  {
    std::lock_guard lock(FontconfigMutex());
    if (!FcInit()) return fail("fontconfig could not start");
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return fail("fontconfig: out of memory");
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return fail("no installed face matches \"" + faceName + "\"");
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
      file = reinterpret_cast<const char*>(path);
    }
    FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
    FcPatternGetInteger(match, FC_SLANT, 0, &matchedSlant);
    FcPatternDestroy(match);
  }
  if (file.empty()) return fail("the matching face has no file");

  std::unique_ptr<FontRasterizer> r(new FontRasterizer());
  FontRasterDetail& d = *r->d_;
  d.file = file;
  if (FT_Init_FreeType(&d.library) != 0) return fail("FreeType could not start");
  if (FT_New_Face(d.library, file.c_str(), faceIndex, &d.face) != 0)
    return fail("FreeType cannot open " + file);
  if (FT_Set_Pixel_Sizes(d.face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
    return fail("FreeType cannot size " + file);
  }
  d.emboldened = bold && matchedWeight < FC_WEIGHT_DEMIBOLD;
  d.slanted = italic && matchedSlant == FC_SLANT_ROMAN;
  d.underline = underline;

  const FT_Size_Metrics& m = d.face->size->metrics;
  d.ascent = Round26(m.ascender);
  d.lineHeight = std::max(1, d.ascent - Round26(m.descender));
  if (FT_IS_SCALABLE(d.face)) {
    const double scale = static_cast<double>(m.y_ppem) / d.face->units_per_EM;
    const int position = static_cast<int>(std::lround(-d.face->underline_position * scale));
    d.underlineThickness = std::max(1, static_cast<int>(std::lround(d.face->underline_thickness * scale)));
    d.underlineTop = std::min(d.lineHeight - d.underlineThickness, d.ascent + std::max(1, position));
  } else {
    d.underlineTop = std::min(d.lineHeight - 1, d.ascent + 1);
  }
  return r;
}

void FontRasterizer::Measure(unsigned char c, int& width, int& height) const {
  height = d_->lineHeight;
  width = 0;
  if (!d_->Load(c)) return;
  width = std::max(0, Round26(d_->face->glyph->advance.x));
}

void FontRasterizer::Draw(unsigned char c, int x, int y, std::uint8_t* image, int width, int height,
                          int pitch) const {
  if (!image || !d_->Load(c)) return;
  FT_GlyphSlot slot = d_->face->glyph;
  const int advance = std::max(0, Round26(slot->advance.x));
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& bitmap = slot->bitmap;
  const int left = x + slot->bitmap_left;
  const int top = y + d_->ascent - slot->bitmap_top;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const int py = top + static_cast<int>(row);
    if (py < 0 || py >= height) continue;
    const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned col = 0; col < bitmap.width; ++col) {
      const int px = left + static_cast<int>(col);
      if (px < 0 || px >= width) continue;
      std::uint8_t& dst = image[static_cast<std::ptrdiff_t>(py) * pitch + px];
      dst = std::max(dst, static_cast<std::uint8_t>(src[col]));
    }
  }
  if (d_->underline) {
    for (int row = 0; row < d_->underlineThickness; ++row) {
      const int py = y + d_->underlineTop + row;
      if (py < 0 || py >= height) continue;
      for (int px = std::max(0, x); px < std::min(width, x + advance); ++px) {
        image[static_cast<std::ptrdiff_t>(py) * pitch + px] = 255;
      }
    }
  }
}

}  // namespace platform::gfx
