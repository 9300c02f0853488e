// VYR, the engine's application object: where the services meet. A program derives its own
// application class from it, initialises it from an InitRecord, hands it the first scene and runs
// its main loop; destroying it tears everything down and records in the settings file whether the
// run ended cleanly ("IsSetup"), so that the next start can offer the configuration tool.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/sound.h"
#include "engine/console/console.h"
#include "engine/core/ini.h"
#include "engine/core/locked_data.h"
#include "engine/core/log.h"
#include "engine/core/perf_count.h"
#include "engine/core/random.h"
#include "engine/core/thread.h"
#include "engine/frame/frame_pacer.h"
#include "engine/frame/scene.h"
#include "engine/frame/screen_layout.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/gui.h"
#include "engine/graphics/texture_pool.h"
#include "engine/input/input.h"
#include "platform/gpu/caps.h"
#include "platform/gpu/types.h"

namespace platform::gpu {
class Gpu;
class Device;
class Surface;
class VertexShader;
}  // namespace platform::gpu
namespace platform::window {
class Window;
struct Message;
}  // namespace platform::window

class Fader;
namespace platform {
class InstanceLock;
}
using InstanceLock = platform::InstanceLock;
class TextRenderer;

// What a program's entry point fills in before Initialize. Texts are copied by Initialize.
struct InitRecord {
  platform::window::Window* window = nullptr;  // render into this window instead of making one
  void* instance = nullptr;                    // the program's module; unused on this platform
  std::string caption = "VYR Application";     // window title; also names a running instance
  std::string consoleTexture;                  // console background image; empty for none
  std::int32_t iconResource = 0;
  std::int32_t consoleActivator = 96;
  std::int32_t consoleScrollback = 200;
  std::uint32_t consoleColor = 0xFF000000u;
  double consoleTransparency = 0.75;
  double cursorWidth = 50.0;
  double cursorHeight = 50.0;
  std::string logFile = "./output.html";
  std::string settingsFile = "./vyr.cfg";  // empty means "./vyr.cfg"
  std::string logTitle = "Error Log";
  std::string cursorTexture;  // GUI cursor and control atlas; empty for none
  bool allowSecondInstance = false;
  bool sound = true;
  bool fader = true;
  bool cameraUpdate = true;
  bool music = false;
};

// What "IsSetup" records about a run.
enum class RunState : std::uint8_t {
  StartTool = 0,  // start the configuration tool at the next start
  Clean = 1,
  Failed = 2,  // the next start offers the configuration tool ("Safe Mode")
};

// Ids of the global hot keys the application registers on its window.
namespace hotkey {
inline constexpr int Quit = 45040;        // Alt+F4
inline constexpr int Paste = 45041;       // Ctrl+V
inline constexpr int ScreenShot = 45042;  // Print Screen
inline constexpr int AltEnter = 45043;    // Alt+Enter: window or full screen
}  // namespace hotkey

class VYR : public vyrLog,
            public vyrPCount,
            public vyrTexPool,
            public vyrConsole,
            public vyrDInput,
            public vyrCamera,
            public vyrLockedData,
            public vyrDSound,
            public vyrINI,
            public vyrGUI {
 public:
  // Ready to be initialised or destroyed; touches no file, window or device.
  VYR();
  // Runs Release, then waits for the scene loader.
  ~VYR() override;
  VYR(const VYR&) = delete;
  VYR& operator=(const VYR&) = delete;

  // The start-up phases: single instance, log, settings and run state, display, hot keys, console,
  // fader, GUI, sound, camera, then InitializeGame. 0 or E_FAIL.
  HRESULT Initialize(const InitRecord& record);
  // Runs frames until quit is requested; the first scene goes through SetNextScene.
  void MainLoop(std::unique_ptr<Scene> firstScene);

  // ---- Virtual operations, in their slot order ----
  // 0: drawn instead of the scene while it loads: the progress bar and the console.
  virtual std::int32_t DrawLoadingScreen();
  // 1: after the next scene became current and before its loader starts; the result is ignored.
  virtual std::int32_t OnSceneStart();
  // 2: reserved.
  virtual std::int32_t Reserved();
  // 3: the program's own start-up, last phase of Initialize.
  virtual HRESULT InitializeGame();
  // 4: true when presentation failed or the application was deactivated; false when usable again.
  virtual void OnDeviceLost(bool lost);
  // 5-8: console commands registered by the program (their base versions do nothing).
  virtual void OnConsoleCommandText(int id, const char* text);
  virtual void OnConsoleCommandInt(int id, int a, int b, int c);
  virtual void OnConsoleCommandFloat(int id, double a, double b, double c);
  virtual void OnConsoleCommand(int id);
  // 9: messages the window handler does not take.
  // The current scene's frame, between the begin and end of the frame's drawing; a program that
  // measures or frames its scenes wraps it.
  virtual HRESULT RenderScene(Scene& scene) { return scene.Render(); }
  virtual std::intptr_t DefaultWindowMessage(std::uint32_t message, std::uintptr_t wParam,
                                             std::intptr_t lParam);

  // ---- Scenes ----
  // The application takes the scene; it becomes current at the next switch. Returns 1.
  int SetNextScene(std::unique_ptr<Scene> scene);
  // Clamped to 0..100; drawn by the loading screen.
  void SetLoadingProgress(double percent);
  double GetLoadingProgress() const { return loadingProgress_.load(); }
  // A line the loading screen shows above its bar (what is being loaded, such as a mission's name);
  // empty for none. Each scene switch sets the new scene's own (Scene::LoadingCaption). Main thread only.
  void SetLoadingCaption(std::string caption) { loadingCaption_ = std::move(caption); }
  const std::string& GetLoadingCaption() const { return loadingCaption_; }
  Scene* GetScene() const { return currentScene_.get(); }
  Scene* GetNextScene() const { return nextScene_.get(); }
  bool IsSceneReady() const { return sceneReady_.load(); }
  bool IsSwitchPending() const { return switchPending_.load(); }

  // ---- Run state and quitting ----
  void RequestQuit() { quit_ = true; }
  bool IsQuitRequested() const { return quit_.load(); }
  void SetRunState(RunState state) { runState_ = state; }
  // A failure of the program's content (a missing or unreadable data file), not of the program or the
  // machine: the message is shown in a message box and logged, and a start that ends because of it is
  // not recorded as a failed run, so the next start does not offer Safe Mode.
  // The box's caption is the application's unless one is given.
  void ReportContentFailure(const std::string& message, const std::string& caption = {});
  // A problem with the content that the program works around (part of a file could be used): shown
  // and logged; the start goes on.
  void ReportContentWarning(const std::string& message, const std::string& caption = {});
  bool HadContentFailure() const { return contentFailure_; }
  // Initialize found another running instance and asked it to come forward.
  bool GaveWayToOtherInstance() const { return gaveWay_; }
  // A setting to write when the run ends, in the same replacement of the settings file as "IsSetup"
  // (a later value for the same key wins).
  void SaveAtQuit(const std::string& section, const std::string& key, int value);
  // Display settings the start-up replaced because this machine does not offer them.
  const std::vector<vyrINI::Setting>& GetDisplayCorrections() const { return displayCorrections_; }
  RunState GetRunState() const { return runState_.load(); }

  // ---- Accessors ----
  platform::gpu::Device* GetDevice() const { return device_.get(); }
  // Shader programs the device has built so far; 0 without a device.
  std::size_t GetProgramCount() const;
  platform::window::Window* GetWindow() const { return window_; }
  // The window's id for events posted to it; 0 without a window.
  std::uint32_t GetWindowId() const;
  Fader* GetFader() const { return fader_.get(); }
  bool GetShowFps() const { return showFps_; }
  bool IsFullScreen() const { return fullScreen_; }
  bool IsDeviceLost() const { return deviceLost_; }
  float GetWidth() const { return width_; }
  float GetHeight() const { return height_; }
  float GetWindowCenterX() const { return windowCenterX_; }
  float GetWindowCenterY() const { return windowCenterY_; }
  const platform::gpu::Caps& GetCaps() const { return caps_; }
  const platform::gpu::PresentParameters& GetPresentParameters() const { return presentParams_; }
  bool HasDot3() const { return dot3_; }
  void SetClearColour(std::uint32_t argb) { clearColour_ = argb; }
  void SetClearTarget(bool on) { clearTarget_ = on; }
  // A windowed back buffer of this size instead of the desktop's (0 keeps the desktop size); set
  // before Initialize. Measured runs use it to compare resolutions on one machine.
  void SetWindowedBackBuffer(unsigned width, unsigned height) {
    windowedWidth_ = width;
    windowedHeight_ = height;
  }
  std::uint64_t GetRaiseRequestCount() const { return raiseRequests_; }
  // Frames of which only the part the scene named was drawn again (see Scene::ChangeOfFrame).
  std::uint64_t GetPartFrameCount() const { return partFrames_; }

  // ---- Screen layout: positions authored for 1280 x 1024 ----
  float ScaleX(float x) const;
  float ScaleY(float y) const;
  float FractionX(float f) const { return f * width_; }
  float FractionY(float f) const { return f * height_; }
  // Where the virtual screen lies on the back buffer ("KeepAspect": centred at 5:4, else stretched).
  const ScreenLayout& GetScreenLayout() const { return screenLayout_; }
  // A flight scene's 2D drawing reaches the screen's edges beside a kept-shape virtual screen, and
  // its frames are paced by "VSync" and "MaxFPS" alone; every other scene is boxed and capped at
  // the display's rate. Each scene switch goes back to the boxed kind.
  void SetFlightScene(bool flight);
  bool IsFlightScene() const { return flightScene_; }
  // The frame rate the main loop holds the current scene to; 0 when it runs free.
  double GetFrameRateCap() const { return FrameRateCap(flightScene_, maxFps_, refreshRate_); }

  // a + r (b - a) with r in 0..1 from the engine generator.
  float RandomBetween(float a, float b);
  MT19937& GetRandom() { return random_; }
  // The console's "texture" command.
  void PrintTextureMemory();

  // ---- Failure reports ----
  bool ReportDirect3D(HRESULT result);
  bool ReportDirectSound(HRESULT result);
  bool ReportDirectInput(HRESULT result);
  bool ReportDirectMusic(HRESULT result);
  // Writes the system error the failure of this run carried ("Windows Reports Error: "), if one did.
  void ReportSystemError();
  // The system error (errno) behind the failure that is ending the run, reported at shutdown.
  void RecordFailureError(int code) { failureError_ = code; }

  // ---- Display ----
  HRESULT DisplaySetup(void* instance, const std::string& caption);
  platform::window::Window* MakeD3DWindow(void* instance, const std::string& caption, bool fullScreen);
  // Gives the window the picture registered under the icon resource id (vyrTexPool::RegisterResourceImage).
  void SetWindowIcon(platform::window::Window& window);
  platform::gpu::PresentParameters BuildPresentParameters(bool writeToLog);
  HRESULT SetDefaultRenderStates();
  HRESULT ResetDevice();
  // Alt+Enter: the other of window and full screen, through the device reset a resize takes.
  void ToggleFullScreen();
  // Writes the last presented image to ./Shot.bmp, ./Shot0.bmp ... Where the window's framebuffer
  // holds the picture and the next frame has begun drawing over it, the shot is of that frame, written
  // as it ends (true then means it is on its way).
  bool ScreenShot();
  // Writes the picture in `surface` (32-bit pixels) as the next screenshot file.
  bool WriteScreenShot(platform::gpu::Surface& surface);
  // The frame's own picture, taken before it is presented, for a shot asked for while it was drawn.
  void TakePendingScreenShot();

  // Render-state helpers.
  HRESULT SetAlphaBlend(bool on);
  HRESULT SetFog(bool on, std::uint32_t colour, float start, float end, float density,
                 std::uint32_t tableMode);
  HRESULT SetFogEx(bool on, std::uint32_t colour, std::uint32_t tableMode, float start, float end,
                   float density, bool range);
  // Linear fog worked out per vertex, not over the whole distance range.
  HRESULT SetVertexFog(std::uint32_t colour, float start, float end, float density);
  HRESULT SetCullMode(std::uint32_t mode);
  // Whether drawing writes the depth buffer (the depth test stays as it is).
  HRESULT SetDepthWrite(bool on);
  // The device's lighting on or off, keeping its ambient colour.
  HRESULT SetLightingEnabled(bool on);
  // Added light: what is drawn brightens what lies behind it (else it is blended by its alpha).
  HRESULT SetAdditiveBlend(bool on);
  // The viewport the device draws into, with its depth range; false without a device.
  bool GetViewport(platform::gpu::Viewport& out) const;
  HRESULT SetViewport(const platform::gpu::Viewport& viewport);
  // Triangles from vertices in memory in the current vertex format.
  HRESULT DrawTriangles(const void* vertices, std::uint32_t triangles, std::uint32_t stride);
  HRESULT SetSpecular(bool on);
  HRESULT SetFillMode(std::uint32_t mode);
  HRESULT UseVertexShader(platform::gpu::VertexShader* shader);
  HRESULT SetVertexFormat(std::uint32_t format);
  HRESULT SetTextureTransform(std::uint32_t flags);
  HRESULT SetDither(bool on);
  HRESULT SetShadeMode(std::uint32_t mode);
  HRESULT SetFilter(std::uint32_t filter);
  HRESULT SetDefaultFilters(unsigned sampler);
  HRESULT SetColourStage(int kind, unsigned stage);
  HRESULT SetModulateStage(unsigned stage);
  HRESULT SetLighting(bool on, std::uint32_t ambient);
  HRESULT PlaceLight(unsigned index, const platform::gpu::Light& light);
  HRESULT EnableLight(unsigned index, bool on);
  HRESULT SetMipLevel(unsigned sampler, float bias, std::uint32_t level);
  HRESULT SetClamp(bool on);
  HRESULT SetDepth(bool on);
  int MipFilterCode() const;

  // ---- Frame ----
  HRESULT RenderFrame();
  // The back-buffer pixels (rows from the top) a part of the virtual screen covers, whole pixels outward.
  platform::gpu::Rect PixelsOf(const VirtualRect& part) const;
  // Destroys the current scene and starts the next one on the loader thread. False on failure.
  bool SwitchScene();
  // Before and after a device reset: release and rebuild what lives in default device memory.
  HRESULT InvalidateAll();
  HRESULT RestoreAll();
  // The window procedure: one window message for the application.
  std::intptr_t HandleMessage(const platform::window::Message& message);

 protected:
  // Tears down in a fixed order and writes the run state to "IsSetup"; runs once. The destructor runs
  // it; a derived application whose scenes use its own members when destroyed calls it first from its
  // own destructor, while those members still exist.
  void Release();
  HRESULT RunStateCheck();
  // Starts the configuration tool; `safeMode` picks the "Uh oh!" text of that branch.
  void StartConfigurationTool(bool safeMode);
  // Replaces display settings this machine cannot honour with what it has, each with a log line.
  void FallBackToAvailableDisplay();
  void ReplaceDisplaySetting(const char* key, int was, int now, const std::string& problem,
                             const char* replacement);
  // Anti-aliasing ("UseAA", "Samples", "Quality1") the adapter does not offer for the parameters'
  // back-buffer and depth formats is replaced by what it offers, or turned off.
  void FallBackToAvailableAntiAliasing(const platform::gpu::PresentParameters& p);
  // "MaxFPS" outside the range a player would mean is clamped into it, with a log line.
  void ClampFrameRateCap(int setting);

 private:
  static unsigned SceneLoader(void* application);
  void LogScene(const char* label, const Scene* scene);
  // A caught exception: the site's item, the exception block for a standard exception, run state 2.
  HRESULT CaughtFailure(const char* item, const std::exception* e);
  void DispatchMessages();
  // The steps of DisplaySetup, in their order (display.cpp).
  void ReadDisplaySettings();
  bool OpenAdapterAndWindow(const std::string& caption);
  bool CreateDisplayDevice();
  HRESULT StartDeviceServices();
  void ChooseFilters(int filterSetting);
  // The display mode the "Resolution" setting names (the last one when unset); false when none.
  bool ChosenMode(platform::gpu::DisplayMode& mode);
  void KeepCursorOnScreen();
  // The player is told once, in a message box and on the error output, when the run folder takes no
  // log or settings.
  void TellFilesNotWritten(const std::string& what);

  // Services and devices owned by the application.
  std::unique_ptr<platform::gpu::Gpu> gpu_;
  std::unique_ptr<platform::gpu::Device> device_;
  std::unique_ptr<platform::window::Window> ownedWindow_;
  platform::window::Window* window_ = nullptr;
  std::unique_ptr<Fader> fader_;
  std::unique_ptr<InstanceLock> instanceLock_;
  // The loading screen's caption and its type, made at the first caption drawn.
  std::string loadingCaption_;
  std::unique_ptr<TextRenderer> loadingFont_;

  // Scenes. The current and next scene change only on the main thread; the loader thread runs the
  // current scene's Initialize and publishes sceneReady_ under the render lock.
  std::unique_ptr<Scene> currentScene_;
  std::unique_ptr<Scene> nextScene_;
  vyrThread sceneLoader_;

  // Texts of the initialisation record that the log and the settings keep pointing to.
  std::string caption_;
  std::string logFile_;
  std::string settingsFile_;
  std::string logTitle_;
  std::string consoleTexture_;
  std::string cursorTexture_;

  // Application state (flags the loader thread writes are atomic).
  std::atomic<RunState> runState_{RunState::Clean};
  std::atomic<bool> quit_{false};
  std::atomic<bool> sceneReady_{false};
  bool scenePrepared_ = false;  // the ready scene's Prepare has run
  // The back buffer still holds the current scene's last frame whole, presented by a present that
  // keeps it; so the next frame may draw only the part that changes.
  bool keptFrame_ = false;
  bool keepFrames_ = true;         // setting "KeepFrames"
  std::uint64_t consoleLook_ = 0;  // the console's digest at the last frame
  std::uint64_t partFrames_ = 0;
  std::atomic<double> loadingProgress_{0.0};
  std::atomic<bool> switchPending_{false};
  bool deviceLost_ = false;
  bool resetWanted_ = false;  // the device is reset at the next frame even when it reports no loss
  bool fullScreen_ = true;
  // The window's client position and size before Alt+Enter took it to full screen (0 x 0: none yet).
  int windowedX_ = 0, windowedY_ = 0, windowedClientWidth_ = 0, windowedClientHeight_ = 0;
  unsigned windowedWidth_ = 0, windowedHeight_ = 0;
  bool immediatePresentation_ = true;
  bool clearTarget_ = true;
  bool screenShotPending_ = false;
  std::uint32_t clearColour_ = 0xFF000000u;
  bool lighting_ = true;
  std::uint32_t ambient_ = 0xFFFFFFFFu;
  float width_ = 1024.0f;
  float height_ = 768.0f;
  bool keepAspect_ = true;
  ScreenLayout screenLayout_ = FitVirtualScreen(1024.0f, 768.0f, false);
  bool flightScene_ = false;
  int maxFps_ = 0;                 // "MaxFPS": 0 leaves flight uncapped
  std::uint32_t refreshRate_ = 0;  // of the display, 0 when unknown
  FramePacer pacer_;
  float windowCenterX_ = 0.0f;
  float windowCenterY_ = 0.0f;
  bool showFps_ = false;
  bool cameraUpdate_ = true;
  std::int32_t iconResource_ = 0;
  bool released_ = false;
  bool initialized_ = false;
  bool contentFailure_ = false;
  bool gaveWay_ = false;
  std::uint64_t raiseRequests_ = 0;
  int failureError_ = 0;              // errno of the failure that ended the run, 0 when it had none
  bool toldFilesNotWritten_ = false;  // the player was told the folder keeps no log or settings

  // Display settings.
  void* instance_ = nullptr;
  unsigned adapter_ = 0;
  platform::gpu::DeviceType deviceType_ = platform::gpu::DeviceType::Hal;
  platform::gpu::Format adapterFormat_ = 0;
  platform::gpu::Format backBufferFormat_ = 0;
  int modeIndex_ = -1;
  bool wantPure_ = false;
  bool useAA_ = false;
  int samples_ = 0;
  int quality1_ = 0;
  std::uint32_t minFilter_ = 1;
  std::uint32_t magFilter_ = 1;
  std::uint32_t mipFilter_ = 1;
  bool format32_ = true;
  std::uint32_t behaviorFlags_ = 0;
  platform::gpu::Caps caps_{};
  bool dot3_ = false;
  platform::gpu::PresentParameters presentParams_{};
  // Display settings replaced at start-up; written back at a clean quit.
  std::vector<vyrINI::Setting> displayCorrections_;
  // Settings the program keeps at the end of the run, written with "IsSetup" in one replacement.
  std::vector<vyrINI::Setting> quitSettings_;

  MT19937 random_;
};
