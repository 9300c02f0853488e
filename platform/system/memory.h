// How the process's allocator treats the large blocks a frame allocates and frees again.
#pragma once

namespace platform {

// Keeps large freed blocks in the process for reuse instead of handing them back to the system at
// once. A frame loop whose graphics driver allocates and frees vertex buffers of a few hundred
// kilobytes per draw otherwise maps, faults in and unmaps fresh pages every time (measured: about
// 12 ms of every frame at times). Call once at start; true when the allocator took the settings.
bool KeepLargeBlocksForReuse();

}  // namespace platform
