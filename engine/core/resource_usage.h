// What the running process has used: the calling thread's processor time and the peak of the
// process's resident memory, for measured runs.
#pragma once

// Processor time the calling thread has used so far, in milliseconds; 0 when the system cannot tell.
double ThreadCpuMilliseconds();
// The largest resident memory the process has had, in KiB; 0 when unknown.
long PeakMemoryKiB();
