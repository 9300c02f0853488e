// The configuration dialog: start-up, the dialog procedure, saving and launching.
#include "tools/config/config_tool.h"

#include <cstdio>

#include "platform/dialog/application.h"
#include "platform/dialog/message_box.h"
#include "platform/system/process.h"
#include "tools/config/config_resources.h"

using platform::dialog::DialogEvent;
using platform::dialog::DialogMessage;
using platform::dialog::MessageAnswer;
using platform::dialog::MessageButtons;
using platform::dialog::MessageIcon;
using platform::dialog::Notification;
using namespace config;

namespace {

// Runs the settings dialog from creation to the saved file. Run calls Start, which creates the
// window, opens the settings, makes the device enumerator and restores the earlier choices, and
// then waits for the window to close. Procedure receives the events and passes them to the
// handlers. The display lists depend on each other in the order adapter, device, format, so a
// change there refills lists further down from the current selections. Launch and Exit both store
// the choices through SaveSettings and keep the dialog open if that fails.
constexpr const char* NetSpeeds[] = {"56k Modem (5kbps)", "ISDN (15kbps)", "DSL (144Kbps)",
                                     "T1 (1.5Mbps)",      "Cable (5Mbps)", "T3+ (35Mbps)"};

// The default button is counted from zero. Only Exit uses the returned answer.
MessageAnswer Tell(vyrDialog& dialog, const std::string& text, const char* caption, MessageIcon icon,
                   MessageButtons buttons = MessageButtons::Ok, int defaultButton = 0) {
  return platform::dialog::ShowMessageBox(dialog.Window(), {text, caption, icon, buttons, defaultButton});
}

// The format may take one string argument and no other. Results longer than 1023 characters are
// cut off.
std::string Format(const char* format, const std::string& argument) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, format, argument.c_str());
  return buffer;
}

}  // namespace

std::string ResolveProgram(const std::string& name) {
  if (name.find('/') == std::string::npos && platform::IsExecutableFile(name)) return "./" + name;
  return name;
}

ConfigTool::ConfigTool(std::string settingsPath, DisplaySystemFactory factory)
    : settingsPath_(std::move(settingsPath)), factory_(factory) {}

ConfigTool::~ConfigTool() {
  // The handler installed by Start captures this object, so it is replaced by an empty one before
  // the object goes away.
  platform::dialog::HandleTerminationSignals({});
}

bool ConfigTool::Start() {
  if (!dialog_.Create([this](platform::dialog::DialogWindow*, const DialogEvent& e) { return Procedure(e); },
                      &config::Resources(), DialogId, nullptr, 0)) {
    Tell(dialog_, "There was an error creating the Dialog. We're sorry but this is a fatal error.", "Error",
         MessageIcon::Error);
    return false;
  }
  dialog_.SetItemText(NoticeText, NoticeLine);

  settings_.SetFile(settingsPath_.c_str());
  enumerator_ = std::make_unique<DeviceEnumerator>(
      dialog_, settings_, factory_,
      DeviceEnumerator::Controls{AdapterCombo, DeviceCombo, FormatCombo, ResolutionCombo, AntiAliasCombo,
                                 CapsList, TestButton});
  if (!enumerator_->CreateDirect3D()) {
    Tell(dialog_, "Failed to create a Direct3D Interface. Please try again later.", "Major Error",
         MessageIcon::Error);
    dialog_.Destroy();
    return false;
  }

  for (const char* speed : NetSpeeds) dialog_.AddComboItem(NetSpeedCombo, 0, "%s", speed);
  dialog_.SetSliderRange(MusicVolumeSlider, 0, 100);
  dialog_.SetSliderRange(SoundVolumeSlider, 0, 100);
  dialog_.SetSliderRange(ChannelsSlider, 10, 64);
  for (int slider : {MusicVolumeSlider, SoundVolumeSlider, ChannelsSlider})
    dialog_.SetSliderTicks(slider, 10);

  dialog_.ShowControl(TestButton, settings_.ReadBool(SettingsSection, "Test", true));
  dialog_.SetChecked(FullScreenCheck, settings_.ReadBool(SettingsSection, "FullScreen", true));

  enumerator_->FillFilters(FilterCombo);
  RestoreDisplayChoices();
  dialog_.SetComboSelection(FilterCombo, settings_.ReadInt(SettingsSection, "FiltIndex", 2));
  dialog_.SetChecked(ShowFpsCheck, settings_.ReadBool(SettingsSection, "ShowFPS", false));
  dialog_.SetChecked(PureDeviceCheck, settings_.ReadBool(SettingsSection, "HasPure", false));
  dialog_.SetChecked(AntiAliasCheck, settings_.ReadBool(SettingsSection, "UseAA", false));
  dialog_.SetChecked(VSyncCheck, settings_.ReadBool(SettingsSection, "VSync", false));
  dialog_.SetChecked(HardwareMixingCheck, settings_.ReadBool(SettingsSection, "HWSound", false));
  dialog_.SetChecked(MusicCheck, settings_.ReadBool(SettingsSection, "Music", true));
  dialog_.SetChecked(SoundEffectsCheck, settings_.ReadBool(SettingsSection, "Sound", true));
  dialog_.SetComboSelection(NetSpeedCombo, settings_.ReadInt(SettingsSection, "Connection", 0));
  dialog_.SetSliderPosition(MusicVolumeSlider, settings_.ReadInt(SettingsSection, "MVol", 75));
  dialog_.SetSliderPosition(SoundVolumeSlider, settings_.ReadInt(SettingsSection, "SVol", 100));
  dialog_.SetSliderPosition(ChannelsSlider, settings_.ReadInt(SettingsSection, "Channels", 32));
  dialog_.SetChecked(KeepAspectCheck, settings_.ReadBool(SettingsSection, "KeepAspect", true));
  FillFrameRateCaps(settings_.ReadInt(SettingsSection, "MaxFPS", 0));

  RefreshAntiAliasing();
  // SIGTERM and Ctrl+C end the tool as its close box does.
  platform::dialog::HandleTerminationSignals([this] { dialog_.Destroy(); });
  dialog_.Show(5);
  // Said once the dialog is up, so that the user sees the choice it speaks of.
  if (!startNotice_.empty()) Tell(dialog_, startNotice_, AdapterGoneCaption, MessageIcon::Information);
  return true;
}

// The previous choices, each list filled for its parent's restored choice before its own is
// selected, so the adapter, device, format and mode saved next all come from one adapter's lists.
// A saved adapter that is no longer there gives way to the first one, with the first of its
// devices and formats and the desktop's size: the other saved positions belonged to the lost one.
void ConfigTool::RestoreDisplayChoices() {
  const bool fullScreen = dialog_.IsChecked(FullScreenCheck);
  enumerator_->FillAdapters();
  const int savedAdapter = settings_.ReadInt(SettingsSection, "AdapIndex", 0);
  const int adapters = dialog_.GetComboCount(AdapterCombo);
  const bool adapterGone = adapters > 0 && (savedAdapter < 0 || savedAdapter >= adapters);
  auto saved = [this, adapterGone](const char* key, int fallback) {
    return adapterGone ? fallback : settings_.ReadInt(SettingsSection, key, fallback);
  };
  dialog_.SetComboSelection(AdapterCombo, adapterGone ? 0 : savedAdapter);
  enumerator_->FillDeviceTypes(Selected(AdapterCombo));
  dialog_.SetComboSelection(DeviceCombo, saved("DevIndex", 0));
  enumerator_->FillFormats(Selected(AdapterCombo), Selected(DeviceCombo), fullScreen);
  dialog_.SetComboSelection(FormatCombo, saved("FormIndex", 0));
  enumerator_->FillResolutions(Selected(AdapterCombo), Selected(DeviceCombo), Selected(FormatCombo),
                               fullScreen);
  const int resolution = saved("ResIndex", -1);
  dialog_.SetComboSelection(ResolutionCombo,
                            resolution < 0 ? enumerator_->DesktopResolutionPosition() : resolution);
  enumerator_->ReportCaps(Selected(AdapterCombo), Selected(DeviceCombo));
  UpdateLaunchAndPure();
  if (adapterGone) {
    char text[512];
    std::snprintf(text, sizeof text, AdapterGoneMessage, savedAdapter,
                  dialog_.GetComboItemText(AdapterCombo, 0).c_str());
    startNotice_ = text;
  }
}

void ConfigTool::RefillResolutions(const std::string& keep) {
  enumerator_->FillResolutions(Selected(AdapterCombo), Selected(DeviceCombo), Selected(FormatCombo),
                               dialog_.IsChecked(FullScreenCheck));
  int match = -1;
  for (int i = 0; i < dialog_.GetComboCount(ResolutionCombo) && match < 0 && !keep.empty(); ++i) {
    const std::string text = dialog_.GetComboItemText(ResolutionCombo, i);
    if (text == keep || text.starts_with(keep + "@")) match = i;
  }
  dialog_.SetComboSelection(ResolutionCombo, match >= 0 ? match : enumerator_->DesktopResolutionPosition());
}

// The chosen size without its refresh rate, "" when none is chosen.
std::string ConfigTool::SelectedSize() const {
  const auto entry = enumerator_->GetResolutionEntry(Selected(ResolutionCombo));
  if (!entry) return {};
  return std::to_string(entry->width) + "x" + std::to_string(entry->height);
}

// The offered caps, with the one the settings hold added where it is not among them.
void ConfigTool::FillFrameRateCaps(int chosen) {
  // A negative value in the settings is treated as 0, which means no cap.
  if (chosen < 0) chosen = 0;
  dialog_.ClearCombo(MaxFpsCombo);
  bool listed = false;
  for (const int cap : FrameRateCaps) {
    // Puts an unlisted value before the first larger cap. If 30 is followed by 60, a stored 45
    // lands between them. This relies on the caps rising, apart from the 0 entry, which never
    // satisfies the test.
    if (!listed && chosen != 0 && chosen < cap) {
      dialog_.AddComboItem(MaxFpsCombo, chosen, "%d", chosen);
      listed = true;
    }
    if (cap == 0) {
      dialog_.AddComboItem(MaxFpsCombo, 0, "No Cap");
    } else {
      dialog_.AddComboItem(MaxFpsCombo, cap, "%d", cap);
    }
    // An exact match counts as listed, so the stored value is not added a second time.
    listed = listed || cap == chosen;
  }
  // Reached when the stored value is larger than the caps on offer, so it goes to the end.
  if (!listed) dialog_.AddComboItem(MaxFpsCombo, chosen, "%d", chosen);
  // The selection is found by value once the list is complete, since an inserted entry shifts the
  // positions after it.
  for (int i = 0; i < dialog_.GetComboCount(MaxFpsCombo); ++i) {
    if (dialog_.GetComboData(MaxFpsCombo, i) == chosen) dialog_.SetComboSelection(MaxFpsCombo, i);
  }
}

// Waits only if Start succeeded, and returns 0 in either case. The window is destroyed before the
// enumerator that served it.
int ConfigTool::Run() {
  if (Start()) platform::dialog::RunUntilClosed(dialog_.Window());
  dialog_.Destroy();
  enumerator_.reset();
  return 0;
}

// Gives the data value stored with the selected item, not its position. SaveSettings takes a
// negative result to mean that nothing is selected.
int ConfigTool::Selected(int combo) const {
  return dialog_.GetComboData(combo, -1);
}

// Returns true for events it has dealt with. The listed controls answer true even for
// notifications they ignore, and other controls answer false.
bool ConfigTool::Procedure(const DialogEvent& event) {
  switch (event.message) {
    case DialogMessage::Close:
      // The close box ends the tool without saving.
      dialog_.Destroy();
      return true;
    case DialogMessage::Init:
      dialog_.SetIcons(dialog_.Window(), IconId, IconId);
      return true;
    // Only commands go on to the switch over control ids below.
    case DialogMessage::Command:
      break;
  }
  const bool clicked = event.notification == Notification::Clicked;
  const bool selected = event.notification == Notification::SelectionChanged;
  switch (event.controlId) {
    case LaunchButton:
      if (clicked) Launch();
      return true;
    case ExitButton:
      if (clicked) Exit();
      return true;
    case FullScreenCheck:
      if (clicked) OnFullScreen();
      return true;
    case TestButton:
      if (clicked) TestDevice();
      return true;
    case AdapterCombo:
      if (selected) OnAdapter();
      return true;
    case DeviceCombo:
      if (selected) OnDevice();
      return true;
    case FormatCombo:
      if (selected) OnFormat();
      return true;
    case ResolutionCombo:
      if (selected) RefreshAntiAliasing();
      return true;
    default:
      return false;
  }
}

void ConfigTool::RefreshAntiAliasing() {
  // The result tells whether this combination offers any mode. If not, both controls are disabled
  // but the box keeps its tick, which is why TestDevice and SaveSettings check that it is enabled
  // as well.
  const bool found = enumerator_->FillAntiAliasing(Selected(AdapterCombo), Selected(DeviceCombo),
                                                   Selected(FormatCombo), dialog_.IsChecked(FullScreenCheck));
  dialog_.EnableControl(AntiAliasCheck, found);
  dialog_.EnableControl(AntiAliasCombo, found);
}

// Launch follows the device last reported: off for one that lacks a required feature, on again
// when the user goes back to one that has them all.
void ConfigTool::UpdateLaunchAndPure() {
  // Reads the result of the latest ReportCaps call, so callers that change the device must report
  // it first.
  launchAllowed_ = enumerator_->MeetsRequirements();
  dialog_.EnableControl(LaunchButton, launchAllowed_);
  dialog_.EnableControl(PureDeviceCheck, enumerator_->SupportsPureDevice());
}

// The resolutions change with the full-screen state (a window is offered other sizes), so they
// are refilled too, keeping the chosen size where the new list has it.
void ConfigTool::OnFullScreen() {
  const std::string size = SelectedSize();
  enumerator_->FillDeviceTypes(Selected(AdapterCombo));
  dialog_.SetComboSelection(DeviceCombo, 0);
  enumerator_->FillFormats(Selected(AdapterCombo), Selected(DeviceCombo), dialog_.IsChecked(FullScreenCheck));
  dialog_.SetComboSelection(FormatCombo, 0);
  RefillResolutions(size);
  enumerator_->ReportCaps(Selected(AdapterCombo), Selected(DeviceCombo));
  UpdateLaunchAndPure();
  RefreshAntiAliasing();
}

void ConfigTool::OnAdapter() {
  enumerator_->FillDeviceTypes(Selected(AdapterCombo));
  dialog_.SetComboSelection(DeviceCombo, 0);
  // The first device of the new adapter is now selected, and OnDevice rebuilds what depends on it.
  OnDevice();
}

// A new device's lists start at the first format and the desktop's size.
void ConfigTool::OnDevice() {
  enumerator_->FillFormats(Selected(AdapterCombo), Selected(DeviceCombo), dialog_.IsChecked(FullScreenCheck));
  dialog_.SetComboSelection(FormatCombo, 0);
  RefillResolutions({});
  enumerator_->ReportCaps(Selected(AdapterCombo), Selected(DeviceCombo));
  RefreshAntiAliasing();
  UpdateLaunchAndPure();
}

// A new format keeps the chosen size where the new format has it.
void ConfigTool::OnFormat() {
  const std::string previous =
      dialog_.GetComboItemText(ResolutionCombo, dialog_.GetComboSelection(ResolutionCombo));
  enumerator_->FillResolutions(Selected(AdapterCombo), Selected(DeviceCombo), Selected(FormatCombo),
                               dialog_.IsChecked(FullScreenCheck));
  const int count = dialog_.GetComboCount(ResolutionCombo);
  int match = -1;
  for (int k = 0; k < count && match < 0; ++k) {
    const int i = (k + 1) % count;  // from the second item, then the first
    if (dialog_.GetComboItemText(ResolutionCombo, i).starts_with(previous)) match = i;
  }
  dialog_.SetComboSelection(ResolutionCombo, match);
  RefreshAntiAliasing();
  UpdateLaunchAndPure();
}

void ConfigTool::TestDevice() {
  dialog_.EnableControl(TestButton, false);
  const bool antiAlias = dialog_.IsChecked(AntiAliasCheck) && dialog_.IsControlEnabled(AntiAliasCheck);
  const auto resolution = enumerator_->GetResolutionEntry(Selected(ResolutionCombo));
  const HRESULT result =
      enumerator_->TestDevice(Selected(AdapterCombo), Selected(DeviceCombo), Selected(FormatCombo),
                              resolution ? resolution->mode : -1, dialog_.IsChecked(FullScreenCheck),
                              antiAlias, dialog_.GetComboData(AntiAliasCombo, -1));
  if (Failed(result)) {
    Tell(dialog_, "Failed to create a device. Check the settings and try again.", "Test Device Failed!.",
         MessageIcon::None);
  } else {
    Tell(dialog_, "Successfully created and released the device.", "Test Device Success.", MessageIcon::None);
  }
  dialog_.EnableControl(TestButton, true);
}

void ConfigTool::ReportSaveFailure() {
  Tell(dialog_, Format(SaveFailedMessage, settingsPath_), SaveFailedCaption, MessageIcon::Error);
}

// Nothing is started and the dialog stays when the settings could not be written or the program
// cannot be started, so the user can put it right.
void ConfigTool::Launch() {
  // Saving comes first, so a program is only started once the chosen settings are in the file.
  if (!SaveSettings()) {
    ReportSaveFailure();
    return;
  }
  char exe[256];
  // The program comes from the settings file, and a missing entry reads as empty. The buffer holds
  // at most 255 characters and the terminator.
  settings_.ReadText(exe, sizeof exe, SettingsSection, "EXE", "");
  // With no program configured there is nothing to start, so the user gets a confirmation and the
  // dialog closes as after a successful start.
  if (exe[0] == '\0') {
    Tell(dialog_,
         "Your product has been successfully configured. You may now run your product\nusing your selected "
         "options. If you run into problems you can always re-run this program and change the options\nuntil "
         "it "
         "runs properly. Thank you!",
         "Configuration Successful", MessageIcon::Information);
  } else if (!platform::StartProcess(ResolveProgram(exe), {}, ".")) {  // directly, never through a shell
    Tell(dialog_, Format(StartFailedMessage, exe), StartFailedCaption, MessageIcon::Error);
    return;
  }
  dialog_.Destroy();
}

void ConfigTool::Exit() {
  // The 2 makes Cancel the default, counting Yes, No, Cancel from zero, so confirming by habit
  // neither saves nor closes.
  switch (
      Tell(dialog_, "Save changes?", "Changes...", MessageIcon::Question, MessageButtons::YesNoCancel, 2)) {
    case MessageAnswer::Yes:
      if (!SaveSettings()) {
        ReportSaveFailure();
        // The dialog stays open, so the choices are not lost when the write fails.
        break;
      }
      dialog_.Destroy();
      break;
    case MessageAnswer::No:
      dialog_.Destroy();
      break;
    // Cancel and any other answer return to the dialog with nothing changed.
    default:
      break;
  }
}

// Keys that come from a list's selected item are written only when the list has a selection; they
// keep their old values otherwise, as the anti-aliasing keys do without an entry.
bool ConfigTool::SaveSettings() {
  const char* s = SettingsSection;
  auto checked = [this](int id) { return dialog_.IsChecked(id) ? 1 : 0; };
  // The keys are gathered and written in one replacement of the file: an interrupted save leaves the
  // old settings or the new ones, never a mix.
  std::vector<vyrINI::Setting> settings;
  auto write = [s, &settings](const char* key, int value) {
    settings.push_back(vyrINI::IntSetting(s, key, value));
  };
  write("MVol", dialog_.GetSliderPosition(MusicVolumeSlider));
  write("SVol", dialog_.GetSliderPosition(SoundVolumeSlider));
  write("Channels", dialog_.GetSliderPosition(ChannelsSlider));

  const int adapter = Selected(AdapterCombo);
  const int device = Selected(DeviceCombo);
  const int formatRow = Selected(FormatCombo);
  if (adapter >= 0) write("Adapter", adapter);
  if (device >= 0) write("Device", device);
  if (DeviceEnumerator::Row(formatRow)) {
    write("Format", static_cast<int>(DeviceEnumerator::FormatOf(formatRow)));
    write("BackBuffer", static_cast<int>(DeviceEnumerator::BackBufferOf(formatRow)));
  }

  write("UseAA", dialog_.IsChecked(AntiAliasCheck) && dialog_.IsControlEnabled(AntiAliasCheck));
  write("VSync", checked(VSyncCheck));
  write("Music", checked(MusicCheck));
  write("Sound", checked(SoundEffectsCheck));
  write("HWSound", checked(HardwareMixingCheck));

  const int aaPosition = dialog_.GetComboSelection(AntiAliasCombo);
  const auto entry = enumerator_->GetAntiAliasingEntry(dialog_.GetComboData(AntiAliasCombo, -1));
  if (entry && entry->samples > 0) {
    write("Samples", entry->samples);
    write("Quality1", entry->quality);
    write("Quality2", entry->backBufferLevels);
    write("AAIndex", aaPosition);
  }

  write("FullScreen", checked(FullScreenCheck));
  write("ShowFPS", checked(ShowFpsCheck));

  const auto resolution = enumerator_->GetResolutionEntry(Selected(ResolutionCombo));
  if (resolution) write("Resolution", resolution->mode);
  const std::pair<const char*, int> positions[] = {{"ResIndex", ResolutionCombo},
                                                   {"FormIndex", FormatCombo},
                                                   {"DevIndex", DeviceCombo},
                                                   {"AdapIndex", AdapterCombo}};
  for (const auto& [key, combo] : positions) {
    const int position = dialog_.GetComboSelection(combo);
    if (position >= 0) write(key, position);
  }

  write("IsSetup", 1);
  write("HasPure", dialog_.IsChecked(PureDeviceCheck) && dialog_.IsControlEnabled(PureDeviceCheck));
  if (adapter >= 0 && device >= 0 && DeviceEnumerator::Row(formatRow)) {
    write("DXTN", enumerator_->BestCompressedFormat(adapter, device, formatRow));
  }
  const int filter = Selected(FilterCombo);
  if (filter >= 0) {
    write("Filter", filter);
    write("FiltIndex", dialog_.GetComboSelection(FilterCombo));
  }
  const int connection = dialog_.GetComboSelection(NetSpeedCombo);
  if (connection >= 0) write("Connection", connection);
  write("KeepAspect", checked(KeepAspectCheck));
  const int maxFps = dialog_.GetComboData(MaxFpsCombo, -1);
  if (maxFps >= 0) write("MaxFPS", maxFps);
  // The size a window opens at (a window size need not be one of the adapter's modes); a full-screen
  // choice keeps the window size saved before.
  if (resolution && !dialog_.IsChecked(FullScreenCheck)) {
    write("WindowWidth", static_cast<int>(resolution->width));
    write("WindowHeight", static_cast<int>(resolution->height));
  }
  return settings_.WriteValues(settings) != 0;
}
