// Thread processor time from the thread's CPU clock, peak memory from the process's status file.
#include "platform/system/resource_usage.h"

#include <time.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {

double ThreadCpuMilliseconds() {
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

long PeakMemoryKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

}  // namespace platform
