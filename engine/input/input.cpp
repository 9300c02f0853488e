// vyrDInput: device reading on the platform's input layer, the bindings and their dispatch rules,
// the mouse cursor, and the capture of a new binding.
#include "engine/input/input.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/core/errors.h"
#include "engine/frame/vyr.h"
#include "engine/input/pad_codes.h"
#include "platform/input/devices.h"

namespace in = platform::input;

namespace {

// Turns device readings into (action, event) calls for the current bindings, and moves the cursor
// that mouse and pads share. PollDevices reads keyboard, mouse, joysticks and pads in that order,
// sends mouse records on as they are read, and then walks the bindings for the rest. Dispatch is
// the single gate to the action handler and applies the repeat interval and the held state.
// mouseSlots_ holds indices into bindings_, so both must change together. CaptureInput reads the
// devices by itself, outside the bindings.
constexpr int DeadZone = 250;

// These results mean the device has to be acquired again; PollDevices then does so and skips the
// frame's remaining input instead of failing.
bool IsReacquireResult(HRESULT hr) {
  return hr == in::ErrNotAcquired || hr == in::ErrInputLost;
}

// A hat is pushed whenever it is off centre, straight forward (0) included.
bool HatPressed(std::uint32_t hat) {
  // Only the low 16 bits count, so 0xFFFF and 0xFFFFFFFF both mean centred, while 0 and 9000 are
  // pushed.
  return (hat & 0xFFFFu) != 0xFFFFu;
}

// The axis of an axis code's offset (0 to 11) and whether it fires below or above the dead zone.
std::int32_t AxisOf(const in::JoystickState& s, int axisCode) {
  // Two codes share an axis: 4 and 5 both give z, 10 and 11 both give rz.
  switch (axisCode / 2) {
    case 0:
      return s.x;
    case 1:
      return s.y;
    case 2:
      return s.z;
    case 3:
      return s.rx;
    case 4:
      return s.ry;
    default:
      return s.rz;
  }
}

// Codes 300 to 311 pair as (negative, positive) except Z, whose first code is the positive one.
bool AxisBeyondDeadZone(int axisCode, std::int32_t value) {
  const bool positiveFirst = axisCode / 2 == 2;
  // Code 0 wants negative and 1 positive; for Z the order flips, so 4 wants positive and 5
  // negative. A value of exactly 250 or -250 does not fire.
  const bool wantsPositive = (axisCode % 2 == 1) != positiveFirst;
  return wantsPositive ? value > DeadZone : value < -DeadZone;
}

}  // namespace

static_assert(vyrDInput::PadCodeCount == InputPadLast - InputPadFirst + 1);

// One joystick's reading within a poll; present stays false when the stick is missing or could not
// be read, and its bindings are then skipped.
struct vyrDInput::JoystickReading {
  bool present = false;
  in::JoystickState state;
};

vyrDInput::vyrDInput() = default;

vyrDInput::~vyrDInput() {
  Release();
}

// A clock that was set wins over the application's. With neither, time stands at 0, and a binding
// with a nonzero interval never gets past the time check in Dispatch except for releases.
std::uint32_t vyrDInput::Now() const {
  if (clock_) return clock_();
  if (app_) return app_->GetMilliseconds();
  return 0;
}

HRESULT vyrDInput::Initialize(VYR* app, int backBufferWidth, int backBufferHeight) {
  app_ = app;
  vyrLog* log = app_;
  auto fail = [&](const char* text, HRESULT hr) {
    if (log) log->Item(text);
    return hr;
  };
  HRESULT hr = S_OK;
  system_ = in::InputSystem::Create(&hr);
  if (!system_) return fail("Failed creating Direct Input Interface.", hr);
  keyboard_ = system_->CreateKeyboard();
  // The result of Acquire is not checked here; PollDevices acquires again when a read reports the
  // device as not acquired.
  keyboard_->Acquire();
  mouse_ = system_->CreateMouse(MouseBufferSize);
  mouse_->Acquire();

  // Counts opened joysticks, not found ones, so a controller that fails to open leaves no gap: the
  // next one that opens takes its place.
  int kept = 0;
  for (int index : system_->EnumerateJoysticks()) {
    if (kept == MaxJoysticks) break;
    auto joystick = system_->CreateJoystick(index, nullptr);
    if (!joystick) continue;  // a controller that cannot be opened is skipped
    joystick->Acquire();
    joysticks_[kept++] = std::move(joystick);
  }
  if (log) ReportResult(*log, ResultSource::DirectInput, S_OK);
  // Game pads are optional: without SDL's controller services the game has none.
  pads_ = in::Pads::Create();

  SetBackBufferSize(backBufferWidth, backBufferHeight);
  // The centre uses the stored size, so SetBackBufferSize must come first; 800 by 600 gives (400,
  // 300).
  cursorX_ = static_cast<float>(width_) / 2.0f;
  cursorY_ = static_cast<float>(height_) / 2.0f;
  startTime_ = Now();
  return S_OK;
}

void vyrDInput::SetBackBufferSize(int width, int height) {
  // Negative sizes become 0, which keeps the upper bound in ClampCursor from falling below its
  // lower bound of 0. The cursor itself is not moved until the next clamp.
  width_ = std::max(0, width);
  height_ = std::max(0, height);
}

void vyrDInput::Release() {
  UnacquireAll();
  pads_.reset();
  joysticks_[0].reset();
  joysticks_[1].reset();
  mouse_.reset();
  keyboard_.reset();
  system_.reset();
  bindings_.clear();
  std::fill(std::begin(mouseSlots_), std::end(mouseSlots_), -1);
  capture_ = CaptureState{};
}

// Reports S_OK whatever the single devices answer, so a poll that ends here counts as a success
// without input.
HRESULT vyrDInput::AcquireAll() {
  if (keyboard_) keyboard_->Acquire();
  if (mouse_) mouse_->Acquire();
  for (auto& j : joysticks_) {
    if (j) j->Acquire();
  }
  return S_OK;
}

HRESULT vyrDInput::UnacquireAll() {
  if (keyboard_) keyboard_->Unacquire();
  if (mouse_) mouse_->Unacquire();
  for (auto& j : joysticks_) {
    if (j) j->Unacquire();
  }
  return S_OK;
}

// ---- Bindings ----

void vyrDInput::RemoveBinding(std::size_t index) {
  bindings_.erase(bindings_.begin() + static_cast<std::ptrdiff_t>(index));
  // Erasing shifts all later bindings, so the slots are corrected too: after removing index 2,
  // slot value 2 becomes -1, 5 becomes 4 and 1 stays.
  const int removed = static_cast<int>(index);
  for (int& slot : mouseSlots_) {
    if (slot == removed) {
      slot = -1;
    } else if (slot > removed) {
      --slot;  // the binding moved down one place
    }
  }
}

void vyrDInput::Bind(int code, int actionId, std::uint32_t interval) {
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    // A code has at most one binding, because an earlier one is removed before the new one is
    // added; the search can stop at the first match.
    if (bindings_[i].code == code) {
      RemoveBinding(i);
      break;
    }
  }
  // The first event is held back for one interval after binding, since nextTime starts at now plus
  // interval.
  bindings_.push_back(InputBinding{actionId, code, Now() + interval, interval, false});
  if (code >= InputMouseFirst && code <= InputWheelBack) {
    mouseSlots_[code - InputMouseFirst] = static_cast<int>(bindings_.size()) - 1;
  }
}

void vyrDInput::Unbind(int code) {
  if (code >= InputMouseFirst && code <= InputWheelBack) mouseSlots_[code - InputMouseFirst] = -1;
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    if (bindings_[i].code == code) {
      RemoveBinding(i);
      return;
    }
  }
}

void vyrDInput::ClearBindings() {
  std::fill(std::begin(mouseSlots_), std::end(mouseSlots_), -1);
  bindings_.clear();
}

const InputBinding* vyrDInput::MouseSlot(int code) const {
  if (code < InputMouseFirst || code > InputWheelBack) return nullptr;
  const int slot = mouseSlots_[code - InputMouseFirst];
  // The pointer leads into bindings_, so it must not be kept across Bind, Unbind or ClearBindings.
  return slot < 0 ? nullptr : &bindings_[static_cast<std::size_t>(slot)];
}

// ---- Dispatch ----

void vyrDInput::Dispatch(std::size_t index, int event, std::uint32_t now) {
  InputBinding& b = bindings_[index];
  // Releases ignore the interval; otherwise a short press could end unseen and leave the binding
  // held.
  if (event != INPUT_RELEASED && now < b.nextTime) return;
  if (event == INPUT_PRESSED) {
    // PollDevices sends INPUT_PRESSED on each poll while a key is down, and this turns later ones
    // into repeats. With interval 100, a press at 1000 is passed on, a poll at 1050 is dropped,
    // and one at 1100 becomes INPUT_REPEAT.
    if (b.held) {
      event = INPUT_REPEAT;
    } else {
      b.held = true;
    }
  } else if (event == INPUT_RELEASED) {
    // Keys that are up send a release on each poll; only the first after a press gets through.
    // Axis values, hat angles and -1 match none of these branches and leave held alone.
    if (!b.held) return;
    b.held = false;
  } else if (event == INPUT_REPEAT) {
    if (!b.held) return;
  }
  // A release restarts the interval as well, so a new press soon after it waits until the interval
  // has passed.
  b.nextTime = now + b.interval;
  // The scene may change the bindings from its handler; b is not used after this point.
  const int action = b.actionId;
  if (onAction_) onAction_(action, event);
}

void vyrDInput::DispatchSlot(int code, int event, std::uint32_t now) {
  // There is no range check here: the code must lie between 256 and 265. An unbound code has slot
  // -1 and is ignored.
  const int slot = mouseSlots_[code - InputMouseFirst];
  if (slot >= 0) Dispatch(static_cast<std::size_t>(slot), event, now);
}

void vyrDInput::SetCursorArea(float left, float bottom, float right, float top) {
  areaLeft_ = left;
  areaBottom_ = bottom;
  // A reversed rectangle collapses to an empty one, which makes ClampCursor fall back to the whole
  // back buffer.
  areaRight_ = std::max(left, right);
  areaTop_ = std::max(bottom, top);
  ClampCursor();
}

void vyrDInput::ClampCursor() {
  if (areaRight_ > areaLeft_ && areaTop_ > areaBottom_) {
    cursorX_ = std::clamp(cursorX_, areaLeft_, areaRight_);
    cursorY_ = std::clamp(cursorY_, areaBottom_, areaTop_);
    return;
  }
  cursorX_ = std::clamp(cursorX_, 0.0f, static_cast<float>(width_));
  cursorY_ = std::clamp(cursorY_, 0.0f, static_cast<float>(height_));
}

void vyrDInput::DropJoystick(int index) {
  // The name is copied before the device is destroyed, as the log line needs it afterwards. The
  // place stays empty for later polls, which open no devices.
  const std::string name = joysticks_[index]->Name();
  joysticks_[index].reset();
  if (app_) {
    static_cast<vyrLog*>(app_)->ValueText(
        index == 0 ? "Joystick 1 was disconnected: " : "Joystick 2 was disconnected: ", name);
  }
}

HRESULT vyrDInput::PollDevices() {
  if (!enabled_) return S_OK;
  const std::uint32_t now = Now();
  mouseDX_ = mouseDY_ = 0.0f;
  ++polls_;
  if (!keyboard_ || !mouse_) return E_FAIL;

  HRESULT hr = keyboard_->Poll();
  if (IsReacquireResult(hr)) return AcquireAll();
  std::uint8_t keys[256];
  hr = keyboard_->GetState(keys);
  if (IsReacquireResult(hr)) return AcquireAll();
  if (Failed(hr)) return E_FAIL;
  // Every change of a key since the last poll, so that a tap shorter than a frame still presses and
  // releases its binding.
  in::KeyRecord keyRecords[in::KeyBufferSize];
  std::uint32_t keyCount = in::KeyBufferSize;
  hr = keyboard_->GetData(keyRecords, &keyCount);
  if (IsReacquireResult(hr)) return AcquireAll();
  if (Failed(hr)) return E_FAIL;
  if (capture_.active) {
    for (std::uint32_t r = 0; r < keyCount; ++r) {
      if (keyRecords[r].down) capture_.keysPressed[keyRecords[r].code] = true;
    }
  }

  hr = mouse_->Poll();
  if (IsReacquireResult(hr)) return AcquireAll();
  in::MouseRecord records[MouseBufferSize];
  std::uint32_t count = MouseBufferSize;
  hr = mouse_->GetData(records, &count);
  if (IsReacquireResult(hr)) return AcquireAll();
  if (Failed(hr)) return E_FAIL;

  for (std::uint32_t r = 0; r < count; ++r) {
    const in::MouseRecord& rec = records[r];
    const auto value = static_cast<std::int32_t>(rec.data);
    const bool down = (rec.data & 0x80u) != 0;
    switch (rec.offset) {
      case in::MouseOffsetX:
        mouseDX_ += static_cast<float>(value);
        cursorX_ += static_cast<float>(value);
        ClampCursor();
        break;
      case in::MouseOffsetY:
        mouseDY_ += static_cast<float>(value);
        cursorY_ -= static_cast<float>(value);
        ClampCursor();
        break;
      case in::MouseOffsetZ: {
        // A notch is a press and a release: nothing holds a wheel binding down after it.
        if (value == 0) break;
        const int code = value > 0 ? InputWheelForward : InputWheelBack;
        const int notches = std::clamp(std::abs(value) / in::WheelNotch, 1, MaxNotchesPerRecord);
        for (int n = 0; n < notches; ++n) {
          DispatchSlot(code, INPUT_PRESSED, now);
          DispatchSlot(code, INPUT_RELEASED, now);
        }
        break;
      }
      case in::MouseOffsetButton0:
        // While a capture waits, and for the click that answered it, the left button is the
        // capture's and clicks no control.
        if (capture_.active) {
          if (down) capture_.buttonsPressed[0] = true;
        } else if (swallowLeft_) {
          if (!down) swallowLeft_ = false;
          break;
        } else if (onLeftButton_ && onLeftButton_(down)) {
          break;  // the GUI took the click
        }
        DispatchSlot(InputMouseFirst, down ? INPUT_PRESSED : INPUT_RELEASED, now);
        break;
      default:
        if (rec.offset > in::MouseOffsetButton0 && rec.offset < in::MouseOffsetButton0 + 8) {
          const int button = static_cast<int>(rec.offset - in::MouseOffsetButton0);
          if (capture_.active && down && button < 4) capture_.buttonsPressed[button] = true;
          DispatchSlot(InputMouseFirst + button, down ? INPUT_PRESSED : INPUT_RELEASED, now);
        }
        break;
    }
  }

  // A controller that can no longer be read (unplugged) is dropped and play goes on without it.
  JoystickReading sticks[MaxJoysticks];
  for (int j = 0; j < MaxJoysticks; ++j) {
    if (!joysticks_[j]) continue;
    hr = joysticks_[j]->Poll();
    if (Succeeded(hr)) hr = joysticks_[j]->GetState(&sticks[j].state);
    if (hr == in::ErrNotAcquired) {
      joysticks_[j]->Acquire();
      continue;
    }
    if (Failed(hr)) {
      DropJoystick(j);
      continue;
    }
    sticks[j].present = true;
  }

  for (int code = 0; code < 256; ++code) {
    if (!(keys[code] & 0x80)) ignoredKeys_[static_cast<std::size_t>(code)] = false;
  }
  ReadPads(now);

  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    const int code = bindings_[i].code;
    if (IsPadCode(code)) {
      // A south press the GUI took is a click, not the action bound to it.
      const bool taken = padClickTaken_ && code == PadButtonCode(in::PadButton::South);
      Dispatch(i, PadCodeHeld(pad_, code) && !taken ? INPUT_PRESSED : INPUT_RELEASED, now);
    } else if (code >= 0 && code <= 254) {
      // The key's changes in the order they came; with none, its state (a held key repeats).
      bool changed = false;
      bool& ignored = ignoredKeys_[static_cast<std::size_t>(code)];
      for (std::uint32_t r = 0; r < keyCount && i < bindings_.size() && bindings_[i].code == code; ++r) {
        if (keyRecords[r].code != code) continue;
        changed = true;
        if (ignored) {
          if (!keyRecords[r].down) ignored = false;  // the press it belonged to went elsewhere
          continue;
        }
        Dispatch(i, keyRecords[r].down ? INPUT_PRESSED : INPUT_RELEASED, now);
      }
      if (changed || ignored || i >= bindings_.size() || bindings_[i].code != code) continue;
      Dispatch(i, (keys[code] & 0x80) ? INPUT_PRESSED : INPUT_RELEASED, now);
    } else if (code >= 255 && code <= InputWheelBack) {
      Dispatch(i, INPUT_REPEAT, now);
    } else if (code >= InputJoystick1 && code < InputJoystick2 + 100) {
      const int player = code >= InputJoystick2 ? 1 : 0;
      const int local = code - (player == 0 ? InputJoystick1 : InputJoystick2);
      const JoystickReading& stick = sticks[player];
      if (!stick.present) continue;
      const in::JoystickState& s = stick.state;
      if (local < 12) {
        const std::int32_t value = AxisOf(s, local);
        if (now >= bindings_[i].nextTime && AxisBeyondDeadZone(local, value)) Dispatch(i, value, now);
      } else if (local < 16) {
        const std::uint32_t hat = s.hats[local - 12];
        if (HatPressed(hat) && now >= bindings_[i].nextTime) Dispatch(i, static_cast<int>(hat), now);
      } else if (local < 20) {
        const std::int32_t slider = s.sliders[(local - 16) / 2];
        const bool fires = (local % 2 == 0) ? slider > DeadZone : slider < -DeadZone;
        if (fires) Dispatch(i, -1, now);
      } else if (s.buttons[local - 20] & 0x80) {
        Dispatch(i, -1, now);
      }
    }
  }
  return S_OK;
}

void vyrDInput::IgnoreHeldKeys() {
  if (!keyboard_) return;
  std::uint8_t keys[256];
  if (Failed(keyboard_->Poll()) || Failed(keyboard_->GetState(keys))) return;
  for (int code = 0; code < 256; ++code) {
    if (keys[code] & 0x80) ignoredKeys_[static_cast<std::size_t>(code)] = true;
  }
  keyboard_->Flush();
}

void vyrDInput::ReadPads(std::uint32_t now) {
  const bool southWas = pad_.buttons[static_cast<int>(in::PadButton::South)];
  pad_ = pads_ ? pads_->Read() : in::PadState{};
  const float seconds = std::clamp(static_cast<float>(now - lastPadRead_) / 1000.0f, 0.0f, 0.1f);
  lastPadRead_ = now;
  if (pad_.connected == 0) return;
  // Left stick (past a dead zone) or d-pad move the cursor across the screen's height in about a
  // second at full deflection.
  constexpr float DeadZone = 250.0f;
  auto deflection = [&](in::PadAxis axis, in::PadButton less, in::PadButton more) {
    float v = static_cast<float>(pad_.axes[static_cast<int>(axis)]);
    v = std::fabs(v) < DeadZone ? 0.0f : v / 1000.0f;
    if (pad_.buttons[static_cast<int>(less)]) v = -1.0f;
    if (pad_.buttons[static_cast<int>(more)]) v = 1.0f;
    return v;
  };
  const float speed = static_cast<float>(std::max(height_, 480)) * seconds;
  const float dx = deflection(in::PadAxis::LeftX, in::PadButton::DPadLeft, in::PadButton::DPadRight) * speed;
  const float dy = deflection(in::PadAxis::LeftY, in::PadButton::DPadUp, in::PadButton::DPadDown) * speed;
  if (dx != 0.0f || dy != 0.0f) {
    mouseDX_ += dx;
    mouseDY_ += dy;
    cursorX_ += dx;
    cursorY_ -= dy;
    ClampCursor();
  }
  const bool south = pad_.buttons[static_cast<int>(in::PadButton::South)];
  if (south && !southWas) {
    // The south press that answers a capture, or comes while one waits, clicks no control.
    padClickTaken_ = !capture_.active && !swallowSouth_ && onLeftButton_ && onLeftButton_(true);
  }
  if (!south) swallowSouth_ = false;
  if (!south && southWas) {
    if (padClickTaken_ && onLeftButton_) onLeftButton_(false);
    padClickTaken_ = false;
  }
}

void vyrDInput::Rumble(float strength, std::uint32_t milliseconds) {
  if (pads_) pads_->Rumble(strength, milliseconds);
}

// ---- Capture ----

int vyrDInput::CaptureInput() {
  // The wait is measured on the system's clock: the application's clock only moves between frames.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(CaptureWaitMs);
  if (!BeginCapture()) return INPUT_NONE;
  int code = INPUT_NONE;
  while (std::chrono::steady_clock::now() < end) {
    bool failed = false;
    code = CaptureStep(&failed);
    if (failed || code != INPUT_NONE) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EndCapture();
  return code;
}

void vyrDInput::EndCapture() {
  if (!capture_.active) return;
  capture_.active = false;
  // The press that answered (or is still held) reaches no control when the polls see it.
  swallowLeft_ = capture_.leftHeld;
  if (pads_) swallowSouth_ = PadCodeHeld(pads_->Read(), PadButtonCode(in::PadButton::South));
}

bool vyrDInput::BeginCapture() {
  if (!keyboard_ || !mouse_) return false;
  capture_ = CaptureState{};
  // Wheel notches turned and keys pressed before the wait are no answer: this first read takes them
  // away. The left button held as the wait begins is the click on the control that asked for it; it
  // answers only once released and pressed again.
  in::MouseState before;
  if (Failed(keyboard_->Poll()) || Failed(mouse_->GetState(&before))) return false;
  keyboard_->Flush();
  capture_.active = true;
  capture_.heldAtStart[0] = (before.buttons[0] & 0x80) != 0;
  // The pad's south button still held from the click that opened the wait does not count until it
  // is let go.
  const int south = PadButtonCode(in::PadButton::South);
  if (pads_) capture_.padIgnored[south - InputPadFirst] = PadCodeHeld(pads_->Read(), south);
  return true;
}

int vyrDInput::CaptureStep(bool* failed) {
  *failed = false;
  auto fail = [&] {
    *failed = true;
    return INPUT_NONE;
  };
  if (!keyboard_ || !mouse_) return fail();
  std::uint8_t keys[256];
  if (Failed(keyboard_->Poll()) || Failed(keyboard_->GetState(keys))) return fail();
  // A key pressed and let go since the last look counts as down.
  in::KeyRecord records[in::KeyBufferSize];
  std::uint32_t count = in::KeyBufferSize;
  if (Failed(keyboard_->GetData(records, &count))) return fail();
  for (std::uint32_t r = 0; r < count; ++r) {
    if (records[r].down) keys[records[r].code] |= 0x80;
  }
  for (int code = 0; code < 256; ++code) {
    if (capture_.keysPressed[static_cast<std::size_t>(code)]) keys[code] |= 0x80;
  }
  capture_.keysPressed = {};
  in::MouseState mouse;
  if (Failed(mouse_->GetState(&mouse))) return fail();
  for (int b = 0; b < 4; ++b) {
    if (!(mouse.buttons[b] & 0x80)) capture_.heldAtStart[b] = false;
    // A click shorter than the time between two looks, seen by a poll in between.
    if (capture_.buttonsPressed[static_cast<std::size_t>(b)]) mouse.buttons[b] |= 0x80;
  }
  capture_.buttonsPressed = {};
  capture_.leftHeld = (mouse.buttons[0] & 0x80) != 0;
  in::JoystickState sticks[MaxJoysticks];
  for (int j = 0; j < MaxJoysticks; ++j) {
    if (!joysticks_[j]) continue;
    if (Failed(joysticks_[j]->Poll()) || Failed(joysticks_[j]->GetState(&sticks[j]))) return fail();
  }
  for (int code = 0; code <= 254; ++code) {
    if (keys[code] & 0x80) return code;
  }
  for (int b = 0; b < 4; ++b) {
    if ((mouse.buttons[b] & 0x80) && !capture_.heldAtStart[b]) return InputMouseFirst + b;
  }
  if (mouse.z > 0) return InputWheelForward;
  if (mouse.z < 0) return InputWheelBack;
  for (int j = 0; j < MaxJoysticks; ++j) {
    if (!joysticks_[j]) continue;
    const in::JoystickState& s = sticks[j];
    const int base = j == 0 ? InputJoystick1 : InputJoystick2;
    // (value, code below the threshold, code above it) in the order they are looked at.
    const struct {
      std::int32_t value;
      int atMin;
      int atMax;
    } axes[] = {{s.x, 0, 1},
                {s.y, 2, 3},
                {s.z, 5, 4},
                {s.rx, 6, 7},
                {s.ry, 8, 9},
                {s.rz, 10, 11},
                {s.sliders[0], 17, 16},
                {s.sliders[1], 19, 18}};
    for (const auto& a : axes) {
      if (a.value <= -AxisCaptureThreshold) return base + a.atMin;
      if (a.value >= AxisCaptureThreshold) return base + a.atMax;
    }
    for (int h = 0; h < 4; ++h) {
      if (HatPressed(s.hats[h])) return base + 12 + h;
    }
    for (int b = 0; b < 32; ++b) {
      if (s.buttons[b] & 0x80) return base + 20 + b;
    }
  }
  if (pads_) {
    const in::PadState pad = pads_->Read();
    const int south = PadButtonCode(in::PadButton::South);
    if (!PadCodeHeld(pad, south)) capture_.padIgnored[south - InputPadFirst] = false;
    if (const int code = FirstHeldPadCode(pad, capture_.padIgnored); code >= 0) return code;
  }
  return INPUT_NONE;
}
