#include "engine/frame/bitmap.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Bitmap, RowsArePaddedToFourBytes) {
  struct Case {
    std::uint32_t width;
    std::uint64_t rowSize;
  };
  const Case cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {1024, 3072}, {1366, 4100}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(BitmapRowSize(c.width), c.rowSize) << c.width;
}

TEST(Bitmap, WritesHeadersAndBottomUpBlueGreenRedRows) {
  // A 3 x 2 image, top row first: each pixel's bytes are blue, green, red, alpha; pitch 16 bytes.
  const std::vector<std::uint8_t> pixels = {
      1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  255, 0xEE, 0xEE, 0xEE, 0xEE,  // top row and pitch slack
      10, 11, 12, 0,   13, 14, 15, 0,   16, 17, 18, 0,   0xEE, 0xEE, 0xEE, 0xEE,  // bottom row
  };
  const std::vector<std::uint8_t> file = EncodeBitmap24(pixels.data(), 16, 3, 2);
  const std::vector<std::uint8_t> expected = {
      'B', 'M', 78, 0,  0,  0,                                    // type, file size 54 + 24
      0,   0,   0,  0,                                            // reserved
      54,  0,   0,  0,                                            // pixel data offset
      40,  0,   0,  0,                                            // header size
      3,   0,   0,  0,  2,  0,  0,  0,                            // width, height
      1,   0,   24, 0,                                            // planes, bits per pixel
      0,   0,   0,  0,                                            // compression
      24,  0,   0,  0,                                            // image size: 12-byte rows x 2
      0,   0,   0,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0,  // resolutions, colours
      10,  11,  12, 13, 14, 15, 16, 17, 18, 0, 0, 0,              // bottom row first, padded
      1,   2,   3,  4,  5,  6,  7,  8,  9,  0, 0, 0,
  };
  EXPECT_EQ(file, expected);
}

TEST(Bitmap, RefusesAnImageTooLargeForTheFormat) {
  const std::uint8_t pixel[4] = {};
  // 65536 x 32768 pixels need 6 GiB of rows; the size field cannot say so. Nothing is read.
  EXPECT_TRUE(EncodeBitmap24(pixel, 0, 65536, 32768).empty());
}
