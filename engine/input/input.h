// Keyboard, mouse and up to two joysticks, bound to the current scene's actions. A scene binds input
// codes to its own action numbers, each with a repeat interval, and receives (action, event) pairs;
// every code has a display name, and CaptureInput waits for whatever the player presses.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/pads.h"
#include "platform/system/result.h"

class VYR;
namespace platform::input {
class InputSystem;
class Keyboard;
class Mouse;
class Joystick;
class Pads;
}  // namespace platform::input

// Events passed with an action for keys, mouse buttons and the wheel. Joystick bindings pass the axis
// value (-1000 to 1000), the hat angle in hundredths of degrees, or -1 for buttons and sliders.
inline constexpr int INPUT_PRESSED = 0x7FFFFFF0;
inline constexpr int INPUT_RELEASED = 0x7FFFFFF1;
inline constexpr int INPUT_REPEAT = 0x7FFFFFF2;
// What CaptureInput returns when nothing was pressed.
inline constexpr int INPUT_NONE = 0x7FFFFFFF;

// Input codes: keys 0 to 254 (scan codes), mouse buttons 256 to 263, wheel forward 264 and back 265,
// joystick 1 at 300 to 399 (axes 300 to 311, hats 312 to 315, sliders 316 to 319, buttons from 320),
// joystick 2 at 400 to 499.
inline constexpr int InputMouseFirst = 256;
inline constexpr int InputWheelForward = 264;
inline constexpr int InputWheelBack = 265;
inline constexpr int InputJoystick1 = 300;
inline constexpr int InputJoystick2 = 400;

struct InputBinding {
  int actionId = 0;            // the scene's own number
  int code = 0;                // input code
  std::uint32_t nextTime = 0;  // milliseconds of the application clock
  std::uint32_t interval = 0;  // repeat interval in milliseconds
  bool held = false;
};

struct InputName {
  std::string name;       // empty for codes without a name
  bool reserved = false;  // cannot be bound by the player
};

class vyrDInput {
 public:
  // Where events go. VYR points the action handler at the current scene's OnAction (nothing while
  // there is no scene), and the left-button handler at the GUI, which answers true when a control
  // took the click; such a click never reaches the binding of code 256.
  using ActionHandler = std::function<void(int actionId, int event)>;
  using LeftButtonHandler = std::function<bool(bool down)>;
  // The millisecond clock that binding times are measured on (by default the application's).
  using Clock = std::function<std::uint32_t()>;

  static constexpr std::uint32_t MouseBufferSize = 40;
  static constexpr int MaxJoysticks = 2;
  static constexpr std::uint32_t CaptureWaitMs = 5000;
  // Deflection (of 1000) past which a joystick axis or slider answers a capture: a stick that stops
  // short of its end can still be bound, a resting one is not.
  static constexpr std::int32_t AxisCaptureThreshold = 750;
  // Most presses one wheel record makes (a record may carry several notches).
  static constexpr int MaxNotchesPerRecord = 10;
  static constexpr int PadCodeCount = 50;  // pad codes 600 to 649

  vyrDInput();
  virtual ~vyrDInput();
  vyrDInput(const vyrDInput&) = delete;
  vyrDInput& operator=(const vyrDInput&) = delete;

  // Opens and acquires the keyboard, the mouse and up to two joysticks, and centres the cursor on a
  // back buffer of the given size. 0, or the failing result with its log line.
  HRESULT Initialize(VYR* app, int backBufferWidth, int backBufferHeight);
  void Release();

  // Once per frame: reads the devices and dispatches the bound actions. E_FAIL when the keyboard or
  // mouse cannot be read (or never opened); a joystick that goes away is dropped and play goes on.
  HRESULT PollDevices();
  HRESULT AcquireAll();
  HRESULT UnacquireAll();

  // Binding a code replaces its earlier binding; a second code for the same action keeps both.
  void Bind(int code, int actionId, std::uint32_t interval);
  void Unbind(int code);
  void ClearBindings();
  const std::vector<InputBinding>& Bindings() const { return bindings_; }
  // The binding a mouse code (256 to 265) dispatches to, or null.
  const InputBinding* MouseSlot(int code) const;

  // Keys held down now reach no binding, neither pressed nor released, until they have been let go,
  // and key presses not yet polled are forgotten: a key that went to something else (the console)
  // does not also act in the scene.
  void IgnoreHeldKeys();

  // Waits up to five seconds for a key, mouse button, wheel notch or joystick deflection past
  // AxisCaptureThreshold and returns its code, or INPUT_NONE. Devices are read while waiting; no
  // window message is handled. Wheel notches and key presses from before the wait, and the left
  // button held as it begins, are not answers.
  int CaptureInput();
  // The same wait, a round at a time, for a caller that keeps drawing frames meanwhile: BeginCapture
  // starts it (false when the devices cannot be read), each CaptureStep looks once and returns the
  // code found or INPUT_NONE; *failed is set when a device read failed, which ends the wait. The
  // caller keeps the time and calls EndCapture when done. Key presses that frames polled in between
  // dispatched are answers of the wait as well.
  bool BeginCapture();
  int CaptureStep(bool* failed);
  // Ends the wait; a left button or pad click that answered it, or is held now, clicks no control.
  void EndCapture();
  bool IsCapturing() const { return capture_.active; }
  static InputName GetInputName(int code);

  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsEnabled() const { return enabled_; }

  float GetCursorX() const { return cursorX_; }
  float GetCursorY() const { return cursorY_; }  // grows upward
  // The mouse's motion read by the last poll, and how many polls have read the devices: a reader that
  // runs more often than the polls takes each poll's motion once.
  float GetMouseDX() const { return mouseDX_; }
  float GetMouseDY() const { return mouseDY_; }
  std::uint64_t GetPollCount() const { return polls_; }
  void SetBackBufferSize(int width, int height);
  // Keeps the cursor inside a rectangle of the back buffer (pixels, y up), such as a virtual screen
  // with bars beside it; the whole back buffer when the rectangle is empty.
  void SetCursorArea(float left, float bottom, float right, float top);

  void SetActionHandler(ActionHandler handler) { onAction_ = std::move(handler); }
  void SetLeftButtonHandler(LeftButtonHandler handler) { onLeftButton_ = std::move(handler); }
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  bool HasJoystick(int index) const {
    return index >= 0 && index < MaxJoysticks && joysticks_[index] != nullptr;
  }
  bool HasKeyboard() const { return keyboard_ != nullptr; }
  // Game pads (codes 600 to 649, engine/input/pad_codes.h): how many are connected now, their last
  // reading, and a light rumble on every pad that has one.
  int PadCount() const { return pad_.connected; }
  const platform::input::PadState& GetPadState() const { return pad_; }
  void Rumble(float strength, std::uint32_t milliseconds);
  bool HasMouse() const { return mouse_ != nullptr; }

 private:
  struct JoystickReading;
  struct CaptureState {
    bool active = false;
    std::array<bool, 256> keysPressed{};   // by polls during the wait
    std::array<bool, 4> buttonsPressed{};  // likewise, mouse buttons 0 to 3
    bool leftHeld = false;                 // at the last look
    bool heldAtStart[4] = {};
    bool padIgnored[PadCodeCount] = {};
  };
  std::uint32_t Now() const;
  void Dispatch(std::size_t binding, int event, std::uint32_t now);
  void DispatchSlot(int code, int event, std::uint32_t now);
  void RemoveBinding(std::size_t index);
  void DropJoystick(int index);
  void ClampCursor();
  // The pads' share of a frame: they move the GUI cursor and their south button clicks it.
  void ReadPads(std::uint32_t now);

  std::unique_ptr<platform::input::InputSystem> system_;
  std::unique_ptr<platform::input::Keyboard> keyboard_;
  std::unique_ptr<platform::input::Mouse> mouse_;
  std::unique_ptr<platform::input::Joystick> joysticks_[MaxJoysticks];
  std::unique_ptr<platform::input::Pads> pads_;
  platform::input::PadState pad_{};
  std::uint32_t lastPadRead_ = 0;
  bool padClickTaken_ = false;  // the south button's press went to the GUI
  std::vector<InputBinding> bindings_;
  bool enabled_ = true;
  VYR* app_ = nullptr;
  std::uint32_t startTime_ = 0;
  float cursorX_ = 300.0f;
  float cursorY_ = 300.0f;
  float mouseDX_ = 0.0f;
  float mouseDY_ = 0.0f;
  std::uint64_t polls_ = 0;
  int width_ = 0;
  int height_ = 0;
  float areaLeft_ = 0.0f, areaBottom_ = 0.0f, areaRight_ = 0.0f, areaTop_ = 0.0f;
  // For each mouse code 256 to 265, the index of its binding, or -1.
  int mouseSlots_[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // Keys that reach no binding until they are released (IgnoreHeldKeys).
  std::array<bool, 256> ignoredKeys_{};
  CaptureState capture_;
  bool swallowLeft_ = false;   // until the left button's next release
  bool swallowSouth_ = false;  // until the pad's south button is let go
  ActionHandler onAction_;
  LeftButtonHandler onLeftButton_;
  Clock clock_;
};
