// Display settings that name something this machine does not offer (an adapter that is gone, a device
// type, display format or back-buffer format that is not available, a mode index past the list, an
// anti-aliasing kind or quality it does not offer) are replaced by what it has before the window and
// the device are made: each replacement is logged and remembered, and a clean quit writes the
// replacements back so that the next start needs none. An unplayable "MaxFPS" is clamped, and logged.
#include <algorithm>
#include <cstdint>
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

void VYR::FallBackToAvailableAntiAliasing(const gpu::PresentParameters& p) {
  // Anti-aliasing off, or on without a multisample kind (kind 0), asks nothing of the adapter.
  if (!useAA_ || samples_ == 0 || !gpu_) return;
  // The quality levels the adapter offers for a multisample kind on both the back buffer and the
  // depth buffer; 0 when it does not offer the kind.
  const auto levelsOf = [&](int kind) -> std::uint32_t {
    if (kind < 0) return 0;
    const auto type = static_cast<gpu::MultiSampleType>(kind);
    std::uint32_t back = 0, depth = 0;
    if (Failed(gpu_->CheckDeviceMultiSampleType(adapter_, deviceType_, p.backBufferFormat, p.windowed, type,
                                                &back)))
      return 0;
    if (!p.enableAutoDepthStencil) return back;
    if (Failed(gpu_->CheckDeviceMultiSampleType(adapter_, deviceType_, p.autoDepthStencilFormat, p.windowed,
                                                type, &depth)))
      return 0;
    return std::min(back, depth);
  };

  std::uint32_t levels = levelsOf(samples_);
  if (levels == 0) {
    // The most samples the adapter offers below the number asked for, else no anti-aliasing.
    const int was = samples_;
    int offered = 0;
    for (int kind = std::min(was, 17) - 1; kind >= 2 && offered == 0; --kind) {
      if ((levels = levelsOf(kind)) > 0) offered = kind;
    }
    if (offered == 0) {
      useAA_ = false;
      ReplaceDisplaySetting(
          "UseAA", 1, 0,
          "the adapter offers no anti-aliasing of kind " + std::to_string(was) + " (\"Samples\")",
          "no anti-aliasing");
      return;
    }
    samples_ = offered;
    ReplaceDisplaySetting("Samples", was, offered, "the adapter offers no anti-aliasing of this kind",
                          "the most samples it offers below it");
  }

  // "Quality1" is the quality level plus one: 1 to the number of levels offered.
  if (quality1_ < 1 || static_cast<std::uint32_t>(quality1_) > levels) {
    const int was = quality1_;
    const bool low = quality1_ < 1;
    quality1_ = low ? 1 : static_cast<int>(levels);
    ReplaceDisplaySetting("Quality1", was, quality1_,
                          low ? "it names no quality level"
                              : "the adapter offers " + std::to_string(levels) + " quality level" +
                                    (levels == 1 ? "" : "s") + " for " + std::to_string(samples_) +
                                    "-sample anti-aliasing",
                          low ? "the first level" : "the highest of them");
  }
}

void VYR::ClampFrameRateCap(int setting) {
  maxFps_ = SaneFrameRateCap(setting);
  if (maxFps_ == setting) return;
  Item("Setting \"MaxFPS\" " + std::to_string(setting) + ": " +
       (setting < 0 ? std::string("a negative cap means nothing; flight is not capped")
                    : "not a frame rate to play at; flight is capped at " + std::to_string(maxFps_) +
                          " frames a second (" + std::to_string(LowestFrameRateCap) + " to " +
                          std::to_string(HighestFrameRateCap) + ", or 0 for no cap)") +
       ".");
}
