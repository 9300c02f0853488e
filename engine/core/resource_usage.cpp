// What the running process has used.
#include "engine/core/resource_usage.h"

#include "platform/system/resource_usage.h"

double ThreadCpuMilliseconds() {
  return platform::ThreadCpuMilliseconds();
}

long PeakMemoryKiB() {
  return platform::PeakMemoryKiB();
}
