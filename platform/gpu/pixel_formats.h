// How each device pixel format is stored in GL, and the block decoder used when the driver does not
// take compressed textures as they are. Internal to platform/gpu (the tests use it too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gpu/types.h"

namespace platform::gpu::detail {

struct GlFormat {
  std::uint32_t internalFormat = 0;        // GLenum
  std::uint32_t format = 0;                // GLenum for uncompressed uploads
  std::uint32_t type = 0;                  // GLenum for uncompressed uploads
  std::int32_t swizzle[4] = {0, 0, 0, 0};  // GL_RED.. per channel; alpha 0 (never a source): the identity
  bool compressed = false;
  bool ok = false;
};

// The GL storage of a texture or render-target format; ok false for formats textures cannot use.
GlFormat GlFormatOf(Format format);
// Storage of a depth format (renderbuffer); 0 for other formats.
std::uint32_t GlDepthFormatOf(Format format);
// Storage of a back-buffer format (renderbuffer); 0 for formats a back buffer cannot have.
std::uint32_t GlBackBufferFormatOf(Format format);

// Decodes one DXT1..DXT5 level of width x height pixels into A8R8G8B8 (bytes B, G, R, A). The source
// must hold LevelSize(format, width, height) bytes; false when it is shorter or the format is not DXT.
bool DecodeDxt(Format format, std::span<const std::uint8_t> source, unsigned width, unsigned height,
               std::uint8_t* destination);

}  // namespace platform::gpu::detail
