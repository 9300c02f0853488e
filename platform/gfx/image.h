// Image files to texture pixels on the CPU: PNG, JPEG, BMP, TGA, GIF (first frame) and DDS (uncompressed,
// DXT1-DXT5, mip chains, cube maps), recognised by content and never by name; then the texture's size,
// colour key, resizing and mip levels as the utility library's texture loaders did them.
// Stands in for the texture-from-file loaders up to the device upload (platform/gfx/texture.h does that).
// Does not write image files, read volume textures, or keep compressed data compressed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gpu/types.h"
#include "platform/system/math_types.h"
#include "platform/system/result.h"

namespace platform::gfx {

// Pixel format codes: the device's, plus the few that only image files carry.
inline constexpr std::uint32_t FormatUnknown = gpu::fmt::Unknown;
inline constexpr std::uint32_t FormatR8G8B8 = gpu::fmt::R8G8B8;
inline constexpr std::uint32_t FormatA8R8G8B8 = gpu::fmt::A8R8G8B8;
inline constexpr std::uint32_t FormatX8R8G8B8 = gpu::fmt::X8R8G8B8;
inline constexpr std::uint32_t FormatR5G6B5 = gpu::fmt::R5G6B5;
inline constexpr std::uint32_t FormatX1R5G5B5 = gpu::fmt::X1R5G5B5;
inline constexpr std::uint32_t FormatA1R5G5B5 = gpu::fmt::A1R5G5B5;
inline constexpr std::uint32_t FormatA4R4G4B4 = gpu::fmt::A4R4G4B4;
inline constexpr std::uint32_t FormatA8 = gpu::fmt::A8;
inline constexpr std::uint32_t FormatA8B8G8R8 = gpu::fmt::A8B8G8R8;
inline constexpr std::uint32_t FormatX8B8G8R8 = gpu::fmt::X8B8G8R8;
inline constexpr std::uint32_t FormatA16B16G16R16 = 36;
inline constexpr std::uint32_t FormatP8 = 41;
inline constexpr std::uint32_t FormatL8 = gpu::fmt::L8;
inline constexpr std::uint32_t FormatA8L8 = gpu::fmt::A8L8;
inline constexpr std::uint32_t FormatL16 = 81;
inline constexpr std::uint32_t FourCc(char a, char b, char c, char d) { return gpu::MakeFourCC(a, b, c, d); }
inline constexpr std::uint32_t FormatDxt1 = gpu::fmt::Dxt1;
inline constexpr std::uint32_t FormatDxt2 = gpu::fmt::Dxt2;
inline constexpr std::uint32_t FormatDxt3 = gpu::fmt::Dxt3;
inline constexpr std::uint32_t FormatDxt4 = gpu::fmt::Dxt4;
inline constexpr std::uint32_t FormatDxt5 = gpu::fmt::Dxt5;

// Resource types and image file formats reported in the image information (historical values; GIF had
// no code of its own, it gets the next free one).
inline constexpr std::uint32_t ResourceTexture = 3;
inline constexpr std::uint32_t ResourceCubeTexture = 5;
enum ImageFileFormat : std::uint32_t {
  ImageFileBmp = 0,
  ImageFileJpg = 1,
  ImageFileTga = 2,
  ImageFilePng = 3,
  ImageFileDds = 4,
  ImageFileGif = 9,
};

// What a file says about its picture: width, height, depth, mip levels, pixel format, resource type and
// file format, in the order the engine stores them.
struct ImageInfo {
  std::uint32_t width = 0, height = 0, depth = 0, mipLevels = 0, format = FormatUnknown, resourceType = 0,
                imageFileFormat = 0;
};

// Pixels as 32-bit ARGB values (alpha in the top byte), rows from the top.
struct Image {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t(y) * width + x]; }
};

// A decoded file: one face (six for a cube map, in the order +x, -x, +y, -y, +z, -z), each with the mip
// levels the file holds (one for every format but DDS).
struct DecodedImage {
  ImageInfo info;
  bool hasAlpha = false;  // some pixel is not fully opaque
  std::vector<std::vector<Image>> faces;
};

// Largest width or height accepted; anything bigger is refused before any pixel is decoded.
inline constexpr std::uint32_t MaxImageSize = 8192;

HRESULT DecodeImage(std::span<const std::uint8_t> bytes, DecodedImage& out, std::string* error = nullptr);
// Reads only the headers.
HRESULT GetImageInfo(std::span<const std::uint8_t> bytes, ImageInfo& out, std::string* error = nullptr);
bool ReadImageFile(const std::string& path, std::vector<std::uint8_t>& out, std::string* error = nullptr);

// ---- texture preparation ----

inline constexpr std::uint32_t UseDefault = 0xFFFFFFFFu;      // from the image, rounded up to a power of two
inline constexpr std::uint32_t DefaultNonPow2 = 0xFFFFFFFEu;  // from the image, exactly
// Filter codes: 1 none (no scaling: the image sits at the top-left, the rest is transparent black),
// 2 point (nearest pixel), 3 linear (and 4, 5 and the default: bilinear up, area average down).
inline constexpr std::uint32_t FilterNone = 1;
inline constexpr std::uint32_t FilterPoint = 2;
inline constexpr std::uint32_t FilterLinear = 3;

struct TextureRequest {
  std::uint32_t width = UseDefault, height = UseDefault;  // for cube textures: width is the edge
  std::uint32_t mipLevels = UseDefault;                   // 0 or UseDefault: a full chain down to 1x1
  std::uint32_t filter = UseDefault;
  std::uint32_t mipFilter = UseDefault;
  ArgbColor colorKey = 0;  // 0: none; else pixels of exactly this ARGB value become transparent black
};

// The pixels to upload: faces of mip chains, all A8R8G8B8 or X8R8G8B8 (a colour key or a translucent
// source chooses the format with alpha).
struct TextureImage {
  std::uint32_t format = FormatX8R8G8B8;
  bool cube = false;
  std::vector<std::vector<Image>> faces;
  ImageInfo info;  // of the source file
  std::uint32_t Width() const { return faces.empty() || faces[0].empty() ? 0 : faces[0][0].width; }
  std::uint32_t Height() const { return faces.empty() || faces[0].empty() ? 0 : faces[0][0].height; }
  std::uint32_t LevelCount() const { return faces.empty() ? 0 : std::uint32_t(faces[0].size()); }
};

HRESULT PrepareTexture(const DecodedImage& source, const TextureRequest& request, TextureImage& out,
                       std::string* error = nullptr);
// A cube map's faces, or one picture repeated on all six faces.
HRESULT PrepareCubeTexture(const DecodedImage& source, const TextureRequest& request, TextureImage& out,
                           std::string* error = nullptr);

// Both steps from a file's bytes.
HRESULT LoadTextureImage(std::span<const std::uint8_t> bytes, const TextureRequest& request, bool cube,
                         TextureImage& out, std::string* error = nullptr);

std::uint32_t RoundUpToPowerOfTwo(std::uint32_t value);
// Levels in a full chain for this size: log2 of the larger side, plus one.
std::uint32_t FullMipCount(std::uint32_t width, std::uint32_t height);
Image ResizeImage(const Image& source, std::uint32_t width, std::uint32_t height, std::uint32_t filter);
// The next smaller level (half each side, at least 1).
Image NextMipLevel(const Image& source, std::uint32_t filter);

}  // namespace platform::gfx
