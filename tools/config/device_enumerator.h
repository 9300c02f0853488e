// DeviceEnumerator: fills the configuration dialog's display lists with what the machine's graphics
// offers (adapters, device types, colour formats, resolutions, anti-aliasing modes, filters), writes
// the capability report, finds the best compressed texture format and tries a device for real.
// Every list item carries the value the tool later writes to the settings file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/config/display_system.h"

class vyrDialog;
class vyrINI;

class DeviceEnumerator {
 public:
  // The controls the enumerator fills.
  struct Controls {
    int adapters = 0, devices = 0, formats = 0, resolutions = 0, antiAliasing = 0, caps = 0, testButton = 0;
  };

  struct FormatRow {
    platform::gpu::Format adapter;
    platform::gpu::Format backBuffer;
    const char* text;
  };

  struct AntiAliasingEntry {
    std::int32_t quality = 0;           // "Quality1"
    std::int32_t backBufferLevels = 0;  // "Quality2"
    std::int32_t samples = 0;           // "Samples": the multisample kind
  };

  // Sizes offered besides the desktop's own: any of at least this width and height, of any shape.
  static constexpr unsigned MinimumWidth = 800;
  static constexpr unsigned MinimumHeight = 600;

  DeviceEnumerator(vyrDialog& dialog, vyrINI& settings, DisplaySystemFactory factory,
                   const Controls& controls);
  ~DeviceEnumerator();

  // Makes the graphics interface; false when there is none.
  bool CreateDirect3D();
  bool HasDirect3D() const { return system_ != nullptr; }

  void FillAdapters();
  void FillDeviceTypes(int adapter);
  void FillFormats(int adapter, int deviceType, bool fullScreen);
  // The desktop's size first, then every other size of at least 800 x 600.
  void FillResolutions(int adapter, int deviceType, int formatRow);
  // Whether any mode was found; selects the saved "AAIndex".
  bool FillAntiAliasing(int adapter, int deviceType, int formatRow, bool fullScreen);
  void FillFilters(int combo);
  void ReportCaps(int adapter, int deviceType);

  bool MeetsRequirements() const { return meetsRequirements_; }
  bool SupportsPureDevice() const { return supportsPureDevice_; }
  std::optional<AntiAliasingEntry> GetAntiAliasingEntry(int position) const;
  static std::optional<FormatRow> Row(int row);
  static platform::gpu::Format FormatOf(int row);
  static platform::gpu::Format BackBufferOf(int row);

  // 5 for DXT5 down to 2 for DXT2, 1 when only DXT1 is taken, 0 for none.
  int BestCompressedFormat(int adapter, int deviceType, int formatRow);
  // Makes a device of the choice in a small window and releases it; the interface is made anew
  // afterwards.
  HRESULT TestDevice(int adapter, int deviceType, int formatRow, int mode, bool fullScreen, bool antiAlias,
                     int antiAliasPosition);

 private:
  void AddCombo(int id, int data, const std::string& text);

  vyrDialog& dialog_;
  vyrINI& settings_;
  DisplaySystemFactory factory_;
  Controls controls_;
  std::unique_ptr<DisplaySystem> system_;
  std::vector<AntiAliasingEntry> antiAliasing_;
  bool meetsRequirements_ = false;
  bool supportsPureDevice_ = false;
};
