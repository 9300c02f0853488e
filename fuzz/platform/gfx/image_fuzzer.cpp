// Feeds arbitrary bytes to the image decoder (all formats, DDS included) and, when they decode, to the
// texture preparation steps with a colour key and a full mip chain.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gfx/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace gfx = platform::gfx;
  const std::span<const std::uint8_t> bytes(data, size);
  gfx::ImageInfo info;
  if (Failed(gfx::GetImageInfo(bytes, info))) return 0;
  // Large pictures are legal but only cost time here.
  if (std::uint64_t(info.width) * info.height > (1u << 20)) return 0;
  gfx::DecodedImage decoded;
  if (Failed(gfx::DecodeImage(bytes, decoded))) return 0;
  gfx::TextureRequest request;
  request.colorKey = 0xFF000000;
  gfx::TextureImage texture;
  gfx::PrepareTexture(decoded, request, texture);
  request.filter = gfx::FilterPoint;
  request.mipFilter = gfx::FilterNone;
  request.width = 8;
  gfx::PrepareCubeTexture(decoded, request, texture);
  return 0;
}
