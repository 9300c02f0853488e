// Image decoding (stb_image for the common formats, our own DDS reader) and the texture preparation
// steps: size, colour key, resizing filters and mip chains.
#include "platform/gfx/image.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/gfx/dds.h"
#include "platform/system/byte_io.h"
#include "platform/system/files.h"

namespace platform::gfx {

static_assert(STBI_MAX_DIMENSIONS == MaxImageSize);

namespace {

// Files bigger than this are not images the game could use.
constexpr std::size_t MaxFileBytes = 256u << 20;

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

HRESULT Refuse(std::string* error, const std::string& text) {
  Fail(error, text);
  return E_FAIL;
}

std::uint32_t U32Be(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

enum class Kind { Unknown, Png, Jpeg, Bmp, Gif, Dds, Tga };

// The 18-byte TGA header.
struct TgaHeader {
  std::uint8_t idLength = 0, colourMapType = 0, imageType = 0;
  std::uint16_t mapFirst = 0, mapEntries = 0;
  std::uint8_t mapBits = 0;
  std::uint16_t width = 0, height = 0;
  std::uint8_t bits = 0, descriptor = 0;
};

// False when the file is shorter than the header.
bool ReadTgaHeader(ByteReader& in, TgaHeader& h) {
  in.U8(h.idLength);
  in.U8(h.colourMapType);
  in.U8(h.imageType);
  in.U16(h.mapFirst);
  in.U16(h.mapEntries);
  in.U8(h.mapBits);
  in.Skip(2 + 2);  // origin
  in.U16(h.width);
  in.U16(h.height);
  in.U8(h.bits);
  in.U8(h.descriptor);
  return in.Ok();
}

// TGA has no signature: its header must describe a plausible image.
bool LooksLikeTga(std::span<const std::uint8_t> b) {
  ByteReader in(b);
  TgaHeader h;
  if (!ReadTgaHeader(in, h)) return false;
  if (h.colourMapType > 1) return false;
  const bool mapped = h.imageType == 1 || h.imageType == 9;
  const bool known = mapped || h.imageType == 2 || h.imageType == 3 || h.imageType == 10 || h.imageType == 11;
  if (!known || mapped != (h.colourMapType == 1)) return false;
  if (h.width == 0 || h.height == 0) return false;
  if (mapped)
    return h.bits == 8 && (h.mapBits == 15 || h.mapBits == 16 || h.mapBits == 24 || h.mapBits == 32);
  return h.bits == 8 || h.bits == 15 || h.bits == 16 || h.bits == 24 || h.bits == 32;
}

Kind Recognise(std::span<const std::uint8_t> b) {
  auto starts = [&](const char* magic, std::size_t n) {
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return Kind::Png;
  if (starts("\xFF\xD8\xFF", 3)) return Kind::Jpeg;
  if (starts("BM", 2)) return Kind::Bmp;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return Kind::Gif;
  if (LooksLikeDds(b)) return Kind::Dds;
  if (LooksLikeTga(b)) return Kind::Tga;
  return Kind::Unknown;
}

// The source pixel format each file declares, for the image information.
std::uint32_t PngFormat(std::span<const std::uint8_t> b) {
  if (b.size() < 33) return FormatUnknown;
  const std::uint8_t depth = b[24], type = b[25];
  switch (type) {
    case 0:
      return depth == 16 ? FormatL16 : FormatL8;
    case 2:
      return depth == 16 ? FormatA16B16G16R16 : FormatX8R8G8B8;
    case 3:
      return FormatP8;
    case 4:
      return FormatA8L8;
    case 6:
      return depth == 16 ? FormatA16B16G16R16 : FormatA8R8G8B8;
    default:
      return FormatUnknown;
  }
}

std::uint32_t BmpFormat(std::span<const std::uint8_t> b) {
  if (b.size() < 30) return FormatUnknown;
  // The bit count of a core header (12 bytes) and of a larger one, the compression, and the masks
  // that follow a 40-byte header or sit inside a larger one; zero where the file ends first.
  ByteReader in(b);
  std::uint32_t headerSize, compression, redMask, greenMask, blueMask, alphaMask;
  std::uint16_t coreBits, infoBits;
  in.Skip(14);
  in.U32(headerSize);
  in.Skip(6);
  in.U16(coreBits);
  in.Skip(2);
  in.U16(infoBits);
  in.U32(compression);
  in.Skip(20);
  in.U32(redMask);
  in.U32(greenMask);
  in.U32(blueMask);
  const bool masks = in.Ok();
  in.U32(alphaMask);
  const std::uint32_t bits = headerSize >= 40 ? infoBits : coreBits;
  if (headerSize < 40) compression = 0;
  switch (bits) {
    case 1:
    case 4:
    case 8:
      return FormatP8;
    case 16: {
      // Bit fields either follow the header (V3) or sit inside it (V4/V5); green of 6 bits means 5:6:5.
      if (compression == 3 && masks && greenMask == 0x7E0) return FormatR5G6B5;
      return FormatX1R5G5B5;
    }
    case 24:
      return FormatR8G8B8;
    case 32: {
      return headerSize >= 56 && alphaMask != 0 ? FormatA8R8G8B8 : FormatX8R8G8B8;
    }
    default:
      return FormatUnknown;
  }
}

std::uint32_t TgaFormat(std::span<const std::uint8_t> b) {
  ByteReader in(b);
  TgaHeader h;
  ReadTgaHeader(in, h);
  const std::uint8_t type = h.imageType, bits = h.bits, attributeBits = h.descriptor & 15;
  if (type == 1 || type == 9) return FormatP8;
  if (type == 3 || type == 11) return bits == 16 ? FormatA8L8 : FormatL8;
  switch (bits) {
    case 15:
      return FormatX1R5G5B5;
    case 16:
      return attributeBits ? FormatA1R5G5B5 : FormatX1R5G5B5;
    case 24:
      return FormatR8G8B8;
    case 32:
      return FormatA8R8G8B8;
    default:
      return FormatUnknown;
  }
}

std::uint32_t JpegFormat(int components) {
  return components == 1 ? FormatL8 : FormatX8R8G8B8;
}

bool Complete(Kind kind, std::span<const std::uint8_t> b);

// Header facts for the formats stb reads; false when stb cannot make sense of the header.
// Checks the file's structure first: stb reads some of the tables while it reads the header.
bool StbInfo(std::span<const std::uint8_t> b, Kind kind, ImageInfo& info, std::string* error) {
  if (b.size() > std::size_t(INT32_MAX)) return Fail(error, "image file too large");
  if (!Complete(kind, b)) return Fail(error, "image file truncated or damaged");
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(b.data(), int(b.size()), &w, &h, &comp)) {
    return Fail(error, std::string("unreadable image: ") + stbi_failure_reason());
  }
  if (w <= 0 || h <= 0 || std::uint32_t(w) > MaxImageSize || std::uint32_t(h) > MaxImageSize) {
    return Fail(error, "image size out of range");
  }
  info.width = std::uint32_t(w);
  info.height = std::uint32_t(h);
  info.depth = 1;
  info.mipLevels = 1;
  info.resourceType = ResourceTexture;
  switch (kind) {
    case Kind::Png:
      info.format = PngFormat(b), info.imageFileFormat = ImageFilePng;
      break;
    case Kind::Jpeg:
      info.format = JpegFormat(comp), info.imageFileFormat = ImageFileJpg;
      break;
    case Kind::Bmp:
      info.format = BmpFormat(b), info.imageFileFormat = ImageFileBmp;
      break;
    case Kind::Tga:
      info.format = TgaFormat(b), info.imageFileFormat = ImageFileTga;
      break;
    case Kind::Gif:
      info.format = FormatP8, info.imageFileFormat = ImageFileGif;
      break;
    default:
      break;
  }
  return true;
}

// stb reads missing bytes as zeros, so a cut-off file would come out as a picture with a black end.
// These walks make sure each file holds all the data its headers promise before stb sees it.

// Every chunk fits and the file reaches its end chunk.
bool PngComplete(std::span<const std::uint8_t> b) {
  std::size_t at = 8;
  while (at + 12 <= b.size()) {
    const std::uint32_t length = U32Be(&b[at]);
    if (length > b.size() - at - 12) return false;
    if (std::memcmp(&b[at + 4], "IEND", 4) == 0) return true;
    at += 12 + std::size_t(length);
  }
  return false;
}

// Each Huffman table of a DHT segment: class and slot in range, at most 256 codes, all of them inside
// the segment. stb_image does not check the code count and would write past its tables.
bool HuffmanTablesFit(std::span<const std::uint8_t> segment) {
  std::size_t at = 0;
  while (at < segment.size()) {
    if (segment.size() - at < 17) return false;
    const std::uint8_t classAndSlot = segment[at];
    if ((classAndSlot >> 4) > 1 || (classAndSlot & 15) > 3) return false;
    std::size_t codes = 0;
    for (int i = 1; i <= 16; ++i) codes += segment[at + i];
    if (codes > 256 || codes > segment.size() - at - 17) return false;
    at += 17 + codes;
  }
  return true;
}

// Every segment up to the end-of-image marker fits in the file (its Huffman tables too), with at least
// one scan before that marker. Scans are followed through their entropy-coded bytes to the next marker.
bool JpegComplete(std::span<const std::uint8_t> b) {
  std::size_t at = 2;
  bool scanned = false;
  while (at + 2 <= b.size()) {
    if (b[at] != 0xFF) return false;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xD9) return scanned;
    if (marker >= 0xD0 && marker <= 0xD7) {
      at += 2;
      continue;
    }
    if (at + 4 > b.size()) return false;
    const std::size_t length = (std::size_t(b[at + 2]) << 8) | b[at + 3];
    if (length < 2 || length > b.size() - at - 2) return false;
    if (marker == 0xC4 && !HuffmanTablesFit(b.subspan(at + 4, length - 2))) return false;
    at += 2 + length;
    if (marker == 0xDA) {
      scanned = true;
      // Entropy-coded bytes never hold 0xFF followed by anything but 0 (a stuffed byte) or a restart.
      while (at + 1 < b.size() &&
             !(b[at] == 0xFF && b[at + 1] != 0 && !(b[at + 1] >= 0xD0 && b[at + 1] <= 0xD7))) {
        ++at;
      }
    }
  }
  return false;
}

// The pixel rows the header describes fit between the pixel offset and the end of the file.
bool BmpComplete(std::span<const std::uint8_t> b) {
  if (b.size() < 26) return false;
  ByteReader in(b);
  std::uint32_t offset, headerSize;
  in.Skip(10);
  in.U32(offset);
  in.U32(headerSize);
  std::uint64_t width, height, bits, compression = 0;
  if (headerSize == 12) {
    std::uint16_t coreWidth, coreHeight, coreBits;
    in.U16(coreWidth);
    in.U16(coreHeight);
    in.Skip(2);  // planes
    in.U16(coreBits);
    width = coreWidth, height = coreHeight, bits = coreBits;
  } else {
    if (headerSize < 40 || b.size() < 14 + 40) return false;
    std::uint32_t infoWidth, infoCompression;
    std::int32_t h;
    std::uint16_t infoBits;
    in.U32(infoWidth);
    in.I32(h);
    in.Skip(2);  // planes
    in.U16(infoBits);
    in.U32(infoCompression);
    width = infoWidth, bits = infoBits, compression = infoCompression;
    height = h < 0 ? std::uint64_t(-std::int64_t(h)) : std::uint64_t(h);
  }
  if (compression != 0 && compression != 3) return true;  // run-length data: stb refuses it itself
  const std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;
  return offset <= b.size() && rowBytes * height <= b.size() - offset;
}

// Counts what the header and the (possibly run-length coded) pixel packets need.
bool TgaComplete(std::span<const std::uint8_t> b) {
  ByteReader in(b);
  TgaHeader h;
  ReadTgaHeader(in, h);
  const std::uint64_t pixelBytes = (std::uint64_t(h.bits) + 7) / 8;
  const std::uint64_t mapBytes = h.colourMapType ? std::uint64_t(h.mapEntries) * ((h.mapBits + 7) / 8) : 0;
  const std::uint64_t pixels = std::uint64_t(h.width) * h.height;
  if (!in.Skip(h.idLength) || !in.Skip(mapBytes)) return false;
  if (h.imageType < 9) return in.Fits(pixels, pixelBytes);
  std::uint64_t done = 0;
  while (done < pixels) {
    std::uint8_t packet;
    if (!in.U8(packet)) return false;
    const std::uint64_t count = (packet & 0x7F) + 1;
    if (!in.Skip((packet & 0x80) ? pixelBytes : count * pixelBytes)) return false;
    done += count;
  }
  return true;
}

// The sub-blocks of the first picture, and of everything before it, end inside the file.
bool GifComplete(std::span<const std::uint8_t> b) {
  if (b.size() < 13) return false;
  std::size_t at = 13;
  if (b[10] & 0x80) at += 3u << ((b[10] & 7) + 1);
  auto skipBlocks = [&]() {
    while (at < b.size()) {
      const std::uint8_t length = b[at++];
      if (length == 0) return true;
      at += length;
    }
    return false;
  };
  while (at < b.size()) {
    const std::uint8_t introducer = b[at++];
    if (introducer == 0x21) {
      if (++at > b.size() || !skipBlocks()) return false;
    } else if (introducer == 0x2C) {
      if (at + 9 > b.size()) return false;
      const std::uint8_t flags = b[at + 8];
      at += 9;
      if (flags & 0x80) at += 3u << ((flags & 7) + 1);
      return ++at <= b.size() && skipBlocks();  // the code size byte, then the data
    } else {
      return false;
    }
  }
  return false;
}

bool Complete(Kind kind, std::span<const std::uint8_t> b) {
  switch (kind) {
    case Kind::Png:
      return PngComplete(b);
    case Kind::Jpeg:
      return JpegComplete(b);
    case Kind::Bmp:
      return BmpComplete(b);
    case Kind::Tga:
      return TgaComplete(b);
    case Kind::Gif:
      return GifComplete(b);
    default:
      return true;
  }
}

}  // namespace

HRESULT GetImageInfo(std::span<const std::uint8_t> bytes, ImageInfo& out, std::string* error) {
  const Kind kind = Recognise(bytes);
  if (kind == Kind::Unknown) return Refuse(error, "unknown image format");
  if (kind == Kind::Dds) {
    DecodedImage header;
    const HRESULT hr = DecodeDds(bytes, header, true, error);
    if (Succeeded(hr)) out = header.info;
    return hr;
  }
  ImageInfo info;
  if (!StbInfo(bytes, kind, info, error)) return E_FAIL;
  out = info;
  return S_OK;
}

HRESULT DecodeImage(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string* error) {
  if (bytes.size() > MaxFileBytes) return Refuse(error, "image file too large");
  const Kind kind = Recognise(bytes);
  if (kind == Kind::Unknown) return Refuse(error, "unknown image format");
  if (kind == Kind::Dds) return DecodeDds(bytes, out, false, error);
  DecodedImage result;
  if (!StbInfo(bytes, kind, result.info, error)) return E_FAIL;
  int w = 0, h = 0, comp = 0;
  // Always four channels out; stb reads GIF's first frame only.
  std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
      stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &comp, 4), stbi_image_free);
  if (!rgba) return Refuse(error, std::string("unreadable image: ") + stbi_failure_reason());
  if (std::uint32_t(w) != result.info.width || std::uint32_t(h) != result.info.height) {
    return Refuse(error, "image size differs from its header");
  }
  Image image;
  image.width = std::uint32_t(w);
  image.height = std::uint32_t(h);
  image.pixels.resize(std::size_t(w) * std::size_t(h));
  const stbi_uc* p = rgba.get();
  for (std::uint32_t& pixel : image.pixels) {
    pixel = (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    result.hasAlpha |= p[3] != 255;
    p += 4;
  }
  result.faces.push_back({std::move(image)});
  out = std::move(result);
  return S_OK;
}

bool ReadImageFile(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
  return ReadFileBounded(path, MaxFileBytes, out, error) == ReadStatus::Ok;
}

// ---- preparation ----

std::uint32_t RoundUpToPowerOfTwo(std::uint32_t value) {
  std::uint32_t p = 1;
  while (p < value && p < 0x80000000u) p <<= 1;
  return p;
}

std::uint32_t FullMipCount(std::uint32_t width, std::uint32_t height) {
  std::uint32_t size = std::max(width, height), levels = 1;
  while (size > 1) size >>= 1, ++levels;
  return levels;
}

namespace {

// Contributions of source samples to one destination sample along one axis.
struct Tap {
  std::uint32_t index;
  float weight;
};

// Area coverage when shrinking, linear interpolation between sample centres when growing.
std::vector<std::vector<Tap>> LinearTaps(std::uint32_t from, std::uint32_t to) {
  std::vector<std::vector<Tap>> taps(to);
  const double scale = double(from) / double(to);
  for (std::uint32_t i = 0; i < to; ++i) {
    if (scale > 1.0) {
      const double lo = i * scale, hi = (i + 1) * scale;
      for (std::uint32_t s = std::uint32_t(lo); s < from && double(s) < hi; ++s) {
        const double cover = std::min(hi, double(s + 1)) - std::max(lo, double(s));
        if (cover > 0) taps[i].push_back({s, float(cover / scale)});
      }
    } else {
      const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(from - 1));
      const std::uint32_t s0 = std::uint32_t(centre);
      const std::uint32_t s1 = std::min(s0 + 1, from - 1);
      const float t = float(centre - s0);
      taps[i].push_back({s0, 1 - t});
      if (t > 0) taps[i].push_back({s1, t});
    }
  }
  return taps;
}

Image ResizeLinear(const Image& src, std::uint32_t width, std::uint32_t height) {
  const auto xTaps = LinearTaps(src.width, width), yTaps = LinearTaps(src.height, height);
  // Horizontal pass into float channels, then vertical.
  std::vector<float> rows(std::size_t(src.height) * width * 4);
  for (std::uint32_t y = 0; y < src.height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (const Tap& t : xTaps[x]) {
        const std::uint32_t p = src.At(t.index, y);
        for (int c = 0; c < 4; ++c) acc[c] += float((p >> (8 * c)) & 0xFF) * t.weight;
      }
      std::memcpy(&rows[(std::size_t(y) * width + x) * 4], acc, sizeof acc);
    }
  }
  Image out;
  out.width = width;
  out.height = height;
  out.pixels.resize(std::size_t(width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (const Tap& t : yTaps[y]) {
        for (int c = 0; c < 4; ++c) acc[c] += rows[(std::size_t(t.index) * width + x) * 4 + c] * t.weight;
      }
      std::uint32_t p = 0;
      for (int c = 0; c < 4; ++c) p |= std::uint32_t(std::clamp(std::lround(acc[c]), 0L, 255L)) << (8 * c);
      out.pixels[std::size_t(y) * width + x] = p;
    }
  }
  return out;
}

}  // namespace

Image ResizeImage(const Image& source, std::uint32_t width, std::uint32_t height, std::uint32_t filter) {
  Image out;
  out.width = width;
  out.height = height;
  out.pixels.assign(std::size_t(width) * height, 0);
  if (width == 0 || height == 0 || source.width == 0 || source.height == 0) return out;
  if (width == source.width && height == source.height) return source;
  if (filter == FilterNone) {
    for (std::uint32_t y = 0; y < std::min(height, source.height); ++y) {
      for (std::uint32_t x = 0; x < std::min(width, source.width); ++x)
        out.pixels[std::size_t(y) * width + x] = source.At(x, y);
    }
    return out;
  }
  if (filter == FilterPoint) {
    for (std::uint32_t y = 0; y < height; ++y) {
      const std::uint32_t sy =
          std::uint32_t((std::uint64_t(y) * 2 + 1) * source.height / (std::uint64_t(height) * 2));
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint32_t sx =
            std::uint32_t((std::uint64_t(x) * 2 + 1) * source.width / (std::uint64_t(width) * 2));
        out.pixels[std::size_t(y) * width + x] = source.At(sx, sy);
      }
    }
    return out;
  }
  return ResizeLinear(source, width, height);
}

Image NextMipLevel(const Image& source, std::uint32_t filter) {
  // Without filtering a smaller level would be a corner of the larger one; nearest pixels keep it whole.
  if (filter == FilterNone) filter = FilterPoint;
  return ResizeImage(source, std::max(1u, source.width / 2), std::max(1u, source.height / 2), filter);
}

namespace {

bool IsKnownFilter(std::uint32_t filter) {
  return filter == UseDefault || (filter >= 1 && filter <= 5);
}

std::uint32_t SizeFor(std::uint32_t requested, std::uint32_t fromImage) {
  if (requested == UseDefault || requested == 0) return RoundUpToPowerOfTwo(fromImage);
  if (requested == DefaultNonPow2) return fromImage;
  return requested;
}

// Builds one face's chain: the file's own levels while they fit the size asked for, then generated ones.
std::vector<Image> BuildChain(const std::vector<Image>& fileLevels, std::uint32_t width, std::uint32_t height,
                              std::uint32_t levels, std::uint32_t filter, std::uint32_t mipFilter,
                              ArgbColor colorKey) {
  auto keyed = [colorKey](Image image) {
    if (colorKey != 0) {
      for (std::uint32_t& p : image.pixels) {
        if (p == colorKey) p = 0;
      }
    }
    return image;
  };
  std::vector<Image> chain;
  chain.push_back(ResizeImage(keyed(fileLevels[0]), width, height, filter));
  const bool sameSize = fileLevels[0].width == width && fileLevels[0].height == height;
  for (std::uint32_t level = 1; level < levels; ++level) {
    if (sameSize && level < fileLevels.size()) {
      chain.push_back(keyed(fileLevels[level]));
    } else {
      chain.push_back(NextMipLevel(chain.back(), mipFilter));
    }
  }
  return chain;
}

HRESULT Prepare(const DecodedImage& source, const TextureRequest& request, bool cube, TextureImage& out,
                std::string* error) {
  if (source.faces.empty() || source.faces[0].empty()) return Refuse(error, "no image");
  if (!IsKnownFilter(request.filter) || !IsKnownFilter(request.mipFilter))
    return Refuse(error, "unknown filter");
  const Image& top = source.faces[0][0];
  std::uint32_t width = SizeFor(request.width, top.width);
  std::uint32_t height = cube ? width : SizeFor(request.height, top.height);
  if (width == 0 || height == 0 || width > MaxImageSize || height > MaxImageSize) {
    return Refuse(error, "texture size out of range");
  }
  const std::uint32_t full = FullMipCount(width, height);
  const std::uint32_t levels =
      (request.mipLevels == 0 || request.mipLevels == UseDefault) ? full : std::min(request.mipLevels, full);
  TextureImage result;
  result.info = source.info;
  result.cube = cube;
  result.format = (source.hasAlpha || request.colorKey != 0) ? FormatA8R8G8B8 : FormatX8R8G8B8;
  const std::size_t faces = cube ? 6 : 1;
  for (std::size_t f = 0; f < faces; ++f) {
    // A plain picture serves every face of a cube.
    const std::vector<Image>& levelsOfFace = source.faces.size() == faces ? source.faces[f] : source.faces[0];
    result.faces.push_back(
        BuildChain(levelsOfFace, width, height, levels, request.filter, request.mipFilter, request.colorKey));
  }
  out = std::move(result);
  return S_OK;
}

}  // namespace

HRESULT PrepareTexture(const DecodedImage& source, const TextureRequest& request, TextureImage& out,
                       std::string* error) {
  // A cube map file used as a flat texture gives its first face.
  return Prepare(source, request, false, out, error);
}

HRESULT PrepareCubeTexture(const DecodedImage& source, const TextureRequest& request, TextureImage& out,
                           std::string* error) {
  return Prepare(source, request, true, out, error);
}

HRESULT LoadTextureImage(std::span<const std::uint8_t> bytes, const TextureRequest& request, bool cube,
                         TextureImage& out, std::string* error) {
  DecodedImage decoded;
  if (Failed(DecodeImage(bytes, decoded, error))) return E_FAIL;
  return cube ? PrepareCubeTexture(decoded, request, out, error)
              : PrepareTexture(decoded, request, out, error);
}

}  // namespace platform::gfx
