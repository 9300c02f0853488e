// Encoders for the image files the texture loader recognises by content: PNG, BMP, TGA and DDS
// (DXT1 for opaque pictures, DXT5 with alpha), so the game's texture set mixes all four.
#pragma once

#include <cstdint>
#include <string>

#include "tools/assetgen/image.h"

namespace assetgen {

enum class ImageFormat { Png, Bmp, Tga, DdsDxt1, DdsDxt5 };

// The file bytes of `image` in `format`. BMP is 24-bit (no alpha); TGA is 32-bit, uncompressed,
// rows from the top; DDS holds one level of DXT1 or DXT5 blocks (dimensions rounded up to 4).
std::string EncodeImage(const Image& image, ImageFormat format);

// DXT block compression of 8-bit RGBA (rows from the top), width and height multiples of 4.
std::string CompressDxt1(const std::uint8_t* rgba, int width, int height);
std::string CompressDxt5(const std::uint8_t* rgba, int width, int height);

}  // namespace assetgen
