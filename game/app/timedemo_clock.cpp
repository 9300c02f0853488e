// The timed demo's clocks.
#include "game/app/timedemo_clock.h"

#include "engine/core/resource_usage.h"

// Times each scene frame between BeginFrame and EndFrame, which must be called in pairs, and
// collects the figures in one result. A whole frame runs from one start to the next, so it is
// recorded one call later.
void TimedemoClock::BeginFrame(std::size_t programs) {
  frameStart_ = std::chrono::steady_clock::now();
  frameCpuStart_ = ThreadCpuMilliseconds();
  if (result_.sceneMs.empty()) result_.programsAtStart = programs;
}

std::size_t TimedemoClock::EndFrame(int drawnSoFar, std::size_t programs) {
  const auto now = std::chrono::steady_clock::now();
  result_.sceneMs.push_back(std::chrono::duration<double, std::milli>(now - frameStart_).count());
  result_.drawn.push_back(drawnSoFar - drawnBefore_);
  drawnBefore_ = drawnSoFar;
  // The first frame has no earlier start to measure from, so frameMs stays one entry shorter than
  // sceneMs.
  if (lastFrame_ != std::chrono::steady_clock::time_point{}) {
    result_.frameMs.push_back(std::chrono::duration<double, std::milli>(frameStart_ - lastFrame_).count());
    result_.cpuMs.push_back(frameCpuStart_ - lastFrameCpu_);
  }
  lastFrame_ = frameStart_;
  lastFrameCpu_ = frameCpuStart_;
  result_.programsBuiltInFlight = programs - result_.programsAtStart;
  return result_.sceneMs.size();
}
