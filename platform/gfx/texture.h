// Textures on the GPU device from image files or file bytes in memory (2D and cube), and plain or
// render-target textures. Stands in for the utility library's texture creation calls: size from the
// image (rescaled to powers of two only for a device that needs them, and down to what the device
// takes), mip levels, filters, colour key, memory pool, and the source's image information. Uploads
// 32-bit pixels only; no palettes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/gfx/image.h"
#include "platform/gpu/device.h"

namespace platform::gfx {

struct TextureLoadParams {
  std::uint32_t width = UseDefault, height = UseDefault;  // cube textures use width as the edge
  std::uint32_t mipLevels = UseDefault;                   // 0 or UseDefault: the whole chain
  std::uint32_t usage = 0;
  gpu::Format format = gpu::fmt::Unknown;  // unknown: from the image (A8R8G8B8 or X8R8G8B8)
  gpu::Pool pool = gpu::Pool::Managed;
  std::uint32_t filter = UseDefault;
  std::uint32_t mipFilter = UseDefault;
  ArgbColor colorKey = 0;
};

// `info`, when given, receives the source's image information. Failures leave `out` empty and say why
// in `error`: unreadable bytes, an unknown format, or a device refusal.
HRESULT CreateTextureFromMemoryEx(gpu::Device& device, std::span<const std::uint8_t> bytes,
                                  const TextureLoadParams& params, ImageInfo* info,
                                  std::unique_ptr<gpu::Texture>& out, std::string* error = nullptr);
HRESULT CreateTextureFromFileEx(gpu::Device& device, const std::string& path, const TextureLoadParams& params,
                                ImageInfo* info, std::unique_ptr<gpu::Texture>& out,
                                std::string* error = nullptr);
HRESULT CreateCubeTextureFromMemoryEx(gpu::Device& device, std::span<const std::uint8_t> bytes,
                                      const TextureLoadParams& params, ImageInfo* info,
                                      std::unique_ptr<gpu::CubeTexture>& out, std::string* error = nullptr);
HRESULT CreateCubeTextureFromFileEx(gpu::Device& device, const std::string& path,
                                    const TextureLoadParams& params, ImageInfo* info,
                                    std::unique_ptr<gpu::CubeTexture>& out, std::string* error = nullptr);

// An empty texture: sizes of 0 become 1, sizes beyond the device's limits shrink to them, and a level
// count of 0 means the whole chain. Render targets (usage::RenderTarget) must be in the default pool.
HRESULT CreateTexture(gpu::Device& device, std::uint32_t width, std::uint32_t height, std::uint32_t mipLevels,
                      std::uint32_t usage, gpu::Format format, gpu::Pool pool,
                      std::unique_ptr<gpu::Texture>& out);

// Writes prepared pixels into every level (and face) of a texture of the same size and level count.
HRESULT FillTexture(gpu::Texture& texture, const TextureImage& image);
HRESULT FillCubeTexture(gpu::CubeTexture& texture, const TextureImage& image);

}  // namespace platform::gfx
