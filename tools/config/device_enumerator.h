// DeviceEnumerator: fills the configuration dialog's display lists with what the machine's graphics
// offers (adapters, device types, colour formats, resolutions, anti-aliasing modes, filters), writes
// the capability report, finds the best compressed texture format and tries a device for real.
// Every list item carries the value the tool later writes to the settings file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

  // One item of the resolution list: the size, and the index of the display mode the game is to
  // take ("Resolution"; -1, the last mode, for a window size the adapter lists no mode of).
  struct ResolutionEntry {
    int mode = -1;
    unsigned width = 0, height = 0, refreshRate = 0;
  };

  struct AntiAliasingEntry {
    std::int32_t quality = 0;           // "Quality1"
    std::int32_t backBufferLevels = 0;  // "Quality2"
    std::int32_t samples = 0;           // "Samples": the multisample kind
  };

  // Sizes offered besides the desktop's own: any of at least this width and height, of any shape.
  static constexpr unsigned MinimumWidth = 800;
  static constexpr unsigned MinimumHeight = 600;
  // The window sizes offered besides the adapter's modes, where they fit the desktop.
  static constexpr std::pair<unsigned, unsigned> WindowSizes[] = {
      {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},  {1280, 800},  {1280, 960},
      {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050},
      {1920, 1080}, {1920, 1200}, {2560, 1440}, {2560, 1600}, {3840, 2160}};

  DeviceEnumerator(vyrDialog& dialog, vyrINI& settings, DisplaySystemFactory factory,
                   const Controls& controls);
  ~DeviceEnumerator();

  // Makes the graphics interface; false when there is none.
  bool CreateDirect3D();
  bool HasDirect3D() const { return system_ != nullptr; }

  void FillAdapters();
  void FillDeviceTypes(int adapter);
  void FillFormats(int adapter, int deviceType, bool fullScreen);
  // Smallest first. Full screen: the adapter's modes in the row's format of at least 800 x 600, and
  // the desktop's size. A window: those sizes and the usual window sizes, each once, as far as they
  // fit the desktop. Item data is the position in the list's table (GetResolutionEntry).
  void FillResolutions(int adapter, int deviceType, int formatRow, bool fullScreen);
  std::optional<ResolutionEntry> GetResolutionEntry(int position) const;
  // The list position of the desktop's size (at its own refresh rate where listed), else 0; -1 for
  // an empty list.
  int DesktopResolutionPosition() const;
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
  std::vector<ResolutionEntry> resolutions_;
  platform::gpu::DisplayMode desktop_;
  bool haveDesktop_ = false;
  bool meetsRequirements_ = false;
  bool supportsPureDevice_ = false;
};
