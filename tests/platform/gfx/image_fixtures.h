// Small image-file writers for the tests: each writes one format from ARGB pixels, so every decoder
// case is checked against pixels the test itself chose.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/image.h"

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;
using platform::gfx::Image;

inline void Put16(Bytes& b, std::uint32_t v) {
  b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void Put32Be(Bytes& b, std::uint32_t v) {
  b.insert(b.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}
inline std::uint8_t A(std::uint32_t p) {
  return std::uint8_t(p >> 24);
}
inline std::uint8_t R(std::uint32_t p) {
  return std::uint8_t(p >> 16);
}
inline std::uint8_t G(std::uint32_t p) {
  return std::uint8_t(p >> 8);
}
inline std::uint8_t B(std::uint32_t p) {
  return std::uint8_t(p);
}

// A w x h picture whose pixels all differ, opaque unless `alpha`.
inline Image Pattern(std::uint32_t w, std::uint32_t h, bool alpha = false) {
  Image image;
  image.width = w;
  image.height = h;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint32_t a = alpha ? (x * 40 + y * 20 + 10) & 0xFF : 0xFF;
      image.pixels.push_back(MakeArgb(a, x * 50 + 5, y * 60 + 3, (x + y) * 30 + 7));
    }
  }
  return image;
}

// PNG with colour type 2 (RGB), 6 (RGBA) or 3 (palette of the image's own colours, with tRNS when any
// is translucent). Chunk CRCs are real.
inline Bytes Png(const Image& image, int colourType) {
  Bytes raw;
  std::vector<std::uint32_t> palette;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    raw.push_back(0);  // no row filter
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.At(x, y);
      if (colourType == 3) {
        std::size_t i = 0;
        while (i < palette.size() && palette[i] != p) ++i;
        if (i == palette.size()) palette.push_back(p);
        raw.push_back(std::uint8_t(i));
      } else {
        raw.insert(raw.end(), {R(p), G(p), B(p)});
        if (colourType == 6) raw.push_back(A(p));
      }
    }
  }
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&](const char* type, const Bytes& data) {
    Put32Be(out, std::uint32_t(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32Be(out, std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
  };
  Bytes header;
  Put32Be(header, image.width);
  Put32Be(header, image.height);
  header.insert(header.end(), {8, std::uint8_t(colourType), 0, 0, 0});
  chunk("IHDR", header);
  if (colourType == 3) {
    Bytes plte, trns;
    bool translucent = false;
    for (std::uint32_t p : palette) {
      plte.insert(plte.end(), {R(p), G(p), B(p)});
      trns.push_back(A(p));
      translucent |= A(p) != 255;
    }
    chunk("PLTE", plte);
    if (translucent) chunk("tRNS", trns);
  }
  uLongf packedSize = compressBound(uLong(raw.size()));
  Bytes packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9);
  packed.resize(packedSize);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return out;
}

// BMP of 8 (palette), 16 (5:5:5, or 5:6:5 through bit fields), 24 or 32 bits per pixel, bottom-up rows.
inline Bytes Bmp(const Image& image, int bits, bool rgb565 = false) {
  std::vector<std::uint32_t> palette;
  if (bits == 8) {
    for (std::uint32_t p : image.pixels) {
      if (std::find(palette.begin(), palette.end(), p) == palette.end()) palette.push_back(p);
    }
  }
  const std::uint32_t rowBytes = (image.width * bits + 31) / 32 * 4;
  const std::uint32_t masks = (bits == 16 && rgb565) ? 12 : 0;
  const std::uint32_t offset = 14 + 40 + masks + std::uint32_t(palette.size()) * 4;
  Bytes b = {'B', 'M'};
  Put32(b, offset + rowBytes * image.height);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, image.width);
  Put32(b, image.height);
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, masks ? 3 : 0);
  Put32(b, rowBytes * image.height);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, std::uint32_t(palette.size()));
  Put32(b, 0);
  if (masks) {
    Put32(b, 0xF800);
    Put32(b, 0x07E0);
    Put32(b, 0x001F);
  }
  for (std::uint32_t p : palette) b.insert(b.end(), {B(p), G(p), R(p), 0});
  for (std::uint32_t row = 0; row < image.height; ++row) {
    const std::uint32_t y = image.height - 1 - row;
    const std::size_t start = b.size();
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.At(x, y);
      switch (bits) {
        case 8:
          b.push_back(std::uint8_t(std::find(palette.begin(), palette.end(), p) - palette.begin()));
          break;
        case 16:
          Put16(b, rgb565 ? ((R(p) >> 3) << 11) | ((G(p) >> 2) << 5) | (B(p) >> 3)
                          : ((R(p) >> 3) << 10) | ((G(p) >> 3) << 5) | (B(p) >> 3));
          break;
        case 24:
          b.insert(b.end(), {B(p), G(p), R(p)});
          break;
        default:
          b.insert(b.end(), {B(p), G(p), R(p), A(p)});
          break;
      }
    }
    while (b.size() - start < rowBytes) b.push_back(0);
  }
  return b;
}

// TGA: 24 or 32 bits, uncompressed or run-length coded (every row one raw packet, then a repeat packet
// when a row ends in equal pixels), top-down rows.
inline Bytes Tga(const Image& image, int bits, bool rle) {
  Bytes b = {0, 0, std::uint8_t(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(b, image.width);
  Put16(b, image.height);
  b.push_back(std::uint8_t(bits));
  b.push_back(std::uint8_t((bits == 32 ? 8 : 0) | 0x20));  // alpha bits, top-left origin
  auto pixel = [&](std::uint32_t p) {
    b.insert(b.end(), {B(p), G(p), R(p)});
    if (bits == 32) b.push_back(A(p));
  };
  for (std::uint32_t y = 0; y < image.height; ++y) {
    if (!rle) {
      for (std::uint32_t x = 0; x < image.width; ++x) pixel(image.At(x, y));
      continue;
    }
    // A raw packet for all but the last pixel, a one-pixel repeat packet for the last.
    if (image.width > 1) {
      b.push_back(std::uint8_t(image.width - 2));
      for (std::uint32_t x = 0; x + 1 < image.width; ++x) pixel(image.At(x, y));
    }
    b.push_back(0x80);
    pixel(image.At(image.width - 1, y));
  }
  return b;
}

// A GIF of up to 4 colours. The LZW stream sends a clear code before every literal pair, so codes never
// grow past three bits.
inline Bytes Gif(const Image& image, int transparentIndex = -1) {
  std::vector<std::uint32_t> palette;
  for (std::uint32_t p : image.pixels) {
    if (std::find(palette.begin(), palette.end(), p) == palette.end()) palette.push_back(p);
  }
  palette.resize(4, 0xFF000000u);
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(b, image.width);
  Put16(b, image.height);
  b.insert(b.end(), {0x81, 0, 0});  // global table of 4 entries
  for (std::uint32_t p : palette) b.insert(b.end(), {R(p), G(p), B(p)});
  if (transparentIndex >= 0) b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, std::uint8_t(transparentIndex), 0});
  b.push_back(0x2C);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, image.width);
  Put16(b, image.height);
  b.push_back(0);
  b.push_back(2);  // minimum code size
  Bytes codes;
  std::uint32_t acc = 0;
  int accBits = 0;
  auto emit = [&](std::uint32_t code) {
    acc |= code << accBits;
    accBits += 3;
    while (accBits >= 8) codes.push_back(std::uint8_t(acc)), acc >>= 8, accBits -= 8;
  };
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    if (i % 2 == 0) emit(4);  // clear
    emit(std::uint32_t(std::find(palette.begin(), palette.end(), image.pixels[i]) - palette.begin()));
  }
  emit(5);  // end of information
  if (accBits > 0) codes.push_back(std::uint8_t(acc));
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
    b.push_back(std::uint8_t(n));
    b.insert(b.end(), codes.begin() + at, codes.begin() + at + n);
  }
  b.push_back(0);
  b.push_back(0x3B);
  return b;
}

// DDS header for an uncompressed layout (bits and masks) or a FourCC, with mip and cube flags.
struct DdsLayout {
  std::uint32_t fourCc = 0;
  std::uint32_t bits = 32, r = 0xFF0000, g = 0xFF00, b = 0xFF, a = 0xFF000000;
  std::uint32_t flags = 0x41;  // RGB with alpha
};

inline Bytes DdsHeader(std::uint32_t w, std::uint32_t h, std::uint32_t mips, bool cube, const DdsLayout& l) {
  Bytes b = {'D', 'D', 'S', ' '};
  Put32(b, 124);
  Put32(b, 0x1007 | (mips > 1 ? 0x20000 : 0));
  Put32(b, h);
  Put32(b, w);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, mips);
  for (int i = 0; i < 11; ++i) Put32(b, 0);
  Put32(b, 32);
  Put32(b, l.fourCc ? 0x4 : l.flags);
  Put32(b, l.fourCc);
  Put32(b, l.fourCc ? 0 : l.bits);
  Put32(b, l.fourCc ? 0 : l.r);
  Put32(b, l.fourCc ? 0 : l.g);
  Put32(b, l.fourCc ? 0 : l.b);
  Put32(b, l.fourCc ? 0 : l.a);
  Put32(b, 0x1000 | (mips > 1 ? 0x400008 : 0) | (cube ? 0x8 : 0));
  Put32(b, cube ? 0xFE00 : 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  return b;
}

// 32-bit A8R8G8B8 DDS from ready-made levels (and faces).
inline Bytes DdsArgb(const std::vector<std::vector<Image>>& faces) {
  const Image& top = faces[0][0];
  Bytes b = DdsHeader(top.width, top.height, std::uint32_t(faces[0].size()), faces.size() == 6, DdsLayout{});
  for (const auto& levels : faces) {
    for (const Image& level : levels) {
      for (std::uint32_t p : level.pixels) Put32(b, p);
    }
  }
  return b;
}

}  // namespace fixtures
