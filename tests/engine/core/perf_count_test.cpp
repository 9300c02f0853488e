/*
 * Drives a timer from a counter moved by hand, so that frame time, frame rate and the millisecond
 * clock can be checked as exact numbers. Each Tick measures the counts since the tick before, or
 * since construction for the first one; a test therefore advances the clock, ticks, and then reads
 * the timer. The final test uses the system clock instead.
 */
#include "engine/core/perf_count.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A counter of 1000 counts per second that the test advances by hand.
struct ManualClock {
  // Shared with the counter function, which holds its own copy of the pointer: the timer sees
  // later advances, and the number lives as long as either needs it. Time is measured from 5000,
  // not from 0.
  std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>(5000);

  vyrPCount::Counter Counter(std::int64_t frequency = 1000) const {
    return {frequency, [n = now] { return *n; }};
  }
  void Advance(std::int64_t counts) const { *now += counts; }
};

}  // namespace

TEST(PerfCount, StartsWithTheDocumentedState) {
  ManualClock clock;
  vyrPCount timer(clock.Counter());
  EXPECT_TRUE(timer.IsValid());
  EXPECT_EQ(timer.GetFrequency(), 1000);
  EXPECT_EQ(timer.GetFrameRate(), 0.0);
  EXPECT_EQ(timer.GetFrameTime(), 0.0001);
  EXPECT_EQ(timer.GetMilliseconds(), 1u);
  EXPECT_EQ(timer.GetTimeScale(), 1.0f);
}

TEST(PerfCount, FrameTimeIsTheTimeBetweenTicksTimesTheScale) {
  ManualClock clock;
  vyrPCount timer(clock.Counter());
  clock.Advance(20);
  timer.Tick();
  EXPECT_DOUBLE_EQ(timer.GetFrameTime(), 0.020);
  EXPECT_DOUBLE_EQ(timer.Scale(50.0), 1.0);
  EXPECT_EQ(timer.GetMilliseconds(), 21u);
  // The scale acts on later ticks: 40 counts are 0.040 s, halved to 0.020 s, and the millisecond
  // clock moves from 21 to 41.
  timer.SetTimeScale(0.5);
  clock.Advance(40);
  timer.Tick();
  EXPECT_DOUBLE_EQ(timer.GetFrameTime(), 0.020);
  EXPECT_EQ(timer.GetMilliseconds(), 41u);
}

TEST(PerfCount, TwoTicksOnTheSameCountGiveZeroFrameTimeAndScaleFallsBack) {
  ManualClock clock;
  vyrPCount timer(clock.Counter());
  clock.Advance(300);
  timer.Tick();  // accumulator 0.25 + 0.3
  clock.Advance(100);
  timer.Tick();  // accumulator reached 0.5: rate of this frame
  ASSERT_DOUBLE_EQ(timer.GetFrameRate(), 10.0);
  // No counts have passed, so no rate can be computed and the old one stays. The frame time reads
  // 0.0001 instead of 0, which makes Scale(30) 0.003.
  timer.Tick();
  EXPECT_DOUBLE_EQ(timer.GetFrameRate(), 10.0);
  EXPECT_EQ(timer.GetFrameTime(), 0.0001);
  EXPECT_DOUBLE_EQ(timer.Scale(30.0), 0.003);
}

TEST(PerfCount, FirstFrameRateComesAfterAQuarterSecondAndIsThatFramesRate) {
  ManualClock clock;
  vyrPCount timer(clock.Counter());
  struct Step {
    std::int64_t counts;
    double rate;  // after the tick
  };
  // The accumulator starts at 0.25; the rate is taken on the tick that finds it at 0.5 or more,
  // from that tick's own frame, and the accumulator restarts at 0.
  const Step steps[] = {{100, 0.0},  {100, 0.0}, {100, 0.0}, {50, 20.0},  {250, 20.0},
                        {210, 20.0}, {40, 25.0}, {10, 25.0}, {500, 25.0}, {20, 50.0}};
  // A frame's own length counts only for later ticks. After three frames the sum is 0.25 + 0.3 =
  // 0.55, so the fourth tick gives 1 / 0.05 = 20. Then 0.05 + 0.25 + 0.21 = 0.51 lets the 40-count
  // tick give 25, and 0.04 + 0.01 + 0.5 = 0.55 lets the last give 50.
  int i = 0;
  for (const Step& s : steps) {
    clock.Advance(s.counts);
    timer.Tick();
    EXPECT_DOUBLE_EQ(timer.GetFrameRate(), s.rate) << "step " << i++;
  }
}

TEST(PerfCount, TimeScaleZeroStopsTheClockButNotTheFrameRate) {
  ManualClock clock;
  vyrPCount timer(clock.Counter());
  timer.SetTimeScale(0.0);
  for (int i = 0; i < 30; ++i) {
    clock.Advance(25);
    timer.Tick();
  }
  EXPECT_EQ(timer.GetFrameTime(), 0.0001);
  EXPECT_EQ(timer.GetMilliseconds(), 1u);
  // The rate comes from unscaled time: 1000 / 25 counts.
  EXPECT_DOUBLE_EQ(timer.GetFrameRate(), 40.0);
}

TEST(PerfCount, MillisecondClockRestartsBeforeItWouldOverflow) {
  ManualClock clock;
  vyrPCount timer(clock.Counter());
  clock.Advance(4199999000);  // 4,199,999 s: 4,199,999,000 ms plus the starting 1
  timer.Tick();
  EXPECT_EQ(timer.GetMilliseconds(), 4199999001u);
  // One more second would make 4,200,000,001 ms. The clock restarts at 1 there, below the 32-bit
  // limit of 4,294,967,295.
  clock.Advance(1000);
  timer.Tick();
  EXPECT_EQ(timer.GetMilliseconds(), 1u);
}

TEST(PerfCount, WithoutACounterEverythingStaysZero) {
  // A frequency of 0 marks the counter as absent. Tick must then do nothing, since counts cannot
  // be divided by it.
  vyrPCount timer(vyrPCount::Counter{0, [] { return std::int64_t{77}; }});
  EXPECT_FALSE(timer.IsValid());
  timer.Tick();
  EXPECT_EQ(timer.GetFrequency(), 0);
  EXPECT_EQ(timer.GetFrameRate(), 0.0);
  EXPECT_EQ(timer.GetMilliseconds(), 0u);
  EXPECT_EQ(timer.GetTimeScale(), 0.0f);
}

TEST(PerfCount, ApproachStopsExactlyAtTheTarget) {
  ManualClock clock;
  vyrPCount timer(clock.Counter());
  clock.Advance(100);
  timer.Tick();  // frame time 0.1: Scale(rate) = rate / 10
  struct Case {
    double target, value, rate, expected;
  };
  // The step is 2 here. From 9 it would pass 10, so the value lands on the target. The direction
  // comes from the target, so a rate of -20 acts like 20.
  const Case cases[] = {
      {10.0, 0.0, 20.0, 2.0},   {10.0, 9.0, 20.0, 10.0}, {-5.0, 0.0, 20.0, -2.0},
      {-5.0, -4.5, 20.0, -5.0}, {3.0, 3.0, 20.0, 3.0},   {10.0, 0.0, -20.0, 2.0},
  };
  for (const Case& c : cases) {
    double value = c.value;
    timer.Approach(c.target, value, c.rate);
    EXPECT_DOUBLE_EQ(value, c.expected) << c.target << " " << c.value << " " << c.rate;
  }
}

TEST(PerfCount, IntegrateMovesByVelocityTimesFrameTime) {
  ManualClock clock;
  vyrPCount timer(clock.Counter());
  clock.Advance(250);
  timer.Tick();
  Vec3 position{1.0f, 2.0f, 3.0f};
  // The frame lasted 0.25 s, so x gains 1 and y loses 2.
  timer.Integrate(position, Vec3{4.0f, -8.0f, 0.0f});
  EXPECT_FLOAT_EQ(position.x, 2.0f);
  EXPECT_FLOAT_EQ(position.y, 0.0f);
  EXPECT_FLOAT_EQ(position.z, 3.0f);
}

TEST(PerfCount, SystemClockCountsNanoseconds) {
  vyrPCount timer;
  EXPECT_TRUE(timer.IsValid());
  EXPECT_EQ(timer.GetFrequency(), 1000000000);
}
