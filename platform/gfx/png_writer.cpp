// PNG encoding through stb_image_write, into memory.
#include "platform/gfx/png_writer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace platform::gfx {

// Has stb_image_write encode the pixels and gathers the pieces it delivers in a string, with an
// empty string as the one sign of failure.
std::string EncodePng(std::span<const std::uint8_t> rgba, int width, int height) {
  // A 2 x 3 picture must bring exactly 24 bytes, since the encoder is told only the width, height
  // and row length, not the span's size.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return {};
  }
  std::string out;
  const int ok = stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
      },
      &out, width, height, 4, rgba.data(), width * 4);
  if (ok == 0) out.clear();
  return out;
}

}  // namespace platform::gfx
