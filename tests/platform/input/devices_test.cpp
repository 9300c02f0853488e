// The input devices fed by synthetic SDL events and SDL's virtual controllers: key state, mouse
// records and immediate state, acquisition and focus loss, controller ranges and unplugging.
#include "platform/input/devices.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace input = platform::input;

namespace {

// Drives the keyboard, mouse and joystick devices with made-up SDL input and checks the state and
// records they return. The Push helpers only put events into SDL's queue; a device takes them in
// when the test later calls it. Joystick tests attach a virtual SDL controller and set its axes,
// hats and buttons directly. A device must be acquired before it gives data, and losing focus
// means acquiring it again. The fixture owns the input system, and devices are locals of the test
// body, so they are gone before the system is.
void PushKey(SDL_Scancode scancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Fills in only the relative motion and leaves the absolute position at zero, so the device has to
// work from xrel and yrel.
void PushMotion(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void PushWheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  // With the flipped direction SDL reports the wheel's sign reversed, so the normal one is set to
  // keep a positive notch positive.
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

void PushButton(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// No window id is set, so the devices have to react to the focus event by its kind alone.
void PushFocusLost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

class SdlInputDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts as a failure so that the S_OK check proves Create wrote the result.
    HRESULT hr = E_FAIL;
    system_ = input::InputSystem::Create(&hr);
    ASSERT_NE(system_, nullptr);
    ASSERT_EQ(hr, S_OK);
  }
  void TearDown() override {
    // SDL's queue is global to the process, so events a test left unread would otherwise reach the
    // next one.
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
  // Index 30 is the code of the A key. The press was queued before Acquire, so it must not show up
  // although it was still unread at that point.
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
  // There is no Poll before this call, so GetState has to take in the queued events itself.
  ASSERT_EQ(keyboard->GetState(keys), S_OK);
  // Walks all 256 entries, so a key landing on a wrong index is caught too. Code 30 is A and 156
  // is the keypad's Enter; the right arrow was pressed and released, so it reads as up.
  for (int code = 0; code < 256; ++code) {
    const bool down = code == 30 || code == 156;
    EXPECT_EQ(keys[code], down ? 0x80 : 0x00) << code;
  }
}

TEST_F(SdlInputDevices, FocusLossLosesTheDevicesUntilReacquired) {
  auto keyboard = system_->CreateKeyboard();
  // The argument is the number of records the mouse can buffer.
  auto mouse = system_->CreateMouse(40);
  ASSERT_EQ(keyboard->Acquire(), S_OK);
  ASSERT_EQ(mouse->Acquire(), S_OK);
  EXPECT_TRUE(input::IsMouseHeld());
  PushKey(SDL_SCANCODE_W, true);
  PushMotion(3, 4);
  PushFocusLost();
  EXPECT_EQ(keyboard->Poll(), input::ErrInputLost);
  // There was one focus event, and the keyboard was polled first. The mouse must still learn of
  // the loss.
  EXPECT_EQ(mouse->Poll(), input::ErrInputLost);
  EXPECT_FALSE(input::IsMouseHeld());
  ASSERT_EQ(keyboard->Acquire(), S_OK);
  ASSERT_EQ(mouse->Acquire(), S_OK);
  EXPECT_EQ(keyboard->Poll(), S_OK);
  std::uint8_t keys[256];
  ASSERT_EQ(keyboard->GetState(keys), S_OK);
  EXPECT_EQ(keys[17], 0);  // held keys were dropped with the focus
  input::MouseRecord records[4];
  // The count goes in as the room in the array and comes back as the number of records written, so
  // it has to be set before each call.
  std::uint32_t count = 4;
  ASSERT_EQ(mouse->GetData(records, &count), S_OK);
  // The motion queued before the focus loss must not appear after the mouse is acquired again.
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
  // Eight events make nine records, because a motion on both axes is split into x at offset 0 and
  // y at offset 4. The wheel is at 8, with 120 per notch, so -2 gives -240. Buttons start at 12 in
  // the order left, right, middle, X1, X2, with 0x80 for down and 0 for up. Negative values travel
  // as unsigned 32-bit words.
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
      // Sequence numbers must rise strictly, but gaps between them are allowed.
      EXPECT_GT(records[i].sequence, records[i - 1].sequence);
    }
  }
  count = 40;
  ASSERT_EQ(mouse->GetData(records, &count), S_OK);
  EXPECT_EQ(count, 0u);
}

TEST_F(SdlInputDevices, FullMouseBufferKeepsTheOldestAndReportsOverflow) {
  auto mouse = system_->CreateMouse(40);
  ASSERT_EQ(mouse->Acquire(), S_OK);
  // Each motion has a zero y and so makes one record. The first 40 fill the buffer, and those with
  // values 41 to 45 are dropped.
  for (int i = 1; i <= 45; ++i) PushMotion(i, 0);
  input::MouseRecord records[40];
  std::uint32_t count = 10;
  // The overflow code still comes with data: the ten oldest records are delivered. The next read
  // returns S_OK with the remaining 30, so the overflow is reported just once.
  ASSERT_EQ(mouse->GetData(records, &count), input::BufferOverflow);
  ASSERT_EQ(count, 10u);
  EXPECT_EQ(records[0].data, 1u);
  count = 40;
  ASSERT_EQ(mouse->GetData(records, &count), S_OK);
  ASSERT_EQ(count, 30u);
  EXPECT_EQ(records[29].data, 40u);
}

TEST_F(SdlInputDevices, MouseStateSumsMotionSinceTheLastRead) {
  auto mouse = system_->CreateMouse(40);
  ASSERT_EQ(mouse->Acquire(), S_OK);
  PushMotion(2, 3);
  PushMotion(-5, 1);
  PushWheel(1);
  PushButton(SDL_BUTTON_X1, true);
  input::MouseState state;
  ASSERT_EQ(mouse->GetState(&state), S_OK);
  // Motion adds up over both events: 2 - 5 = -3 for x and 3 + 1 = 4 for y. Reading resets the
  // sums, while buttons keep their state until released.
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
  // Eight axes are enough to fill the three positions, three rotations and two sliders of the
  // state.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 8, 20, 2);
  ASSERT_GE(index, 0) << SDL_GetError();
  const auto attached = system_->EnumerateJoysticks();
  ASSERT_FALSE(attached.empty());
  HRESULT hr = E_FAIL;
  auto joystick = system_->CreateJoystick(index, &hr);
  ASSERT_NE(joystick, nullptr);
  EXPECT_EQ(joystick->Caps().axes, 8u);
  EXPECT_EQ(joystick->Caps().buttons, 20u);
  EXPECT_EQ(joystick->Caps().hats, 2u);
  // SDL finds a handle by instance id only for an opened joystick, so this must come after
  // CreateJoystick. The index is a place in the device list, not an id, and has to be converted
  // first.
  SDL_Joystick* handle = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(handle, nullptr);
  const Sint16 axes[8] = {-32768, 32767, 0, 16384, -16384, 8000, 32767, -32768};
  // Values set on a virtual controller show up at SDL's next joystick update, which the Poll below
  // has to bring about.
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
  // Axes are scaled from SDL's 16-bit range to -1000..1000, with both extremes landing exactly on
  // the limits. For example, 8000 * 1000 / 32767 is 244.1, which gives 244.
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
  // The controller has only two hats; an entry beyond them reads as centred, not as 0, which would
  // mean up.
  EXPECT_EQ(state.hats[2], input::HatCentred);
  EXPECT_EQ(state.buttons[0], 0x80);
  EXPECT_EQ(state.buttons[1], 0x00);
  EXPECT_EQ(state.buttons[19], 0x80);
  EXPECT_EQ(state.buttons[20], 0x00);
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  // The joystick object outlives its hardware, and both calls report the unplugging instead of
  // returning the last values.
  EXPECT_EQ(joystick->Poll(), input::ErrUnplugged);
  EXPECT_EQ(joystick->GetState(&state), input::ErrUnplugged);
}

TEST_F(SdlInputDevices, HatDirectionsAreHundredthsOfDegrees) {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 2, 1);
  ASSERT_GE(index, 0) << SDL_GetError();
  // The result pointer is optional, so null is accepted here.
  auto joystick = system_->CreateJoystick(index, nullptr);
  ASSERT_NE(joystick, nullptr);
  ASSERT_EQ(joystick->Acquire(), S_OK);
  SDL_Joystick* handle = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  // Angles run clockwise from up, in degrees times 100: right is 90 * 100 = 9000 and left-up is
  // 315 * 100 = 31500.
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
  // Releases the device before the controller is detached, so SDL's handle is closed while its
  // hardware still exists.
  joystick.reset();
  SDL_JoystickDetachVirtual(index);
}
