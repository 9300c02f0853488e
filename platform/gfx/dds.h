// DirectDraw Surface files: uncompressed RGB/luminance/alpha layouts described by bit masks and the
// block-compressed DXT1-DXT5 layouts, with mip chains and cube maps, decoded to ARGB pixels.
// No volume textures and no extended (DX10) headers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/gfx/image.h"

namespace platform::gfx {

bool LooksLikeDds(std::span<const std::uint8_t> bytes);
// With `headerOnly` only out.info is filled (the size of the pixel data is still checked).
HRESULT DecodeDds(std::span<const std::uint8_t> bytes, DecodedImage& out, bool headerOnly,
                  std::string* error);

// One 4x4 block to 16 ARGB pixels, row by row. `block` holds 8 bytes for DXT1, 16 for the others.
void DecodeDxt1Block(const std::uint8_t* block, std::uint32_t out[16]);
void DecodeDxt3Block(const std::uint8_t* block, std::uint32_t out[16]);
void DecodeDxt5Block(const std::uint8_t* block, std::uint32_t out[16]);

}  // namespace platform::gfx
