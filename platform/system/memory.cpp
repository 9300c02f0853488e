// Allocator settings for frame loops.
#include "platform/system/memory.h"

#include <malloc.h>

namespace platform {

bool KeepLargeBlocksForReuse() {
#if defined(__GLIBC__)
  // Blocks up to the largest fixed threshold come from the heap and are reused; the heap's top is given
  // back only when far more than that lies free.
  constexpr int MmapThreshold = 32 << 20;
  constexpr int TrimThreshold = 256 << 20;
  return mallopt(M_MMAP_THRESHOLD, MmapThreshold) == 1 && mallopt(M_TRIM_THRESHOLD, TrimThreshold) == 1;
#else
  return false;
#endif
}

}  // namespace platform
