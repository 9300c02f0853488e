// The frame pacer and the frame-rate caps of the scenes.
#include "engine/frame/frame_pacer.h"

#include <algorithm>
#include <thread>

void FramePacer::Wait(double framesPerSecond) {
  if (framesPerSecond <= 0.0) {
    Reset();
    return;
  }
  const Clock::time_point now = Clock::now();
  const Clock::time_point due = Advance(now, framesPerSecond);
  if (due > now) std::this_thread::sleep_until(due);
}

FramePacer::Clock::time_point FramePacer::Advance(Clock::time_point now, double framesPerSecond) {
  // Divides by the rate, so it must be above zero; Wait returns early otherwise.
  const auto period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
  // Until the next line, next_ holds the previous due time. At 50 frames a second (20 ms), with
  // 100 ms due, arriving at 110 gives 120, but arriving at 125 restarts the grid and gives 145.
  if (framesPerSecond != rate_ || next_ == Clock::time_point{} || now > next_ + period) next_ = now;
  rate_ = framesPerSecond;
  next_ += period;
  return next_;
}

double FrameRateCap(bool flightScene, int maxFps, unsigned refreshRate) {
  if (flightScene) return maxFps > 0 ? static_cast<double>(maxFps) : 0.0;
  const double display = refreshRate > 0 ? static_cast<double>(refreshRate) : 60.0;
  // On a 60 Hz display, 144 gives 60 and 30 gives 30.
  return maxFps > 0 ? std::min(display, static_cast<double>(maxFps)) : display;
}

int SaneFrameRateCap(int setting) {
  // Must come before the clamp, which would turn 0, no cap, into 30.
  if (setting <= 0) return 0;
  return std::clamp(setting, LowestFrameRateCap, HighestFrameRateCap);
}
