// PNG through the platform's encoder; BMP, TGA, DDS headers and the DXT block encoder written here.
#include "tools/assetgen/image_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/gfx/png_writer.h"
#include "tools/assetgen/bytes.h"

namespace assetgen {

namespace {

// Rows are padded to a multiple of four bytes, as BMP requires. At width 5 the 15 colour bytes
// give (15 + 3) & ~3 = 16, so one zero byte ends each row. Alpha is dropped.
std::string EncodeBmp(const std::vector<std::uint8_t>& rgba, int width, int height) {
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t dataBytes = rowBytes * static_cast<std::uint32_t>(height);
  FileWriter out;
  out.Reserve(54 + dataBytes);
  out.Bytes("BM", 2);
  out.U32(54 + dataBytes);
  out.U32(0);
  out.U32(54);
  out.U32(40);  // BITMAPINFOHEADER
  out.U32(static_cast<std::uint32_t>(width));
  out.U32(static_cast<std::uint32_t>(height));  // positive: rows from the bottom
  out.U16(1);
  out.U16(24);
  out.U32(0);  // no compression
  out.U32(dataBytes);
  out.U32(2835);  // 72 dpi
  out.U32(2835);
  out.U32(0);
  out.U32(0);
  // The positive height in the header promises bottom-up rows while `rgba` starts at the top, so
  // the last row goes out first.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      // BMP stores blue, green, red.
      out.U8(p[2]);
      out.U8(p[1]);
      out.U8(p[0]);
    }
    out.Zeros(rowBytes - static_cast<std::uint32_t>(width) * 3);
  }
  return out.Take();
}

// The header is 18 bytes and pixels follow unpadded as blue, green, red, alpha. Width and height
// are 16-bit fields, so neither side may exceed 65535.
std::string EncodeTga(const std::vector<std::uint8_t>& rgba, int width, int height) {
  FileWriter out;
  out.Reserve(18 + rgba.size());
  out.U8(0);  // no id
  out.U8(0);  // no colour map
  out.U8(2);  // uncompressed true colour
  // Colour map description, all zero because there is no map; the two values after it are the
  // image origin.
  out.Zeros(5);
  out.U16(0);
  out.U16(0);
  out.U16(static_cast<std::uint16_t>(width));
  out.U16(static_cast<std::uint16_t>(height));
  out.U8(32);
  out.U8(0x28);  // 8 alpha bits, rows from the top
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    out.U8(rgba[i + 2]);
    out.U8(rgba[i + 1]);
    out.U8(rgba[i + 0]);
    out.U8(rgba[i + 3]);
  }
  return out.Take();
}

// Scales 0..255 channels to 5, 6 and 5 bits, rounding to nearest: 200 gives (200 * 31 + 127) / 255
// = 24.
std::uint16_t To565(const int c[3]) {
  const int r = (c[0] * 31 + 127) / 255, g = (c[1] * 63 + 127) / 255, b = (c[2] * 31 + 127) / 255;
  return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
}

// Repeats each channel's top bits in its low bits so that full scale returns to 255: 31 becomes
// 248 | 7 = 255, and 24 becomes 192 | 6 = 198.
void From565(std::uint16_t v, int c[3]) {
  const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
  c[0] = (r << 3) | (r >> 2);
  c[1] = (g << 2) | (g >> 4);
  c[2] = (b << 3) | (b >> 2);
}

// Colour block: end points from the block's extent along its main diagonal, four-colour mode.
void ColourBlock(const std::uint8_t block[16][4], FileWriter& out) {
  // Principal axis by the covariance's power iteration; end points are the extreme projections.
  float mean[3] = {0, 0, 0};
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 3; ++k) mean[k] += block[i][k] / 16.0f;
  // Upper triangle of the symmetric matrix: rr, rg, rb, gg, gb, bb. It is left unscaled, since
  // only the axis direction matters.
  float cov[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 16; ++i) {
    const float d[3] = {block[i][0] - mean[0], block[i][1] - mean[1], block[i][2] - mean[2]};
    cov[0] += d[0] * d[0];
    cov[1] += d[0] * d[1];
    cov[2] += d[0] * d[2];
    cov[3] += d[1] * d[1];
    cov[4] += d[1] * d[2];
    cov[5] += d[2] * d[2];
  }
  float axis[3] = {1, 1, 1};
  for (int iteration = 0; iteration < 8; ++iteration) {
    const float n[3] = {cov[0] * axis[0] + cov[1] * axis[1] + cov[2] * axis[2],
                        cov[1] * axis[0] + cov[3] * axis[1] + cov[4] * axis[2],
                        cov[2] * axis[0] + cov[4] * axis[1] + cov[5] * axis[2]};
    // Dividing by the largest component keeps the values bounded between rounds. A block of one
    // colour has zero covariance, so the loop stops before dividing by zero and keeps the starting
    // axis.
    const float length = std::max({std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2])});
    if (length < 1e-6f) break;
    for (int k = 0; k < 3; ++k) axis[k] = n[k] / length;
  }
  int lowIndex = 0, highIndex = 0;
  float low = 1e30f, high = -1e30f;
  for (int i = 0; i < 16; ++i) {
    const float t = block[i][0] * axis[0] + block[i][1] * axis[1] + block[i][2] * axis[2];
    if (t < low) low = t, lowIndex = i;
    if (t > high) high = t, highIndex = i;
  }
  const int a[3] = {block[highIndex][0], block[highIndex][1], block[highIndex][2]};
  const int b[3] = {block[lowIndex][0], block[lowIndex][1], block[lowIndex][2]};
  std::uint16_t c0 = To565(a), c1 = To565(b);
  // In DXT1 the order of the end points selects the mode: c0 > c1 means four colours. Swapping
  // must come before the palette is built, because the indices refer to the stored order.
  if (c0 < c1) std::swap(c0, c1);
  int palette[4][3];
  From565(c0, palette[0]);
  From565(c1, palette[1]);
  for (int k = 0; k < 3; ++k) {
    palette[2][k] = (2 * palette[0][k] + palette[1][k]) / 3;
    palette[3][k] = (palette[0][k] + 2 * palette[1][k]) / 3;
  }
  std::uint32_t indices = 0;
  // With equal end points DXT1 reads three-colour mode, where index 3 is transparent black;
  // leaving every index at 0 picks c0 for all pixels.
  if (c0 != c1) {
    for (int i = 0; i < 16; ++i) {
      int best = 0, bestError = 1 << 30;
      for (int p = 0; p < 4; ++p) {
        int error = 0;
        for (int k = 0; k < 3; ++k) error += (block[i][k] - palette[p][k]) * (block[i][k] - palette[p][k]);
        if (error < bestError) bestError = error, best = p;
      }
      // Two bits per pixel, the first pixel lowest: pixel 5 uses bits 10 and 11.
      indices |= static_cast<std::uint32_t>(best) << (2 * i);
    }
  }
  out.U16(c0);
  out.U16(c1);
  out.U32(indices);
}

// Alpha block: eight interpolated levels between the block's smallest and largest alpha.
void AlphaBlock(const std::uint8_t block[16][4], FileWriter& out) {
  // Starting at the opposite extremes lets the first pixel replace both. The larger alpha ends up
  // first, which selects the eight-level mode when the two differ; when they are equal every pixel
  // takes index 0.
  int a0 = 0, a1 = 255;
  for (int i = 0; i < 16; ++i) {
    a0 = std::max<int>(a0, block[i][3]);
    a1 = std::min<int>(a1, block[i][3]);
  }
  int levels[8] = {a0, a1};
  // For a0 = 255 and a1 = 0, levels 2 to 7 run from 6 * 255 / 7 = 218 down to 255 / 7 = 36.
  for (int i = 1; i < 7; ++i) levels[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  std::uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) {
    int best = 0, bestError = 1 << 30;
    for (int l = 0; l < 8; ++l) {
      const int error = std::abs(block[i][3] - levels[l]);
      if (error < bestError) bestError = error, best = l;
    }
    bits |= static_cast<std::uint64_t>(best) << (3 * i);
  }
  out.U8(static_cast<std::uint8_t>(a0));
  out.U8(static_cast<std::uint8_t>(a1));
  // Sixteen 3-bit indices make 48 bits, hence six bytes.
  out.UInt(6, bits);
}

// Walks the picture in 4 x 4 blocks, row by row from the top. Each block takes 8 bytes, or 16 with
// alpha, where the alpha half must precede the colour half.
std::string Compress(const std::uint8_t* rgba, int width, int height, bool withAlpha) {
  FileWriter out;
  for (int by = 0; by < height; by += 4) {
    for (int bx = 0; bx < width; bx += 4) {
      std::uint8_t block[16][4];
      for (int i = 0; i < 16; ++i) {
        // Blocks that overhang the edge repeat the last column or row: at width 5 the second block
        // reads x = 4 four times.
        const int x = std::min(bx + i % 4, width - 1), y = std::min(by + i / 4, height - 1);
        std::memcpy(block[i], rgba + (static_cast<std::size_t>(y) * width + x) * 4, 4);
      }
      if (withAlpha) AlphaBlock(block, out);
      ColourBlock(block, out);
    }
  }
  return out.Take();
}

// Compresses first because the header states the size of the data. The 128 bytes reserved are the
// four-byte magic and the 124-byte header.
std::string EncodeDds(const std::vector<std::uint8_t>& rgba, int width, int height, bool dxt5) {
  const std::string blocks = Compress(rgba.data(), width, height, dxt5);
  FileWriter out;
  out.Reserve(128 + blocks.size());
  out.Bytes("DDS ", 4);
  out.U32(124);
  out.U32(0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);  // caps, height, width, pixel format, linear size
  out.U32(static_cast<std::uint32_t>(height));
  out.U32(static_cast<std::uint32_t>(width));
  out.U32(static_cast<std::uint32_t>(blocks.size()));
  out.U32(0);  // depth
  out.U32(1);  // one mip level
  out.Zeros(11 * 4);
  out.U32(32);   // pixel format size
  out.U32(0x4);  // four-cc
  out.Bytes(dxt5 ? "DXT5" : "DXT1", 4);
  out.Zeros(5 * 4);
  out.U32(0x1000);  // texture
  out.Zeros(4 * 4);
  out.Bytes(blocks.data(), blocks.size());
  return out.Take();
}

}  // namespace

// Returns bare blocks without a DDS header; the source alpha is ignored.
std::string CompressDxt1(const std::uint8_t* rgba, int width, int height) {
  return Compress(rgba, width, height, false);
}

std::string CompressDxt5(const std::uint8_t* rgba, int width, int height) {
  return Compress(rgba, width, height, true);
}

// The pixels are converted to 8-bit RGBA once, rows from the top, and each encoder reorders them
// as its format needs.
std::string EncodeImage(const Image& image, ImageFormat format) {
  const std::vector<std::uint8_t> rgba = image.Rgba8();
  switch (format) {
    case ImageFormat::Png:
      return platform::gfx::EncodePng(rgba, image.Width(), image.Height());
    case ImageFormat::Bmp:
      return EncodeBmp(rgba, image.Width(), image.Height());
    case ImageFormat::Tga:
      return EncodeTga(rgba, image.Width(), image.Height());
    case ImageFormat::DdsDxt1:
      return EncodeDds(rgba, image.Width(), image.Height(), false);
    case ImageFormat::DdsDxt5:
      return EncodeDds(rgba, image.Width(), image.Height(), true);
  }
  // A format matching no case yields an empty string.
  return {};
}

}  // namespace assetgen
