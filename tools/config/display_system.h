// What the configuration tool asks of the machine's graphics: adapters, display modes, format,
// multisample and capability checks, and a trial device in a small window. The tool's logic works
// on this interface; the one the program uses answers from the GPU layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gpu/caps.h"
#include "platform/gpu/types.h"

class DisplaySystem {
 public:
  virtual ~DisplaySystem() = default;

  virtual unsigned AdapterCount() = 0;
  virtual std::string AdapterDescription(unsigned adapter) = 0;
  virtual unsigned ModeCount(unsigned adapter, platform::gpu::Format format) = 0;
  virtual bool Mode(unsigned adapter, platform::gpu::Format format, unsigned index,
                    platform::gpu::DisplayMode& out) = 0;
  virtual bool DesktopMode(unsigned adapter, platform::gpu::DisplayMode& out) = 0;
  virtual bool CheckDeviceType(unsigned adapter, platform::gpu::DeviceType type,
                               platform::gpu::Format adapterFormat, platform::gpu::Format backBufferFormat,
                               bool windowed) = 0;
  virtual bool CheckTextureFormat(unsigned adapter, platform::gpu::DeviceType type,
                                  platform::gpu::Format adapterFormat,
                                  platform::gpu::Format textureFormat) = 0;
  // Whether the surface format takes the multisample kind; `levels` gets its quality level count.
  virtual bool CheckMultiSample(unsigned adapter, platform::gpu::DeviceType type,
                                platform::gpu::Format format, bool windowed,
                                platform::gpu::MultiSampleType kind, std::uint32_t& levels) = 0;
  virtual bool GetCaps(unsigned adapter, platform::gpu::DeviceType type, platform::gpu::Caps& out) = 0;

  // The trial: a window titled `caption` at (0, 0), 640 x 480, then a device in it made with the
  // behaviour flags, released at once. CloseTestWindow ends the window.
  virtual bool OpenTestWindow(const std::string& caption) = 0;
  virtual HRESULT CreateTestDevice(unsigned adapter, platform::gpu::DeviceType type,
                                   std::uint32_t behaviorFlags, platform::gpu::PresentParameters& params) = 0;
  virtual void CloseTestWindow() = 0;
};

// Makes the graphics interface; none when the graphics system cannot start.
using DisplaySystemFactory = std::unique_ptr<DisplaySystem> (*)();

// The machine's own graphics, through the GPU layer.
std::unique_ptr<DisplaySystem> CreateGpuDisplaySystem();
