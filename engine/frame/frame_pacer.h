// Frame pacing: holds the main loop to a frame rate by sleeping until each frame is due, so a capped
// loop leaves the processor idle between frames and its frames come at even intervals.
#pragma once

#include <chrono>

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Returns when the next frame of a loop running at `framesPerSecond` is due; 0 or less does not
  // wait. Frames are due on a fixed grid, so one late frame does not shift the ones after it; a loop
  // more than a frame behind starts a new grid instead of hurrying to catch up.
  void Wait(double framesPerSecond);
  // The grid step behind Wait: when the frame that ends at `now` lets the next one start.
  Clock::time_point Advance(Clock::time_point now, double framesPerSecond);
  // Forgets the grid (after a pause, or when the rate changes).
  void Reset() { next_ = {}; }
  Clock::time_point NextDue() const { return next_; }

 private:
  Clock::time_point next_{};
  double rate_ = 0.0;
};

// The frame rate a scene is held to: a flight scene runs at "MaxFPS" (0 = unlimited, then only
// vertical sync paces it); every other scene at the display's refresh rate (60 when unknown), or at
// "MaxFPS" when that is lower.
double FrameRateCap(bool flightScene, int maxFps, unsigned refreshRate);

// "MaxFPS" as the game uses it: 0 (no cap), or a cap from 30 to 1000 frames a second. A smaller
// positive cap (one frame a second) or a larger one is no rate a player means and is moved to the
// nearest end of the range; a negative one means no cap.
inline constexpr int LowestFrameRateCap = 30;
inline constexpr int HighestFrameRateCap = 1000;
int SaneFrameRateCap(int setting);
