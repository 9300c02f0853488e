// Frame-time statistics of a timed demo and the report the program prints.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "game/app/timedemo_clock.h"

struct FrameStats {
  double mean = 0, median = 0, p99 = 0, max = 0, fps = 0;
  std::size_t count = 0;
};

// Statistics of a list of frame times in milliseconds; all zero for an empty list.
FrameStats ComputeFrameStats(std::vector<double> ms);
// Writes one line per frame: number, whole frame, main-thread CPU and scene work in milliseconds, and
// the world objects drawn.
bool WriteTimedemoTrace(const TimedemoResult& result, const std::string& path);
void PrintTimedemo(const TimedemoResult& result, float width, float height, std::FILE* out);
