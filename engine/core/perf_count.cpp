// The frame clock.
#include "engine/core/perf_count.h"

#include <chrono>
#include <cmath>

namespace {

// Each Tick reads the counter once; the difference from the previous stamp becomes unscaled
// seconds for the frame rate and scaled seconds for everything else. Scale, Integrate and both
// Approach overloads work from that stored frame time, so they give the same step until the next
// Tick.
constexpr double StandStillFrameTime = 0.0001;
// The millisecond clock restarts before its 32-bit value would overflow.
constexpr double MillisecondWrap = 4200000000.0;

vyrPCount::Counter SteadyClock() {
  using Clock = std::chrono::steady_clock;
  vyrPCount::Counter counter;
  // Counts per second are the inverse of the period: a period of 1/1000000000 s gives 1000000000.
  counter.frequency = static_cast<std::int64_t>(Clock::period::den / Clock::period::num);
  counter.now = [] { return static_cast<std::int64_t>(Clock::now().time_since_epoch().count()); };
  return counter;
}

}  // namespace

vyrPCount::vyrPCount() : counter_(SteadyClock()) {
  Start();
}

vyrPCount::vyrPCount(Counter counter) : counter_(std::move(counter)) {
  Start();
}

void vyrPCount::Start() {
  // A source without a callable counts as having no counter. The clock then becomes invalid, Tick
  // does nothing and GetFrameTime keeps returning its stand-still value.
  frequency_ = counter_.now ? counter_.frequency : 0;
  if (frequency_ <= 0) {
    frequency_ = 0;
    valid_ = false;
    return;
  }
  secondsPerTick_ = 1.0 / static_cast<double>(frequency_);
  lastStamp_ = static_cast<double>(counter_.now());
  rateAccumulator_ = 0.25;
  milliseconds_ = 1.0;
  timeScale_ = 1.0f;
}

void vyrPCount::Tick() {
  if (!valid_) return;
  const double now = static_cast<double>(counter_.now());
  const double previous = lastStamp_;
  lastStamp_ = now;
  const double d = now - previous;
  // The rate comes from this one frame's unscaled counts: 20 counts at 1000 per second give 50.
  // Zero counts would divide by zero, so such a frame keeps the old rate.
  if (d != 0.0 && rateAccumulator_ >= 0.5) {
    frameRate_ = static_cast<double>(frequency_) / d;
    rateAccumulator_ = 0.0;
  }
  const double s = d * secondsPerTick_;
  rateAccumulator_ += s;
  frameTime_ = s * timeScale_;
  milliseconds_ += frameTime_ * 1000.0;
  if (milliseconds_ > MillisecondWrap) milliseconds_ = 1.0;
}

double vyrPCount::GetFrameTime() const {
  return frameTime_ == 0.0 ? StandStillFrameTime : frameTime_;
}

double vyrPCount::Scale(double x) const {
  return x * GetFrameTime();
}

void vyrPCount::Integrate(Vec3& position, const Vec3& velocity) const {
  const double t = GetFrameTime();
  position.x += static_cast<float>(velocity.x * t);
  position.y += static_cast<float>(velocity.y * t);
  position.z += static_cast<float>(velocity.z * t);
}

void vyrPCount::Approach(double target, double& value, double rate) const {
  if (value == target) return;
  // The sign of rate is dropped; the direction comes from where the target lies.
  const double step = std::fabs(Scale(rate));
  if (value < target) {
    value = (value + step >= target) ? target : value + step;
  } else {
    value = (value - step <= target) ? target : value - step;
  }
}

void vyrPCount::Approach(float target, float& value, float rate) const {
  double v = value;
  Approach(static_cast<double>(target), v, static_cast<double>(rate));
  value = static_cast<float>(v);
}
