// Whether a swap leaves the back buffer of a window of two buffers as it was. Kept apart from the
// device's files, whose names the X headers' macros would overwrite. Internal to platform/gpu.
#pragma once

struct SDL_Window;

namespace platform::gpu::detail {

// True for an X window drawn through GLX by Mesa's software rasteriser, whose one back buffer is
// copied to the window at each swap and kept; false elsewhere (graphics hardware swaps buffers,
// EGL and other windowing systems keep nothing they promise). Asks the current GL context.
bool SwapKeepsBackBuffer(SDL_Window* window);

}  // namespace platform::gpu::detail
