// The bulk reads of ByteReader.
#include "platform/system/byte_io.h"

#include <algorithm>

namespace platform {

bool ByteReader::Floats(float* out, std::size_t count) {
  if (!Fits(count, sizeof(float))) {
    std::fill_n(out, count, 0.0f);
    return Fail();
  }
  for (std::size_t i = 0; i < count; ++i) F32(out[i]);
  return ok_;
}

}  // namespace platform
