// The screenshot file: a 24-bit BMP with rows stored bottom row first, each row padded to four bytes.
#pragma once

#include <cstdint>
#include <vector>

// Bytes of one stored row: width x 3 rounded up to a multiple of 4.
std::uint64_t BitmapRowSize(std::uint32_t width);

// The whole file for an image of 32-bit pixels (blue, green, red, alpha bytes; `pitch` bytes from
// one row to the next, top row first). Empty when the image is too large for the format.
std::vector<std::uint8_t> EncodeBitmap24(const std::uint8_t* pixels, std::int64_t pitch, std::uint32_t width,
                                         std::uint32_t height);
