// vyrConfig's dialog logic: start-up from the settings file, the reactions to the controls, saving
// every key the game reads, and Launch, which saves and starts the program named by "EXE".
#pragma once

#include <memory>
#include <string>

#include "engine/core/ini.h"
#include "platform/dialog/vyr_dialog.h"
#include "tools/config/device_enumerator.h"

class ConfigTool {
 public:
  static constexpr const char* NoticeLine =
      "Choose your settings, then Launch saves them and starts the game.";
  static constexpr const char* SettingsSection = "VYR";
  static constexpr const char* SaveFailedMessage =
      "The settings could not be written to \"%s\". Check that the file and its folder can be written, "
      "then try again.";
  static constexpr const char* SaveFailedCaption = "Settings Not Saved";
  static constexpr const char* StartFailedMessage = "\"%s\" could not be started.";
  static constexpr const char* StartFailedCaption = "Launch Failed";
  static constexpr const char* AdapterGoneMessage =
      "The display adapter chosen before (number %d) is not connected now. The first adapter, \"%s\", is "
      "chosen instead; Launch saves it.";
  static constexpr const char* AdapterGoneCaption = "Display Adapter Not Found";
  // The frame-rate caps offered besides the one the settings hold; 0 is no cap.
  static constexpr int FrameRateCaps[] = {0, 30, 60, 75, 120, 144, 240};

  // `settingsPath` is kept by the tool; `factory` makes the graphics interface.
  ConfigTool(std::string settingsPath, DisplaySystemFactory factory);
  ~ConfigTool();

  // Creates the dialog, fills it from the machine and the settings and shows it; false after a
  // start-up failure (already shown to the user).
  bool Start();
  // Start and the message loop; the program's exit code.
  int Run();

  vyrDialog& Dialog() { return dialog_; }
  DeviceEnumerator* Enumerator() { return enumerator_.get(); }
  bool LaunchAllowed() const { return launchAllowed_; }
  // Writes every key; false when the settings file could not be written.
  bool SaveSettings();

 private:
  bool Procedure(const platform::dialog::DialogEvent& event);
  void RefreshAntiAliasing();
  void UpdateLaunchAndPure();
  void Launch();
  void Exit();
  void TestDevice();
  void OnFullScreen();
  void OnAdapter();
  void OnDevice();
  void OnFormat();
  void RestoreDisplayChoices();
  // Refills the resolutions for the chosen adapter, device, format and full-screen state and selects
  // the item of the size `keep` names ("1280x1024", any refresh rate), else the desktop's size.
  void RefillResolutions(const std::string& keep);
  std::string SelectedSize() const;
  void FillFrameRateCaps(int chosen);
  int Selected(int combo) const;
  void ReportSaveFailure();

  std::string settingsPath_;
  DisplaySystemFactory factory_;
  vyrINI settings_;
  vyrDialog dialog_;
  std::unique_ptr<DeviceEnumerator> enumerator_;
  bool launchAllowed_ = true;
  std::string startNotice_;  // shown when the dialog is up
};

// The program that "EXE" names, as it is started: a bare name is looked for in the working folder
// first, as the game sits beside the tool, then on the search path.
std::string ResolveProgram(const std::string& name);
