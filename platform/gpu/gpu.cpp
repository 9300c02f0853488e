// The adapter layer: SDL displays as adapters, their modes, and what a probe GL context reports about
// the driver (renderer, texture limits, sample counts, depth formats), turned into checks and caps.
// Does not switch drivers: device type 3 is offered only when the system driver is already Mesa's
// software rasteriser.
#include "platform/gpu/gpu.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/gpu/core.h"
#include "platform/gpu/device.h"
#include "platform/gpu/gl_api.h"
#include "platform/gpu/pixel_formats.h"
#include "platform/window/window.h"

namespace platform::gpu {

using namespace detail;

// What the driver said, asked once through a small hidden window and context.
struct AdapterProbe {
  // Gpu::Create and RunProbe both ask Ok() before they go on to use SDL video.
  platform::window::VideoSubsystem video;
  // Set as soon as the probe starts, so a failed attempt also counts and isn't repeated.
  bool probed = false;
  // True once a context was created and its required entry points loaded. While it is false the
  // driver fields below keep their defaults, and TypeAvailable refuses every device type.
  bool ok = false;
  std::string renderer, vendor, version;
  bool software = false;
  bool s3tc = false;
  bool anisotropy = false;
  // Stays 1, meaning no anisotropic filtering, unless the driver has the feature.
  float maxAnisotropy = 1;
  bool mirrorOnce = false;
  GLint maxTextureSize = 0;
  GLint maxTextureUnits = 0;
  float maxPointSize = 1;
  std::map<GLenum, std::vector<int>> sampleCounts;  // internal format -> ascending counts above 1
  // Has an entry for each depth format the probe tried. A format without one counts as not
  // offered.
  std::map<Format, bool> depthRenderable;
};

namespace {

// A case-sensitive substring search, because the renderer string carries more than the name, as in
// "llvmpipe (LLVM ...)". The result decides whether the Software device type is offered and
// whether the caps claim hardware transform and rasterization.
bool IsSoftwareRenderer(const std::string& renderer) {
  return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
         renderer.find("Software Rasterizer") != std::string::npos ||
         renderer.find("SWR") != std::string::npos;
}

// Creates a throwaway window and context, copies the driver's answers into p, then restores the
// context the caller had current. On an early return p.ok stays false, which the checks later turn
// into NotAvailable.
void RunProbe(AdapterProbe& p) {
  p.probed = true;
  if (!p.video.Ok()) return;
  // Creating a context makes it current, so the caller's pair is remembered here. Both are null
  // when nothing was current.
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  // These attributes are global SDL state and stay set after the probe, so code that creates a
  // context with other needs has to set its own values.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  // Keeps the probe context from sharing objects with the caller's context, so the names generated
  // below live only in the probe.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::fprintf(stderr, "gpu: probe context failed: %s\n", SDL_GetError());
    SDL_DestroyWindow(window);
    return;
  }
  // On failure nothing is read from the driver, but control still reaches the clean-up at the end,
  // so the context and window are released either way.
  if (LoadGl()) {
    p.ok = true;
    p.renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    p.vendor = reinterpret_cast<const char*>(gl.GetString(GL_VENDOR));
    p.version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    p.software = IsSoftwareRenderer(p.renderer);
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &p.maxTextureSize);
    gl.GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &p.maxTextureUnits);
    // The driver writes two floats, the smallest and largest point size. The second becomes the
    // limit, and the initial 1 stands if the query writes nothing.
    float range[2] = {1, 1};
    gl.GetFloatv(GL_POINT_SIZE_RANGE, range);
    p.maxPointSize = range[1];
    const GlExtensions extensions = ReadGlExtensions();
    p.s3tc = extensions.s3tc;
    p.anisotropy = extensions.anisotropy;
    p.mirrorOnce = extensions.mirrorOnce;
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    // Mirror-once addressing is core from GL 4.4, where a driver need not list the extension. A
    // 4.3 driver depends on the extension flag, while 4.6 passes on its minor number and any later
    // major version passes outright.
    if (major > 4 || (major == 4 && minor >= 4)) p.mirrorOnce = true;
    // Asked only when the extension is there; otherwise the enum could be unknown and leave a GL
    // error behind for the depth checks below.
    if (p.anisotropy) gl.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &p.maxAnisotropy);
    const GLenum formats[] = {GL_RGBA8,
                              GL_RGB565,
                              GL_RGB5_A1,
                              GL_DEPTH_COMPONENT16,
                              GL_DEPTH_COMPONENT24,
                              GL_DEPTH24_STENCIL8,
                              GL_DEPTH32F_STENCIL8};
    for (GLenum f : formats) {
      // Zero is the answer for a format without sample counts, and it remains if the query fails.
      // The list is then empty and the format gets no multisampling.
      GLint n = 0;
      gl.GetInternalformativ(GL_RENDERBUFFER, f, GL_NUM_SAMPLE_COUNTS, 1, &n);
      // The clamp stops a negative count from turning into a huge size when it is converted.
      std::vector<GLint> counts(static_cast<std::size_t>(std::max(0, n)));
      if (n > 0) gl.GetInternalformativ(GL_RENDERBUFFER, f, GL_SAMPLES, n, counts.data());
      std::vector<int> list;
      // A count of 1 is no multisampling, so it is dropped. For example, 8, 4, 2, 1 from the
      // driver becomes 2, 4, 8 once sorted.
      for (GLint s : counts)
        if (s > 1) list.push_back(s);
      std::sort(list.begin(), list.end());
      p.sampleCounts[f] = list;
    }
    // A depth format is offered when a framebuffer with it is complete on this driver.
    GLuint fbo = 0, colour = 0;
    // One framebuffer with a small colour buffer serves every depth format, so that the depth
    // attachment is the only thing that changes between tests.
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.GenRenderbuffers(1, &colour);
    gl.BindRenderbuffer(GL_RENDERBUFFER, colour);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 16);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    for (Format f : {fmt::D16, fmt::D16Lockable, fmt::D24X8, fmt::D32, fmt::D24S8, fmt::D24X4S4, fmt::D15S1,
                     fmt::D24FS8}) {
      const GLenum internal = GlDepthFormatOf(f);
      GLuint depth = 0;
      gl.GenRenderbuffers(1, &depth);
      gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
      gl.RenderbufferStorage(GL_RENDERBUFFER, internal, 16, 16);
      // Packed formats have to go on the combined attachment point so that their stencil part is
      // attached too; a depth-only format there would make the framebuffer incomplete.
      const bool stencil = internal == GL_DEPTH24_STENCIL8 || internal == GL_DEPTH32F_STENCIL8;
      const GLenum attachment = stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
      gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth);
      // The error is read first, and completeness is asked only if there was none. A rejected
      // storage or attach call thus marks the format as unavailable.
      p.depthRenderable[f] = gl.GetError() == GL_NO_ERROR &&
                             gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
      // Detached before the next format, which may use the other attachment point and mustn't meet
      // what this one left behind.
      gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
      gl.DeleteRenderbuffers(1, &depth);
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.DeleteFramebuffers(1, &fbo);
    gl.DeleteRenderbuffers(1, &colour);
  }
  // Switches away from the probe context before it is deleted. With nothing current earlier, both
  // arguments are null and this just releases the probe context.
  SDL_GL_MakeCurrent(previousWindow, previousContext);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  // Bound once more after the probe window is gone, so that the caller's context is current on
  // return whatever the teardown did to the binding.
  if (previousContext) SDL_GL_MakeCurrent(previousWindow, previousContext);
}

// Folds SDL's many layouts into three display formats by colour depth. Channel order and alpha
// don't matter for a display mode, so ARGB8888 and BGR24 both become X8R8G8B8. Anything else, such
// as a ten-bit layout, gives Unknown, and the callers pick a substitute.
Format FormatOfSdl(Uint32 format) {
  switch (format) {
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_BGR888:
    case SDL_PIXELFORMAT_RGBX8888:
    case SDL_PIXELFORMAT_BGRX8888:
    case SDL_PIXELFORMAT_ARGB8888:
    case SDL_PIXELFORMAT_RGBA8888:
    case SDL_PIXELFORMAT_ABGR8888:
    case SDL_PIXELFORMAT_BGRA8888:
    case SDL_PIXELFORMAT_RGB24:
    case SDL_PIXELFORMAT_BGR24:
      return fmt::X8R8G8B8;
    case SDL_PIXELFORMAT_RGB565:
    case SDL_PIXELFORMAT_BGR565:
      return fmt::R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
    case SDL_PIXELFORMAT_BGR555:
    case SDL_PIXELFORMAT_ARGB1555:
    case SDL_PIXELFORMAT_RGBA5551:
      return fmt::X1R5G5B5;
    default:
      return fmt::Unknown;
  }
}

bool IsDisplayFormat(Format f) {
  return f == fmt::X8R8G8B8 || f == fmt::R5G6B5 || f == fmt::X1R5G5B5;
}

// The display format a back-buffer format shows on (the alpha variants share their display format).
Format DisplayFormatOf(Format backBuffer) {
  if (backBuffer == fmt::A8R8G8B8) return fmt::X8R8G8B8;
  if (backBuffer == fmt::A1R5G5B5) return fmt::X1R5G5B5;
  return backBuffer;
}

// Builds the list afresh on each call, so a count and a later index agree only while the display's
// modes stay the same. The callers pass a display format, never Unknown, which is what lets the
// filter below drop modes whose format couldn't be settled.
std::vector<DisplayMode> ModesOf(unsigned adapter, Format format) {
  std::vector<DisplayMode> modes;
  const int display = static_cast<int>(adapter);
  SDL_DisplayMode desktop{};
  const bool haveDesktop = SDL_GetDesktopDisplayMode(display, &desktop) == 0;
  // An unrecognised desktop layout is taken as X8R8G8B8, the same choice GetAdapterDisplayMode
  // makes, so both report the same format. Unknown is kept for a failed query.
  const Format desktopFormat =
      haveDesktop
          ? (FormatOfSdl(desktop.format) == fmt::Unknown ? fmt::X8R8G8B8 : FormatOfSdl(desktop.format))
          : fmt::Unknown;
  // A negative result means an SDL error and simply skips the loop.
  const int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(display, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
    Format f = FormatOfSdl(m.format);
    // A mode in a layout that has no match here is listed under the desktop's format rather than
    // lost.
    if (f == fmt::Unknown) f = desktopFormat;
    if (f != format) continue;
    modes.push_back(DisplayMode{static_cast<std::uint32_t>(m.w), static_cast<std::uint32_t>(m.h),
                                static_cast<std::uint32_t>(m.refresh_rate), f});
  }
  // Drivers without a mode list (the headless one) still have the desktop's mode.
  if (modes.empty() && haveDesktop && desktopFormat == format && desktop.w > 0 && desktop.h > 0)
    modes.push_back(DisplayMode{static_cast<std::uint32_t>(desktop.w), static_cast<std::uint32_t>(desktop.h),
                                static_cast<std::uint32_t>(desktop.refresh_rate), format});
  // Ordered by width, then height, then refresh rate, which puts equal modes side by side;
  // std::unique removes only neighbours.
  std::sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
    if (a.width != b.width) return a.width < b.width;
    if (a.height != b.height) return a.height < b.height;
    return a.refreshRate < b.refreshRate;
  });
  // Duplicates arise when SDL lists one size in two layouts that fold into the same format.
  // 800x600 at 60 Hz in RGB888 and in ARGB8888 is kept once.
  modes.erase(std::unique(modes.begin(), modes.end(),
                          [](const DisplayMode& a, const DisplayMode& b) {
                            return a.width == b.width && a.height == b.height &&
                                   a.refreshRate == b.refreshRate;
                          }),
              modes.end());
  return modes;
}

// The size includes the terminator, so long text is cut to size - 1 characters and still ends in a
// null. Passing the text through "%s" keeps a percent sign in a driver string from being read as a
// format.
void CopyText(char* destination, std::size_t size, const std::string& text) {
  std::snprintf(destination, size, "%s", text.c_str());
}

}  // namespace

// Only the probe object is built here; the hidden window and context wait for the first call that
// needs driver facts.
Gpu::Gpu() : probe_(std::make_unique<AdapterProbe>()) {}
// Defined in this file because unique_ptr can only delete AdapterProbe where its full definition
// is visible.
Gpu::~Gpu() = default;

std::unique_ptr<Gpu> Gpu::Create() {
  std::unique_ptr<Gpu> gpu(new Gpu());
  // Only missing video support prevents a Gpu. A missing GL driver doesn't: the object still lists
  // displays and modes, and the device checks answer NotAvailable.
  if (!gpu->probe_->video.Ok()) return nullptr;
  return gpu;
}

namespace {

// Every query that depends on the driver goes through here, so the probe runs on first use and its
// result is shared by all adapters from then on.
AdapterProbe& Probed(std::unique_ptr<AdapterProbe>& probe) {
  if (!probe->probed) RunProbe(*probe);
  return *probe;
}

// Whether the device type runs on this machine.
bool TypeAvailable(AdapterProbe& p, DeviceType type) {
  if (!p.ok) return false;
  switch (type) {
    case DeviceType::Hal:
      return true;
    case DeviceType::Software:
      // Hal is accepted on a software renderer as well, so there both types are available; on a
      // hardware driver only Hal is.
      return p.software;
    default:
      return false;
  }
}

}  // namespace

unsigned Gpu::GetAdapterCount() const {
  const int n = SDL_GetNumVideoDisplays();
  // An SDL error gives a negative number, which becomes 0 so that every adapter index is then out
  // of range.
  return n > 0 ? static_cast<unsigned>(n) : 0;
}

// Succeeds even when the probe failed and says so in the text. As all adapters share one probe,
// only the display part differs between them.
HRESULT Gpu::GetAdapterIdentifier(unsigned adapter, AdapterIdentifier& out) {
  if (adapter >= GetAdapterCount()) return InvalidCall;
  AdapterProbe& p = Probed(probe_);
  out = AdapterIdentifier{};
  const char* display = SDL_GetDisplayName(static_cast<int>(adapter));
  // SDL may have no name for the display; its index is then used as text, so adapter 1 would be
  // "1".
  const std::string displayName = display ? display : std::to_string(adapter);
  const std::string renderer = p.ok ? p.renderer : "No OpenGL 3.3 driver";
  CopyText(out.description, sizeof out.description, renderer + " (display " + displayName + ")");
  CopyText(out.driver, sizeof out.driver, p.ok ? p.vendor + " OpenGL " + p.version : "none");
  CopyText(out.deviceName, sizeof out.deviceName, displayName);
  return S_OK;
}

unsigned Gpu::GetAdapterModeCount(unsigned adapter, Format format) {
  if (adapter >= GetAdapterCount() || !IsDisplayFormat(format)) return 0;
  return static_cast<unsigned>(ModesOf(adapter, format).size());
}

HRESULT Gpu::EnumAdapterModes(unsigned adapter, Format format, unsigned mode, DisplayMode& out) {
  // A format that isn't a display format is an error here, while GetAdapterModeCount answers 0 for
  // it; either way no mode can be reached.
  if (adapter >= GetAdapterCount() || !IsDisplayFormat(format)) return InvalidCall;
  const auto modes = ModesOf(adapter, format);
  if (mode >= modes.size()) return InvalidCall;
  out = modes[mode];
  return S_OK;
}

// Reports the desktop's mode, which SDL keeps apart from any mode a fullscreen window has switched
// to.
HRESULT Gpu::GetAdapterDisplayMode(unsigned adapter, DisplayMode& out) {
  if (adapter >= GetAdapterCount()) return InvalidCall;
  SDL_DisplayMode m{};
  if (SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &m) != 0) return NotAvailable;
  const Format f = FormatOfSdl(m.format);
  out = DisplayMode{static_cast<std::uint32_t>(m.w), static_cast<std::uint32_t>(m.h),
                    static_cast<std::uint32_t>(m.refresh_rate), f == fmt::Unknown ? fmt::X8R8G8B8 : f};
  return S_OK;
}

HRESULT Gpu::CheckDeviceType(unsigned adapter, DeviceType type, Format adapterFormat, Format backBufferFormat,
                             bool windowed) {
  if (adapter >= GetAdapterCount()) return InvalidCall;
  AdapterProbe& p = Probed(probe_);
  if (!TypeAvailable(p, type)) return NotAvailable;
  if (!IsDisplayFormat(adapterFormat) || GlBackBufferFormatOf(backBufferFormat) == 0) return NotAvailable;
  // An A8R8G8B8 back buffer passes with an X8R8G8B8 adapter format, since alpha isn't shown, but
  // not with R5G6B5.
  if (DisplayFormatOf(backBufferFormat) != adapterFormat) return NotAvailable;
  // A window can't change the display mode, so the adapter format has to be the desktop's own.
  // Fullscreen only needs at least one mode in that format.
  if (windowed) {
    DisplayMode desktop;
    if (Failed(GetAdapterDisplayMode(adapter, desktop)) || desktop.format != adapterFormat)
      return NotAvailable;
    return S_OK;
  }
  return GetAdapterModeCount(adapter, adapterFormat) > 0 ? S_OK : NotAvailable;
}

HRESULT Gpu::CheckDeviceFormat(unsigned adapter, DeviceType type, Format adapterFormat, std::uint32_t usage,
                               ResourceType resourceType, Format checkFormat) {
  if (adapter >= GetAdapterCount()) return InvalidCall;
  AdapterProbe& p = Probed(probe_);
  if (!TypeAvailable(p, type)) return NotAvailable;
  if (!IsDisplayFormat(adapterFormat)) return NotAvailable;
  // Depth usage is answered from the framebuffer tests alone and returns before the resource type
  // is looked at.
  if (usage & usage::DepthStencil) {
    auto it = p.depthRenderable.find(checkFormat);
    return it != p.depthRenderable.end() && it->second ? S_OK : NotAvailable;
  }
  switch (resourceType) {
    case ResourceType::Texture:
    case ResourceType::CubeTexture:
    case ResourceType::Surface:
      break;
    default:
      return NotAvailable;
  }
  if (!GlFormatOf(checkFormat).ok) return NotAvailable;
  // Compressed and one-byte formats are refused as render targets. A8L8 is named separately
  // because its two bytes per pixel pass the size test.
  if ((usage & usage::RenderTarget) &&
      (IsCompressed(checkFormat) || BytesPerPixel(checkFormat) < 2 || checkFormat == fmt::A8L8))
    return NotAvailable;
  return S_OK;
}

HRESULT Gpu::CheckDepthStencilMatch(unsigned adapter, DeviceType type, Format adapterFormat,
                                    Format renderTargetFormat, Format depthStencilFormat) {
  // Any failure becomes NotAvailable, even the InvalidCall for an adapter that is out of range.
  if (Failed(CheckDeviceFormat(adapter, type, adapterFormat, usage::DepthStencil, ResourceType::Surface,
                               depthStencilFormat)))
    return NotAvailable;
  // The target format is tested by itself; no framebuffer is built for the pair. A4R4G4B4 is
  // accepted by name in addition to the back-buffer formats.
  return GlBackBufferFormatOf(renderTargetFormat) != 0 || renderTargetFormat == fmt::A4R4G4B4 ? S_OK
                                                                                              : NotAvailable;
}

// The unnamed bool is ignored, so windowed and fullscreen get the same answer. qualityLevels may
// be null.
HRESULT Gpu::CheckDeviceMultiSampleType(unsigned adapter, DeviceType type, Format surfaceFormat, bool,
                                        MultiSampleType multiSample, std::uint32_t* qualityLevels) {
  if (adapter >= GetAdapterCount()) return InvalidCall;
  // Cleared before the remaining checks, so a NotAvailable result leaves 0 levels.
  if (qualityLevels) *qualityLevels = 0;
  AdapterProbe& p = Probed(probe_);
  if (!TypeAvailable(p, type)) return NotAvailable;
  const GLenum internal =
      IsDepthFormat(surfaceFormat) ? GlDepthFormatOf(surfaceFormat) : GlBackBufferFormatOf(surfaceFormat);
  if (internal == 0 || multiSample > 16) return NotAvailable;
  if (multiSample == MultiSampleNone) {
    if (qualityLevels) *qualityLevels = 1;
    return S_OK;
  }
  // Indexing the map adds an empty list for a format the probe didn't ask about, which then reads
  // as no multisampling.
  const auto& counts = p.sampleCounts[internal];
  // Each available count is one quality level here: with 2, 4 and 8 samples there are three
  // levels, and valid qualities run from 0 to 2.
  if (multiSample == MultiSampleNonMaskable) {
    if (counts.empty()) return NotAvailable;
    if (qualityLevels) *qualityLevels = static_cast<std::uint32_t>(counts.size());
    return S_OK;
  }
  // A named count has to match exactly. With 2, 4 and 8 on offer, 3 is refused rather than rounded
  // up.
  if (std::find(counts.begin(), counts.end(), static_cast<int>(multiSample)) == counts.end())
    return NotAvailable;
  if (qualityLevels) *qualityLevels = 1;
  return S_OK;
}

HRESULT Gpu::GetDeviceCaps(unsigned adapter, DeviceType type, Caps& out) {
  if (adapter >= GetAdapterCount()) return InvalidCall;
  AdapterProbe& p = Probed(probe_);
  if (!TypeAvailable(p, type)) return NotAvailable;
  // Resetting first leaves every cap that isn't assigned below at its default.
  out = Caps{};
  out.deviceType = type;
  out.adapterOrdinal = adapter;
  out.presentationIntervals = present::IntervalImmediate | present::IntervalOne;
  out.devCaps = devcaps::ExecuteSystemMemory | devcaps::TlVertexSystemMemory | devcaps::TextureVideoMemory |
                devcaps::DrawPrimTlVertex | devcaps::CanRenderAfterFlip | devcaps::DrawPrimitives2 |
                devcaps::DrawPrimitives2Ex | devcaps::PureDevice;
  // Depends on the renderer, not on the type asked for, so a Hal device on a software rasteriser
  // doesn't claim these either.
  if (!p.software) out.devCaps |= devcaps::HwTransformAndLight | devcaps::HwRasterization;
  out.primitiveMiscCaps = primcaps::MaskZ | primcaps::CullNone | primcaps::CullCw | primcaps::CullCcw |
                          primcaps::ColorWriteEnable | primcaps::BlendOp;
  out.rasterCaps = rastercaps::Dither | rastercaps::ZTest | rastercaps::FogVertex | rastercaps::FogTable |
                   rastercaps::MipMapLodBias | rastercaps::ZFog | rastercaps::WFog | rastercaps::FogRange |
                   rastercaps::ScissorTest | (p.anisotropy ? rastercaps::Anisotropy : 0);
  out.zCmpCaps = out.alphaCmpCaps = 0xFF;
  out.srcBlendCaps = out.destBlendCaps = 0x7FF | 0x2000 | 0x4000;
  out.shadeCaps = shadecaps::ColorGouraudRgb | shadecaps::SpecularGouraudRgb | shadecaps::AlphaGouraudBlend |
                  shadecaps::FogGouraud;
  out.textureCaps = texcaps::Perspective | texcaps::Alpha | texcaps::Projected | texcaps::CubeMap |
                    texcaps::MipMap | texcaps::MipCubeMap;
  out.textureFilterCaps = filtercaps::MinPoint | filtercaps::MinLinear | filtercaps::MipPoint |
                          filtercaps::MipLinear | filtercaps::MagPoint | filtercaps::MagLinear |
                          (p.anisotropy ? filtercaps::MinAnisotropic | filtercaps::MagAnisotropic : 0);
  out.cubeTextureFilterCaps = out.textureFilterCaps;
  out.textureAddressCaps = addresscaps::Wrap | addresscaps::Mirror | addresscaps::Clamp |
                           addresscaps::Border | addresscaps::IndependentUV |
                           (p.mirrorOnce ? addresscaps::MirrorOnce : 0);
  out.maxTextureWidth = out.maxTextureHeight = static_cast<std::uint32_t>(p.maxTextureSize);
  out.maxTextureRepeat = out.maxTextureAspectRatio = static_cast<std::uint32_t>(p.maxTextureSize);
  // The driver's float limit is truncated, so 16.0 becomes 16; without the feature the value is 1.
  out.maxAnisotropy = p.anisotropy ? static_cast<std::uint32_t>(p.maxAnisotropy) : 1;
  out.maxVertexW = 1e10f;
  out.stencilCaps = 0xFF;
  out.fvfCaps = 8;
  out.textureOpCaps = texopcaps::Disable | texopcaps::SelectArg1 | texopcaps::SelectArg2 |
                      texopcaps::Modulate | texopcaps::Modulate2x | texopcaps::Modulate4x | texopcaps::Add |
                      texopcaps::AddSigned | texopcaps::AddSigned2x | texopcaps::Subtract |
                      texopcaps::AddSmooth | texopcaps::BlendDiffuseAlpha | texopcaps::BlendTextureAlpha |
                      texopcaps::BlendFactorAlpha | texopcaps::BlendCurrentAlpha | texopcaps::DotProduct3 |
                      texopcaps::MultiplyAdd | texopcaps::Lerp;
  out.maxTextureBlendStages = MaxTextureStages;
  // The smaller of the two limits, so a driver with few texture units lowers it, while
  // maxTextureBlendStages above stays the same.
  out.maxSimultaneousTextures = static_cast<std::uint32_t>(std::min(MaxTextureStages, p.maxTextureUnits));
  out.vertexProcessingCaps = vtxpcaps::TexGen | vtxpcaps::MaterialSource7 | vtxpcaps::DirectionalLights |
                             vtxpcaps::PositionalLights | vtxpcaps::LocalViewer;
  out.maxActiveLights = MaxActiveLights;
  out.maxPointSize = p.maxPointSize;
  out.maxPrimitiveCount = 0xFFFFFF;
  out.maxVertexIndex = 0xFFFFFF;
  out.maxStreams = 1;
  out.maxStreamStride = 2048;
  return S_OK;
}

// Checks the whole request before OpenDevice is called. params is also an output: the resolved
// back-buffer format is written even if a later check fails, and the window only on success.
HRESULT Gpu::CreateDevice(unsigned adapter, DeviceType type, platform::window::Window* focusWindow,
                          std::uint32_t behaviorFlags, PresentParameters& params,
                          std::unique_ptr<Device>& out) {
  // Releases any device the caller passed in before the new one is made, and leaves out null on
  // every failure path.
  out.reset();
  if (adapter >= GetAdapterCount()) return InvalidCall;
  platform::window::Window* window = params.deviceWindow ? params.deviceWindow : focusWindow;
  if (!window) return InvalidCall;
  const std::uint32_t processing =
      behaviorFlags &
      (create::SoftwareVertexProcessing | create::HardwareVertexProcessing | create::MixedVertexProcessing);
  // Exactly one processing mode has to be chosen. With none the masked value is 0, and with two it
  // is their combination; neither equals a single flag.
  if (processing != create::SoftwareVertexProcessing && processing != create::HardwareVertexProcessing &&
      processing != create::MixedVertexProcessing)
    return InvalidCall;
  Caps caps;
  // Also rejects an unavailable device type, and its own error code is passed on unchanged. The
  // caps are handed to OpenDevice later.
  if (const HRESULT hr = GetDeviceCaps(adapter, type, caps); Failed(hr)) return hr;
  AdapterProbe& p = Probed(probe_);

  DisplayMode desktop;
  if (Failed(GetAdapterDisplayMode(adapter, desktop))) return NotAvailable;
  // Done before the format check, which would otherwise see Unknown. Fullscreen gets no such
  // default and has to name its format.
  if (params.windowed && params.backBufferFormat == fmt::Unknown) params.backBufferFormat = desktop.format;
  const Format displayFormat = params.windowed ? desktop.format : DisplayFormatOf(params.backBufferFormat);
  if (Failed(CheckDeviceType(adapter, type, displayFormat, params.backBufferFormat, params.windowed)))
    return InvalidCall;
  if (!params.windowed) {
    const auto modes = ModesOf(adapter, displayFormat);
    // Fullscreen size has to match a listed mode exactly. A refresh rate of 0 accepts any rate at
    // that size, while 75 needs a mode listed at 75 Hz.
    const bool listed = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) {
      return m.width == params.backBufferWidth && m.height == params.backBufferHeight &&
             (params.fullScreenRefreshRate == 0 || m.refreshRate == params.fullScreenRefreshRate);
    });
    if (!listed) return InvalidCall;
  } else if (params.fullScreenRefreshRate != 0) {
    return InvalidCall;
  }
  if (params.enableAutoDepthStencil &&
      Failed(CheckDeviceFormat(adapter, type, displayFormat, usage::DepthStencil, ResourceType::Surface,
                               params.autoDepthStencilFormat)))
    return InvalidCall;
  if (params.multiSampleType != MultiSampleNone) {
    std::uint32_t levels = 0, depthLevels = 0;
    // The quality is an index below the level count: with three levels, 2 passes and 3 is refused.
    if (Failed(CheckDeviceMultiSampleType(adapter, type, params.backBufferFormat, params.windowed,
                                          params.multiSampleType, &levels)) ||
        params.multiSampleQuality >= levels)
      return InvalidCall;
    // The depth buffer is tested separately because its format may have fewer sample counts than
    // the colour format, and both are used with the same setting.
    if (params.enableAutoDepthStencil &&
        (Failed(CheckDeviceMultiSampleType(adapter, type, params.autoDepthStencilFormat, params.windowed,
                                           params.multiSampleType, &depthLevels)) ||
         params.multiSampleQuality >= depthLevels))
      return InvalidCall;
    // A multisampled back buffer is accepted only with the Discard swap effect.
    if (params.swapEffect != SwapEffect::Discard) return InvalidCall;
  }
  // The ascending counts of the back-buffer format go along to OpenDevice; the list is empty if
  // the driver offers none.
  const std::vector<int> sampleCounts = p.sampleCounts[GlBackBufferFormatOf(params.backBufferFormat)];
  std::shared_ptr<Core> core;
  if (const HRESULT hr = OpenDevice(adapter, type, window, behaviorFlags, params, caps, sampleCounts, core);
      Failed(hr))
    return hr;
  // Both records name the window actually used, even when the caller gave only focusWindow.
  core->params.deviceWindow = window;
  params.deviceWindow = window;
  // The device takes over this function's reference to the core, so nothing here holds on to it
  // afterwards.
  out.reset(new Device(std::move(core)));
  return S_OK;
}

}  // namespace platform::gpu
