// Whether a swap keeps the back buffer (see kept_back_buffer.h).
#include "platform/gpu/kept_back_buffer.h"

#include <SDL2/SDL.h>
#if !defined(__EMSCRIPTEN__) && __has_include(<SDL2/SDL_syswm.h>)
#include <SDL2/SDL_syswm.h>
#endif

#include <cstring>

namespace platform::gpu::detail {

#if !defined(__EMSCRIPTEN__) && defined(SDL_VIDEO_DRIVER_X11)

bool SwapKeepsBackBuffer(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // GLX draws the window only when a GLX context is current: SDL may be drawing through EGL instead.
  using CurrentContext = void* (*)();
  const auto current = reinterpret_cast<CurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
  if (!current || !current()) return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned Renderer = 0x1F01;  // GL_RENDERER
  const char* renderer = getString ? reinterpret_cast<const char*>(getString(Renderer)) : nullptr;
  return renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
}

#else

bool SwapKeepsBackBuffer(SDL_Window*) {
  return false;
}

#endif

}  // namespace platform::gpu::detail
