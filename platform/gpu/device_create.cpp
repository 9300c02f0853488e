// The device's life: creation of its GL contexts, its destruction, loss and reset, presenting into the
// window, the device's queries and the loader thread's context.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/gpu/device.h"
#include "platform/gpu/device_local.h"
#include "platform/gpu/pixel_formats.h"
#include "platform/window/window.h"

namespace platform::gpu {

using namespace detail;

// ---- Creation and destruction ----

namespace {

// Puts the window into the state the parameters ask for and fills in what they leave open: a window's
// drawable size, one back buffer. False when the full-screen mode cannot be had.
bool EnterWindowMode(platform::window::Window& window, PresentParameters& params) {
  if (!params.windowed) {
    if (!window.SetFullScreen(true, static_cast<int>(params.backBufferWidth),
                              static_cast<int>(params.backBufferHeight),
                              static_cast<int>(params.fullScreenRefreshRate)))
      return false;
  } else {
    if (window.IsFullScreen()) window.SetFullScreen(false);
    int w = 0, h = 0;
    window.GetDrawableSize(w, h);
    if (params.backBufferWidth == 0) params.backBufferWidth = static_cast<std::uint32_t>(std::max(1, w));
    if (params.backBufferHeight == 0) params.backBufferHeight = static_cast<std::uint32_t>(std::max(1, h));
  }
  if (params.backBufferCount == 0) params.backBufferCount = 1;
  return true;
}

// The main context on the window, and the loader thread's context, which shares objects with it and
// lives on a hidden surface of its own (a device without one loads on the main thread). Leaves the
// main context current.
HRESULT CreateContexts(Core& c) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  // Framebuffer attributes stay SDL's defaults: windows made earlier have surfaces of that
  // configuration, and a context of another one could not be made current on them.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  c.context = SDL_GL_CreateContext(c.window->Native());
  if (!c.context) {
    std::fprintf(stderr, "gpu: no GL 3.3 core context: %s\n", SDL_GetError());
    return NotAvailable;
  }
  if (!LoadGl()) {
    SDL_GL_DeleteContext(c.context);
    return NotAvailable;
  }
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  c.workerWindow = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (c.workerWindow) {
    c.workerContext = SDL_GL_CreateContext(c.workerWindow);
    if (!c.workerContext) {
      SDL_DestroyWindow(c.workerWindow);
      c.workerWindow = nullptr;
    }
  }
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  SDL_GL_MakeCurrent(c.window->Native(), c.context);
  return S_OK;
}

// What the main context keeps for the device's life: the extensions it uses, the vertex array and
// buffer of draws from caller memory, a sampler object per stage, the fixed pixel and vertex
// conventions, and the presentation interval.
void SetUpMainContext(Core& c) {
  const GlExtensions extensions = ReadGlExtensions();
  c.s3tc = extensions.s3tc;
  c.anisotropy = extensions.anisotropy;
  if (c.anisotropy) gl.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &c.maxAnisotropy);

  gl.GenVertexArrays(1, &c.vao);
  gl.BindVertexArray(c.vao);
  gl.GenBuffers(1, &c.streamingBuffer);
  gl.GenSamplers(MaxTextureStages, c.samplers);
  for (unsigned unit = 0; unit < MaxTextureStages; ++unit) gl.BindSampler(unit, c.samplers[unit]);
  gl.VertexAttrib4f(AttribDiffuse, 1, 1, 1, 1);
  gl.VertexAttrib4f(AttribSpecular, 0, 0, 0, 0);
  gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  gl.Enable(GL_PROGRAM_POINT_SIZE);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  SDL_GL_SetSwapInterval(c.params.presentationInterval == present::IntervalImmediate ? 0 : 1);
}

// Loss follows the window: a full-screen device is lost while its window is inactive or minimised and
// can be reset once it is active again; a windowed device needs a reset after a resize.
void WatchWindow(const std::shared_ptr<Core>& core) {
  std::weak_ptr<Core> weak = core;
  core->windowListener = core->window->AddListener([weak](const platform::window::Message& m) {
    auto self = weak.lock();
    if (!self || !self->alive) return;
    using namespace platform::window;
    switch (m.message) {
      case msg::Destroy:
        self->windowGone = true;
        break;
      case msg::ActivateApp:
        if (!self->params.windowed) {
          if (m.wParam == 0)
            self->loss = Loss::Lost;
          else if (self->loss == Loss::Lost)
            self->loss = Loss::NotReset;
        }
        break;
      case msg::Size:
        if (m.wParam == sizekind::Minimized) {
          if (!self->params.windowed) self->loss = Loss::Lost;
        } else if (self->params.windowed) {
          const auto w = static_cast<std::uint32_t>(m.lParam & 0xFFFF);
          const auto h = static_cast<std::uint32_t>((m.lParam >> 16) & 0xFFFF);
          if (w != 0 && h != 0) self->resized = true;
        }
        break;
      default:
        break;
    }
  });
}

}  // namespace

namespace detail {

HRESULT OpenDevice(unsigned adapter, DeviceType type, platform::window::Window* window,
                   std::uint32_t behaviorFlags, PresentParameters& params, const Caps& caps,
                   const std::vector<int>& sampleCounts, std::shared_ptr<Core>& out) {
  auto core = std::make_shared<Core>();
  Core& c = *core;
  c.owner = std::this_thread::get_id();
  c.window = window;
  c.adapter = adapter;
  c.type = type;
  c.behaviorFlags = behaviorFlags;
  c.caps = caps;
  c.sampleCounts = sampleCounts;
  if (!EnterWindowMode(*window, params)) return NotAvailable;
  c.params = params;
  if (const HRESULT hr = CreateContexts(c); Failed(hr)) return hr;
  SetUpMainContext(c);
  if (Failed(CreateBackBuffer(c, core))) {
    c.alive = false;
    return OutOfVideoMemory;
  }
  SetDefaultStates(c);
  WatchWindow(core);
  out = std::move(core);
  return S_OK;
}

}  // namespace detail

Device::Device(std::shared_ptr<Core> core) : core_(std::move(core)) {}

Device::~Device() {
  Core& c = *core_;
  if (!c.alive) return;
  if (c.window && !c.windowGone) c.window->RemoveListener(c.windowListener);
  if (c.MakeCurrent() && !c.OnWorker()) {
    for (auto& [key, program] : c.programs) gl.DeleteProgram(program->name);
    c.programs.clear();
    DestroyBackBuffer(c);
    gl.DeleteSamplers(MaxTextureStages, c.samplers);
    gl.DeleteBuffers(1, &c.streamingBuffer);
    gl.DeleteVertexArrays(1, &c.vao);
    if (void* fence = c.pendingFence.exchange(nullptr)) gl.DeleteSync(static_cast<GLsync>(fence));
  }
  c.alive = false;
  SDL_GL_MakeCurrent(nullptr, nullptr);
  if (c.workerContext) SDL_GL_DeleteContext(c.workerContext);
  if (c.workerWindow) SDL_DestroyWindow(c.workerWindow);
  SDL_GL_DeleteContext(c.context);
  if (!c.params.windowed && c.window && !c.windowGone) c.window->SetFullScreen(false);
}

// ---- Presentation and loss ----

HRESULT Device::TestCooperativeLevel() {
  const Core& c = *core_;
  if (c.windowGone) return DeviceLost;
  switch (c.loss) {
    case Loss::Lost:
      return DeviceLost;
    case Loss::NotReset:
      return DeviceNotReset;
    default:
      return c.resized ? DeviceNotReset : S_OK;
  }
}

HRESULT Device::Reset(PresentParameters& params) {
  Core& c = *core_;
  if (c.windowGone) return DeviceLost;
  if (c.loss == Loss::Lost) return DeviceLost;
  if (c.defaultPoolCount > 0) {
    std::fprintf(stderr, "gpu: reset refused, %zu default-pool resources are still alive\n",
                 c.defaultPoolCount);
    c.loss = Loss::NotReset;
    return InvalidCall;
  }
  if (GlBackBufferFormatOf(params.backBufferFormat) == 0 &&
      !(params.windowed && params.backBufferFormat == fmt::Unknown))
    return InvalidCall;
  if (params.enableAutoDepthStencil && GlDepthFormatOf(params.autoDepthStencilFormat) == 0)
    return InvalidCall;
  if (!c.MakeCurrent()) return DeviceLost;
  if (params.windowed && params.backBufferFormat == fmt::Unknown)
    params.backBufferFormat = c.params.backBufferFormat;
  if (!EnterWindowMode(*c.window, params)) return NotAvailable;
  DestroyBackBuffer(c);
  c.params = params;
  if (!params.deviceWindow) c.params.deviceWindow = c.window;
  SDL_GL_SetSwapInterval(params.presentationInterval == present::IntervalImmediate ? 0 : 1);
  if (Failed(CreateBackBuffer(c, core_))) return OutOfVideoMemory;
  SetDefaultStates(c);
  c.loss = Loss::Ok;
  c.resized = false;
  c.inScene = false;
  return S_OK;
}

namespace {

// Sends what was drawn to the driver and holds at most one frame waiting for it while the next is
// drawn, as a swap chain does: a window of one buffer (an off-screen surface) swaps nothing.
void SendFrameOfOneBuffer(Core& c) {
  if (c.frameFence) {
    gl.ClientWaitSync(static_cast<GLsync>(c.frameFence), GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000u);
    gl.DeleteSync(static_cast<GLsync>(c.frameFence));
  }
  c.frameFence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  gl.Flush();
}

// Present, and with `keepBack` the copy that leaves a back buffer of the device's own as it was.
HRESULT PresentFrame(Core& c, bool keepBack) {
  if (c.windowGone || !c.window) return DeviceLost;
  if (c.loss != Loss::Ok) return DeviceLost;
  if (c.OnWorker() || !c.MakeCurrent()) return DeviceLost;
  const GLint w = static_cast<GLint>(c.params.backBufferWidth),
              h = static_cast<GLint>(c.params.backBufferHeight);
  const GLuint back = FramebufferFor(c, c.backBuffer.get(), nullptr);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // A multisampled picture is resolved into the front buffer before it can be scaled to the window, and
  // a copy swap keeps the back buffer as it was; otherwise the back buffer goes to the window directly
  // and becomes the front buffer, which saves a full-screen copy each frame.
  if (c.backInWindow) {
    // The picture is already in the window. A window of one buffer (an off-screen surface) swaps
    // nothing and holds nothing back, so the frame is sent to the driver here and, as a swap chain
    // does, at most one frame waits for the driver while the next is drawn.
    if (!c.windowDoubleBuffered) SendFrameOfOneBuffer(c);
    SDL_GL_SwapWindow(c.window->Native());
    c.presentedAt = ++c.writes;
    return gl.GetError() == GL_NO_ERROR ? S_OK : DriverInternalError;
  }
  const bool copyToFront = keepBack || SamplesOf(c) > 1 || c.params.swapEffect == SwapEffect::Copy;
  if (copyToFront) {
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, back);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, c.frontFbo);
    gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(c.window->Native(), &dw, &dh);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, copyToFront ? c.frontFbo : back);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Rows are stored top first; the window's origin is at the bottom.
  gl.BlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT,
                     (dw == w && dh == h) ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(c.window->Native());
  if (!copyToFront) FlipFrontAndBack(c);
  ++c.writes;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  c.boundFramebuffer = 0;
  c.glDirty |= dirty::Framebuffer | dirty::Raster;
  return gl.GetError() == GL_NO_ERROR ? S_OK : DriverInternalError;
}

}  // namespace

HRESULT Device::Present() {
  return PresentFrame(*core_, false);
}

HRESULT Device::PresentKeepingBackBuffer() {
  Core& c = *core_;
  // A back buffer of the device's own is copied to the window, as a copy swap does; the window's own
  // is kept only where the window keeps it.
  if (c.backInWindow && !c.windowKeepsBackBuffer) return NotAvailable;
  return PresentFrame(c, true);
}

// ---- Device queries ----

const PresentParameters& Device::GetPresentParameters() const {
  return core_->params;
}
std::uint32_t Device::GetBehaviorFlags() const {
  return core_->behaviorFlags;
}

HRESULT Device::GetDeviceCaps(Caps& out) const {
  out = core_->caps;
  return S_OK;
}

HRESULT Device::GetDisplayMode(unsigned swapChain, DisplayMode& out) const {
  if (swapChain != 0) return InvalidCall;
  const Core& c = *core_;
  out.width = c.params.backBufferWidth;
  out.height = c.params.backBufferHeight;
  out.refreshRate = c.params.fullScreenRefreshRate;
  out.format = c.params.backBufferFormat == fmt::A8R8G8B8   ? fmt::X8R8G8B8
               : c.params.backBufferFormat == fmt::A1R5G5B5 ? fmt::X1R5G5B5
                                                            : c.params.backBufferFormat;
  if (c.params.windowed) {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(c.window->DisplayIndex(), &mode) == 0) {
      out.width = static_cast<std::uint32_t>(mode.w);
      out.height = static_cast<std::uint32_t>(mode.h);
      out.refreshRate = static_cast<std::uint32_t>(mode.refresh_rate);
    }
  }
  return S_OK;
}

std::uint32_t Device::GetAvailableTextureMem() const {
  const std::uint64_t budget = std::uint64_t(std::max(256, SDL_GetSystemRAM() / 2)) << 20;
  const std::uint64_t used = core_->textureBytes;
  const std::uint64_t available = budget > used ? budget - used : 0;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(available, 0xFFF00000ull) & ~0xFFFFFull);
}

HRESULT Device::EvictManagedResources() {
  return core_->alive ? S_OK : DeviceLost;
}

// ---- Loader thread ----

HRESULT Device::BeginWorkerThread() {
  Core& c = *core_;
  if (!c.OnWorker()) return InvalidCall;
  if (!c.workerContext) return NotAvailable;
  if (SDL_GL_MakeCurrent(c.workerWindow, c.workerContext) != 0) return NotAvailable;
  c.workerThread = std::this_thread::get_id();
  return S_OK;
}

void Device::EndWorkerThread() {
  Core& c = *core_;
  if (!c.OnWorker() || SDL_GL_GetCurrentContext() != c.workerContext) return;
  c.FenceIfWorker();
  SDL_GL_MakeCurrent(nullptr, nullptr);
}

}  // namespace platform::gpu
