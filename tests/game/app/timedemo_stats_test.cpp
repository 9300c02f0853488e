// Frame-time statistics of timed demos.
#include "game/app/timedemo_stats.h"

#include <gtest/gtest.h>

namespace {

TEST(TimedemoStats, MeanMedianPercentileMaxAndRate) {
  // The first list is unsorted, so its median needs ordering; the even-sized one averages 20 and
  // 30.
  const struct {
    std::vector<double> ms;
    double mean, median, p99, max;
  } cases[] = {
      {{10, 30, 20}, 20, 20, 30, 30},
      {{10, 20, 30, 40}, 25, 25, 40, 40},
      {{5}, 5, 5, 5, 5},
  };
  for (const auto& c : cases) {
    const FrameStats s = ComputeFrameStats(c.ms);
    EXPECT_DOUBLE_EQ(s.mean, c.mean);
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_DOUBLE_EQ(s.p99, c.p99);
    EXPECT_DOUBLE_EQ(s.max, c.max);
    // The rate comes from the mean: 20 ms gives 50.
    EXPECT_DOUBLE_EQ(s.fps, 1000.0 / c.mean);
  }
}

TEST(TimedemoStats, NinetyNinthPercentileLeavesOutTheTwoWorstFramesOfTwoHundred) {
  std::vector<double> ms(200, 10.0);
  // Sorted, this is 197 tens, then 30, 40, 500; 99% of 200 is rank 198, the 30.
  ms[7] = 500;
  ms[8] = 40;
  ms[9] = 30;
  const FrameStats s = ComputeFrameStats(ms);
  EXPECT_DOUBLE_EQ(s.p99, 30);
  EXPECT_DOUBLE_EQ(s.max, 500);
}

TEST(TimedemoStats, EmptyListGivesZeros) {
  const FrameStats s = ComputeFrameStats({});
  EXPECT_EQ(s.count, 0u);
  // Dividing by a zero mean would give infinity, not 0.
  EXPECT_EQ(s.fps, 0);
}

}  // namespace
