// What the running process has used, as the system accounts for it: the calling thread's processor
// time and the peak of the process's resident memory. It reads no other process and keeps no state.
#pragma once

namespace platform {

// Processor time the calling thread has used so far, in milliseconds: its own work only, not that of
// the threads it waits for (a software rasteriser's, say). 0 when the system cannot tell.
double ThreadCpuMilliseconds();

// The largest resident memory the process has had, in KiB; 0 when unknown.
long PeakMemoryKiB();

}  // namespace platform
