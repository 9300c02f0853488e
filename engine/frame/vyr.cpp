// The application object's life: construction, the start-up phases with the run-state check, the
// configuration tool, and the ordered shutdown. The display, the frame and the scene switching are
// in display.cpp, main_loop.cpp and scene_switch.cpp.
#include "engine/frame/vyr.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>

#include "engine/core/errors.h"
#include "engine/frame/instance_lock.h"
#include "engine/graphics/fader.h"
#include "engine/graphics/text.h"
#include "platform/gpu/device.h"
#include "platform/gpu/gpu.h"
#include "platform/system/process.h"
#include "platform/system/write_access.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace {

constexpr const char* MakerWebAddress = VYR_MAKER_WEB_ADDRESS;
// The section that RunStateCheck reads "IsSetup" from and Release writes it to; both must use the
// same name, or a run's outcome never reaches the next start.
constexpr const char* SettingsSection = "VYR";
constexpr const char* ConfigurationTool = "vyrConfig";

constexpr const char* SafeModeQuestion =
    "It appears that the last time this product ran, it crashed. As a result, can be taken\n back to the "
    "setup "
    "utility so you can modify your program settings. We apologize for the inconvenience.\n\nWould you like "
    "to "
    "modify your settings now?";
constexpr const char* NoToolFirstRun =
    "We could not locate the setup utility program.\n Please locate it inside of your product's directory "
    "and run "
    "it manually.\n If you need to download a new copy of the configuration tool,\n one may be available at ";
constexpr const char* NoToolSafeMode =
    "We could not locate the setup utility program. Please located it inside of your product's directory and "
    "run "
    "it manually. If you need to download a new copy of the configuration tool, one may be available at ";
constexpr const char* NoToolEnd = ". We apologize for the inconvenience.";
constexpr const char* FilesNotWrittenCaption = "Files not saved";

// The C library generator's seed: 1 + floor(t * 32767 / 32768) with t = 3 x the milliseconds since
// the system started, modulo 2^32.
unsigned LibraryRandomSeed() {
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  const auto ms =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
  // The product is formed in 64 bits and then cut to 32, which gives the wrap modulo 2^32.
  const std::uint32_t t = static_cast<std::uint32_t>(ms * 3u);
  // Worked through: 1000 ms gives t = 3000, 3000 * 32767 / 32768 truncates to 2999, and the seed
  // is 3000. At t = 0 the seed is 1, so it is never zero. The product needs 64 bits: from t =
  // 131077, about 44 seconds, it no longer fits in 32.
  return 1u + static_cast<unsigned>((static_cast<std::uint64_t>(t) * 32767u) / 32768u);
}

// Starts a program named by the settings or the built-in name. A bare name is looked for in the
// working directory first, then on the search path; nothing goes through a shell.
bool StartProgram(const std::string& program) {
  // An empty name counts as not started, so StartConfigurationTool goes on to its built-in tool.
  if (program.empty()) return false;
  if (program.find('/') == std::string::npos) {
    const std::string local = "./" + program;
    // The error code overload reports a missing or unreadable path as false instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(local, error) && platform::StartProcess(local, {})) return true;
  }
  // Reached by a name with a slash, which is used as the path it is, and by a bare name whose
  // local file is absent or would not start.
  return platform::StartProcess(program, {});
}

}  // namespace

VYR::VYR() {
  vyrLockedData::Initialize();
  // Seeds std::rand only; RandomBetween draws from random_, which this leaves alone.
  std::srand(LibraryRandomSeed());
}

VYR::~VYR() {
  // Returns at once when a derived destructor has already run Release, because released_ is then
  // set.
  Release();
  sceneLoader_.Join();
}

std::uint32_t VYR::GetWindowId() const {
  return window_ ? window_->Id() : 0;
}

std::size_t VYR::GetProgramCount() const {
  return device_ ? device_->GetProgramCount() : 0;
}

// ---- Virtual operations: base versions ----

std::int32_t VYR::OnSceneStart() {
  return 0;
}
std::int32_t VYR::Reserved() {
  return 0;
}
// Succeeds, so an application without a start-up of its own passes the last phase of Initialize.
HRESULT VYR::InitializeGame() {
  return S_OK;
}
void VYR::OnDeviceLost(bool /*lost*/) {}
void VYR::OnConsoleCommandText(int /*id*/, const char* /*text*/) {}
void VYR::OnConsoleCommandInt(int /*id*/, int /*a*/, int /*b*/, int /*c*/) {}
void VYR::OnConsoleCommandFloat(int /*id*/, double /*a*/, double /*b*/, double /*c*/) {}
void VYR::OnConsoleCommand(int /*id*/) {}
std::intptr_t VYR::DefaultWindowMessage(std::uint32_t /*message*/, std::uintptr_t /*wParam*/,
                                        std::intptr_t /*lParam*/) {
  return 0;
}

// ---- Small services ----

float VYR::ScaleX(float x) const {
  // Scales a length and leaves out the bar offset. On a 1920 x 1080 back buffer with the shape
  // kept, the scale is 1.0546875 and 640 becomes 675, while ScreenLayout::ToPixelX adds the left
  // bar of 285 and gives 960.
  if (screenLayout_.keepAspect) return x * screenLayout_.scaleX;
  // The factor is 1 / 1280, so 640 on a 1024 pixel wide buffer becomes 512. At exactly 1280 the
  // value passes through without rounding.
  return width_ == 1280.0f ? x : x * 0.00078125f * width_;
}
float VYR::ScaleY(float y) const {
  if (screenLayout_.keepAspect) return y * screenLayout_.scaleY;
  // The factor is 1 / 1024: 512 on a buffer 768 pixels high becomes 384.
  return height_ == 1024.0f ? y : y * 0.0009765625f * height_;
}

// The flag drives the frame rate cap and the camera call the extent of 2D drawing; changing one
// without the other would leave a scene half in flight mode.
void VYR::SetFlightScene(bool flight) {
  flightScene_ = flight;
  vyrCamera::SetWide2D(flight);
}

float VYR::RandomBetween(float a, float b) {
  // Dividing by 2^32 - 1 rather than 2^32 lets the largest 32-bit draw reach 1, so b itself can
  // come out. With a = 2, b = 6 and r = 0.25 the result is 3; a may also be larger than b.
  const double r = random_.Next() * (1.0 / 4294967295.0);
  return static_cast<float>(a + r * (b - a));
}

void VYR::PrintTextureMemory() {
  // Decimal megabytes, rounded down: 1999999 prints as 1. The cast matches the %d in the format.
  Printf(0xFFFFFFB8u, "Texture Memory: %d MB", static_cast<int>(GetTextureMemory() / 1000000u));
}

void VYR::SetLoadingProgress(double percent) {
  if (!(percent >= 0.0)) percent = 0.0;  // also catches NaN
  if (percent > 100.0) percent = 100.0;
  loadingProgress_ = percent;
  // A loading step is done: where the loader takes turns with the main loop, the loading screen is
  // drawn now.
  vyrThread::LetOthersRun();
}

bool VYR::ReportDirect3D(HRESULT result) {
  return ReportResult(*this, ResultSource::Direct3D, result);
}
bool VYR::ReportDirectSound(HRESULT result) {
  return ReportResult(*this, ResultSource::DirectSound, result);
}
bool VYR::ReportDirectInput(HRESULT result) {
  return ReportResult(*this, ResultSource::DirectInput, result);
}
bool VYR::ReportDirectMusic(HRESULT result) {
  return ReportResult(*this, ResultSource::DirectMusic, result);
}
void VYR::ReportSystemError() {
  ::ReportSystemError(*this, failureError_);
}

void VYR::LogScene(const char* label, const Scene* scene) {
  ValueAddress(label, scene);
}

HRESULT VYR::CaughtFailure(const char* item, const std::exception* e) {
  Item(item);
  if (e) {
    Exception(*e);
    if (const int code = SystemErrorOf(*e); code != 0) failureError_ = code;
  }
  runState_ = RunState::Failed;
  return E_FAIL;
}

// ---- Start-up ----

HRESULT VYR::Initialize(const InitRecord& record) {
  caption_ = record.caption;
  logFile_ = record.logFile;
  settingsFile_ = record.settingsFile.empty() ? "./vyr.cfg" : record.settingsFile;
  logTitle_ = record.logTitle;
  consoleTexture_ = record.consoleTexture;
  cursorTexture_ = record.cursorTexture;

  // 1. One instance per caption: a second start asks the first to come forward and leaves without
  // touching the log or the settings.
  instanceLock_ = InstanceLock::TryAcquire(caption_);
  const bool otherInstance = !instanceLock_;
  if (otherInstance && !record.allowSecondInstance) {
    InstanceLock::AskToRaise(caption_);
    gaveWay_ = true;
    return E_FAIL;
  }

  // 2. The log; an allowed second instance writes none. A full disk or a file size limit stops the
  // log (and fails a save) instead of ending the game.
  platform::KeepRunningAtFileSizeLimit();
  vyrLog::SetFile(logFile_.c_str());
  if (!otherInstance) {
    Open(logTitle_.c_str(), true);
    std::string problems;
    if (!vyrLog::IsOpen()) problems = "the log " + logFile_ + " cannot be written (" + FailureText() + ")";
    std::string why;
    if (!platform::FolderTakesFiles(settingsFile_, &why)) {
      if (!problems.empty()) problems += ", and ";
      problems += "the settings cannot be saved to " + settingsFile_ + " (" + why + ")";
    }
    if (!problems.empty()) TellFilesNotWritten("This game cannot write in its folder: " + problems + ".");
  }

  // 3-4.
  cameraUpdate_ = record.cameraUpdate;
  vyrLogGroup group(*this, "VYR::Initialize()");
  if (record.window) {
    window_ = record.window;
    ValueAddress("Given Window: ", window_);
  }
  iconResource_ = record.iconResource;
  ValueInt("Icon Resource: ", iconResource_);
  ValueBool("Show FPS: ", showFps_);

  // 5. Settings and timer.
  try {
    vyrINI::SetFile(settingsFile_.c_str());
    Value64("Performance Counter Frequency: ", GetFrequency());
    immediatePresentation_ = ReadInt(SettingsSection, "VSync", 0) == 0;
  } catch (const std::exception& e) {
    CaughtFailure("Config File and Performance Counter Initialization raised an exception.", &e);
    return E_FAIL;
  }

  // 6. Crash and first-run detection.
  if (Failed(RunStateCheck())) {
    Item("<font color=\"red\">Failed run state check.</font>");
    return E_FAIL;
  }

  // 7. Display.
  try {
    if (Failed(DisplaySetup(record.instance, caption_))) {
      Item("<font color=\"red\">DirectX Initialize has failed!</font>");
      runState_ = RunState::Failed;
      return E_FAIL;
    }
  } catch (const std::exception& e) {
    CaughtFailure("DirectX Initialization raised an exception.", &e);
    return E_FAIL;
  } catch (...) {
    CaughtFailure("DirectX Initialization raised an exception.", nullptr);
    return E_FAIL;
  }

  // 8. Global hot keys.
  if (window_) {
    using namespace platform::window;
    window_->RegisterHotKey(hotkey::Quit, mod::Alt, vk::F1 + 3);
    window_->RegisterHotKey(hotkey::Paste, mod::Control, 'V');
    window_->RegisterHotKey(hotkey::ScreenShot, 0, vk::Snapshot);
    window_->RegisterHotKey(hotkey::AltEnter, mod::Alt, vk::Return);
  }

  // 9-13. Console, fader, GUI, sound, camera.
  try {
    vyrConsole::Initialize(this, record.consoleColor, record.consoleScrollback, record.consoleActivator,
                           static_cast<float>(record.consoleTransparency));
    const int consoleTexture = consoleTexture_.empty() ? -1 : LoadTexture(consoleTexture_.c_str());
    SetBackgroundTexture(consoleTexture);
    {
      vyrLogGroup console(*this, "Console Successfully Created");
      ValueUnsigned("Scrollback Buffer Size: ", static_cast<std::uint32_t>(record.consoleScrollback));
      ValueInt("Activator Key: ", record.consoleActivator);
      ValueReal("Transparency: ", record.consoleTransparency);
      ValueUnsigned("Background Texture Index: ", static_cast<std::uint32_t>(consoleTexture));
      if (!consoleTexture_.empty()) ValueText("Background Texture Filename", consoleTexture_);
    }

    if (record.fader) {
      fader_.reset(new (std::nothrow) Fader(this));
      Item(fader_ ? "Fader created" : "<font color=\"red\">Fader Init failed</font>");
    }

    const double sensitivity = ReadReal(SettingsSection, "GUI", 5.0);
    const int atlas = cursorTexture_.empty() ? -1 : LoadTexture(cursorTexture_.c_str());
    vyrGUI::Initialize(this, static_cast<float>(sensitivity), static_cast<float>(record.cursorWidth),
                       static_cast<float>(record.cursorHeight), atlas);
    {
      vyrLogGroup gui(*this, "GUI Created");
      ValueReal("Cursor Width: ", record.cursorWidth);
      ValueReal("Cursor Height: ", record.cursorHeight);
      if (!cursorTexture_.empty()) ValueText("Cursor Filename: ", cursorTexture_);
    }

    if (record.sound) {
      const bool hardware = ReadBool(SettingsSection, "HWSound", false);
      const int channels = ReadInt(SettingsSection, "Channels", 32);
      const HRESULT sound = vyrDSound::Initialize(
          this, static_cast<std::uint32_t>(channels < 0 ? 0 : channels), hardware, record.music);
      if (Failed(sound)) {
        Item("<font color=\"red\">Sound Init Failed!</font>");
      } else {
        Item("Initialized Sound Subsystem");
        SetMusicEnabled(ReadBool(SettingsSection, "Music", true));
        SetSoundEnabled(ReadBool(SettingsSection, "Sound", true));
      }
      // Kept even without a device, so that the options show (and save) the player's own values.
      SetMusicVolume(ReadInt(SettingsSection, "MVol", 75));
      SetEffectsVolume(ReadInt(SettingsSection, "SVol", 100));
    }

    SetProjection(1.0f, 1000.0f, 0.0f, 1.0f, 0.7853982f, 1.25f);
  } catch (const std::exception& e) {
    CaughtFailure("Console and DirectAudio Initialization raised an exception.", &e);
    return E_FAIL;
  } catch (...) {
    CaughtFailure("Console, DirectSound, Fader Initialization raised a generic exception.", nullptr);
    return E_FAIL;
  }

  // 14. The program's own start-up.
  try {
    vyrLogGroup game(*this, "Game::Initialize");
    if (Failed(InitializeGame())) {
      Item("Game Initialization Failed!");
      // Missing content is told to the user as it is; the program itself did not fail.
      if (!contentFailure_) runState_ = RunState::Failed;
      return E_FAIL;
    }
  } catch (const std::exception& e) {
    CaughtFailure("Game initialization raised an exception.", &e);
    return E_FAIL;
  } catch (...) {
    CaughtFailure("Caught generic game initialization exception.", nullptr);
    return E_FAIL;
  }
  group.End();
  initialized_ = true;
  vyrLog::Banner("VYR Successfully Initialized, Let's Go!");
  return S_OK;
}

HRESULT VYR::RunStateCheck() {
  int isSetup = ReadInt(SettingsSection, "IsSetup", 0);
  if (isSetup == 1) return S_OK;
  if (isSetup != 0 && isSetup != 2) {
    // No run wrote this: the settings were edited or damaged, so they are set up again as on a
    // first start rather than trusted.
    Itemf("Run state \"IsSetup\" %d is none the game writes; treated as a first start.", isSetup);
    isSetup = 0;
  }
  if (isSetup == 0) {
    Item("Running external configuration utility.");
    StartConfigurationTool(false);
    runState_ = RunState::StartTool;
    return E_FAIL;
  }
  // 2: the last run failed.
  using namespace platform::window;
  const int answer = ShowMessageBox(nullptr, SafeModeQuestion, "Safe Mode", mb::YesNo | mb::IconInformation);
  if (answer == answer::No) return S_OK;
  if (answer == answer::Yes) {
    StartConfigurationTool(true);
    runState_ = RunState::StartTool;
  }
  return E_FAIL;
}

void VYR::StartConfigurationTool(bool safeMode) {
  char setup[256];
  ReadText(setup, sizeof(setup), SettingsSection, "Setup", "");
  // The program named by the "Setup" setting comes first, then the built-in tool beside the
  // executable. That second path contains a slash, so StartProgram does not look for it in the
  // working directory.
  bool started = StartProgram(setup);
  if (!started) started = StartProgram(platform::ExecutableFolder() + "/" + ConfigurationTool);
  if (!started) {
    using namespace platform::window;
    const std::string text =
        std::string(safeMode ? NoToolSafeMode : NoToolFirstRun) + MakerWebAddress + NoToolEnd;
    ShowMessageBox(nullptr, text, "Uh oh!", mb::Ok | mb::IconInformation);
  }
  // Set even when no tool could be started, so the next start tries again.
  runState_ = RunState::StartTool;
}

void VYR::ReportContentFailure(const std::string& message, const std::string& caption) {
  // Read by Initialize when InitializeGame returns a failure, so content errors must be reported
  // before that return.
  contentFailure_ = true;
  // The log is HTML, so a < or & in the message must be escaped; the message box below gets the
  // plain text.
  Item("<font color=\"red\">" + EscapeHtml(message) + "</font>");
  using namespace platform::window;
  ShowMessageBox(window_, message, caption.empty() ? caption_ : caption, mb::Ok | mb::IconError);
}

// Unlike ReportContentFailure this leaves contentFailure_ alone, so a later start-up failure still
// counts as a failed run.
void VYR::ReportContentWarning(const std::string& message, const std::string& caption) {
  Item("<font color=\"#996600\">" + EscapeHtml(message) + "</font>");
  using namespace platform::window;
  ShowMessageBox(window_, message, caption.empty() ? caption_ : caption, mb::Ok | mb::IconWarning);
}

void VYR::TellFilesNotWritten(const std::string& what) {
  if (toldFilesNotWritten_) return;
  toldFilesNotWritten_ = true;
  // The box's text goes to the error output as well (message_box.h), for a game started from a
  // terminal or by a launcher.
  using namespace platform::window;
  ShowMessageBox(window_, what, FilesNotWrittenCaption, mb::Ok | mb::IconWarning);
}

// Nothing is written until Release takes the list, and a call after that is lost. Saving 50 and
// then 75 under one key leaves a single entry, "75".
void VYR::SaveAtQuit(const std::string& section, const std::string& key, int value) {
  for (vyrINI::Setting& s : quitSettings_) {
    if (s.section == section && s.key == key) {
      s.value = std::to_string(value);
      return;
    }
  }
  quitSettings_.push_back(IntSetting(section, key, value));
}

// ---- Shutdown ----

void VYR::Release() {
  if (released_) return;
  released_ = true;

  vyrLogGroup group(*this, "VYR::Release()");
  if (window_) {
    for (int id = hotkey::Quit; id <= hotkey::AltEnter; ++id) window_->UnregisterHotKey(id);
  }
  vyrDInput::Release();
  Item("Destroyed DInput");
  if (runState_ == RunState::Failed) ReportSystemError();
  if (device_) {
    Item(Succeeded(device_->EvictManagedResources()) ? "Evicted managed resources."
                                                     : "Failed evicting managed resources.");
  }

  // A scene still initialising on the loader thread must finish before it can be destroyed.
  sceneLoader_.Join();
  try {
    if (currentScene_) {
      LogScene("Last-Chance Deleted Scene ", currentScene_.get());
      currentScene_->Destroy();
      currentScene_.reset();
    }
    if (nextScene_) {
      LogScene("Last-Chance Deleting Next Scene ", nextScene_.get());
      nextScene_->Destroy();
      nextScene_.reset();
    }
  } catch (...) {
    currentScene_.reset();
    Item("Exception caught while deleting the present or next scene memory.");
  }

  // Everything the run keeps goes into the settings file in one replacement: a crash now leaves the
  // old settings or the new ones, never a mix. Display settings that had to be replaced are kept only
  // after a clean run, which proved the replacements work.
  std::vector<vyrINI::Setting> settings = std::move(quitSettings_);
  if (runState_ == RunState::Clean)
    settings.insert(settings.end(), displayCorrections_.begin(), displayCorrections_.end());
  settings.push_back(IntSetting(SettingsSection, "IsSetup", static_cast<int>(runState_.load())));
  std::string notSaved;
  if (!WriteValues(settings, &notSaved) && GetFile()) {
    ValueText("<font color=\"red\">Settings not saved:</font> ", notSaved);
    TellFilesNotWritten("The settings of this run could not be saved (" + notSaved + "). " + settingsFile_ +
                        " keeps the settings it had.");
  }

  vyrGUI::Release();
  Item("Deleted GUI.");
  vyrDSound::Release();
  Item("Deleted DirectSound and DirectMusic Interfaces.");
  if (fader_) {
    fader_.reset();
    Item("Fader destroyed.");
  }
  // Device objects go before their device.
  loadingFont_.reset();
  vyrConsole::Release();
  vyrTexPool::Clear();
  device_.reset();
  Item("Released device.");
  gpu_.reset();
  Item("Released Direct3D Interface.");
  Item("Uninitialized COM.");

  group.End();
  Close(static_cast<int>(runState_.load()));
}
