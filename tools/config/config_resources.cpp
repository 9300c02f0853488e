// The layout of vyrConfig's dialog in dialog units of its 10-point font, and its icon: display
// choices on the left, sound (with the two volume sliders) and network on the right, the buttons
// along the bottom.
#include "tools/config/config_resources.h"

#include <cmath>

namespace config {

namespace {

using platform::dialog::ControlKind;
using platform::dialog::DefaultButton;
using platform::dialog::Disabled;
using platform::dialog::Hidden;
using platform::dialog::NoId;
using platform::dialog::StyleNone;

// Returns a fresh template holding only the starting layout. Combo boxes begin empty and sliders
// without a range, because ConfigTool::Start fills them and restores the saved choices once the
// dialog has been created from it.
platform::dialog::DialogTemplate ConfigDialog() {
  using K = ControlKind;
  platform::dialog::DialogTemplate d;
  d.caption = "Quillbrook VYR Configuration Utility";
  d.fontName = "Verdana";
  d.pointSize = 10;
  d.width = 330;
  d.height = 148;
  // Each row gives id, kind, text, x, y, width, height and style. Controls that ConfigTool reads
  // or changes need their own id, while fixed labels and group boxes share NoId. Hidden and
  // Disabled are only starting states: Start shows or hides TestButton from the "Test" setting,
  // and UpdateLaunchAndPure enables PureDeviceCheck when the device supports it. Keep right edges
  // within the width of 330: Launch ends at 294 + 32 = 326, level with the Sound box at 200 + 126.
  d.controls = {
      {NoId, K::GroupBox, "Display", 3, 0, 193, 144, StyleNone, {}},
      {NoId, K::GroupBox, "Sound", 200, 0, 126, 92, StyleNone, {}},
      {NoId, K::GroupBox, "Network", 200, 93, 126, 29, StyleNone, {}},

      {LaunchButton, K::Button, "Launch", 294, 133, 32, 11, DefaultButton, {}},
      {ExitButton, K::Button, "Exit", 260, 133, 32, 11, StyleNone, {}},
      {NoticeText, K::Static, "Detecting DirectX Version, Please Wait...", 68, 99, 126, 17, StyleNone, {}},
      {TestButton, K::Button, "Test", 226, 133, 32, 11, Hidden, {}},

      {FullScreenCheck, K::CheckBox, "Full Screen", 8, 78, 50, 8, StyleNone, {}},
      {ShowFpsCheck, K::CheckBox, "Show FPS", 8, 88, 50, 8, StyleNone, {}},
      {NoId, K::Static, "Adapter:", 13, 11, 33, 8, StyleNone, {}},
      {AdapterCombo, K::ComboBox, "", 49, 8, 143, 148, StyleNone, {}},
      {DeviceLabel, K::Static, "Device:", 13, 24, 33, 8, StyleNone, {}},
      {DeviceCombo, K::ComboBox, "", 49, 22, 143, 134, StyleNone, {}},
      {NoId, K::Static, "Resolution:", 10, 38, 37, 8, StyleNone, {}},
      {ResolutionCombo, K::ComboBox, "", 49, 36, 83, 120, StyleNone, {}},
      {FormatCombo, K::ComboBox, "", 134, 36, 58, 134, StyleNone, {}},
      {FilterLabel, K::Static, "Texture Filter:", 8, 52, 50, 8, StyleNone, {}},
      {FilterCombo, K::ComboBox, "", 59, 50, 133, 45, StyleNone, {}},
      {AntiAliasCheck, K::CheckBox, "Anti-Alias:", 8, 66, 44, 8, StyleNone, {}},
      {AntiAliasCombo, K::ComboBox, "", 59, 64, 133, 61, StyleNone, {}},
      {PureDeviceCheck, K::CheckBox, "Pure Device", 8, 97, 55, 10, Disabled, {}},
      {VSyncCheck, K::CheckBox, "Enable VSync", 8, 108, 56, 8, StyleNone, {}},
      {KeepAspectCheck, K::CheckBox, "Keep Aspect", 68, 78, 60, 8, StyleNone, {}},
      {NoId, K::Static, "Max FPS:", 68, 89, 32, 8, StyleNone, {}},
      {MaxFpsCombo, K::ComboBox, "", 101, 87, 50, 80, StyleNone, {}},
      {CapsList, K::ListBox, "", 293, 19, 22, 9, Hidden, {}},

      {SoundEffectsCheck, K::CheckBox, "Sound Effects", 206, 10, 87, 8, StyleNone, {}},
      {MusicCheck, K::CheckBox, "Music", 206, 19, 87, 8, StyleNone, {}},
      {HardwareMixingCheck, K::CheckBox, "Hardware Mixing", 206, 28, 65, 8, StyleNone, {}},
      {EaxCheck, K::CheckBox, "Enable Creative EAX\u2122", 206, 38, 99, 8, Disabled, {}},
      {NoId, K::Static, "Max Buffers:", 206, 52, 54, 8, StyleNone, {}},
      {ChannelsSlider, K::Slider, "", 261, 53, 58, 9, StyleNone, {}},
      {NoId, K::Static, "SFX Volume:", 206, 64, 54, 8, StyleNone, {}},
      {SoundVolumeSlider, K::Slider, "", 261, 65, 58, 9, StyleNone, {}},
      {NoId, K::Static, "Music Volume:", 206, 76, 54, 8, StyleNone, {}},
      {MusicVolumeSlider, K::Slider, "", 261, 77, 58, 9, StyleNone, {}},

      {NoId, K::Static, "Net speed:", 206, 105, 37, 8, StyleNone, {}},
      {NetSpeedCombo, K::ComboBox, "", 243, 103, 80, 59, StyleNone, {}},
  };
  return d;
}

// A small rotor-and-body mark on a transparent ground.
platform::dialog::IconImage ConfigIcon(int size) {
  platform::dialog::IconImage icon{size, size,
                                   std::vector<std::uint32_t>(static_cast<std::size_t>(size * size))};
  // The middle lies between pixels for an even size (15.5 for 32), so the shapes come out
  // symmetric left to right.
  const double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Offsets are fractions of the icon's size, about -0.48 to 0.48 at 32, so the shapes scale
      // with it; negative dy is above the middle.
      const double dx = (x - c) / size, dy = (y - c) / size;
      std::uint32_t pixel = 0;
      // At 32 pixels this covers rows 6 and 7, columns 2 to 29.
      if (std::abs(dy + 0.28) < 0.04 && std::abs(dx) < 0.45) pixel = 0xFF303030;        // rotor
      // An ellipse with half-axes 0.3 and about 0.22, centred 0.08 below the middle; at 32 pixels
      // it fills rows 11 to 25.
      if (dx * dx / 0.09 + (dy - 0.08) * (dy - 0.08) / 0.05 < 1.0) pixel = 0xFF2E6B3A;  // body
      // Tested last so that it paints over the top of the body, joining it to the rotor: columns
      // 15 and 16, rows 7 to 12 at size 32. At size 16 the nearest columns are 0.031 off centre,
      // so no mast appears.
      if (std::abs(dx) < 0.03 && dy > -0.28 && dy < -0.1) pixel = 0xFF303030;           // mast
      icon.argb[static_cast<std::size_t>(y * size + x)] = pixel;
    }
  }
  return icon;
}

}  // namespace

// Built on the first call and shared afterwards. ConfigTool::Start hands its address to the
// dialog, which the static lifetime keeps valid while the dialog is open.
const platform::dialog::Resources& Resources() {
  static const platform::dialog::Resources resources = [] {
    platform::dialog::Resources r;
    r.AddDialog(DialogId, ConfigDialog());
    // The dialog procedure asks for this id for both of the window's icons, so this one image
    // serves both.
    r.AddIcon(IconId, ConfigIcon(32));
    return r;
  }();
  return resources;
}

}  // namespace config
