// The display lists, capability report and device trial of the configuration tool.
#include "tools/config/device_enumerator.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "engine/core/ini.h"
#include "platform/dialog/message_box.h"
#include "platform/dialog/vyr_dialog.h"

namespace gpu = platform::gpu;
using platform::dialog::MessageButtons;
using platform::dialog::MessageIcon;

namespace {

// The position in this table is the format list's item data and the formatRow that the other
// methods take, so rows cannot be reordered or inserted without changing what a stored number
// means. Row 3, for example, pairs an X1R5G5B5 display with an A1R5G5B5 back buffer.
constexpr DeviceEnumerator::FormatRow FormatTable[] = {
    {gpu::fmt::X8R8G8B8, gpu::fmt::X8R8G8B8, "32-bit X8, X8"},
    {gpu::fmt::X8R8G8B8, gpu::fmt::A8R8G8B8, "32-bit X8, A8"},
    {gpu::fmt::X1R5G5B5, gpu::fmt::X1R5G5B5, "16-bit X1, X1"},
    {gpu::fmt::X1R5G5B5, gpu::fmt::A1R5G5B5, "16-bit X1, A1"},
    {gpu::fmt::R5G6B5, gpu::fmt::R5G6B5, "16-bit"},
};

// Indexed by device type minus one, since the types count from 1: type 2 reads the second text.
// The order has to follow the type numbers.
constexpr const char* DeviceTypeTexts[] = {"Hardware Rasterizer (HAL)", "Reference Rasterizer (REF)",
                                           "Software Rasterizer (SW)"};

struct FilterEntry {
  const char* text;
  int value;
};
// Listed from best to plainest, while the values run down from 3 to 1. The value, not the list
// position, becomes the item data.
constexpr FilterEntry Filters[] = {
    {"Anisotropic (Best)", 3}, {"Trilinear Filter (Better)", 2}, {"Bilinear Filter (Good)", 1}};

gpu::DeviceType TypeOf(int deviceType) {
  return static_cast<gpu::DeviceType>(deviceType);
}

std::string Printf(const char* format, auto... args) {
  // Text longer than 255 characters is cut off here, not written past the buffer. Arguments go
  // straight to snprintf, so their types must match the format; callers cast unsigned values to
  // int for %d.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

bool IsOfferedSize(unsigned width, unsigned height) {
  // Both limits must hold, so a wide but low mode such as 1280x540 is refused.
  return width >= DeviceEnumerator::MinimumWidth && height >= DeviceEnumerator::MinimumHeight;
}

// "1920x1080@60hz", or "1920x1080" when the system reports no refresh rate.
std::string ModeText(const platform::gpu::DisplayMode& mode) {
  if (mode.refreshRate == 0)
    return Printf("%dx%d", static_cast<int>(mode.width), static_cast<int>(mode.height));
  return Printf("%dx%d@%dhz", static_cast<int>(mode.width), static_cast<int>(mode.height),
                static_cast<int>(mode.refreshRate));
}

}  // namespace

// The dialog and the settings are held by reference and must outlive this object. No graphics
// interface exists until CreateDirect3D succeeds; before that the display lists are only cleared
// and left empty.
DeviceEnumerator::DeviceEnumerator(vyrDialog& dialog, vyrINI& settings, DisplaySystemFactory factory,
                                   const Controls& controls)
    : dialog_(dialog), settings_(settings), factory_(factory), controls_(controls) {}

DeviceEnumerator::~DeviceEnumerator() = default;

bool DeviceEnumerator::CreateDirect3D() {
  // An empty factory counts as no graphics interface. The new interface is made before the
  // assignment drops an old one, so a caller that must not have two at once resets system_ first,
  // as TestDevice does.
  system_ = factory_ ? factory_() : nullptr;
  return system_ != nullptr;
}

std::optional<DeviceEnumerator::FormatRow> DeviceEnumerator::Row(int row) {
  // Valid rows are 0 to 4. A negative number, such as that of a list without a selection, gives no
  // row, and callers use this as their range check.
  if (row < 0 || row >= static_cast<int>(std::size(FormatTable))) return std::nullopt;
  return FormatTable[row];
}

gpu::Format DeviceEnumerator::FormatOf(int row) {
  // A row outside the table becomes the Unknown format, so the result can be used without a check
  // of its own.
  return Row(row) ? Row(row)->adapter : gpu::fmt::Unknown;
}

gpu::Format DeviceEnumerator::BackBufferOf(int row) {
  return Row(row) ? Row(row)->backBuffer : gpu::fmt::Unknown;
}

// A list that cannot take an item says so and filling goes on.
void DeviceEnumerator::AddCombo(int id, int data, const std::string& text) {
  // The text is passed as an argument to "%s" because it may come from a driver, and a percent
  // sign in an adapter's description would otherwise be read as a format.
  if (!dialog_.AddComboItem(id, data, "%s", text.c_str())) {
    platform::dialog::ShowMessageBox(dialog_.Window(), {"Failed to set the combo item.", "Oh Crap!",
                                                        MessageIcon::Error, MessageButtons::Ok, 0});
  }
}

void DeviceEnumerator::FillAdapters() {
  // The list is emptied before the check for an interface, so a lost interface leaves an empty
  // list and not the adapters found earlier.
  dialog_.ClearCombo(controls_.adapters);
  if (!system_) return;
  const unsigned count = system_->AdapterCount();
  for (unsigned adapter = 0; adapter < count; ++adapter) {
    AddCombo(controls_.adapters, static_cast<int>(adapter), system_->AdapterDescription(adapter));
  }
}

void DeviceEnumerator::FillDeviceTypes(int adapter) {
  dialog_.ClearCombo(controls_.devices);
  if (!system_ || adapter < 0) return;
  // A type is offered only if the adapter returns capabilities for it. The type number itself is
  // the item data, so with type 2 refused the list holds data 1 and 3 at positions 0 and 1.
  for (int type = 1; type <= 3; ++type) {
    gpu::Caps caps;
    if (system_->GetCaps(static_cast<unsigned>(adapter), TypeOf(type), caps)) {
      AddCombo(controls_.devices, type, DeviceTypeTexts[type - 1]);
    }
  }
}

void DeviceEnumerator::FillFormats(int adapter, int deviceType, bool fullScreen) {
  dialog_.ClearCombo(controls_.formats);
  if (!system_ || adapter < 0 || deviceType < 0) return;
  // The item data stays the table row even when earlier rows are refused: if only the last row is
  // supported, the list has one item with data 4. The last argument asks about windowed use, hence
  // the negated fullScreen.
  for (int row = 0; row < static_cast<int>(std::size(FormatTable)); ++row) {
    if (system_->CheckDeviceType(static_cast<unsigned>(adapter), TypeOf(deviceType), FormatTable[row].adapter,
                                 FormatTable[row].backBuffer, !fullScreen)) {
      AddCombo(controls_.formats, row, FormatTable[row].text);
    }
  }
}

// Besides the classic sizes, the desktop's own size is offered: most displays today run at a size
// (1920 x 1080, 2560 x 1440) the classic list leaves out. A window is not bound to the adapter's
// modes, so it is offered the usual sizes too; none larger than the desktop.
void DeviceEnumerator::FillResolutions(int adapter, int /*deviceType*/, int formatRow, bool fullScreen) {
  dialog_.ClearCombo(controls_.resolutions);
  // The table and the list are emptied together, because the item data are positions in this table
  // and old entries would answer for items that are gone.
  resolutions_.clear();
  haveDesktop_ = false;
  if (!system_ || adapter < 0 || !Row(formatRow)) return;
  const auto a = static_cast<unsigned>(adapter);
  const gpu::Format format = FormatOf(formatRow);
  // Fetched before the modes are read, since the size test below compares with it. If it fails, no
  // size counts as the desktop's and a window is not limited in size.
  haveDesktop_ = system_->DesktopMode(a, desktop_);
  auto isDesktopSize = [this](unsigned width, unsigned height) {
    return haveDesktop_ && width == desktop_.width && height == desktop_.height;
  };
  std::vector<ResolutionEntry> modes;
  const unsigned count = system_->ModeCount(a, format);
  for (unsigned i = 0; i < count; ++i) {
    gpu::DisplayMode mode;
    if (!system_->Mode(a, format, i, mode) || mode.format != format) continue;
    // The desktop's own size passes even below the minimum, so a small display still gets its
    // current mode in the list.
    if (!IsOfferedSize(mode.width, mode.height) && !isDesktopSize(mode.width, mode.height)) continue;
    // Keeps i, the index in the adapter's own enumeration for this format, and not the position in
    // modes. The two drift apart as soon as one mode is skipped, and TestDevice hands this index
    // back to Mode.
    modes.push_back({static_cast<int>(i), mode.width, mode.height, mode.refreshRate});
  }
  if (fullScreen) {
    // Full screen keeps one entry per refresh rate, so 1920x1080 at 60 and at 144 are two items.
    resolutions_ = modes;
  } else {
    auto fits = [this](unsigned width, unsigned height) {
      return !haveDesktop_ || (width <= desktop_.width && height <= desktop_.height);
    };
    // Adds a window size once, if it fits the desktop. With 1920x1080 listed at 60 Hz as mode 5
    // and at 144 Hz as mode 6, the window list gets a single 1920x1080 with mode 5 and refresh
    // rate 0, which ModeText shows without a rate.
    auto add = [&](unsigned width, unsigned height) {
      if (!fits(width, height)) return;
      for (const ResolutionEntry& e : resolutions_) {
        if (e.width == width && e.height == height) return;
      }
      // The game takes the mode of the same size where there is one; a window needs no refresh rate.
      int mode = -1;
      for (const ResolutionEntry& m : modes) {
        if (m.width == width && m.height == height && mode < 0) mode = m.mode;
      }
      resolutions_.push_back({mode, width, height, 0});
    };
    for (const ResolutionEntry& m : modes) add(m.width, m.height);
    if (haveDesktop_) add(desktop_.width, desktop_.height);
    for (const auto& [width, height] : WindowSizes) add(width, height);
  }
  // Sorting has to come before the combo is filled, because the loop below uses the final
  // positions as item data. Entries equal in size and rate keep the adapter's order.
  std::stable_sort(resolutions_.begin(), resolutions_.end(),
                   [](const ResolutionEntry& x, const ResolutionEntry& y) {
                     if (x.width != y.width) return x.width < y.width;
                     if (x.height != y.height) return x.height < y.height;
                     return x.refreshRate < y.refreshRate;
                   });
  for (std::size_t i = 0; i < resolutions_.size(); ++i) {
    const ResolutionEntry& e = resolutions_[i];
    AddCombo(controls_.resolutions, static_cast<int>(i),
             ModeText({e.width, e.height, e.refreshRate, format}));
  }
}

std::optional<DeviceEnumerator::ResolutionEntry> DeviceEnumerator::GetResolutionEntry(int position) const {
  if (position < 0 || position >= static_cast<int>(resolutions_.size())) return std::nullopt;
  return resolutions_[static_cast<std::size_t>(position)];
}

int DeviceEnumerator::DesktopResolutionPosition() const {
  // -1 is kept for an empty list; with entries but no desktop match the result is 0, the smallest
  // size.
  if (resolutions_.empty()) return -1;
  int found = -1;
  for (std::size_t i = 0; i < resolutions_.size(); ++i) {
    const ResolutionEntry& e = resolutions_[i];
    if (!haveDesktop_ || e.width != desktop_.width || e.height != desktop_.height) continue;
    // The first entry of the desktop's size is a fallback until one with the same rate turns up.
    // With 1920x1080 at 60 and 144 Hz in positions 3 and 4 and a 144 Hz desktop, found goes from 3
    // to 4. Window entries have rate 0, so there the fallback normally stands.
    if (found < 0 || e.refreshRate == desktop_.refreshRate) found = static_cast<int>(i);
    if (e.refreshRate == desktop_.refreshRate) break;
  }
  return found < 0 ? 0 : found;
}

bool DeviceEnumerator::FillAntiAliasing(int adapter, int deviceType, int formatRow, bool fullScreen) {
  dialog_.ClearCombo(controls_.antiAliasing);
  antiAliasing_.clear();
  bool found = false;
  if (system_ && adapter >= 0 && deviceType >= 0 && Row(formatRow)) {
    const bool windowed = !fullScreen;
    const auto a = static_cast<unsigned>(adapter);
    const gpu::Format backBuffer = BackBufferOf(formatRow);
    std::uint32_t depthLevels = 0, backLevels = 0;
    // A mode is usable only if both the D16 depth buffer and the back buffer accept it, as the two
    // are used together. Each call also reports its number of quality levels.
    if (system_->CheckMultiSample(a, TypeOf(deviceType), gpu::fmt::D16, windowed, gpu::MultiSampleNonMaskable,
                                  depthLevels) &&
        system_->CheckMultiSample(a, TypeOf(deviceType), backBuffer, windowed, gpu::MultiSampleNonMaskable,
                                  backLevels)) {
      found = true;
      // One item per quality level, at most 64. The stored kind is 1, the non-maskable one, so it
      // is q that tells these entries apart.
      for (std::uint32_t q = 1; q <= depthLevels && q <= 64; ++q) {
        antiAliasing_.push_back({static_cast<std::int32_t>(q), static_cast<std::int32_t>(q), 1});
        AddCombo(controls_.antiAliasing, static_cast<int>(antiAliasing_.size() - 1),
                 Printf("%dX NonMasking", static_cast<int>(q)));
      }
    }
    // From 2 up the sample count is itself the multisample kind. These entries follow the
    // non-maskable ones: after two of those at positions 0 and 1, a supported 4-sample mode gets
    // position 2.
    for (int samples = 2; samples <= 16; ++samples) {
      if (system_->CheckMultiSample(a, TypeOf(deviceType), gpu::fmt::D16, windowed,
                                    static_cast<gpu::MultiSampleType>(samples), depthLevels) &&
          system_->CheckMultiSample(a, TypeOf(deviceType), backBuffer, windowed,
                                    static_cast<gpu::MultiSampleType>(samples), backLevels)) {
        found = true;
        antiAliasing_.push_back(
            {static_cast<std::int32_t>(depthLevels), static_cast<std::int32_t>(backLevels), samples});
        AddCombo(controls_.antiAliasing, static_cast<int>(antiAliasing_.size() - 1),
                 Printf("%d%s", samples, " Samples"));
      }
    }
  }
  // Runs even if nothing was found. The saved index refers to a position in a list that depends on
  // adapter, device, format and window state, so the same number can mean another mode after one
  // of them changes.
  dialog_.SetComboSelection(controls_.antiAliasing, settings_.ReadInt("VYR", "AAIndex", 0));
  return found;
}

void DeviceEnumerator::FillFilters(int combo) {
  dialog_.ClearCombo(combo);
  for (const FilterEntry& filter : Filters) AddCombo(combo, filter.value, filter.text);
}

void DeviceEnumerator::ReportCaps(int adapter, int deviceType) {
  // Starts from "met", and the checks below can only take it away. Both flags are set afresh on
  // each call, so MeetsRequirements and SupportsPureDevice describe the device reported last.
  meetsRequirements_ = true;
  supportsPureDevice_ = false;
  dialog_.ClearList(controls_.caps);
  std::fprintf(stderr, "Adapter: %d\nDevice Type: %d\n", adapter, deviceType);
  gpu::Caps caps;
  if (!system_ || adapter < 0 || deviceType < 0 ||
      !system_->GetCaps(static_cast<unsigned>(adapter), TypeOf(deviceType), caps)) {
    // Without a capability record nothing can be shown to meet the requirements.
    meetsRequirements_ = false;
    dialog_.AddListItem(controls_.caps, 0, "%s", "This device is missing one or more required features.");
    return;
  }
  auto line = [this](const std::string& text) { dialog_.AddListItem(controls_.caps, 0, "%s", text.c_str()); };
  auto lineIf = [&line](bool condition, const char* text) {
    if (condition) line(text);
  };
  // All bits set stands for no limit; cast to int for the other branch it would print as -1.
  if (caps.maxActiveLights == 0xFFFFFFFFu) {
    line("Maximum Active Lights: Unlimited");
  } else {
    line(Printf("Maximum Active Lights: %d", static_cast<int>(caps.maxActiveLights)));
  }
  line(Printf("Maximum Point Vertex size: %5.2f", static_cast<double>(caps.maxPointSize)));
  // A requirement: a maximum size of exactly 1.0 counts as no point sprites and makes the device
  // fail.
  if (caps.maxPointSize > 1.0f) {
    line("Device supports point sprites.");
  } else {
    line("Device does not support point sprites!");
    meetsRequirements_ = false;
  }
  line(Printf("Maximum Texture Size: %dx%d", static_cast<int>(caps.maxTextureWidth),
              static_cast<int>(caps.maxTextureHeight)));
  line(Printf("Maximum Primatives in one call: %d", static_cast<int>(caps.maxPrimitiveCount)));
  // The second requirement. The capability lines further down only inform and do not change
  // meetsRequirements_.
  if (caps.textureCaps & gpu::texcaps::SquareOnly) {
    line("Fatal: Textures must always be square!");
    meetsRequirements_ = false;
  } else {
    line("Device supports non-square textures.");
  }
  const std::uint32_t tex = caps.textureCaps;
  lineIf(tex & gpu::texcaps::CubeMap, "Device supports Cube Mapping.");
  lineIf(tex & gpu::texcaps::VolumeMap, "Device supports Volume Mapping");
  lineIf(tex & gpu::texcaps::Alpha, "Alpha in texture pixels is supported.");
  lineIf(tex & gpu::texcaps::AlphaPalette, "Device can draw alpha from texture palettes.");
  lineIf(tex & gpu::texcaps::CubeMapPow2, "Cube texture maps dimensions must be powers of 2.");
  lineIf(tex & gpu::texcaps::MipCubeMap, "Device supports mipmapped cube textures.");
  lineIf(tex & gpu::texcaps::MipMap, "Device supports mipmapped textures.");
  lineIf(tex & gpu::texcaps::MipVolumeMap, "Device supports mipmapped volume textures.");
  lineIf(tex & gpu::texcaps::Perspective, "Perspective correction texturing is supported.");
  const std::uint32_t dev = caps.devCaps;
  lineIf(dev & gpu::devcaps::NPatches, "Device supports N Patches.");
  line(dev & gpu::devcaps::HwTransformAndLight ? "Device supports hardware TNL."
                                               : "Device doesn't support Hardware TNL.");
  line(dev & gpu::devcaps::HwRasterization ? "Hardware acceleration."
                                           : "Device doesn't support hardware acceleration.");
  // Noted for SupportsPureDevice but not required, so a device without it can still pass.
  if (dev & gpu::devcaps::PureDevice) {
    supportsPureDevice_ = true;
    line("Supports pure device.");
  }
  const std::uint32_t shade = caps.shadeCaps;
  lineIf(shade & gpu::shadecaps::AlphaGouraudBlend,
         "Supports alpha component for Gouraud-blended transparency.");
  lineIf(shade & gpu::shadecaps::ColorGouraudRgb, "Device supports Gouraud shading.");
  lineIf(shade & gpu::shadecaps::FogGouraud, "Device supports Gouraud shading of fog.");
  lineIf(shade & gpu::shadecaps::SpecularGouraudRgb, "Supports Gouraud shading of specular highlights.");
  const std::uint32_t vtx = caps.vertexProcessingCaps;
  lineIf(vtx & gpu::vtxpcaps::DirectionalLights, "Device supports directional lights.");
  lineIf(vtx & gpu::vtxpcaps::LocalViewer, "Device supports local viewer.");
  lineIf(vtx & gpu::vtxpcaps::MaterialSource7, "Device supports selectable vertex color sources.");
  lineIf(vtx & gpu::vtxpcaps::PositionalLights, "Device supports positional lights.");
  lineIf(vtx & gpu::vtxpcaps::TexGen, "Device can generate texture coordinates.");
  lineIf(vtx & gpu::vtxpcaps::Tweening, "Device supports vertex tweening.");
  line(meetsRequirements_ ? "This device meets all requirements."
                          : "This device is missing one or more required features.");
}

std::optional<DeviceEnumerator::AntiAliasingEntry> DeviceEnumerator::GetAntiAliasingEntry(
    int position) const {
  if (position < 0 || position >= static_cast<int>(antiAliasing_.size())) return std::nullopt;
  return antiAliasing_[static_cast<std::size_t>(position)];
}

int DeviceEnumerator::BestCompressedFormat(int adapter, int deviceType, int formatRow) {
  if (!system_ || adapter < 0 || deviceType < 0 || !Row(formatRow)) return 0;
  // Asks whether textures of a format work with the row's display format, not with its back buffer
  // format.
  auto takes = [&](gpu::Format format) {
    return system_->CheckTextureFormat(static_cast<unsigned>(adapter), TypeOf(deviceType),
                                       FormatOf(formatRow), format);
  };
  // The highest number wins, so the order of the tests matters: a device that takes DXT3 and DXT1
  // gives 3. 0 stands both for no compressed format and for an invalid choice.
  if (takes(gpu::fmt::Dxt5)) return 5;
  if (takes(gpu::fmt::Dxt4)) return 4;
  if (takes(gpu::fmt::Dxt3)) return 3;
  if (takes(gpu::fmt::Dxt2)) return 2;
  if (takes(gpu::fmt::Dxt1)) return 1;
  return 0;
}

HRESULT DeviceEnumerator::TestDevice(int adapter, int deviceType, int formatRow, int mode, bool fullScreen,
                                     bool antiAlias, int antiAliasPosition) {
  if (!system_) return E_FAIL;
  // Stays a failure unless a device is really made, which covers a missing window, an invalid
  // choice and an unusable mode.
  HRESULT result = E_FAIL;
  if (!system_->OpenTestWindow("Testing Device")) {
    platform::dialog::ShowMessageBox(dialog_.Window(), {"Failed to create a test window.", "Device Test",
                                                        MessageIcon::Error, MessageButtons::Ok, 0});
  } else if (adapter >= 0 && deviceType >= 0 && Row(formatRow)) {
    const auto a = static_cast<unsigned>(adapter);
    gpu::DisplayMode desktop;
    system_->DesktopMode(a, desktop);
    gpu::PresentParameters params;
    params.backBufferCount = 1;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = gpu::fmt::D16;
    params.swapEffect = gpu::SwapEffect::Flip;
    params.presentationInterval = 0;
    const auto entry = GetAntiAliasingEntry(antiAliasPosition);
    // Multisampling in Direct3D 9 works only with the Discard swap effect, so Flip is replaced
    // here. If the position has no entry, the trial runs without anti-aliasing.
    if (antiAlias && entry) {
      params.swapEffect = gpu::SwapEffect::Discard;
      params.multiSampleType = static_cast<gpu::MultiSampleType>(entry->samples);
      // The entry holds a count from 1, while the device wants a level from 0: "3X NonMasking"
      // asks for level 2. The max keeps a count of 0 from wrapping to a huge unsigned number.
      params.multiSampleQuality = static_cast<std::uint32_t>(std::max(0, entry->quality - 1));
    }
    bool ready = true;
    if (fullScreen) {
      gpu::DisplayMode chosen;
      // Mode -1, a window size without an adapter mode, cannot be tried in full screen. ready then
      // stays false, the loop below makes no attempt and the result remains E_FAIL.
      ready = mode >= 0 && system_->Mode(a, FormatOf(formatRow), static_cast<unsigned>(mode), chosen);
      params.backBufferFormat = BackBufferOf(formatRow);
      params.backBufferWidth = chosen.width;
      params.backBufferHeight = chosen.height;
      params.fullScreenRefreshRate = chosen.refreshRate;
      params.windowed = false;
    } else {
      // A window shares the desktop, so it takes the desktop's current format and not the back
      // buffer of the chosen row.
      params.backBufferFormat = desktop.format;
      params.windowed = true;
    }
    // Ordered from the most hardware use to none. The first kind that works ends the trial, so
    // success means that some kind of vertex processing works, not that the pure device does.
    constexpr std::uint32_t Behaviours[] = {gpu::create::HardwareVertexProcessing | gpu::create::PureDevice,
                                            gpu::create::HardwareVertexProcessing,
                                            gpu::create::MixedVertexProcessing,
                                            gpu::create::SoftwareVertexProcessing};
    for (std::uint32_t behaviour : Behaviours) {
      if (!ready) break;
      // Each try gets a fresh copy, so whatever a failed call changes in its parameters does not
      // reach the next one.
      gpu::PresentParameters attempt = params;
      result = system_->CreateTestDevice(a, TypeOf(deviceType), behaviour, attempt);
      if (Succeeded(result)) break;
    }
  }
  system_->CloseTestWindow();
  // Released before CreateDirect3D runs, so the old and the new interface do not exist side by
  // side.
  system_.reset();
  // If this fails, system_ stays empty, HasDirect3D turns false and later fills give empty display
  // lists. The result returned is still that of the trial.
  if (!CreateDirect3D()) {
    platform::dialog::ShowMessageBox(dialog_.Window(), {"Could not recreate Direct3D interface.", "Uh-oh!",
                                                        MessageIcon::Error, MessageButtons::Ok, 0});
  }
  return result;
}
