// vyrConfig's dialog: control ids, the template and the window icon.
#pragma once

#include "platform/dialog/dialog_template.h"

namespace config {

// Fixes the numbers that tie the dialog template to the code that handles its controls, and gives
// access to the built resources.
inline constexpr int DialogId = 9;
inline constexpr int IconId = 132;

// Values must stay distinct, since the dialog procedure picks its action by them. Gaps in the
// numbering do no harm.
enum ControlId : int {
  LaunchButton = 1000,
  ExitButton = 1001,
  FullScreenCheck = 1002,
  AntiAliasCheck = 1003,
  ShowFpsCheck = 1004,
  AdapterCombo = 1005,
  NoticeText = 1006,
  DeviceCombo = 1007,
  DeviceLabel = 1008,
  ResolutionCombo = 1009,
  AntiAliasCombo = 1010,
  FilterLabel = 1011,
  CapsList = 1016,
  FormatCombo = 1017,
  TestButton = 1018,
  PureDeviceCheck = 1019,
  FilterCombo = 1020,
  VSyncCheck = 1021,
  SoundVolumeSlider = 1024,
  MusicVolumeSlider = 1026,
  MusicCheck = 1027,
  HardwareMixingCheck = 1028,
  EaxCheck = 1029,
  NetSpeedCombo = 1030,
  ChannelsSlider = 1031,
  SoundEffectsCheck = 1032,
  KeepAspectCheck = 1033,
  MaxFpsCombo = 1034,
};

const platform::dialog::Resources& Resources();

}  // namespace config
