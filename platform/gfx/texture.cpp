// Texture creation: decode, prepare the levels on the CPU, then create the device texture and fill it.
#include "platform/gfx/texture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::gfx {

namespace {

// Turns image bytes or files into filled 2D and cube textures, and also creates empty ones. The
// file variants read the bytes and hand over to the memory variants, which run PrepareForDevice to
// decode the image and settle size, format and levels, create the device texture from that result,
// and copy the pixels in level by level. The caller's pointer is cleared first and set only after
// the last level is filled, so a failure on the way leaves it empty. An error text is written only
// if the caller passed a string for it.
HRESULT Refuse(std::string* error, const std::string& text, HRESULT hr = E_FAIL) {
  if (error) *error = text;
  return hr;
}

// Copies row by row because the locked rows may be further apart than the image's: a 5-pixel row
// is 20 bytes, while rect.pitch can be larger.
HRESULT CopyLevel(const Image& image, gpu::LockedRect& rect) {
  auto* bits = static_cast<std::uint8_t*>(rect.bits);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::memcpy(bits + std::size_t(y) * std::size_t(rect.pitch), &image.pixels[std::size_t(y) * image.width],
                std::size_t(image.width) * 4);
  }
  return S_OK;
}

// The largest size not beyond the device's limit, halving as the mip chain would.
std::uint32_t FitToDevice(std::uint32_t size, std::uint32_t limit) {
  while (limit > 0 && size > limit) size = std::max(1u, size / 2);
  // Halves instead of clamping, so 3000 against a limit of 2048 becomes 1500. A limit of 0 counts
  // as no limit.
  return size;
}

// What device creation needs: the finished pixels of every face and level, and the format to
// create the texture with.
struct Prepared {
  TextureImage image;
  gpu::Format format = gpu::fmt::Unknown;
};

// Shared by the 2D and cube loaders and creates nothing on the device; it only reads its caps.
// `out` and `info` are complete only when it succeeds.
HRESULT PrepareForDevice(gpu::Device& device, std::span<const std::uint8_t> bytes,
                         const TextureLoadParams& params, bool cube, Prepared& out, ImageInfo* info,
                         std::string* error) {
  // Only the two 32-bit formats pass, because the fill functions copy 4 bytes per pixel without
  // converting. Checked before the costly decoding.
  if (params.format != gpu::fmt::Unknown && params.format != gpu::fmt::A8R8G8B8 &&
      params.format != gpu::fmt::X8R8G8B8) {
    return Refuse(error, "texture format not offered by the image loader", E_INVALIDARG);
  }
  DecodedImage decoded;
  if (Failed(DecodeImage(bytes, decoded, error))) return E_FAIL;
  gpu::Caps caps;
  device.GetDeviceCaps(caps);
  // Sizes are settled here so that they can be fitted to the device before any pixel is resampled. A
  // size taken from the image stays the image's own where the device takes any size; a device that
  // needs powers of two gets the image rescaled to the next one, so texture coordinates still cover
  // the whole picture (an atlas's cells stay where they were drawn).
  TextureRequest request;
  // The first face's top level stands for the whole image when sizes are derived.
  const Image& top = decoded.faces[0][0];
  const bool powersOfTwoOnly =
      (caps.textureCaps & (cube ? gpu::texcaps::CubeMapPow2 : gpu::texcaps::Pow2)) != 0;
  // On a device that needs powers of two, a 100-pixel side becomes 128 by default but stays 100
  // under DefaultNonPow2. An explicit size is taken as asked.
  auto sizeFor = [powersOfTwoOnly](std::uint32_t asked, std::uint32_t fromImage) {
    if (asked == UseDefault || asked == 0)
      return powersOfTwoOnly ? RoundUpToPowerOfTwo(fromImage) : fromImage;
    if (asked == DefaultNonPow2) return fromImage;
    return asked;
  };
  request.width = FitToDevice(sizeFor(params.width, top.width), caps.maxTextureWidth);
  // Cube faces are square, so the height asked for is ignored.
  request.height =
      cube ? request.width : FitToDevice(sizeFor(params.height, top.height), caps.maxTextureHeight);
  request.mipLevels = params.mipLevels;
  request.filter = params.filter;
  const bool rescaled = request.width != top.width || request.height != top.height;
  const bool sizeFromImage = params.width == UseDefault || params.width == 0;
  // The caller asked for no filter but the device's needs changed the size, so point sampling is
  // used for the rescale.
  if (rescaled && sizeFromImage && params.filter == FilterNone) request.filter = FilterPoint;
  request.mipFilter = params.mipFilter;
  request.colorKey = params.colorKey;
  const HRESULT hr = cube ? PrepareCubeTexture(decoded, request, out.image, error)
                          : PrepareTexture(decoded, request, out.image, error);
  if (Failed(hr)) return hr;
  // X8R8G8B8 pixels hold 0xFF alpha already; an A8R8G8B8 request keeps them as they are.
  out.format = params.format == gpu::fmt::Unknown ? gpu::Format(out.image.format) : params.format;
  // Describes the source as decoded, not the rescaled result.
  if (info) *info = decoded.info;
  return S_OK;
}

}  // namespace

// Requires exactly one face and the same level count, then checks each level's size before locking
// it. A mismatch or failure part way leaves the levels already copied in place.
HRESULT FillTexture(gpu::Texture& texture, const TextureImage& image) {
  if (image.faces.size() != 1 || texture.GetLevelCount() != image.LevelCount()) return E_INVALIDARG;
  for (std::uint32_t level = 0; level < image.LevelCount(); ++level) {
    gpu::SurfaceDesc desc;
    if (Failed(texture.GetLevelDesc(level, desc))) return E_FAIL;
    const Image& pixels = image.faces[0][level];
    if (desc.width != pixels.width || desc.height != pixels.height || gpu::BytesPerPixel(desc.format) != 4) {
      return E_INVALIDARG;
    }
    gpu::LockedRect rect;
    // A failed lock returns at once, so UnlockRect is called only for a level that was locked.
    if (const HRESULT hr = texture.LockRect(level, rect, nullptr, 0); Failed(hr)) return hr;
    CopyLevel(pixels, rect);
    if (const HRESULT hr = texture.UnlockRect(level); Failed(hr)) return hr;
  }
  return S_OK;
}

// Same contract as FillTexture, but for six faces. The loop's face number is cast directly to
// gpu::CubeFace, so image.faces must be in that enum's order.
HRESULT FillCubeTexture(gpu::CubeTexture& texture, const TextureImage& image) {
  if (image.faces.size() != 6 || texture.GetLevelCount() != image.LevelCount()) return E_INVALIDARG;
  for (std::uint32_t face = 0; face < 6; ++face) {
    for (std::uint32_t level = 0; level < image.LevelCount(); ++level) {
      gpu::SurfaceDesc desc;
      // Queried by level alone, as all faces of a cube texture share their level sizes.
      if (Failed(texture.GetLevelDesc(level, desc))) return E_FAIL;
      const Image& pixels = image.faces[face][level];
      if (desc.width != pixels.width || desc.height != pixels.height ||
          gpu::BytesPerPixel(desc.format) != 4) {
        return E_INVALIDARG;
      }
      gpu::LockedRect rect;
      const auto cubeFace = static_cast<gpu::CubeFace>(face);
      if (const HRESULT hr = texture.LockRect(cubeFace, level, rect, nullptr, 0); Failed(hr)) return hr;
      CopyLevel(pixels, rect);
      if (const HRESULT hr = texture.UnlockRect(cubeFace, level); Failed(hr)) return hr;
    }
  }
  return S_OK;
}

// `info` is filled once preparation succeeds, so it can hold data even when the device then
// refuses the texture.
HRESULT CreateTextureFromMemoryEx(gpu::Device& device, std::span<const std::uint8_t> bytes,
                                  const TextureLoadParams& params, ImageInfo* info,
                                  std::unique_ptr<gpu::Texture>& out, std::string* error) {
  out.reset();
  Prepared prepared;
  if (const HRESULT hr = PrepareForDevice(device, bytes, params, false, prepared, info, error); Failed(hr))
    return hr;
  std::unique_ptr<gpu::Texture> texture;
  // Size and level count come from the prepared image rather than from the parameters, so
  // FillTexture finds them matching.
  const HRESULT hr =
      device.CreateTexture(prepared.image.Width(), prepared.image.Height(), prepared.image.LevelCount(),
                           params.usage, prepared.format, params.pool, texture);
  if (Failed(hr)) return Refuse(error, "the device refused the texture", hr);
  if (const HRESULT fill = FillTexture(*texture, prepared.image); Failed(fill)) {
    return Refuse(error, "the texture could not be filled", fill);
  }
  // Handed over only now; on the earlier returns the local pointer destroys a partly filled
  // texture.
  out = std::move(texture);
  return S_OK;
}

HRESULT CreateTextureFromFileEx(gpu::Device& device, const std::string& path, const TextureLoadParams& params,
                                ImageInfo* info, std::unique_ptr<gpu::Texture>& out, std::string* error) {
  // Cleared here too, because a file that cannot be read returns before the memory variant is
  // reached.
  out.reset();
  std::vector<std::uint8_t> bytes;
  if (!ReadImageFile(path, bytes, error)) return E_FAIL;
  return CreateTextureFromMemoryEx(device, bytes, params, info, out, error);
}

// Follows the 2D path with the cube flag set, which selects the cube power-of-two cap and the
// six-face preparation.
HRESULT CreateCubeTextureFromMemoryEx(gpu::Device& device, std::span<const std::uint8_t> bytes,
                                      const TextureLoadParams& params, ImageInfo* info,
                                      std::unique_ptr<gpu::CubeTexture>& out, std::string* error) {
  out.reset();
  Prepared prepared;
  if (const HRESULT hr = PrepareForDevice(device, bytes, params, true, prepared, info, error); Failed(hr))
    return hr;
  std::unique_ptr<gpu::CubeTexture> texture;
  // One edge length is enough, since PrepareForDevice made height equal to width.
  const HRESULT hr = device.CreateCubeTexture(prepared.image.Width(), prepared.image.LevelCount(),
                                              params.usage, prepared.format, params.pool, texture);
  if (Failed(hr)) return Refuse(error, "the device refused the cube texture", hr);
  if (const HRESULT fill = FillCubeTexture(*texture, prepared.image); Failed(fill)) {
    return Refuse(error, "the cube texture could not be filled", fill);
  }
  out = std::move(texture);
  return S_OK;
}

HRESULT CreateCubeTextureFromFileEx(gpu::Device& device, const std::string& path,
                                    const TextureLoadParams& params, ImageInfo* info,
                                    std::unique_ptr<gpu::CubeTexture>& out, std::string* error) {
  out.reset();
  std::vector<std::uint8_t> bytes;
  if (!ReadImageFile(path, bytes, error)) return E_FAIL;
  return CreateCubeTextureFromMemoryEx(device, bytes, params, info, out, error);
}

// Creates the texture without writing any pixels. Unlike the loaders it passes the format on
// unchecked, with Unknown replaced by A8R8G8B8.
HRESULT CreateTexture(gpu::Device& device, std::uint32_t width, std::uint32_t height, std::uint32_t mipLevels,
                      std::uint32_t usage, gpu::Format format, gpu::Pool pool,
                      std::unique_ptr<gpu::Texture>& out) {
  out.reset();
  gpu::Caps caps;
  device.GetDeviceCaps(caps);
  // Each side is fitted on its own, so the proportions can change: 4096x1024 with a limit of 2048
  // becomes 2048x1024.
  width = FitToDevice(std::max(1u, width), caps.maxTextureWidth);
  height = FitToDevice(std::max(1u, height), caps.maxTextureHeight);
  const std::uint32_t full = FullMipCount(width, height);
  // Counted from the fitted size and capped at the whole chain, so asking for more levels than the
  // size allows is not an error.
  const std::uint32_t levels = (mipLevels == 0 || mipLevels == UseDefault) ? full : std::min(mipLevels, full);
  if (format == gpu::fmt::Unknown) format = gpu::fmt::A8R8G8B8;
  return device.CreateTexture(width, height, levels, usage, format, pool, out);
}

}  // namespace platform::gfx
