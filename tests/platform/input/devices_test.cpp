// The input devices fed by synthetic SDL events and SDL's virtual controllers: key state, mouse
// records and immediate state, acquisition and focus loss, controller ranges and unplugging.
#include "platform/input/devices.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace input = platform::input;

namespace {

// Queues a key event directly, so no window or real keyboard is needed. SDL copies the event, so
// the local may go out of scope, and returns 1 only when it was queued. A failed assertion here
// leaves this helper but does not stop the calling test.
void PushKey(SDL_Scancode scancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Fills in only the relative motion; the absolute position stays zero.
void PushMotion(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// One notch is expected to reach the device as 120 units, so -2 gives -240. The direction is set
// to normal so that the sign is to be taken as it stands.
void PushWheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Takes SDL's button numbers, which are not in the order of the device's own: SDL puts the middle
// button before the right one, while the records put right at offset 13 and middle at 14.
void PushButton(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void PushFocusLost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Gives each test its own input system. Devices are locals of the test body, so they are destroyed
// before TearDown releases the system that made them.
class SdlInputDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    HRESULT hr = E_FAIL;
    system_ = input::InputSystem::Create(&hr);
    ASSERT_NE(system_, nullptr);
    ASSERT_EQ(hr, S_OK);
  }
  void TearDown() override {
    // SDL's queue is global to the process, so events a test leaves unread would otherwise reach
    // the next one.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    system_.reset();
  }
  std::unique_ptr<input::InputSystem> system_;
};

}  // namespace

TEST_F(SdlInputDevices, KeyboardReadsNothingUntilAcquired) {
  auto keyboard = system_->CreateKeyboard();
  std::uint8_t keys[256];
  EXPECT_EQ(keyboard->Poll(), input::ErrNotAcquired);
  EXPECT_EQ(keyboard->GetState(keys), input::ErrNotAcquired);
  PushKey(SDL_SCANCODE_A, true);  // before acquisition: not seen
  ASSERT_EQ(keyboard->Acquire(), S_OK);
  ASSERT_EQ(keyboard->Poll(), S_OK);
  ASSERT_EQ(keyboard->GetState(keys), S_OK);
  // Key states are indexed by the device's own codes, not by SDL scancodes: A is 30 here but 4 in
  // SDL.
  EXPECT_EQ(keys[30], 0);
}

TEST_F(SdlInputDevices, KeyboardStateFollowsKeyEvents) {
  auto keyboard = system_->CreateKeyboard();
  ASSERT_EQ(keyboard->Acquire(), S_OK);
  PushKey(SDL_SCANCODE_A, true);
  PushKey(SDL_SCANCODE_KP_ENTER, true);
  PushKey(SDL_SCANCODE_RIGHT, true);
  PushKey(SDL_SCANCODE_RIGHT, false);
  std::uint8_t keys[256];
  // There is no Poll before this call, so GetState has to take in the waiting events itself.
  ASSERT_EQ(keyboard->GetState(keys), S_OK);
  // Checking all 256 entries also catches a key reported under a wrong code. Only A (30) and
  // keypad Enter (156) are still down; Right was released again.
  for (int code = 0; code < 256; ++code) {
    const bool down = code == 30 || code == 156;
    EXPECT_EQ(keys[code], down ? 0x80 : 0x00) << code;
  }
}

// Both devices are lost through one event, and each needs its own Acquire to work again. Input
// queued before the loss must not show up afterwards, neither as a held key nor as buffered
// motion.
TEST_F(SdlInputDevices, FocusLossLosesTheDevicesUntilReacquired) {
  auto keyboard = system_->CreateKeyboard();
  auto mouse = system_->CreateMouse(40);
  ASSERT_EQ(keyboard->Acquire(), S_OK);
  ASSERT_EQ(mouse->Acquire(), S_OK);
  // This is a free function, not a method of the device, so it reflects the mouse's acquisition
  // without needing the object.
  EXPECT_TRUE(input::IsMouseHeld());
  PushKey(SDL_SCANCODE_W, true);
  PushMotion(3, 4);
  PushFocusLost();
  EXPECT_EQ(keyboard->Poll(), input::ErrInputLost);
  EXPECT_EQ(mouse->Poll(), input::ErrInputLost);
  EXPECT_FALSE(input::IsMouseHeld());
  ASSERT_EQ(keyboard->Acquire(), S_OK);
  ASSERT_EQ(mouse->Acquire(), S_OK);
  EXPECT_EQ(keyboard->Poll(), S_OK);
  std::uint8_t keys[256];
  ASSERT_EQ(keyboard->GetState(keys), S_OK);
  EXPECT_EQ(keys[17], 0);  // held keys were dropped with the focus
  input::MouseRecord records[4];
  // The count goes both ways: the room in the array on the way in, the number of records written
  // on the way out. It has to be set again before each read.
  std::uint32_t count = 4;
  ASSERT_EQ(mouse->GetData(records, &count), S_OK);
  EXPECT_EQ(count, 0u);
}

TEST_F(SdlInputDevices, MouseBuffersEveryChangeInOrder) {
  auto mouse = system_->CreateMouse(40);
  ASSERT_EQ(mouse->Acquire(), S_OK);
  PushMotion(5, -7);
  PushWheel(1);
  PushWheel(-2);
  PushButton(SDL_BUTTON_LEFT, true);
  PushButton(SDL_BUTTON_RIGHT, true);
  PushButton(SDL_BUTTON_MIDDLE, true);
  PushButton(SDL_BUTTON_X2, true);
  PushButton(SDL_BUTTON_LEFT, false);
  struct Expected {
    std::uint32_t offset;
    std::uint32_t data;
  };
  // Offsets name the source: 0 and 4 are the x and y motion, 8 the wheel, and 12 onwards the
  // buttons. One motion event gives a record per axis, so the eight events pushed make nine
  // records. Negative values are stored as unsigned two's complement.
  const Expected expected[] = {{0, 5u},    {4, static_cast<std::uint32_t>(-7)},
                               {8, 120u},  {8, static_cast<std::uint32_t>(-240)},
                               {12, 0x80}, {13, 0x80},
                               {14, 0x80}, {16, 0x80},
                               {12, 0x00}};
  input::MouseRecord records[40];
  std::uint32_t count = 40;
  ASSERT_EQ(mouse->GetData(records, &count), S_OK);
  ASSERT_EQ(count, std::size(expected));
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(records[i].offset, expected[i].offset) << i;
    EXPECT_EQ(records[i].data, expected[i].data) << i;
    if (i > 0) {
      // Strictly greater, so even the x and y records of a single motion have different sequence
      // numbers.
      EXPECT_GT(records[i].sequence, records[i - 1].sequence);
    }
  }
  count = 40;
  // Reading removes the records, so a second read with nothing new finds none.
  ASSERT_EQ(mouse->GetData(records, &count), S_OK);
  EXPECT_EQ(count, 0u);
}

// A full buffer sums new motion into the motion it holds: nothing is lost and nothing overflows.
TEST_F(SdlInputDevices, FullMouseBufferSumsNewMotionIntoItsLast) {
  auto mouse = system_->CreateMouse(40);
  ASSERT_EQ(mouse->Acquire(), S_OK);
  // With no y movement each event makes one record, so motions 1 to 40 fill the buffer and 41 to
  // 45 must be added to the last record.
  for (int i = 1; i <= 45; ++i) PushMotion(i, 0);
  input::MouseRecord records[40];
  std::uint32_t count = 10;
  ASSERT_EQ(mouse->GetData(records, &count), S_OK);
  ASSERT_EQ(count, 10u);
  // A short read hands out the oldest records first: 1 to 10 here, leaving 30 behind.
  EXPECT_EQ(records[0].data, 1u);
  count = 40;
  ASSERT_EQ(mouse->GetData(records, &count), S_OK);
  ASSERT_EQ(count, 30u);
  // The last record held 40 when the buffer filled, so with the five later motions it reads 255.
  EXPECT_EQ(records[29].data, 40u + 41u + 42u + 43u + 44u + 45u);
}

// Button changes are never lost to a full buffer: older motion is merged to make room for them, in
// order, and the motion's sum stays what it was.
TEST_F(SdlInputDevices, FullMouseBufferMergesMotionToKeepEveryButtonChange) {
  struct Case {
    const char* name;
    int motions;  // before the clicks
    int clicks;   // left press and release pairs
  };
  // The first two cases overfill the buffer with motion: 40 moves on two axes would need 80
  // records. In the last, 30 clicks make 60 button changes, more than the 40 asked for, so merging
  // motion alone cannot make room and all 60 must still arrive.
  for (const Case& c : {Case{"filled with motion", 40, 1}, Case{"filled and more", 70, 3},
                        Case{"clicks beyond the size", 4, 30}}) {
    // A new mouse for each case, so no records carry over from the case before.
    auto mouse = system_->CreateMouse(40);
    ASSERT_EQ(mouse->Acquire(), S_OK);
    for (int i = 0; i < c.motions; ++i) PushMotion(2, -1);
    for (int k = 0; k < c.clicks; ++k) {
      PushButton(SDL_BUTTON_LEFT, true);
      PushMotion(1, 0);
      PushButton(SDL_BUTTON_LEFT, false);
    }
    SDL_PumpEvents();
    std::int64_t dx = 0, dy = 0;
    std::vector<std::uint32_t> buttons;
    // Ten reads of 40 are more than enough: even with nothing merged, the largest case would make
    // 70 * 2 + 3 * 3 = 149 records. Reads past the end just return a count of zero.
    for (int reads = 0; reads < 10; ++reads) {
      input::MouseRecord records[40];
      std::uint32_t count = 40;
      ASSERT_EQ(mouse->GetData(records, &count), S_OK) << c.name;
      for (std::uint32_t r = 0; r < count; ++r) {
        // Back to signed before adding; otherwise a step of -1 would add 4294967295 to the 64-bit
        // sum.
        const auto value = static_cast<std::int32_t>(records[r].data);
        if (records[r].offset == input::MouseOffsetX) dx += value;
        if (records[r].offset == input::MouseOffsetY) dy += value;
        if (records[r].offset == input::MouseOffsetButton0) buttons.push_back(records[r].data);
      }
    }
    // Each move adds 2 and each click 1, so the second case expects 2 * 70 + 3 = 143, however the
    // motion was merged.
    EXPECT_EQ(dx, 2 * c.motions + c.clicks) << c.name;
    EXPECT_EQ(dy, -c.motions) << c.name;
    ASSERT_EQ(buttons.size(), static_cast<std::size_t>(2 * c.clicks)) << c.name;
    // Strict alternation of press and release shows that the changes kept their order, not just
    // their number.
    for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i], i % 2 == 0 ? 0x80u : 0u) << c.name;
  }
}

// A tap between two reads leaves the key state as it was, and both its changes in the key buffer.
TEST_F(SdlInputDevices, KeyboardBuffersEveryChangeInOrder) {
  auto keyboard = system_->CreateKeyboard();
  ASSERT_EQ(keyboard->Acquire(), S_OK);
  PushKey(SDL_SCANCODE_A, true);
  PushKey(SDL_SCANCODE_A, false);
  PushKey(SDL_SCANCODE_ESCAPE, true);
  PushKey(SDL_SCANCODE_ESCAPE, true);  // the window system's repeat
  ASSERT_EQ(keyboard->Poll(), S_OK);
  std::uint8_t keys[256];
  ASSERT_EQ(keyboard->GetState(keys), S_OK);
  EXPECT_EQ(keys[30], 0);
  EXPECT_EQ(keys[1], 0x80);
  input::KeyRecord records[8];
  std::uint32_t count = 8;
  ASSERT_EQ(keyboard->GetData(records, &count), S_OK);
  // Four events but three records: the repeated Escape press changes nothing, so it is not
  // recorded.
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(records[0].code, 30);
  EXPECT_TRUE(records[0].down);
  EXPECT_EQ(records[1].code, 30);
  EXPECT_FALSE(records[1].down);
  EXPECT_EQ(records[2].code, 1);
  EXPECT_TRUE(records[2].down);
  count = 8;
  ASSERT_EQ(keyboard->GetData(records, &count), S_OK);
  EXPECT_EQ(count, 0u);
  PushKey(SDL_SCANCODE_B, true);
  // Poll takes the press of B out of SDL's queue first, so that Flush has a buffered record to
  // drop.
  ASSERT_EQ(keyboard->Poll(), S_OK);
  keyboard->Flush();
  count = 8;
  ASSERT_EQ(keyboard->GetData(records, &count), S_OK);
  EXPECT_EQ(count, 0u);
  PushFocusLost();
  PushKey(SDL_SCANCODE_ESCAPE, false);
  keyboard->Poll();
  // Once the focus is lost, GetData reports the loss, not an empty buffer, so a caller can tell
  // that it must acquire again.
  EXPECT_EQ(keyboard->GetData(records, &count), input::ErrInputLost);
}

// Axes are relative and buttons are levels. The two motions add up to 2 - 5 = -3 and 3 + 1 = 4,
// and reading them starts the sums again from zero, while a held button stays set in later reads.
TEST_F(SdlInputDevices, MouseStateSumsMotionSinceTheLastRead) {
  auto mouse = system_->CreateMouse(40);
  ASSERT_EQ(mouse->Acquire(), S_OK);
  PushMotion(2, 3);
  PushMotion(-5, 1);
  PushWheel(1);
  PushButton(SDL_BUTTON_X1, true);
  input::MouseState state;
  ASSERT_EQ(mouse->GetState(&state), S_OK);
  EXPECT_EQ(state.x, -3);
  EXPECT_EQ(state.y, 4);
  EXPECT_EQ(state.z, 120);
  EXPECT_EQ(state.buttons[3], 0x80);
  ASSERT_EQ(mouse->GetState(&state), S_OK);
  EXPECT_EQ(state.x, 0);
  EXPECT_EQ(state.z, 0);
  EXPECT_EQ(state.buttons[3], 0x80);  // still held
}

TEST_F(SdlInputDevices, VirtualControllerReportsScaledAxesHatsAndButtons) {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 8, 20, 2);
  ASSERT_GE(index, 0) << SDL_GetError();
  const auto attached = system_->EnumerateJoysticks();
  ASSERT_FALSE(attached.empty());
  HRESULT hr = E_FAIL;
  auto joystick = system_->CreateJoystick(index, &hr);
  ASSERT_NE(joystick, nullptr);
  EXPECT_EQ(joystick->Caps().axes, 8u);
  EXPECT_EQ(joystick->Caps().buttons, 20u);
  EXPECT_EQ(joystick->Caps().hats, 2u);
  // SDL finds a joystick by instance id only while it is open, so a handle here also shows that
  // CreateJoystick opened the device.
  SDL_Joystick* handle = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(handle, nullptr);
  // Raw values span the full 16-bit range and are scaled to -1000 to 1000. For example, 16384
  // gives 500, and 8000 gives 8000 * 1000 / 32767, about 244.1, read as 244. The eight axes fill
  // x, y, z, rx, ry, rz and the two sliders in that order.
  const Sint16 axes[8] = {-32768, 32767, 0, 16384, -16384, 8000, 32767, -32768};
  for (int a = 0; a < 8; ++a) SDL_JoystickSetVirtualAxis(handle, a, axes[a]);
  SDL_JoystickSetVirtualHat(handle, 0, SDL_HAT_RIGHTUP);
  SDL_JoystickSetVirtualHat(handle, 1, SDL_HAT_CENTERED);
  SDL_JoystickSetVirtualButton(handle, 0, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(handle, 19, SDL_PRESSED);
  input::JoystickState state;
  EXPECT_EQ(joystick->GetState(&state), input::ErrNotAcquired);
  ASSERT_EQ(joystick->Acquire(), S_OK);
  ASSERT_EQ(joystick->Poll(), S_OK);
  ASSERT_EQ(joystick->GetState(&state), S_OK);
  EXPECT_EQ(state.x, -1000);
  EXPECT_EQ(state.y, 1000);
  EXPECT_EQ(state.z, 0);
  EXPECT_EQ(state.rx, 500);
  EXPECT_EQ(state.ry, -500);
  EXPECT_EQ(state.rz, 244);
  EXPECT_EQ(state.sliders[0], 1000);
  EXPECT_EQ(state.sliders[1], -1000);
  EXPECT_EQ(state.hats[0], 4500u);
  EXPECT_EQ(state.hats[1], input::HatCentred);
  // The device has only two hats and 20 buttons. Entries beyond them read as idle: centred for a
  // hat, 0x00 for button 20.
  EXPECT_EQ(state.hats[2], input::HatCentred);
  EXPECT_EQ(state.buttons[0], 0x80);
  EXPECT_EQ(state.buttons[1], 0x00);
  EXPECT_EQ(state.buttons[19], 0x80);
  EXPECT_EQ(state.buttons[20], 0x00);
  // Detached while the joystick object is still alive and acquired, so both calls below must
  // report the unplugging, and GetState must not return the last known state.
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  EXPECT_EQ(joystick->Poll(), input::ErrUnplugged);
  EXPECT_EQ(joystick->GetState(&state), input::ErrUnplugged);
}

TEST_F(SdlInputDevices, HatDirectionsAreHundredthsOfDegrees) {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 2, 2, 1);
  ASSERT_GE(index, 0) << SDL_GetError();
  auto joystick = system_->CreateJoystick(index, nullptr);
  ASSERT_NE(joystick, nullptr);
  ASSERT_EQ(joystick->Acquire(), S_OK);
  SDL_Joystick* handle = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  // Angles run clockwise from up in steps of 4500. Up is 0, so the centred position needs a value
  // of its own and cannot be zero.
  const struct {
    Uint8 hat;
    std::uint32_t angle;
  } cases[] = {{SDL_HAT_UP, 0},
               {SDL_HAT_RIGHTUP, 4500},
               {SDL_HAT_RIGHT, 9000},
               {SDL_HAT_RIGHTDOWN, 13500},
               {SDL_HAT_DOWN, 18000},
               {SDL_HAT_LEFTDOWN, 22500},
               {SDL_HAT_LEFT, 27000},
               {SDL_HAT_LEFTUP, 31500},
               {SDL_HAT_CENTERED, input::HatCentred}};
  for (const auto& c : cases) {
    SDL_JoystickSetVirtualHat(handle, 0, c.hat);
    ASSERT_EQ(joystick->Poll(), S_OK);
    input::JoystickState state;
    ASSERT_EQ(joystick->GetState(&state), S_OK);
    EXPECT_EQ(state.hats[0], c.angle) << int(c.hat);
  }
  joystick.reset();
  SDL_JoystickDetachVirtual(index);
}

// A pad that SDL has a mapping for is reported in another shape than its raw one. The six raw axes
// become five because both triggers share z, and the 15 raw buttons become ten, with the
// directional pad read as a hat.
TEST_F(SdlInputDevices, PadWithAKnownLayoutSharesZBetweenItsTriggers) {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(index));
  auto joystick = system_->CreateJoystick(index, nullptr);
  ASSERT_NE(joystick, nullptr);
  EXPECT_EQ(joystick->Caps().axes, 5u);
  EXPECT_EQ(joystick->Caps().buttons, 10u);
  EXPECT_EQ(joystick->Caps().hats, 1u);
  ASSERT_EQ(joystick->Acquire(), S_OK);
  SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(pad, nullptr);
  SDL_Joystick* raw = SDL_GameControllerGetJoystick(pad);
  // Goes through SDL's mapping to find which raw axis stands behind a named one, so the test does
  // not depend on the virtual pad's numbering.
  auto setAxis = [&](SDL_GameControllerAxis axis, Sint16 value) {
    const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForAxis(pad, axis);
    ASSERT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_AXIS);
    SDL_JoystickSetVirtualAxis(raw, bind.value.axis, value);
  };
  auto press = [&](SDL_GameControllerButton button, bool down) {
    const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(pad, button);
    ASSERT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_BUTTON);
    SDL_JoystickSetVirtualButton(raw, bind.value.button, down ? 1 : 0);
  };
  // Triggers at rest: the shared axis is centred, not fully deflected.
  setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
  setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  setAxis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  setAxis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);
  press(SDL_CONTROLLER_BUTTON_START, true);
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  ASSERT_EQ(joystick->Poll(), S_OK);
  input::JoystickState state;
  ASSERT_EQ(joystick->GetState(&state), S_OK);
  // The shared axis is the left trigger minus the right. Both at rest give 0, the left alone fully
  // pulled gives 1000 and the right alone -1000.
  EXPECT_EQ(state.z, 0);
  EXPECT_EQ(state.x, -1000);
  EXPECT_EQ(state.ry, 1000);
  EXPECT_EQ(state.buttons[7], 0x80);  // start
  EXPECT_EQ(state.buttons[0], 0x00);
  // Down and left are two separate buttons on the pad, combined here into one diagonal of 225
  // degrees.
  EXPECT_EQ(state.hats[0], 22500u);
  // Left trigger pulls Z up, right trigger down.
  setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  ASSERT_EQ(joystick->Poll(), S_OK);
  ASSERT_EQ(joystick->GetState(&state), S_OK);
  EXPECT_EQ(state.z, 1000);
  // The left trigger goes back to rest first; with both fully pulled the two would cancel out to
  // 0.
  setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
  setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  ASSERT_EQ(joystick->Poll(), S_OK);
  ASSERT_EQ(joystick->GetState(&state), S_OK);
  EXPECT_EQ(state.z, -1000);
  joystick.reset();
  SDL_JoystickDetachVirtual(index);
}
