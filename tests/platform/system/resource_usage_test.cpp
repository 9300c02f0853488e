// The calling thread's processor time counts its own work and not another thread's; the peak memory
// covers what the process has touched, also once it is freed.
#include "platform/system/resource_usage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Spins on the calling thread until its processor time has grown by `ms`, or five seconds have
// passed; returns the growth.
double SpinFor(double ms) {
  const double start = platform::ThreadCpuMilliseconds();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  volatile unsigned sink = 0;
  while (platform::ThreadCpuMilliseconds() - start < ms && std::chrono::steady_clock::now() < limit) {
    for (unsigned i = 0; i < 10000; ++i) sink = sink + i;
  }
  return platform::ThreadCpuMilliseconds() - start;
}

TEST(ResourceUsage, ThreadProcessorTimeCountsTheThreadsOwnWork) {
  EXPECT_GT(platform::ThreadCpuMilliseconds(), 0.0);
  EXPECT_GE(SpinFor(30), 30.0) << "the clock moves with the thread's work";

  // Another thread's work, waited for here, is not this thread's.
  double workerMs = 0;
  const double before = platform::ThreadCpuMilliseconds();
  std::thread worker([&workerMs] { workerMs = SpinFor(60); });
  worker.join();
  const double waitedMs = platform::ThreadCpuMilliseconds() - before;
  ASSERT_GE(workerMs, 60.0);
  EXPECT_LT(waitedMs, workerMs / 2) << "the worker's time was counted for the waiting thread";
}

TEST(ResourceUsage, PeakMemoryCoversWhatWasTouchedEvenOnceFreed) {
  constexpr std::size_t BlockKiB = 64 * 1024;
  {
    std::vector<unsigned char> block(BlockKiB * 1024, 1);  // every page written
    EXPECT_GE(platform::PeakMemoryKiB(), static_cast<long>(BlockKiB)) << "the block's pages are resident";
    EXPECT_EQ(block[block.size() / 2], 1);
  }
  // A block this large is handed back to the system when freed; the peak still counts it.
  EXPECT_GE(platform::PeakMemoryKiB(), static_cast<long>(BlockKiB))
      << "the peak stays after the block is freed";
}

}  // namespace
