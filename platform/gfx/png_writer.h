// PNG encoding for the content tools (stb_image_write, no device): 8-bit RGBA pixels to the bytes of
// a PNG file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform::gfx {

// The PNG file of a `width` x `height` picture of RGBA rows, top row first; empty when the size does
// not match the pixels or the picture cannot be encoded.
std::string EncodePng(std::span<const std::uint8_t> rgba, int width, int height);

}  // namespace platform::gfx
