// The allocator keeps the large blocks a frame allocates and frees for the next frame.
#include "platform/system/memory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(Memory, LargeBlocksComeFromTheHeapAndStayForReuse) {
  ASSERT_TRUE(platform::KeepLargeBlocksForReuse());
  for (const std::size_t size : {std::size_t{256} << 10, std::size_t{4} << 20, std::size_t{16} << 20}) {
    const std::size_t mappedBefore = mallinfo2().hblks;
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    // Not a mapping of its own, which would be faulted in page by page and unmapped at once when freed.
    EXPECT_EQ(mallinfo2().hblks, mappedBefore) << size;
    std::free(block);
    // Freed, it stays with the process for the next block of its size.
    EXPECT_GE(mallinfo2().fordblks, size) << size;
  }
}

}  // namespace
