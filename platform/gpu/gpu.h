// The adapter layer: adapters (SDL's displays), display modes, device-type, format and multisample
// checks, capability records, and device creation. Stands in for the graphics interface object the
// engine and the configuration tool create first. Answers come from SDL and from a probe GL context
// made on the first question; they describe what this layer can really do on that driver.
//
// Device types: 1 is the system GL driver; 3 is Mesa's software rasteriser, available when the
// system driver already is it or LIBGL_ALWAYS_SOFTWARE forces it; 2 is never available.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gpu/caps.h"
#include "platform/gpu/types.h"

namespace platform::window {
class Window;
}

namespace platform::gpu {

class Device;
struct AdapterProbe;

class Gpu {
 public:
  // None when SDL's video subsystem cannot start.
  static std::unique_ptr<Gpu> Create();
  ~Gpu();
  Gpu(const Gpu&) = delete;
  Gpu& operator=(const Gpu&) = delete;

  unsigned GetAdapterCount() const;
  // Description: the GL renderer string and the display's name.
  HRESULT GetAdapterIdentifier(unsigned adapter, AdapterIdentifier& out);

  // Modes of the adapter in a display format (22, 23 or 24), sorted by width, height and refresh.
  unsigned GetAdapterModeCount(unsigned adapter, Format format);
  HRESULT EnumAdapterModes(unsigned adapter, Format format, unsigned mode, DisplayMode& out);
  // The desktop's current mode.
  HRESULT GetAdapterDisplayMode(unsigned adapter, DisplayMode& out);

  // Whether a device of the type can run with the display format and back-buffer format; windowed
  // devices need the display format to be the desktop's.
  HRESULT CheckDeviceType(unsigned adapter, DeviceType type, Format adapterFormat, Format backBufferFormat,
                          bool windowed);
  // Whether a resource of the format can be made (usage 0 or usage::DepthStencil / RenderTarget).
  HRESULT CheckDeviceFormat(unsigned adapter, DeviceType type, Format adapterFormat, std::uint32_t usage,
                            ResourceType resourceType, Format checkFormat);
  HRESULT CheckDepthStencilMatch(unsigned adapter, DeviceType type, Format adapterFormat,
                                 Format renderTargetFormat, Format depthStencilFormat);
  // Multisampling: kind 1 ("non-maskable") reports as many quality levels as the driver has sample
  // counts; kinds 2..16 are available when the driver has exactly that sample count (one level).
  HRESULT CheckDeviceMultiSampleType(unsigned adapter, DeviceType type, Format surfaceFormat, bool windowed,
                                     MultiSampleType multiSample, std::uint32_t* qualityLevels);
  HRESULT GetDeviceCaps(unsigned adapter, DeviceType type, Caps& out);

  // Makes a device presenting into params.deviceWindow (or focusWindow when that is none). Full-screen
  // parameters switch the window to the mode. The parameters are completed (zero sizes filled in).
  HRESULT CreateDevice(unsigned adapter, DeviceType type, platform::window::Window* focusWindow,
                       std::uint32_t behaviorFlags, PresentParameters& params, std::unique_ptr<Device>& out);

 private:
  Gpu();
  std::unique_ptr<AdapterProbe> probe_;
};

}  // namespace platform::gpu
