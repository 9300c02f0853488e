// The timed demo's clocks: each scene frame measured from around the scene's drawing, by the
// application's frame, so that the scene itself reads no clock for it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// What a timed demo measured, for the program to print.
struct TimedemoResult {
  std::string mission;          // the name of the mission flown
  std::vector<double> frameMs;  // whole frames, from one scene frame to the next
  std::vector<double> cpuMs;    // the main thread's processor time over those frames
  std::vector<double> sceneMs;  // the scene's own frame: simulation, culling, state and submission
  std::vector<int> drawn;       // world objects drawn in each frame (models, quads, particles)
  // Shader programs the device had when flight began, and how many it built during the flight.
  std::size_t programsAtStart = 0, programsBuiltInFlight = 0;
};

class TimedemoClock {
 public:
  // Before the scene's frame, with the device's shader programs so far.
  void BeginFrame(std::size_t programs);
  // After it: the scene's world objects drawn so far and the device's programs. Returns the frames
  // measured.
  std::size_t EndFrame(int drawnSoFar, std::size_t programs);
  const TimedemoResult& Result() const { return result_; }
  void SetMission(std::string name) { result_.mission = std::move(name); }

 private:
  TimedemoResult result_;
  std::chrono::steady_clock::time_point frameStart_{}, lastFrame_{};
  double frameCpuStart_ = 0, lastFrameCpu_ = 0;
  int drawnBefore_ = 0;  // the scene's count of drawn objects at the end of the last frame
};
