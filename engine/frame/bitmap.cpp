// The screenshot file writer.
#include "engine/frame/bitmap.h"

#include "platform/system/byte_io.h"

namespace {

// The whole file is built in memory: 54 header bytes (14 for the file header, 40 for the
// information header), then the pixel rows, copied in reverse order without their alpha bytes.
constexpr std::size_t HeaderSize = 54;

}  // namespace

std::uint64_t BitmapRowSize(std::uint32_t width) {
  // Width 5 needs 15 bytes; adding 3 and clearing the two low bits gives 16.
  return (static_cast<std::uint64_t>(width) * 3u + 3u) & ~std::uint64_t{3};
}

std::vector<std::uint8_t> EncodeBitmap24(const std::uint8_t* pixels, std::int64_t pitch, std::uint32_t width,
                                         std::uint32_t height) {
  const std::uint64_t rowSize = BitmapRowSize(width);
  const std::uint64_t imageSize = rowSize * height;
  // The file size field is 32 bits.
  if (imageSize > 0xFFFFFFFFu - HeaderSize) return {};
  platform::ByteWriter header;
  header.Reserve(HeaderSize + static_cast<std::size_t>(imageSize));
  header.Bytes("BM", 2);
  header.U32(static_cast<std::uint32_t>(HeaderSize + imageSize));
  header.U32(0);  // reserved
  header.U32(HeaderSize);
  header.U32(40);  // the information header's size
  header.U32(width);
  header.U32(height);  // positive: bottom row first
  header.U16(1);       // planes
  header.U16(24);
  header.U32(0);  // no compression
  header.U32(static_cast<std::uint32_t>(imageSize));
  header.Zeros(16);  // resolution and palette counts
  std::vector<std::uint8_t> file = header.Take();
  // The zero fill supplies the row padding, since the copy loop writes only width x 3 bytes of
  // each row.
  file.resize(HeaderSize + static_cast<std::size_t>(imageSize), 0);
  for (std::uint32_t row = 0; row < height; ++row) {
    // Walks the source from its last row upwards; the signed product lets the pitch be negative.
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
