// The packed font: "VYRGLYF" and a version byte, the number of sizes, then per size the chosen face's
// names and file, the request (pixel height, bold, italic, underline), the line height and each
// glyph's width and coverage.
#include "platform/gfx/packed_font.h"

#include <cstring>

#include "platform/system/byte_io.h"

namespace platform::gfx {

namespace {

// Turns rendered font sizes into one block of bytes and back, with the writer and the reader
// walking the same fields in the same order. Nothing in the bytes marks a field, so a change on
// one side needs the same change on the other. Strings carry their length first; glyph coverage
// carries none, as its size follows from the glyph's width and the size's line height. The reader
// checks ranges as it goes and hands over its result only once all bytes are used.
constexpr std::uint8_t Magic[8] = {'V', 'Y', 'R', 'G', 'L', 'Y', 'F', 1};
constexpr int MaxPixelHeight = 1024;

void Text(ByteWriter& w, const std::string& s) {
  w.U32(static_cast<std::uint32_t>(s.size()));
  w.Bytes(s.data(), s.size());
}

bool Text(ByteReader& r, std::string& s) {
  std::uint32_t n = 0;
  const std::uint8_t* p = nullptr;
  if (!r.U32(n) || !r.Fits(n, 1) || !r.Bytes(n, p)) return false;
  s.assign(reinterpret_cast<const char*>(p), n);
  return true;
}

}  // namespace

// Works byte by byte: "Courier New" gives "Courier_New.glyphs", and names that differ only in
// replaced characters share one file name.
std::string PackedFontFileName(const std::string& faceName) {
  std::string name;
  for (char c : faceName) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    name += plain ? c : '_';
  }
  return name + ".glyphs";
}

std::vector<std::uint8_t> PackFontSizes(const std::vector<PackedFontSize>& sizes) {
  ByteWriter w;
  w.Bytes(Magic, sizeof Magic);
  w.U32(static_cast<std::uint32_t>(sizes.size()));
  for (const PackedFontSize& s : sizes) {
    Text(w, s.face.family);
    Text(w, s.face.style);
    Text(w, s.face.fullName);
    Text(w, s.face.file);
    w.I32(s.face.index);
    w.I32(s.face.weight);
    w.I32(s.face.slant);
    w.U8(static_cast<std::uint8_t>(s.face.source));
    w.I32(s.pixelHeight);
    w.U8(static_cast<std::uint8_t>((s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.underline ? 4 : 0)));
    w.I32(s.lineHeight);
    for (const PackedGlyph& g : s.glyphs) {
      w.I32(g.width);
      // No length is written, so the cover must hold exactly width x lineHeight bytes, or the
      // reader takes the fields after it from the wrong place.
      w.Bytes(g.cover.data(), g.cover.size());
    }
  }
  return w.Take();
}

bool UnpackFontSizes(std::span<const std::uint8_t> bytes, std::vector<PackedFontSize>& out,
                     std::string* error) {
  const auto fail = [&](const char* why) {
    if (error) *error = std::string("damaged packed font: ") + why;
    return false;
  };
  ByteReader r(bytes);
  const std::uint8_t* p = nullptr;
  if (!r.Bytes(sizeof Magic, p) || std::memcmp(p, Magic, sizeof Magic) != 0) return fail("not a packed font");
  std::uint32_t count = 0;
  // A size takes at least 418 bytes (38 of fixed fields and string lengths, then 95 widths of 4),
  // so 64 is a loose floor that stops a damaged count before it sizes the vector.
  if (!r.U32(count) || !r.Fits(count, 64)) return fail("a count past the end");
  std::vector<PackedFontSize> sizes(count);
  for (PackedFontSize& s : sizes) {
    std::uint8_t source = 0, flags = 0;
    if (!Text(r, s.face.family) || !Text(r, s.face.style) || !Text(r, s.face.fullName) ||
        !Text(r, s.face.file) || !r.I32(s.face.index) || !r.I32(s.face.weight) || !r.I32(s.face.slant) ||
        !r.U8(source) || !r.I32(s.pixelHeight) || !r.U8(flags) || !r.I32(s.lineHeight))
      return fail("cut short");
    if (source > 2) return fail("an unknown face source");
    s.face.source = static_cast<FontFace::Source>(source);
    s.bold = flags & 1, s.italic = flags & 2, s.underline = flags & 4;
    if (s.lineHeight < 0 || s.lineHeight > MaxPixelHeight || s.pixelHeight < 0 ||
        s.pixelHeight > MaxPixelHeight)
      return fail("a size out of range");
    for (PackedGlyph& g : s.glyphs) {
      if (!r.I32(g.width)) return fail("cut short");
      if (g.width < 0 || g.width > 4 * MaxPixelHeight) return fail("a glyph width out of range");
      // The limits above cap this at 4096 x 1024, so the product cannot overflow; a width of 8 at
      // line height 16 reads 128 bytes.
      const std::size_t n = static_cast<std::size_t>(g.width) * static_cast<std::size_t>(s.lineHeight);
      if (!r.Bytes(n, p)) return fail("cut short");
      g.cover.assign(p, p + n);
    }
  }
  if (!r.AtEnd()) return fail("bytes after the last size");
  out = std::move(sizes);
  return true;
}

}  // namespace platform::gfx
