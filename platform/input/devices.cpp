// SDL2 behind the input devices. An event watch sees every event as it enters SDL's queue (from the
// window system when the queue is pumped, or pushed by code) and updates the key state and the mouse
// buffer; the queue itself is left to the window layer. Controllers are read from SDL's state directly.
#include "platform/input/devices.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/input/keys.h"
#include "platform/window/window.h"

namespace platform::input {
namespace {

// Moves by one with each change of Hub::mouseAcquired, so one acquisition counts once. Atomic
// because IsMouseHeld reads it without a Hub or its lock.
std::atomic<int> mouseHolders{0};

// The two halves of Sint16 differ in length, so each sign has its own divisor: -32768 gives -1000,
// 32767 gives 1000 and 16384 gives 500. Widening to 32 bits first keeps the product from
// overflowing.
std::int32_t ScaleAxis(Sint16 v) {
  return v < 0 ? static_cast<std::int32_t>(v) * 1000 / 32768 : static_cast<std::int32_t>(v) * 1000 / 32767;
}

// Angles run clockwise from up in hundredths of a degree. The centred hat and impossible
// combinations, such as up with down, reach the default and become HatCentred.
std::uint32_t HatAngle(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 4500;
    case SDL_HAT_RIGHT:
      return 9000;
    case SDL_HAT_RIGHTDOWN:
      return 13500;
    case SDL_HAT_DOWN:
      return 18000;
    case SDL_HAT_LEFTDOWN:
      return 22500;
    case SDL_HAT_LEFT:
      return 27000;
    case SDL_HAT_LEFTUP:
      return 31500;
    default:
      return HatCentred;
  }
}

// A pad in the layout DirectInput gives Xbox-style controllers: triggers share the Z axis, so both at
// rest read 0 rather than full deflection.
void ReadPad(SDL_GameController* pad, JoystickState* state) {
  auto axis = [&](SDL_GameControllerAxis a) { return ScaleAxis(SDL_GameControllerGetAxis(pad, a)); };
  state->x = axis(SDL_CONTROLLER_AXIS_LEFTX);
  state->y = axis(SDL_CONTROLLER_AXIS_LEFTY);
  state->rx = axis(SDL_CONTROLLER_AXIS_RIGHTX);
  state->ry = axis(SDL_CONTROLLER_AXIS_RIGHTY);
  // The floor of 0 keeps a negative reading on one trigger from counting as a pull on the other.
  const int left = std::max<int>(0, SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  const int right = std::max<int>(0, SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  // Left alone at full pull gives 1000, right alone -1000, and equal pulls cancel to 0. With left
  // at 16384 and right at 0 the result is 500.
  state->z = std::clamp((left - right) * 1000 / 32767, -1000, 1000);
  // A button's position here is its index in state->buttons, so A is 0 and the right stick is 9.
  // The length must agree with the ten buttons CreateJoystick puts in the caps of a pad.
  const SDL_GameControllerButton buttons[] = {SDL_CONTROLLER_BUTTON_A,
                                              SDL_CONTROLLER_BUTTON_B,
                                              SDL_CONTROLLER_BUTTON_X,
                                              SDL_CONTROLLER_BUTTON_Y,
                                              SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                              SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                              SDL_CONTROLLER_BUTTON_BACK,
                                              SDL_CONTROLLER_BUTTON_START,
                                              SDL_CONTROLLER_BUTTON_LEFTSTICK,
                                              SDL_CONTROLLER_BUTTON_RIGHTSTICK};
  for (std::size_t b = 0; b < std::size(buttons); ++b) {
    state->buttons[b] = SDL_GameControllerGetButton(pad, buttons[b]) ? 0x80 : 0x00;
  }
  // SDL's diagonal hat values are the bitwise OR of their two directions, so up and right pressed
  // together make SDL_HAT_RIGHTUP and read 4500.
  Uint8 hat = SDL_HAT_CENTERED;
  if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP)) hat |= SDL_HAT_UP;
  if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) hat |= SDL_HAT_RIGHT;
  if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) hat |= SDL_HAT_DOWN;
  if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) hat |= SDL_HAT_LEFT;
  state->hats[0] = HatAngle(hat);
}

// The held mouse's clicks belong to the input layer alone: the window delivers no button messages
// for it, even where the video driver offers no relative mode (the off-screen driver).
void HoldMouse(bool hold) {
  // Call this without holding Hub::lock: an SDL event raised in here on the same thread would
  // enter Hub::Handle, which takes that lock.
  platform::window::SetMouseCaptured(hold);
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(hold ? SDL_TRUE : SDL_FALSE);
}

// Whether the keyboard or the mouse can be read: not after the focus went while it was held, nor
// before it is acquired.
HRESULT ReadableState(bool lost, bool acquired) {
  // Loss is tested first because LoseFocus also clears the acquired flag; in the other order the
  // caller would get ErrNotAcquired and not learn of the loss.
  if (lost) return ErrInputLost;
  return acquired ? S_OK : ErrNotAcquired;
}

// Moves the oldest records, up to *count of them, out of the buffer; *count becomes how many.
template <class Record>
void TakeOldest(std::deque<Record>& buffer, Record* records, std::uint32_t* count) {
  // On entry *count is the room in records. An empty buffer or a *count of 0 leaves records
  // untouched and sets *count to 0.
  std::uint32_t taken = 0;
  while (taken < *count && !buffer.empty()) {
    records[taken++] = buffer.front();
    buffer.pop_front();
  }
  *count = taken;
}

}  // namespace

// State shared by the event watch and the devices; the watch may run on any thread that pushes events.
struct Hub {
  std::mutex lock;  // guards everything below

  // Acquired and lost are not both true: Acquire clears lost, and LoseFocus swaps one for the
  // other. Unacquire leaves lost as it is, so after a focus loss reads give ErrInputLost until the
  // next Acquire.
  bool keyboardAcquired = false;
  bool keyboardLost = false;
  std::uint8_t keys[256] = {};
  std::deque<KeyRecord> keyRecords;

  bool mouseExists = false;
  bool mouseAcquired = false;
  bool mouseLost = false;
  // A soft limit: AddRecord may go beyond it, up to eight times its value, when nothing can be
  // merged.
  std::uint32_t bufferSize = 0;
  std::deque<MouseRecord> records;
  // Stays set until Mouse::GetData reports it once and clears it.
  bool overflow = false;
  // Numbers records as they are appended. A merge keeps the number of the earlier record, so the
  // numbers still rise through the buffer, though with gaps.
  std::uint32_t sequence = 0;
  MouseState motion;  // accumulated since the last GetState; buttons as held now

  HRESULT KeyboardReadable() const { return ReadableState(keyboardLost, keyboardAcquired); }
  HRESULT MouseReadable() const { return ReadableState(mouseLost, mouseAcquired); }

  // The wheel is left out on purpose: its records, like button records, end a stretch of motion.
  static bool IsMotion(std::uint32_t offset) { return offset == MouseOffsetX || offset == MouseOffsetY; }

  // Adds motion to a record of the same axis after the last button or wheel change.
  bool MergeIntoTail(std::uint32_t offset, std::uint32_t data) {
    // Walks back from the newest record and stops at the first button or wheel change, so motion
    // made after a click isn't credited to the time before it. With X 3, button down, Y 2 in the
    // buffer, a new Y of -5 turns the last record into Y -3, while a new X finds no partner.
    for (auto it = records.rbegin(); it != records.rend() && IsMotion(it->offset); ++it) {
      if (it->offset == offset) {
        // The data holds a signed delta in an unsigned field, so it is summed as signed. The
        // record keeps its old time stamp and sequence.
        it->data =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(it->data) + static_cast<std::int32_t>(data));
        return true;
      }
    }
    return false;
  }

  // Frees one record by merging two records of the same axis within a stretch of motion (between
  // two button or wheel changes), the oldest first; false when there is no such pair.
  bool MergeOlderMotion() {
    // Visits the stretches of motion from the oldest on. X 3, Y 1, X 4, button down becomes X 7, Y
    // 1, button down: the total per axis before the click is unchanged.
    for (std::size_t start = 0; start < records.size();) {
      if (!IsMotion(records[start].offset)) {
        ++start;
        continue;
      }
      std::size_t end = start;
      while (end < records.size() && IsMotion(records[end].offset)) ++end;
      for (std::size_t a = start; a < end; ++a) {
        for (std::size_t b = a + 1; b < end; ++b) {
          if (records[b].offset != records[a].offset) continue;
          records[a].data = static_cast<std::uint32_t>(static_cast<std::int32_t>(records[a].data) +
                                                       static_cast<std::int32_t>(records[b].data));
          // The later record of the pair goes and the earlier stays in place, which keeps the
          // order. Erasing shifts the indices, so the search ends here instead of going on with
          // stale ones.
          records.erase(records.begin() + static_cast<std::ptrdiff_t>(b));
          return true;
        }
      }
      // This stretch has at most one record per axis, so there is nothing to merge; go on from the
      // change that ended it.
      start = end;
    }
    return false;
  }

  // The caller holds the lock. Below the limit a record is simply appended; the merging starts
  // only once the buffer is full.
  void AddRecord(std::uint32_t offset, std::uint32_t data, std::uint32_t time) {
    if (records.size() >= bufferSize) {
      // Full: motion is summed into the motion the buffer holds; otherwise older motion is merged to
      // make room, and a change that still finds none goes beyond the size rather than be lost.
      if (IsMotion(offset) && MergeIntoTail(offset, data)) return;
      MergeOlderMotion();
      // Reached when unmergeable changes pile up. With a size of 16, clicks can take the buffer to
      // 128 records; the next one then pushes out the oldest.
      if (records.size() >= bufferSize * 8) {
        overflow = true;  // nobody reads the mouse: the oldest change goes
        records.pop_front();
      }
    }
    records.push_back(MouseRecord{offset, data, time, sequence++});
  }

  void AddKey(int code, bool down, std::uint32_t time) {
    // Unlike the mouse buffer, this drops the oldest change without reporting an overflow. The
    // cast below relies on Handle having checked that the code is within 1 to 255.
    if (keyRecords.size() >= KeyBufferSize) keyRecords.pop_front();
    keyRecords.push_back(KeyRecord{static_cast<std::uint8_t>(code), down, time});
  }

  // Runs from Handle with the lock held. Only a device that was acquired is marked lost; one that
  // wasn't keeps its earlier result.
  void LoseFocus() {
    if (keyboardAcquired) {
      keyboardAcquired = false;
      keyboardLost = true;
    }
    // Key releases are ignored while the keyboard isn't acquired, so a key left set here would
    // seem stuck down.
    std::memset(keys, 0, sizeof(keys));
    keyRecords.clear();
    if (mouseAcquired) {
      mouseAcquired = false;
      mouseLost = true;
      // The count drops here because a later Mouse::Unacquire finds mouseAcquired false and
      // returns before its own decrement.
      --mouseHolders;
    }
    records.clear();
    motion = MouseState{};
  }

  // Drawable pixels per window point of a high-DPI window (whole numbers; 1 elsewhere).
  static int PixelsPerPoint(std::uint32_t windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) return 1;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    // Guards the division below against a zero width and keeps the scale from falling under 1.
    if (w <= 0 || pw <= w) return 1;
    // Adding half the divisor rounds to the nearest whole number: 3200 pixels over 1600 points
    // give 2, 1400 over 1000 give 1, and 1500 over 1000 give 2.
    return (pw + w / 2) / w;
  }

  // Called by the event watch on whichever thread pumps or pushes the event. The mutex isn't
  // recursive, so code that holds it must not pump or push SDL events.
  void Handle(const SDL_Event& e) {
    std::lock_guard guard(lock);
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (!keyboardAcquired) return;
        const int code = KeyCodeFromScancode(e.key.keysym.scancode);
        // 0 means the key has no code; the upper bound protects the 256-entry key array.
        if (code <= 0 || code > 255) return;
        const bool down = e.type == SDL_KEYDOWN;
        // Only changes count: the window system's repeats of a held key are none.
        if (((keys[code] & 0x80) != 0) == down) return;
        keys[code] = down ? 0x80 : 0x00;
        AddKey(code, down, e.key.timestamp);
        return;
      }
      case SDL_MOUSEMOTION: {
        // Mouse events that SDL synthesises from touches are ignored, here and in the wheel and
        // button cases.
        if (!mouseAcquired || e.motion.which == SDL_TOUCH_MOUSEID) return;
        // Motion comes in window points; the cursor lives in the drawable's pixels.
        const int scale = PixelsPerPoint(e.motion.windowID);
        const std::int32_t dx = e.motion.xrel * scale, dy = e.motion.yrel * scale;
        // Each axis gets its own record and a zero delta gets none, so a purely horizontal move
        // adds only X.
        if (dx != 0) AddRecord(MouseOffsetX, static_cast<std::uint32_t>(dx), e.motion.timestamp);
        if (dy != 0) AddRecord(MouseOffsetY, static_cast<std::uint32_t>(dy), e.motion.timestamp);
        // The running totals are kept apart from the records: GetData doesn't use up what GetState
        // returns, nor the reverse.
        motion.x += dx;
        motion.y += dy;
        return;
      }
      case SDL_MOUSEWHEEL: {
        if (!mouseAcquired || e.wheel.which == SDL_TOUCH_MOUSEID) return;
        std::int32_t notches = e.wheel.y;
        // A flipped direction means the system reports the wheel reversed; negating restores the
        // usual sign. Two notches are then stored as 240.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) return;
        AddRecord(MouseOffsetZ, static_cast<std::uint32_t>(notches * WheelNotch), e.wheel.timestamp);
        motion.z += notches * WheelNotch;
        return;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (!mouseAcquired || e.button.which == SDL_TOUCH_MOUSEID) return;
        const int index = MouseButtonIndex(e.button.button);
        if (index < 0) return;
        const std::uint8_t data = e.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0x00;
        // The offset encodes the button: SDL's right button has device index 1 and so is recorded
        // at offset 13.
        AddRecord(MouseOffsetButton0 + static_cast<std::uint32_t>(index), data, e.button.timestamp);
        motion.buttons[index] = data;
        return;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) LoseFocus();
        return;
      default:
        return;
    }
  }
};

namespace {

// SDL ignores the result of an event watch, so returning 0 doesn't filter the event.
int WatchEvents(void* userdata, SDL_Event* event) {
  static_cast<Hub*>(userdata)->Handle(*event);
  return 0;
}

}  // namespace

// ---- Keyboard ----

Keyboard::~Keyboard() {
  // Keyboards made by one InputSystem share the Hub's single keyboard state, so destroying one
  // ends the acquisition for the others too.
  Unacquire();
}

HRESULT Keyboard::Acquire() {
  std::lock_guard guard(hub_->lock);
  // A repeated Acquire must leave the buffer alone, or changes not yet read would be lost.
  if (hub_->keyboardAcquired) return S_OK;
  hub_->keyboardAcquired = true;
  hub_->keyboardLost = false;
  hub_->keyRecords.clear();
  // Start from the keys the window system knows to be held.
  int count = 0;
  // SDL's array is indexed by SDL scancode, hence the translation. Keys already held get no
  // KeyRecord, but their release will, since Handle then sees a change.
  const Uint8* held = SDL_GetKeyboardState(&count);
  std::memset(hub_->keys, 0, sizeof(hub_->keys));
  for (int s = 0; held && s < count; ++s) {
    if (!held[s]) continue;
    const int code = KeyCodeFromScancode(s);
    if (code > 0) hub_->keys[code] = 0x80;
  }
  return S_OK;
}

HRESULT Keyboard::Unacquire() {
  std::lock_guard guard(hub_->lock);
  hub_->keyboardAcquired = false;
  std::memset(hub_->keys, 0, sizeof(hub_->keys));
  hub_->keyRecords.clear();
  return S_OK;
}

HRESULT Keyboard::Poll() {
  // Pump before locking: the watch runs inside this call and takes the same lock, so the reverse
  // order would deadlock.
  SDL_PumpEvents();
  std::lock_guard guard(hub_->lock);
  return hub_->KeyboardReadable();
}

// Copies the state as of the last pump and doesn't pump itself. On an error the caller's array is
// left untouched.
HRESULT Keyboard::GetState(std::uint8_t keys[256]) {
  std::lock_guard guard(hub_->lock);
  if (const HRESULT readable = hub_->KeyboardReadable(); readable != S_OK) return readable;
  std::memcpy(keys, hub_->keys, 256);
  return S_OK;
}

HRESULT Keyboard::GetData(KeyRecord* records, std::uint32_t* count) {
  std::lock_guard guard(hub_->lock);
  // On an error *count keeps the caller's value, so check the result before using it as a number
  // of records.
  if (const HRESULT readable = hub_->KeyboardReadable(); readable != S_OK) return readable;
  TakeOldest(hub_->keyRecords, records, count);
  return S_OK;
}

void Keyboard::Flush() {
  std::lock_guard guard(hub_->lock);
  hub_->keyRecords.clear();
}

// ---- Mouse ----

Mouse::Mouse(std::shared_ptr<Hub> hub, std::uint32_t bufferSize) : hub_(std::move(hub)) {
  std::lock_guard guard(hub_->lock);
  hub_->mouseExists = true;
  hub_->bufferSize = bufferSize;
}

Mouse::~Mouse() {
  // Unacquire takes the lock itself, so it must finish before the guard below is made.
  Unacquire();
  std::lock_guard guard(hub_->lock);
  hub_->mouseExists = false;
}

HRESULT Mouse::Acquire() {
  {
    // The inner scope releases the lock before HoldMouse calls into SDL and the window layer.
    std::lock_guard guard(hub_->lock);
    if (hub_->mouseAcquired) return S_OK;
    hub_->mouseAcquired = true;
    hub_->mouseLost = false;
    hub_->records.clear();
    hub_->motion = MouseState{};
    // Buttons already down are seeded into the state without records, so GetState shows them at
    // once while GetData reports only later changes.
    const Uint32 held = SDL_GetMouseState(nullptr, nullptr);
    for (Uint8 b = 1; b <= 8; ++b) {
      const int index = MouseButtonIndex(b);
      if (index >= 0 && (held & SDL_BUTTON(b))) hub_->motion.buttons[index] = 0x80;
    }
  }
  ++mouseHolders;
  HoldMouse(true);
  return S_OK;
}

HRESULT Mouse::Unacquire() {
  {
    std::lock_guard guard(hub_->lock);
    // Also taken after a focus loss, where LoseFocus has already cleared the state and lowered the
    // count.
    if (!hub_->mouseAcquired) return S_OK;
    hub_->mouseAcquired = false;
    hub_->records.clear();
    hub_->motion = MouseState{};
  }
  --mouseHolders;
  HoldMouse(false);
  return S_OK;
}

HRESULT Mouse::Poll() {
  SDL_PumpEvents();
  std::lock_guard guard(hub_->lock);
  return hub_->MouseReadable();
}

HRESULT Mouse::GetData(MouseRecord* records, std::uint32_t* count) {
  std::lock_guard guard(hub_->lock);
  if (const HRESULT readable = hub_->MouseReadable(); readable != S_OK) return readable;
  TakeOldest(hub_->records, records, count);
  const bool overflowed = hub_->overflow;
  hub_->overflow = false;
  // BufferOverflow is a positive result and the records were still delivered, so a caller that
  // accepts only S_OK would discard good data.
  return overflowed ? BufferOverflow : S_OK;
}

HRESULT Mouse::GetState(MouseState* state) {
  std::lock_guard guard(hub_->lock);
  if (const HRESULT readable = hub_->MouseReadable(); readable != S_OK) return readable;
  *state = hub_->motion;
  // Only the motion starts over; the buttons stay because they describe what is held now.
  hub_->motion.x = hub_->motion.y = hub_->motion.z = 0;
  return S_OK;
}

bool Mouse::Held() const {
  std::lock_guard guard(hub_->lock);
  return hub_->mouseAcquired;
}

bool IsMouseHeld() {
  return mouseHolders.load() > 0;
}

// ---- Joystick ----

Joystick::~Joystick() {
  // A handle obtained through the controller is owned by it and goes with it. Closing joystick_ as
  // well would release it twice.
  if (controller_) {
    SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
  } else if (joystick_) {
    SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
  }
}

HRESULT Joystick::Acquire() {
  // Only a flag on this object: the Hub isn't involved, so a focus loss doesn't end a joystick's
  // acquisition.
  acquired_ = true;
  return S_OK;
}

HRESULT Joystick::Unacquire() {
  acquired_ = false;
  return S_OK;
}

HRESULT Joystick::Poll() {
  auto* joystick = static_cast<SDL_Joystick*>(joystick_);
  // Checked before the acquisition, so a pulled-out controller reports ErrUnplugged even when it
  // isn't acquired.
  if (!SDL_JoystickGetAttached(joystick)) return ErrUnplugged;
  if (!acquired_) return ErrNotAcquired;
  SDL_JoystickUpdate();
  return S_OK;
}

// Reads the values of SDL's last update; call Poll or pump first to get fresh ones.
HRESULT Joystick::GetState(JoystickState* state) {
  auto* joystick = static_cast<SDL_Joystick*>(joystick_);
  if (!SDL_JoystickGetAttached(joystick)) return ErrUnplugged;
  if (!acquired_) return ErrNotAcquired;
  *state = JoystickState{};
  if (controller_) {
    ReadPad(static_cast<SDL_GameController*>(controller_), state);
    return S_OK;
  }
  // Raw axes fill these slots in the device's own order: axis 2 lands on z, axis 6 on the first
  // slider. The limits below match the array sizes; surplus axes, hats and buttons are ignored,
  // and missing hats stay HatCentred.
  std::int32_t* axes[] = {&state->x,  &state->y,  &state->z,          &state->rx,
                          &state->ry, &state->rz, &state->sliders[0], &state->sliders[1]};
  const int axisCount = std::min<int>(static_cast<int>(caps_.axes), 8);
  for (int a = 0; a < axisCount; ++a) *axes[a] = ScaleAxis(SDL_JoystickGetAxis(joystick, a));
  const int hatCount = std::min<int>(static_cast<int>(caps_.hats), 4);
  for (int h = 0; h < hatCount; ++h) state->hats[h] = HatAngle(SDL_JoystickGetHat(joystick, h));
  const int buttonCount = std::min<int>(static_cast<int>(caps_.buttons), 128);
  for (int b = 0; b < buttonCount; ++b) state->buttons[b] = SDL_JoystickGetButton(joystick, b) ? 0x80 : 0x00;
  return S_OK;
}

// ---- InputSystem ----

std::unique_ptr<InputSystem> InputSystem::Create(HRESULT* result) {
  // Lets controllers be read while the window lacks focus. It is set before the joystick subsystem
  // starts.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  std::unique_ptr<InputSystem> system(new InputSystem());
  // Failure here is fatal, and the destructor then finds no subsystem bits and no Hub to undo.
  // Failures of the next two only leave their bits unset.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    if (result) *result = ErrNoSystem;
    return nullptr;
  }
  system->subsystems_ = SDL_INIT_EVENTS;
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) system->subsystems_ |= SDL_INIT_JOYSTICK;
  if ((system->subsystems_ & SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    system->subsystems_ |= SDL_INIT_GAMECONTROLLER;
  }
  system->hub_ = std::make_shared<Hub>();
  // SDL keeps the raw pointer, so the Hub must live until the destructor removes this same
  // callback and pointer pair.
  SDL_AddEventWatch(WatchEvents, system->hub_.get());
  if (result) *result = S_OK;
  return system;
}

InputSystem::~InputSystem() {
  // The watch goes first so that no further event reaches the Hub. Then only the subsystems that
  // Create started are quit, in reverse order.
  if (hub_) SDL_DelEventWatch(WatchEvents, hub_.get());
  if (subsystems_ & SDL_INIT_GAMECONTROLLER) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (subsystems_ & SDL_INIT_JOYSTICK) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  if (subsystems_ & SDL_INIT_EVENTS) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

std::unique_ptr<Keyboard> InputSystem::CreateKeyboard() {
  return std::make_unique<Keyboard>(hub_);
}

std::unique_ptr<Mouse> InputSystem::CreateMouse(std::uint32_t bufferSize) {
  return std::make_unique<Mouse>(hub_, bufferSize);
}

// The indices are positions in SDL's current list, so they go stale when a controller is plugged
// in or removed.
std::vector<int> InputSystem::EnumerateJoysticks() {
  std::vector<int> indices;
  if (!(subsystems_ & SDL_INIT_JOYSTICK)) return indices;
  SDL_JoystickUpdate();
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) indices.push_back(i);
  return indices;
}

std::unique_ptr<Joystick> InputSystem::CreateJoystick(int deviceIndex, HRESULT* result) {
  if (!(subsystems_ & SDL_INIT_JOYSTICK)) {
    if (result) *result = ErrNoSystem;
    return nullptr;
  }
  std::unique_ptr<Joystick> joystick(new Joystick());
  joystick->hub_ = hub_;
  SDL_GameController* pad = nullptr;
  if ((subsystems_ & SDL_INIT_GAMECONTROLLER) && SDL_IsGameController(deviceIndex)) {
    pad = SDL_GameControllerOpen(deviceIndex);
  }
  // When the pad can't be opened as a controller, the plain joystick is tried and pad stays null,
  // which sends GetState down the raw path.
  SDL_Joystick* handle = pad ? SDL_GameControllerGetJoystick(pad) : SDL_JoystickOpen(deviceIndex);
  if (!handle) {
    if (pad) SDL_GameControllerClose(pad);
    if (result) *result = E_FAIL;
    return nullptr;
  }
  joystick->joystick_ = handle;
  joystick->controller_ = pad;
  if (pad) {
    // Must agree with what ReadPad fills: five axes (x, y, z, rx, ry), ten buttons and one hat.
    joystick->caps_ = JoystickCaps{5, 10, 1};
  } else {
    // SDL returns a negative count on error; the floor of 0 keeps the cast from turning it into a
    // huge one.
    joystick->caps_.axes = static_cast<std::uint32_t>(std::max(0, SDL_JoystickNumAxes(handle)));
    joystick->caps_.buttons = static_cast<std::uint32_t>(std::max(0, SDL_JoystickNumButtons(handle)));
    joystick->caps_.hats = static_cast<std::uint32_t>(std::max(0, SDL_JoystickNumHats(handle)));
  }
  const char* name = SDL_JoystickName(handle);
  // SDL may return null for the name, and a std::string can't be built from null.
  joystick->name_ = name ? name : "";
  if (result) *result = S_OK;
  return joystick;
}

void InputSystem::Pump() {
  SDL_PumpEvents();
}

}  // namespace platform::input
