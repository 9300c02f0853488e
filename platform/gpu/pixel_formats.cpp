// GL storage of the device's pixel formats and the DXT block decoder.
#include "platform/gpu/pixel_formats.h"

#include <GL/glcorearb.h>

#include <algorithm>

namespace platform::gpu::detail {

namespace {

// Leaves the swizzle at all zeros. A zero alpha entry marks the identity, so a plain format needs
// no channel remapping.
GlFormat Plain(GLenum internalFormat, GLenum format, GLenum type) {
  GlFormat f;
  f.internalFormat = internalFormat;
  f.format = format;
  f.type = type;
  f.ok = true;
  return f;
}

// The alpha entry a must not be GL_ZERO, because a zero there is read as "no swizzle" and would
// discard the other three channels' mapping too.
GlFormat Swizzled(GLenum internalFormat, GLenum format, GLenum type, GLint r, GLint g, GLint b, GLint a) {
  GlFormat f = Plain(internalFormat, format, type);
  f.swizzle[0] = r;
  f.swizzle[1] = g;
  f.swizzle[2] = b;
  f.swizzle[3] = a;
  return f;
}

// format and type stay 0: a compressed upload is described by its internal format and byte size
// alone.
GlFormat Compressed(GLenum internalFormat) {
  GlFormat f;
  f.internalFormat = internalFormat;
  f.compressed = true;
  f.ok = true;
  return f;
}

struct Rgb {
  unsigned r, g, b;
};

// Widens each channel to 8 bits by repeating its top bits in the freed low bits, so the ends of
// the range map exactly: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
Rgb Expand565(unsigned c) {
  const unsigned r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  return Rgb{(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// Decodes the 8-byte colour part of a block into 16 BGRA pixels; alpha 255 except DXT1's
// transparent code.
void DecodeColourBlock(const std::uint8_t* block, bool allowTransparent, std::uint8_t out[16][4]) {
  // The endpoints are little-endian 16-bit values. They are kept raw because their order, compared
  // below, selects the block's mode.
  const unsigned c0 = block[0] | (block[1] << 8);
  const unsigned c1 = block[2] | (block[3] << 8);
  const Rgb e0 = Expand565(c0), e1 = Expand565(c1);
  std::uint8_t palette[4][4];
  // Takes red, green, blue but stores B, G, R, A, the byte order DecodeDxt promises.
  auto set = [&](int i, unsigned r, unsigned g, unsigned b, unsigned a) {
    palette[i][0] = static_cast<std::uint8_t>(b);
    palette[i][1] = static_cast<std::uint8_t>(g);
    palette[i][2] = static_cast<std::uint8_t>(r);
    palette[i][3] = static_cast<std::uint8_t>(a);
  };
  set(0, e0.r, e0.g, e0.b, 255);
  set(1, e1.r, e1.g, e1.b, 255);
  // Four opaque colours when c0 is the larger, otherwise three colours and a transparent black.
  // DXT2..DXT5 blocks pass allowTransparent false and use four colours whatever the order, since
  // their alpha is stored separately.
  if (c0 > c1 || !allowTransparent) {
    set(2, (2 * e0.r + e1.r) / 3, (2 * e0.g + e1.g) / 3, (2 * e0.b + e1.b) / 3, 255);
    set(3, (e0.r + 2 * e1.r) / 3, (e0.g + 2 * e1.g) / 3, (e0.b + 2 * e1.b) / 3, 255);
  } else {
    set(2, (e0.r + e1.r) / 2, (e0.g + e1.g) / 2, (e0.b + e1.b) / 2, 255);
    set(3, 0, 0, 0, 0);
  }
  // The last byte is widened before the shift; as an int, a value of 128 or more would be shifted
  // into the sign bit.
  const std::uint32_t indices =
      block[4] | (block[5] << 8) | (block[6] << 16) | (std::uint32_t(block[7]) << 24);
  // Two bits per pixel, lowest bits first, row by row. A first index byte of 0xE4 (binary 11 10 01
  // 00) gives the top row palette entries 0, 1, 2, 3.
  for (int i = 0; i < 16; ++i) std::copy_n(palette[(indices >> (2 * i)) & 3], 4, out[i]);
}

// Overwrites only the alpha byte, so it has to run after DecodeColourBlock, which fills alpha with
// 255.
void DecodeExplicitAlpha(const std::uint8_t* block, std::uint8_t out[16][4]) {
  for (int i = 0; i < 16; ++i) {
    // Even pixels take the low half of the byte, odd pixels the high half. Multiplying by 17
    // spreads 0..15 over 0..255: 8 becomes 136, 15 becomes 255.
    const unsigned nibble = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
    out[i][3] = static_cast<std::uint8_t>(nibble * 17);
  }
}

// Replaces the alpha that DecodeColourBlock wrote, so it must follow that call.
void DecodeInterpolatedAlpha(const std::uint8_t* block, std::uint8_t out[16][4]) {
  const unsigned a0 = block[0], a1 = block[1];
  unsigned alpha[8] = {a0, a1};
  if (a0 > a1) {
    // Six steps between the endpoints, in entries 2..7. With a0 = 255 and a1 = 0, entry 2 is 6 *
    // 255 / 7 = 218 and entry 7 is 36.
    for (unsigned i = 1; i < 7; ++i) alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    // Four steps in entries 2..5, leaving 6 and 7 for exact 0 and 255. With a0 = 0 and a1 = 255
    // the steps are 51, 102, 153 and 204.
    for (unsigned i = 1; i < 5; ++i) alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    alpha[6] = 0;
    alpha[7] = 255;
  }
  // Sixteen 3-bit indices take 48 bits, and some straddle byte boundaries, so the six bytes are
  // joined in one 64-bit value first.
  std::uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= std::uint64_t(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) out[i][3] = static_cast<std::uint8_t>(alpha[(bits >> (3 * i)) & 7]);
}

}  // namespace

// The packed _REV types describe channels by their bit position within the pixel word, first
// component lowest. The X formats share storage with their A counterparts but read alpha as one,
// whatever the unused bits hold.
GlFormat GlFormatOf(Format format) {
  switch (format) {
    case fmt::A8R8G8B8:
      return Plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV);
    case fmt::X8R8G8B8:
      return Swizzled(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case fmt::A8B8G8R8:
      return Plain(GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV);
    case fmt::X8B8G8R8:
      return Swizzled(GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case fmt::R5G6B5:
      return Plain(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    case fmt::X1R5G5B5:
      return Swizzled(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case fmt::A1R5G5B5:
      return Plain(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
    case fmt::A4R4G4B4:
      return Plain(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
    case fmt::X4R4G4B4:
      return Swizzled(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case fmt::A8:
      // Alpha-only texels sit in the red channel; the swizzle returns black with that value as
      // alpha.
      return Swizzled(GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
    case fmt::L8:
      return Swizzled(GL_R8, GL_RED, GL_UNSIGNED_BYTE, GL_RED, GL_RED, GL_RED, GL_ONE);
    case fmt::A8L8:
      return Swizzled(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, GL_RED, GL_RED, GL_RED, GL_GREEN);
    case fmt::Dxt1:
      return Compressed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
    case fmt::Dxt2:
    case fmt::Dxt3:
      return Compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT);
    case fmt::Dxt4:
    case fmt::Dxt5:
      return Compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
    default:
      return GlFormat{};
  }
}

// Storage need not match the bit counts asked for: D32 is kept in 24 bits, while D15S1 and D24X4S4
// get a full 8-bit stencil.
std::uint32_t GlDepthFormatOf(Format format) {
  switch (format) {
    case fmt::D16:
    case fmt::D16Lockable:
      return GL_DEPTH_COMPONENT16;
    case fmt::D24X8:
    case fmt::D32:
      return GL_DEPTH_COMPONENT24;
    case fmt::D24S8:
    case fmt::D24X4S4:
    case fmt::D15S1:
      return GL_DEPTH24_STENCIL8;
    case fmt::D24FS8:
      return GL_DEPTH32F_STENCIL8;
    default:
      return 0;
  }
}

std::uint32_t GlBackBufferFormatOf(Format format) {
  switch (format) {
    case fmt::A8R8G8B8:
    case fmt::X8R8G8B8:
      return GL_RGBA8;
    case fmt::R5G6B5:
      return GL_RGB565;
    case fmt::X1R5G5B5:
    case fmt::A1R5G5B5:
      return GL_RGB5_A1;
    default:
      return 0;
  }
}

bool DecodeDxt(Format format, std::span<const std::uint8_t> source, unsigned width, unsigned height,
               std::uint8_t* destination) {
  // Both checks come before the first write, so a false result leaves the destination untouched.
  // The caller must provide width * height * 4 bytes there.
  if (!IsCompressed(format)) return false;
  if (source.size() < LevelSize(format, width, height)) return false;
  const unsigned blockBytes = format == fmt::Dxt1 ? 8 : 16;
  // Rounds up, so a partly covered block is still read: a width of 5 takes 2 blocks.
  const unsigned blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
  const std::uint8_t* block = source.data();
  std::uint8_t pixels[16][4];
  for (unsigned by = 0; by < blocksHigh; ++by) {
    for (unsigned bx = 0; bx < blocksWide; ++bx, block += blockBytes) {
      if (format == fmt::Dxt1) {
        DecodeColourBlock(block, true, pixels);
      } else {
        // The alpha half occupies the first 8 bytes and the colour half the next 8. Colour is
        // decoded first because it also writes alpha.
        DecodeColourBlock(block + 8, false, pixels);
        if (format == fmt::Dxt2 || format == fmt::Dxt3)
          DecodeExplicitAlpha(block, pixels);
        else
          DecodeInterpolatedAlpha(block, pixels);
      }
      // Pixels beyond the level's edge are decoded but not copied. At width 5 the second block
      // supplies only its first column.
      for (unsigned y = 0; y < 4; ++y) {
        const unsigned py = by * 4 + y;
        if (py >= height) break;
        for (unsigned x = 0; x < 4; ++x) {
          const unsigned px = bx * 4 + x;
          if (px >= width) break;
          std::copy_n(pixels[y * 4 + x], 4, destination + (std::size_t(py) * width + px) * 4);
        }
      }
    }
  }
  return true;
}

}  // namespace platform::gpu::detail
