// The engine's clock: advanced once per frame, it gives the frame time in seconds (times a time
// scale), a frame rate refreshed about twice a second, and a millisecond clock for time stamps.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/system/math_types.h"

class VYR;

class vyrPCount {
 public:
  // A counter source: counts per second (0 when there is no counter) and the current count.
  struct Counter {
    std::int64_t frequency = 0;
    std::function<std::int64_t()> now;
  };

  // Runs on the system's monotonic clock in nanoseconds.
  vyrPCount();
  // Runs on the given counter (tests drive the clock by hand).
  explicit vyrPCount(Counter counter);
  virtual ~vyrPCount() = default;

  // Once per frame, after the frame was presented.
  void Tick();

  double GetFrameRate() const { return frameRate_; }
  // The frame time, or 0.0001 when it is exactly 0 so that per-second quantities still move.
  double GetFrameTime() const;
  // x per second as x per this frame.
  double Scale(double x) const;
  // position += velocity x frame time.
  void Integrate(Vec3& position, const Vec3& velocity) const;
  // Moves value towards target by Scale(rate), stopping exactly at the target.
  void Approach(double target, double& value, double rate) const;
  void Approach(float target, float& value, float rate) const;
  void SetTimeScale(double factor) { timeScale_ = static_cast<float>(factor); }
  float GetTimeScale() const { return timeScale_; }
  std::int64_t GetFrequency() const { return frequency_; }
  // The sum of all scaled frame times in milliseconds, truncated.
  std::uint32_t GetMilliseconds() const { return static_cast<std::uint32_t>(milliseconds_); }
  bool IsValid() const { return valid_; }

 private:
  void Start();

  Counter counter_;
  double frameRate_ = 0.0;
  double secondsPerTick_ = 0.0;
  double lastStamp_ = 0.0;
  double frameTime_ = 0.0;
  double rateAccumulator_ = 0.0;
  double milliseconds_ = 0.0;
  float timeScale_ = 0.0f;
  bool valid_ = true;
  std::int64_t frequency_ = 0;
};
