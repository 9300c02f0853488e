// Keyboard, mouse and game controllers read through SDL2, standing in for DirectInput devices: a
// 256-byte key state indexed by scan code, a buffer of mouse records plus the mouse's immediate state,
// and controller state with axes in -1000..1000, hats in hundredths of degrees and button bytes.
// Pads with a known layout (Xbox-style) are reported as DirectInput reports them: sticks on X/Y and
// X/Y rotation, both triggers on one Z axis (left positive), ten buttons, the d-pad as hat 1.
// Devices are fed by SDL's event stream (an event watch); Pump reads the devices without dispatching
// anything from the window system's queue. Not provided: force feedback, device objects, properties.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/result.h"

namespace platform::input {

// Results of device reads.
inline constexpr HRESULT ErrNotAcquired = static_cast<HRESULT>(0x8007000Cu);
inline constexpr HRESULT ErrInputLost = static_cast<HRESULT>(0x8007001Eu);
inline constexpr HRESULT ErrUnplugged = static_cast<HRESULT>(0x80040209u);
inline constexpr HRESULT ErrNoSystem = static_cast<HRESULT>(0x80040154u);
// A read succeeded but records were dropped because the buffer was full.
inline constexpr HRESULT BufferOverflow = 1;

// One key going down or up, in the order the keys changed. Repeats of a held key are not recorded.
struct KeyRecord {
  std::uint8_t code = 0;  // scan code
  bool down = false;
  std::uint32_t timeStamp = 0;  // milliseconds
};
// Key changes kept between two reads; when more arrive unread, the oldest go.
inline constexpr std::uint32_t KeyBufferSize = 256;

// One buffered mouse change. Offsets name what changed; button data has 0x80 set while down.
struct MouseRecord {
  std::uint32_t offset = 0;
  std::uint32_t data = 0;
  std::uint32_t timeStamp = 0;  // milliseconds
  std::uint32_t sequence = 0;
};
inline constexpr std::uint32_t MouseOffsetX = 0;
inline constexpr std::uint32_t MouseOffsetY = 4;
inline constexpr std::uint32_t MouseOffsetZ = 8;
inline constexpr std::uint32_t MouseOffsetButton0 = 12;  // buttons 0 to 7 at 12 to 19
inline constexpr std::int32_t WheelNotch = 120;

// Motion since the previous read and the buttons held now.
struct MouseState {
  std::int32_t x = 0, y = 0, z = 0;
  std::uint8_t buttons[8] = {};
};

inline constexpr std::int32_t AxisMin = -1000;
inline constexpr std::int32_t AxisMax = 1000;
inline constexpr std::uint32_t HatCentred = 0xFFFFFFFFu;

struct JoystickState {
  std::int32_t x = 0, y = 0, z = 0;
  std::int32_t rx = 0, ry = 0, rz = 0;
  std::int32_t sliders[2] = {};
  std::uint32_t hats[4] = {HatCentred, HatCentred, HatCentred, HatCentred};
  std::uint8_t buttons[128] = {};
};

struct JoystickCaps {
  std::uint32_t axes = 0;
  std::uint32_t buttons = 0;
  std::uint32_t hats = 0;
};

struct Hub;

// A device's acquisition: reads fail until it is acquired, and it is lost when the window loses focus.
class Keyboard {
 public:
  explicit Keyboard(std::shared_ptr<Hub> hub) : hub_(std::move(hub)) {}
  ~Keyboard();
  HRESULT Acquire();
  HRESULT Unacquire();
  // Reads the devices; ErrNotAcquired or ErrInputLost when the keyboard must be acquired first.
  HRESULT Poll();
  // 256 bytes, 0x80 set for every key held down.
  HRESULT GetState(std::uint8_t keys[256]);
  // Takes up to *count buffered key changes, oldest first; *count becomes the number taken. A tap
  // shorter than the time between two reads leaves no trace in the state but both of its changes here.
  HRESULT GetData(KeyRecord* records, std::uint32_t* count);
  // Forgets the buffered key changes.
  void Flush();

 private:
  std::shared_ptr<Hub> hub_;
};

class Mouse {
 public:
  Mouse(std::shared_ptr<Hub> hub, std::uint32_t bufferSize);
  ~Mouse();
  HRESULT Acquire();
  HRESULT Unacquire();
  HRESULT Poll();
  // Takes up to *count buffered records, oldest first; *count becomes the number taken. A full buffer
  // adds new motion to the motion it already holds and merges older motion to make room for a button
  // or wheel change: those are never lost (past eight times the buffer's size, while nobody reads it,
  // the oldest record goes).
  HRESULT GetData(MouseRecord* records, std::uint32_t* count);
  HRESULT GetState(MouseState* state);
  bool Held() const;

 private:
  std::shared_ptr<Hub> hub_;
};

class Joystick {
 public:
  ~Joystick();
  Joystick(const Joystick&) = delete;
  Joystick& operator=(const Joystick&) = delete;
  HRESULT Acquire();
  HRESULT Unacquire();
  // ErrUnplugged once the controller is gone; it never comes back on this object.
  HRESULT Poll();
  HRESULT GetState(JoystickState* state);
  const JoystickCaps& Caps() const { return caps_; }
  const std::string& Name() const { return name_; }

 private:
  friend class InputSystem;
  Joystick() = default;
  void* joystick_ = nullptr;    // SDL_Joystick
  void* controller_ = nullptr;  // SDL_GameController, for pads SDL knows the layout of
  std::shared_ptr<Hub> hub_;
  JoystickCaps caps_;
  std::string name_;
  bool acquired_ = false;
};

class InputSystem {
 public:
  // Starts SDL's event and controller services; null with the result in *result when events cannot
  // be read at all. Controllers are optional.
  static std::unique_ptr<InputSystem> Create(HRESULT* result);
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  std::unique_ptr<Keyboard> CreateKeyboard();
  std::unique_ptr<Mouse> CreateMouse(std::uint32_t bufferSize);
  // Device indices of the attached controllers, in SDL's order.
  std::vector<int> EnumerateJoysticks();
  std::unique_ptr<Joystick> CreateJoystick(int deviceIndex, HRESULT* result);
  // Reads the devices now: fills SDL's queue (and the devices) without taking or dispatching anything.
  void Pump();

 private:
  InputSystem() = default;
  std::shared_ptr<Hub> hub_;
  std::uint32_t subsystems_ = 0;
};

// Whether the mouse is held by an acquired Mouse (relative mode): the window layer then delivers no
// mouse button messages, since clicks reach the game through the input devices.
bool IsMouseHeld();

}  // namespace platform::input
