// The screenshot file writer.
#include "engine/frame/bitmap.h"

namespace {

constexpr std::size_t HeaderSize = 54;

void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::uint64_t BitmapRowSize(std::uint32_t width) {
  return (static_cast<std::uint64_t>(width) * 3u + 3u) & ~std::uint64_t{3};
}

std::vector<std::uint8_t> EncodeBitmap24(const std::uint8_t* pixels, std::int64_t pitch, std::uint32_t width,
                                         std::uint32_t height) {
  const std::uint64_t rowSize = BitmapRowSize(width);
  const std::uint64_t imageSize = rowSize * height;
  // The file size field is 32 bits.
  if (imageSize > 0xFFFFFFFFu - HeaderSize) return {};
  std::vector<std::uint8_t> file(HeaderSize + static_cast<std::size_t>(imageSize), 0);
  file[0] = 'B';
  file[1] = 'M';
  PutU32(file, 2, static_cast<std::uint32_t>(HeaderSize + imageSize));
  PutU32(file, 10, HeaderSize);
  PutU32(file, 14, 40);
  PutU32(file, 18, width);
  PutU32(file, 22, height);
  PutU16(file, 26, 1);
  PutU16(file, 28, 24);
  PutU32(file, 34, static_cast<std::uint32_t>(imageSize));
  for (std::uint32_t row = 0; row < height; ++row) {
    const std::uint8_t* source = pixels + static_cast<std::int64_t>(height - 1 - row) * pitch;
    std::uint8_t* target = file.data() + HeaderSize + row * rowSize;
    for (std::uint32_t x = 0; x < width; ++x) {
      target[x * 3] = source[x * 4];
      target[x * 3 + 1] = source[x * 4 + 1];
      target[x * 3 + 2] = source[x * 4 + 2];
    }
  }
  return file;
}
