// FreeType and fontconfig behind FontRasterizer.
#include "platform/gfx/font_raster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <unistd.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/system/files.h"

namespace platform::gfx {

// The FreeType state behind one FontRasterizer, filled by Create and then used by Measure and
// Draw. It owns the library and the face. Load is const but overwrites the face's single glyph
// slot, so each glyph must be used before the next is loaded, and two threads must not share one
// object.
struct FontRasterDetail {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FontFace chosen;          // the installed face and its file
  bool emboldened = false;  // bold asked for and the face is not bold itself
  bool slanted = false;     // italic asked for and the face is upright
  bool underline = false;
  // Pixels from the cell top down to the baseline.
  int ascent = 0;
  int lineHeight = 0;
  int underlineTop = 0;  // from the cell top
  int underlineThickness = 1;

  // The face goes first, because FT_Done_FreeType also frees the faces of its library. The null
  // checks let Create give up at any step.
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
        // In 16.16 fixed point 0x366A is about 0.2126, so a point 10 pixels above the baseline
        // moves 2.1 pixels right while the baseline stays put.
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
        FT_Outline_Transform(&slot->outline, &shear);
      }
      // This widens the advance as well as the strokes. Measure and Draw both load through here,
      // so they agree on the width.
      if (emboldened) FT_GlyphSlot_Embolden(slot);
    }
    return true;
  }
};

namespace {

// ResolveFontFace holds this for its whole run; the helpers below that call fontconfig rely on
// that and do not lock.
std::mutex& FontconfigMutex() {
  static std::mutex mutex;
  return mutex;
}

// Rounds FreeType's 26.6 fixed point, 64 units to a pixel, to whole pixels: 100 becomes 132 >> 6 =
// 2, and -100 becomes -68 >> 6 = -2.
int Round26(FT_Pos v) {
  return static_cast<int>((v + 32) >> 6);
}

// Free faces, metric-close to the faces the programs ask for, from packages the install script
// brings; tried in order when the requested face is not installed itself.
struct Substitute {
  const char* requested;
  const char* family;
  bool bold;  // the stand-in's bold weight carries the requested face's heavy strokes
};
// Rows with the same requested name are tried from top to bottom, so their order is the order of
// preference.
constexpr Substitute Substitutes[] = {
    {"Verdana", "DejaVu Sans", false},
    {"Verdana", "Liberation Sans", false},
    {"Impact", "DejaVu Sans Condensed", true},
    {"Impact", "Liberation Sans Narrow", true},
    {"Impact", "DejaVu Sans", true},
    {"Arial", "Liberation Sans", false},
    {"Arial", "DejaVu Sans", false},
    {"Tahoma", "DejaVu Sans", false},
    {"Courier New", "Liberation Mono", false},
    {"Courier New", "DejaVu Sans Mono", false},
    {"Times New Roman", "Liberation Serif", false},
    {"Times New Roman", "DejaVu Serif", false},
};

// Compares without regard to ASCII case. The lengths must match, so "DejaVu Sans" is not taken for
// "DejaVu Sans Mono". The casts matter because tolower is undefined for negative char values.
bool SameName(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// FreeType opens font files by path and reads them as they come: a named pipe or a device under a
// font's name would hold it, so only regular files are handed to it.
bool IsRegularFile(const std::string& file, std::string* error) {
  int fd = -1;
  if (platform::OpenRegularFile(file, fd, error) != platform::ReadStatus::Ok) return false;
  ::close(fd);
  return true;
}

// Whether the face has every printable ASCII character: letters, digits and punctuation.
bool HasLatin(FcPattern* font) {
  FcCharSet* charset = nullptr;
  // The character set still belongs to the pattern and must not be destroyed here.
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !charset) return false;
  for (FcChar32 c = 0x21; c <= 0x7E; ++c) {
    if (!FcCharSetHasChar(charset, c)) return false;
  }
  return true;
}

// Symbol and dingbat faces can map their pictures onto the ASCII codes, so the character set alone
// does not tell; where the face names its glyphs, the letters must be named as letters.
bool NamesLettersAsLetters(const std::string& file, int index) {
  // A library of its own keeps this test apart from any rasterizer; it is freed again before
  // returning.
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  bool letters = false;
  if (IsRegularFile(file, nullptr) && FT_New_Face(library, file.c_str(), index, &face) == 0) {
    letters = true;
    // A face without glyph names offers nothing to compare and passes.
    if (FT_HAS_GLYPH_NAMES(face)) {
      for (const char* letter : {"A", "K", "R", "a", "k", "r"}) {
        char name[64] = {};
        const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(letter[0]));
        if (glyph == 0 || FT_Get_Glyph_Name(face, glyph, name, sizeof name) != 0 ||
            std::strcmp(name, letter) != 0) {
          letters = false;
          break;
        }
      }
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return letters;
}

// Whether one of the face's family names is `family` (a face may carry several).
bool HasFamily(FcPattern* font, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (name && SameName(reinterpret_cast<const char*>(name), family)) return true;
  }
  return false;
}

// Builds the query for FcFontMatch and FcFontSort; the caller must destroy it. Weight and slant
// are wishes, so the face found may differ, and Create then adds the missing style itself.
FcPattern* MakePattern(const char* family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // fontconfig needs the configuration's rules and the defaults in the pattern before it is
  // matched.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// Copies the properties out, because the strings belong to the pattern and vanish with it. An
// empty `family` means the face's own first name is used. Only a missing file path makes it fail.
bool Describe(FcPattern* font, const char* family, FontFace& out) {
  FcChar8* path = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || !path || !*path) return false;
  out.file = reinterpret_cast<const char*>(path);
  out.family = family;
  FcChar8* name = nullptr;
  if (!*family && FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch && name)
    out.family = reinterpret_cast<const char*>(name);
  FcChar8* style = nullptr;
  out.style = FcPatternGetString(font, FC_STYLE, 0, &style) == FcResultMatch && style
                  ? reinterpret_cast<const char*>(style)
                  : "";
  FcChar8* fullName = nullptr;
  out.fullName = FcPatternGetString(font, FC_FULLNAME, 0, &fullName) == FcResultMatch && fullName
                     ? reinterpret_cast<const char*>(fullName)
                     : out.family + (out.style.empty() ? "" : " " + out.style);
  // Set first because FcPatternGetInteger leaves its target alone when the property is absent.
  out.index = 0;
  out.weight = FC_WEIGHT_REGULAR;
  out.slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(font, FC_INDEX, 0, &out.index);
  FcPatternGetInteger(font, FC_WEIGHT, 0, &out.weight);
  FcPatternGetInteger(font, FC_SLANT, 0, &out.slant);
  return true;
}

// The installed face of exactly this family, when it draws Latin text; fontconfig's best match for
// a family it does not have is some other face, which is refused here.
bool MatchInstalled(const char* family, bool bold, bool italic, FontFace& out) {
  FcPattern* pattern = MakePattern(family, bold, italic);
  if (!pattern) return false;
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  // The order counts: Describe fills out.file and out.index, which the last test reads. `out` can
  // therefore be written even when the result is false.
  const bool found = HasFamily(match, family) && HasLatin(match) && Describe(match, family, out) &&
                     NamesLettersAsLetters(out.file, out.index);
  FcPatternDestroy(match);
  return found;
}

// The first face fontconfig offers for the name that draws Latin text.
bool FirstLatinFace(const char* family, bool bold, bool italic, FontFace& out) {
  FcPattern* pattern = MakePattern(family, bold, italic);
  if (!pattern) return false;
  FcResult result = FcResultNoMatch;
  // FcFalse keeps the whole list, best match first, without trimming faces that add no new
  // characters.
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  bool found = false;
  for (int i = 0; sorted && i < sorted->nfont && !found; ++i) {
    // Makes a new pattern from the query and the listed face, so it is destroyed on each pass
    // while the set is freed after the loop.
    FcPattern* font = FcFontRenderPrepare(nullptr, pattern, sorted->fonts[i]);
    if (!font) continue;
    // The empty family makes Describe report the name of the face really found, not the one asked
    // for.
    found = HasLatin(font) && Describe(font, "", out) && NamesLettersAsLetters(out.file, out.index);
    FcPatternDestroy(font);
  }
  if (sorted) FcFontSetDestroy(sorted);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

// Tries three sources in turn: the requested family itself, its rows in Substitutes, then
// fontconfig's sorted list. out.source records which one answered. After a failure `out` may hold
// a rejected candidate and must not be used.
bool ResolveFontFace(const std::string& faceName, bool bold, bool italic, FontFace& out, std::string* error) {
  std::lock_guard lock(FontconfigMutex());
  if (!FcInit()) {
    if (error) *error = "fontconfig could not start";
    return false;
  }
  if (!faceName.empty() && MatchInstalled(faceName.c_str(), bold, italic, out)) {
    out.source = FontFace::Source::Requested;
    return true;
  }
  for (const Substitute& s : Substitutes) {
    if (!SameName(faceName, s.requested)) continue;
    if (MatchInstalled(s.family, bold || s.bold, italic, out)) {
      out.source = FontFace::Source::Substitute;
      return true;
    }
  }
  if (FirstLatinFace(faceName.c_str(), bold, italic, out)) {
    out.source = FontFace::Source::Fallback;
    return true;
  }
  if (error) *error = "no installed face draws Latin text for \"" + faceName + "\"";
  return false;
}

FontRasterizer::FontRasterizer() : d_(std::make_unique<FontRasterDetail>()) {}
// Defined here, where FontRasterDetail is complete, as unique_ptr needs in order to delete it.
FontRasterizer::~FontRasterizer() = default;

const FontFace& FontRasterizer::GetFace() const {
  return d_->chosen;
}

const std::string& FontRasterizer::GetFile() const {
  return d_->chosen.file;
}

std::unique_ptr<FontRasterizer> FontRasterizer::Create(const std::string& faceName, int pixelHeight,
                                                       bool bold, bool italic, bool underline,
                                                       std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::unique_ptr<FontRasterizer>();
  };
  if (pixelHeight <= 0 || pixelHeight > 4096) return fail("pixel height out of range");

  FontFace chosen;
  // ResolveFontFace has already written the reason, so `fail` is not used.
  if (!ResolveFontFace(faceName, bold, italic, chosen, error)) return std::unique_ptr<FontRasterizer>();
  const std::string& file = chosen.file;
  const int faceIndex = chosen.index, matchedWeight = chosen.weight, matchedSlant = chosen.slant;
  if (file.empty()) return fail("the matching face has no file");

  // From here on a failed step just returns, and the destructor of `r` releases what was opened so
  // far.
  std::unique_ptr<FontRasterizer> r(new FontRasterizer());
  FontRasterDetail& d = *r->d_;
  d.chosen = chosen;
  if (FT_Init_FreeType(&d.library) != 0) return fail("FreeType could not start");
  if (std::string why; !IsRegularFile(file, &why)) return fail(why);
  if (FT_New_Face(d.library, file.c_str(), faceIndex, &d.face) != 0)
    return fail("FreeType cannot open " + file);
  // Sets the size of the em square, with width 0 meaning the same as the height. The line height
  // worked out below can be larger than pixelHeight.
  if (FT_Set_Pixel_Sizes(d.face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
    return fail("FreeType cannot size " + file);
  }
  // A face that is already demibold or heavier is left alone, so strokes are not thickened twice.
  // The slant works alike: an oblique face is not sheared again.
  d.emboldened = bold && matchedWeight < FC_WEIGHT_DEMIBOLD;
  d.slanted = italic && matchedSlant == FC_SLANT_ROMAN;
  d.underline = underline;

  const FT_Size_Metrics& m = d.face->size->metrics;
  d.ascent = Round26(m.ascender);
  // The descender is negative below the baseline, hence the subtraction: an ascender of 960 and a
  // descender of -256 give 15 and -4, so 19 pixels.
  d.lineHeight = std::max(1, d.ascent - Round26(m.descender));
  if (FT_IS_SCALABLE(d.face)) {
    const double scale = static_cast<double>(m.y_ppem) / d.face->units_per_EM;
    // Font units count upwards, so the sign is turned to get pixels below the baseline: at 16
    // pixels and 2048 units per em, -213 gives 1.66, rounded to 2.
    const int position = static_cast<int>(std::lround(-d.face->underline_position * scale));
    d.underlineThickness = std::max(1, static_cast<int>(std::lround(d.face->underline_thickness * scale)));
    // Puts the line at least one pixel below the baseline, but moves it up where it would leave
    // the cell: ascent 15, position 2, thickness 1 and line height 19 give min(18, 17) = 17.
    d.underlineTop = std::min(d.lineHeight - d.underlineThickness, d.ascent + std::max(1, position));
  } else {
    // Faces that do not scale have no usable design units, so the line keeps its default thickness
    // of 1.
    d.underlineTop = std::min(d.lineHeight - 1, d.ascent + 1);
  }
  return r;
}

// The height is the same for every character and is set even when the glyph cannot be loaded; the
// width is then 0.
void FontRasterizer::Measure(unsigned char c, int& width, int& height) const {
  height = d_->lineHeight;
  width = 0;
  if (!d_->Load(c)) return;
  width = std::max(0, Round26(d_->face->glyph->advance.x));
}

// Draws into an 8-bit coverage image with the cell's top left corner at x, y. Pixels outside width
// and height are skipped, so a cell may lie partly or wholly outside. Nothing is drawn, not even
// the underline, when loading or rendering fails.
void FontRasterizer::Draw(unsigned char c, int x, int y, std::uint8_t* image, int width, int height,
                          int pitch) const {
  if (!image || !d_->Load(c)) return;
  FT_GlyphSlot slot = d_->face->glyph;
  // Computed as in Measure, so the underline spans exactly the measured width and joins that of
  // the next cell.
  const int advance = std::max(0, Round26(slot->advance.x));
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& bitmap = slot->bitmap;
  const int left = x + slot->bitmap_left;
  // bitmap_top counts up from the baseline: with y 10, ascent 15 and bitmap_top 12 the first row
  // lands on 13.
  const int top = y + d_->ascent - slot->bitmap_top;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const int py = top + static_cast<int>(row);
    if (py < 0 || py >= height) continue;
    const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned col = 0; col < bitmap.width; ++col) {
      const int px = left + static_cast<int>(col);
      if (px < 0 || px >= width) continue;
      std::uint8_t& dst = image[static_cast<std::ptrdiff_t>(py) * pitch + px];
      // Keeps the stronger coverage, so a glyph that reaches into its neighbour's cell, as slanted
      // ones do, does not erase what is there.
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
