// Display settings that name something this machine does not offer (an adapter that is gone, a device
// type, display format or back-buffer format that is not available, a mode index past the list) are
// replaced by what it has before the window and the device are made: each replacement is logged and
// remembered, and a clean quit writes the replacements back so that the next start needs none.
#include <string>

#include "engine/frame/vyr.h"
#include "platform/gpu/gpu.h"

namespace gpu = platform::gpu;

namespace {

constexpr const char* SettingsSection = "VYR";

}  // namespace

void VYR::ReplaceDisplaySetting(const char* key, int was, int now, const std::string& problem,
                                const char* replacement) {
  Item("Display setting \"" + std::string(key) + "\" " + std::to_string(was) + ": " + problem + "; using " +
       replacement + ", " + std::to_string(now) + ".");
  for (vyrINI::Setting& s : displayCorrections_) {
    if (s.key == key) {
      s.value = std::to_string(now);
      return;
    }
  }
  displayCorrections_.push_back(IntSetting(SettingsSection, key, now));
}

void VYR::FallBackToAvailableDisplay() {
  if (!gpu_) return;
  gpu::Gpu& g = *gpu_;
  const unsigned adapters = g.GetAdapterCount();
  if (adapters == 0) return;  // nothing to fall back to: the set-up fails as it would have

  if (adapter_ >= adapters) {
    const auto was = static_cast<int>(adapter_);
    adapter_ = 0;
    ReplaceDisplaySetting("Adapter", was, 0,
                          "there is no such adapter (" + std::to_string(adapters) +
                              (adapters == 1 ? " is" : " are") + " connected)",
                          "the default adapter");
  }

  gpu::Caps caps;
  if (Failed(g.GetDeviceCaps(adapter_, deviceType_, caps)) &&
      Succeeded(g.GetDeviceCaps(adapter_, gpu::DeviceType::Hal, caps))) {
    const auto was = static_cast<int>(deviceType_);
    deviceType_ = gpu::DeviceType::Hal;
    ReplaceDisplaySetting("Device", was, static_cast<int>(gpu::DeviceType::Hal),
                          "this device type is not available", "the hardware device");
  }

  gpu::DisplayMode desktop;
  if (Failed(g.GetAdapterDisplayMode(adapter_, desktop))) return;
  if (g.GetAdapterModeCount(adapter_, adapterFormat_) == 0) {
    const auto was = static_cast<int>(adapterFormat_);
    adapterFormat_ = desktop.format;
    ReplaceDisplaySetting("Format", was, static_cast<int>(desktop.format),
                          "the adapter offers no display modes in this format", "the desktop's format");
  }
  // The back-buffer format counts only in full screen; a window takes the desktop's.
  if (fullScreen_ &&
      Failed(g.CheckDeviceType(adapter_, deviceType_, adapterFormat_, backBufferFormat_, false))) {
    const auto was = static_cast<int>(backBufferFormat_);
    backBufferFormat_ = desktop.format;
    ReplaceDisplaySetting("BackBuffer", was, static_cast<int>(desktop.format),
                          "this back-buffer format is not offered in full screen", "the desktop's format");
    if (Failed(g.CheckDeviceType(adapter_, deviceType_, adapterFormat_, backBufferFormat_, false)) &&
        adapterFormat_ != desktop.format) {
      const auto formatWas = static_cast<int>(adapterFormat_);
      adapterFormat_ = desktop.format;
      ReplaceDisplaySetting("Format", formatWas, static_cast<int>(desktop.format),
                            "it does not go with the desktop's back-buffer format", "the desktop's format");
    }
  }
  format32_ = adapterFormat_ != gpu::fmt::R5G6B5 && adapterFormat_ != gpu::fmt::X1R5G5B5;

  // -1 means the last mode and is no fault; any other index must name a mode of the list.
  const unsigned modes = g.GetAdapterModeCount(adapter_, adapterFormat_);
  if (modes > 0 && modeIndex_ != -1 && (modeIndex_ < 0 || static_cast<unsigned>(modeIndex_) >= modes)) {
    const int was = modeIndex_;
    modeIndex_ = static_cast<int>(modes) - 1;
    ReplaceDisplaySetting(
        "Resolution", was, modeIndex_,
        "the adapter lists " + std::to_string(modes) + " mode" + (modes == 1 ? "" : "s") + " in this format",
        "the last of them");
  }
}
