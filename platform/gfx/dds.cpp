// DDS reading: a bounded header parse, then every level of every face decoded to ARGB.
#include "platform/gfx/dds.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/system/byte_io.h"

namespace platform::gfx {

namespace {

// Turns the bytes of a DDS file into ARGB images, one for each mip level of each face, or into a
// description alone. DecodeDds checks the header, ReadLayout reduces the pixel format to a Layout,
// and LevelBytes gives the size that layout needs. DecodeLevel runs only once the file is known to
// hold that many bytes, which is why it ignores the results of its reads. A single ByteReader
// moves through the file, so faces and levels must be decoded in stored order. A failed check
// returns E_FAIL and leaves the caller's image untouched.
constexpr std::size_t HeaderBytes = 4 + 124;  // magic and header

// Header flags and capabilities we look at.
constexpr std::uint32_t FlagMipMapCount = 0x20000;
constexpr std::uint32_t PixelAlphaPixels = 0x1;
constexpr std::uint32_t PixelAlphaOnly = 0x2;
constexpr std::uint32_t PixelFourCc = 0x4;
constexpr std::uint32_t PixelRgb = 0x40;
constexpr std::uint32_t PixelLuminance = 0x20000;
constexpr std::uint32_t Caps2CubeMap = 0x200;
constexpr std::uint32_t Caps2AllFaces = 0xFC00;
constexpr std::uint32_t Caps2Volume = 0x200000;

// The header's pixel format: a four-cc code or the bit count and channel masks.
struct PixelFormat {
  std::uint32_t size = 0, flags = 0, fourCc = 0, bits = 0, r = 0, g = 0, b = 0, a = 0;
};

// The fields of the 124-byte header that the reader looks at.
struct Header {
  std::uint32_t size = 0, flags = 0, height = 0, width = 0, mipLevels = 0, caps2 = 0;
  PixelFormat pixels;
};

// Reads the header that follows the magic; the caller has made sure all of it is there.
Header ReadHeader(ByteReader& in) {
  Header h;
  in.U32(h.size);
  in.U32(h.flags);
  in.U32(h.height);
  in.U32(h.width);
  in.Skip(4 + 4);  // pitch or linear size, depth
  in.U32(h.mipLevels);
  in.Skip(11 * 4);  // reserved
  PixelFormat& p = h.pixels;
  // The eight words lie in the file in exactly this order; together with the skips, the reads add
  // up to 124 bytes, which leaves the reader on the first pixel byte.
  for (std::uint32_t* field : {&p.size, &p.flags, &p.fourCc, &p.bits, &p.r, &p.g, &p.b, &p.a}) in.U32(*field);
  in.Skip(4);  // caps
  in.U32(h.caps2);
  in.Skip(4 + 4 + 4);  // caps 3 and 4, reserved
  return h;
}

bool Fail(std::string* error, const char* text) {
  if (error) *error = text;
  return false;
}

HRESULT Refuse(std::string* error, const char* text) {
  Fail(error, text);
  return E_FAIL;
}

// 5:6:5 to 8:8:8, replicating the top bits so that full intensity stays full.
void Expand565(std::uint16_t c, int rgb[3]) {
  // 0x8410 splits into 16, 32 and 16 and becomes 132, 130, 132; 31 and 63 both become 255.
  const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  rgb[0] = (r << 3) | (r >> 2);
  rgb[1] = (g << 2) | (g >> 4);
  rgb[2] = (b << 3) | (b >> 2);
}

// The four colours of a colour block; `punchThrough` allows DXT1's three-colour mode.
void ColourBlock(const std::uint8_t* block, bool punchThrough, std::uint32_t out[16]) {
  // Two 16-bit end colours and sixteen 2-bit indices use up the 8 bytes exactly.
  ByteReader in(std::span(block, 8));
  std::uint16_t c0, c1;
  std::uint32_t bits;
  in.U16(c0);
  in.U16(c1);
  in.U32(bits);
  int a[3], b[3];
  Expand565(c0, a);
  Expand565(c1, b);
  std::uint32_t palette[4];
  auto pack = [](int alpha, int r, int g, int bl) {
    return (std::uint32_t(alpha) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) |
           std::uint32_t(bl);
  };
  palette[0] = pack(255, a[0], a[1], a[2]);
  palette[1] = pack(255, b[0], b[1], b[2]);
  // The order of the end colours selects the mode. Red 0xF800 before blue 0x001F gives the
  // in-between colours (170, 0, 85) and (85, 0, 170). Stored the other way round with
  // `punchThrough`, index 2 is the average (127, 0, 127) and index 3 is transparent. Without
  // `punchThrough` the order has no such meaning.
  if (c0 > c1 || !punchThrough) {
    palette[2] = pack(255, (2 * a[0] + b[0]) / 3, (2 * a[1] + b[1]) / 3, (2 * a[2] + b[2]) / 3);
    palette[3] = pack(255, (a[0] + 2 * b[0]) / 3, (a[1] + 2 * b[1]) / 3, (a[2] + 2 * b[2]) / 3);
  } else {
    palette[2] = pack(255, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
    palette[3] = 0;  // transparent black
  }
  // Pixel 0 takes the lowest two bits, and the pixels follow row by row.
  for (int i = 0; i < 16; ++i) out[i] = palette[(bits >> (2 * i)) & 3];
}

void SetAlpha(std::uint32_t& pixel, std::uint32_t alpha) {
  pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
}

// The position of a mask's lowest bit and its width, so a channel can be scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(std::uint32_t m) : mask(m) {
    if (m) {
      shift = std::countr_zero(m);
      bits = std::popcount(m);
    }
  }
  // Scales to 0..255 with rounding: 16 in a 5-bit channel gives (16 * 255 + 15) / 31 = 132. A
  // channel without a mask returns `absent`, which also keeps `max` from being zero in the
  // division. The 64-bit arithmetic is needed for wide masks, where v * 255 or a shift by 32 would
  // not fit 32 bits.
  std::uint32_t Read(std::uint32_t value, std::uint32_t absent) const {
    if (!mask) return absent;
    const std::uint64_t v = (value & mask) >> shift;
    const std::uint64_t max = (std::uint64_t(1) << bits) - 1;
    return std::uint32_t((v * 255 + max / 2) / max);
  }
};

// How the pixels are stored. `compressed` decides which of the two sizes is used; the masks matter
// only for uncompressed data, and an alpha mask of 0 means opaque.
struct Layout {
  std::uint32_t format = 0;  // reported pixel format code
  bool compressed = false;
  std::uint32_t blockBytes = 0;  // compressed: bytes per 4x4 block
  std::uint32_t pixelBytes = 0;  // uncompressed: bytes per pixel
  bool luminance = false, alphaOnly = false;
  std::uint32_t r = 0, g = 0, b = 0, a = 0;
};

// Maps the masks to the historical format codes where one matches, for the image information.
std::uint32_t MaskFormat(const Layout& l) {
  struct Known {
    std::uint32_t bits, r, g, b, a, format;
  };
  static constexpr Known known[] = {
      {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, FormatA8R8G8B8},
      {32, 0xFF0000, 0xFF00, 0xFF, 0, FormatX8R8G8B8},
      {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, FormatA8B8G8R8},
      {32, 0xFF, 0xFF00, 0xFF0000, 0, FormatX8B8G8R8},
      {24, 0xFF0000, 0xFF00, 0xFF, 0, FormatR8G8B8},
      {16, 0xF800, 0x7E0, 0x1F, 0, FormatR5G6B5},
      {16, 0x7C00, 0x3E0, 0x1F, 0x8000, FormatA1R5G5B5},
      {16, 0x7C00, 0x3E0, 0x1F, 0, FormatX1R5G5B5},
      {16, 0xF00, 0xF0, 0xF, 0xF000, FormatA4R4G4B4},
  };
  // These two cases come before the table because they are told apart by flags and size, not by
  // colour masks.
  if (l.alphaOnly && l.pixelBytes == 1) return FormatA8;
  if (l.luminance) return l.pixelBytes == 2 ? (l.a ? FormatA8L8 : FormatL16) : FormatL8;
  for (const Known& k : known) {
    if (k.bits == l.pixelBytes * 8 && k.r == l.r && k.g == l.g && k.b == l.b && k.a == l.a) return k.format;
  }
  // Other masks are reported as the nearest 32-bit code. Decoding is unaffected, since DecodeLevel
  // works from the masks themselves.
  return l.a ? FormatA8R8G8B8 : FormatX8R8G8B8;
}

bool ReadLayout(const PixelFormat& pf, Layout& l, std::string* error) {
  if (pf.size != 32) return Fail(error, "DDS pixel format has the wrong size");
  const std::uint32_t flags = pf.flags;
  // A four-cc code takes precedence: the bit count and masks are then not looked at.
  if (flags & PixelFourCc) {
    const std::uint32_t fourCc = pf.fourCc;
    l.format = fourCc;
    l.compressed = true;
    if (fourCc == FormatDxt1) {
      l.blockBytes = 8;
    } else if (fourCc == FormatDxt2 || fourCc == FormatDxt3 || fourCc == FormatDxt4 || fourCc == FormatDxt5) {
      l.blockBytes = 16;
    } else {
      return Fail(error, "DDS compression is not DXT1-DXT5");
    }
    return true;
  }
  const std::uint32_t bits = pf.bits;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return Fail(error, "DDS bit count not supported");
  l.pixelBytes = bits / 8;
  l.r = pf.r;
  l.g = pf.g;
  l.b = pf.b;
  // The alpha mask counts only when a flag announces it; otherwise it is dropped and the pixels
  // decode as opaque.
  l.a = (flags & (PixelAlphaPixels | PixelAlphaOnly)) ? pf.a : 0;
  l.luminance = (flags & PixelLuminance) != 0;
  l.alphaOnly = (flags & PixelAlphaOnly) && !(flags & (PixelRgb | PixelLuminance));
  if (!(flags & (PixelRgb | PixelLuminance | PixelAlphaOnly)))
    return Fail(error, "DDS pixel layout not supported");
  // With 16 bits the limit is 0xFFFF, so a mask of 0xFF0000 is refused. 32 bits must skip this
  // test: shifting a 32-bit 1 by 32 is undefined, and no mask could exceed the pixel anyway.
  if (bits < 32) {
    const std::uint32_t limit = (1u << bits) - 1;
    if ((l.r | l.g | l.b | l.a) & ~limit) return Fail(error, "DDS channel masks exceed the pixel size");
  }
  l.format = MaskFormat(l);
  return true;
}

// Compressed sizes round up to whole blocks: a 6x6 DXT1 level takes 2 * 2 * 8 = 32 bytes, and a
// 1x1 level still takes 8. The products are formed in 64 bits so that they do not wrap at 32.
std::uint64_t LevelBytes(const Layout& l, std::uint32_t w, std::uint32_t h) {
  if (l.compressed)
    return std::uint64_t(std::max(1u, (w + 3) / 4)) * std::max(1u, (h + 3) / 4) * l.blockBytes;
  return std::uint64_t(w) * h * l.pixelBytes;
}

// Decodes one level from `in`, which holds at least LevelBytes of it.
void DecodeLevel(const Layout& l, ByteReader& in, Image& image) {
  const std::uint32_t w = image.width, h = image.height;
  if (l.compressed) {
    const std::uint32_t blocksWide = std::max(1u, (w + 3) / 4), blocksHigh = std::max(1u, (h + 3) / 4);
    std::uint32_t block[16];
    for (std::uint32_t by = 0; by < blocksHigh; ++by) {
      for (std::uint32_t bx = 0; bx < blocksWide; ++bx) {
        const std::uint8_t* src;
        in.Bytes(l.blockBytes, src);
        if (l.format == FormatDxt1) {
          DecodeDxt1Block(src, block);
        } else if (l.format == FormatDxt2 || l.format == FormatDxt3) {
          DecodeDxt3Block(src, block);
        } else {
          DecodeDxt5Block(src, block);
        }
        // Blocks on the right and bottom edges can reach past the image. At width 6 the second
        // block covers columns 4 to 7, but only 4 and 5 are stored.
        for (std::uint32_t y = 0; y < 4 && by * 4 + y < h; ++y) {
          for (std::uint32_t x = 0; x < 4 && bx * 4 + x < w; ++x) {
            image.pixels[std::size_t(by * 4 + y) * w + bx * 4 + x] = block[y * 4 + x];
          }
        }
      }
    }
    return;
  }
  const Channel r(l.r), g(l.g), b(l.b), a(l.a);
  for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
    std::uint64_t stored;
    in.UInt(l.pixelBytes, stored);
    const auto v = static_cast<std::uint32_t>(stored);
    std::uint32_t red, green, blue;
    if (l.alphaOnly) {
      red = green = blue = 0;
    } else if (l.luminance) {
      // The luminance mask is the one held in `r`; its value goes to all three colours.
      red = green = blue = r.Read(v, 0);
    } else {
      red = r.Read(v, 0), green = g.Read(v, 0), blue = b.Read(v, 0);
    }
    image.pixels[i] = (a.Read(v, 255) << 24) | (red << 16) | (green << 8) | blue;
  }
}

}  // namespace

void DecodeDxt1Block(const std::uint8_t* block, std::uint32_t out[16]) {
  ColourBlock(block, true, out);
}

void DecodeDxt3Block(const std::uint8_t* block, std::uint32_t out[16]) {
  // The colour half comes second in the block. It must be decoded first, because it writes alpha
  // 255 to each pixel and SetAlpha then replaces that byte.
  ColourBlock(block + 8, false, out);
  for (int i = 0; i < 16; ++i) {
    // Even pixels use the low nibble of their byte, odd ones the high nibble; times 17 maps 0..15
    // onto 0..255, so 8 becomes 136.
    const std::uint32_t nibble = (block[i / 2] >> ((i & 1) * 4)) & 15;
    SetAlpha(out[i], nibble * 17);
  }
}

void DecodeDxt5Block(const std::uint8_t* block, std::uint32_t out[16]) {
  ColourBlock(block + 8, false, out);
  ByteReader in(std::span(block, 8));
  std::uint8_t first, second;
  std::uint64_t bits;
  in.U8(first);
  in.U8(second);
  in.UInt(6, bits);  // sixteen 3-bit indices
  const std::uint32_t a0 = first, a1 = second;
  std::uint32_t alpha[8] = {a0, a1};
  // The order of the two end values picks the table. 255 then 0 gives six steps between them, from
  // 218 down to 36. 0 then 255 gives four, 51 to 204, and the last two entries become fixed 0 and
  // 255.
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (int i = 1; i < 5; ++i) alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    alpha[6] = 0;
    alpha[7] = 255;
  }
  for (int i = 0; i < 16; ++i) SetAlpha(out[i], alpha[(bits >> (3 * i)) & 7]);
}

// Tests only the four magic bytes, so a true result says nothing about the rest of the header.
bool LooksLikeDds(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0;
}

HRESULT DecodeDds(std::span<const std::uint8_t> bytes, DecodedImage& out, bool headerOnly,
                  std::string* error) {
  if (!LooksLikeDds(bytes)) return Refuse(error, "not a DDS file");
  if (bytes.size() < HeaderBytes) return Refuse(error, "DDS header truncated");
  ByteReader in(bytes);
  in.Skip(4);
  const Header header = ReadHeader(in);
  if (header.size != 124) return Refuse(error, "DDS header has the wrong size");
  const std::uint32_t flags = header.flags, height = header.height, width = header.width;
  const std::uint32_t caps2 = header.caps2;
  if (width == 0 || height == 0 || width > MaxImageSize || height > MaxImageSize) {
    return Refuse(error, "DDS size out of range");
  }
  if (caps2 & Caps2Volume) return Refuse(error, "DDS volume textures are not supported");
  Layout layout;
  if (!ReadLayout(header.pixels, layout, error)) return E_FAIL;
  std::uint32_t levels = (flags & FlagMipMapCount) ? header.mipLevels : 1;
  if (levels == 0) levels = 1;
  // The count comes from the file, so it is bounded before it serves as loop limit and shift
  // amount below.
  if (levels > FullMipCount(width, height))
    return Refuse(error, "DDS claims more mip levels than its size allows");
  const bool cube = (caps2 & Caps2CubeMap) != 0;
  if (cube && (caps2 & Caps2AllFaces) != Caps2AllFaces) return Refuse(error, "DDS cube map lacks faces");
  if (cube && width != height) return Refuse(error, "DDS cube map faces are not square");
  const std::uint32_t faces = cube ? 6 : 1;

  // Adds up the mip chain of one face, with each side halved per level but never below 1, then
  // multiplies by the faces. A one-level 256x256 DXT1 cube needs 64 * 64 * 8 * 6 = 196608 bytes.
  std::uint64_t needed = 0;
  for (std::uint32_t level = 0; level < levels; ++level) {
    needed += LevelBytes(layout, std::max(1u, width >> level), std::max(1u, height >> level));
  }
  needed *= faces;
  // The subtraction cannot wrap, since shorter files were refused above. Extra bytes after the
  // pixels are accepted.
  if (needed > bytes.size() - HeaderBytes) return Refuse(error, "DDS pixel data truncated");

  DecodedImage result;
  result.info = {width,       height, 1, levels, layout.format, cube ? ResourceCubeTexture : ResourceTexture,
                 ImageFileDds};
  if (headerOnly) {
    out = std::move(result);
    return S_OK;
  }
  result.faces.resize(faces);
  // The file stores the whole mip chain of one face before the next face begins, so the face loop
  // has to be the outer one.
  for (std::uint32_t f = 0; f < faces; ++f) {
    for (std::uint32_t level = 0; level < levels; ++level) {
      Image image;
      image.width = std::max(1u, width >> level);
      image.height = std::max(1u, height >> level);
      image.pixels.assign(std::size_t(image.width) * image.height, 0);
      DecodeLevel(layout, in, image);
      // One pixel that is not fully opaque, in any level or face, is enough to set the flag.
      for (std::uint32_t p : image.pixels) result.hasAlpha |= (p >> 24) != 255;
      result.faces[f].push_back(std::move(image));
    }
  }
  out = std::move(result);
  return S_OK;
}

}  // namespace platform::gfx
