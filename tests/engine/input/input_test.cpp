// vyrDInput fed by synthetic SDL events through the real input layer, and by SDL's virtual
// controllers: dispatch sequences with repeat intervals, the wheel, clicks the GUI takes first, the
// cursor, joystick thresholds against capture, focus loss and unplugged controllers.
#include "engine/input/input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "engine/frame/vyr.h"

namespace {

using Events = std::vector<std::pair<int, int>>;  // (action, event)

void Push(SDL_Event e) {
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void Key(SDL_Scancode scancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = scancode;
  Push(e);
}

void Button(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  Push(e);
}

void Wheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  Push(e);
}

void Motion(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  Push(e);
}

void FocusLost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
}

class Input : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override {
    input_.Release();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  void Start() {
    ASSERT_EQ(input_.Initialize(&app_, 1280, 1024), S_OK);
    input_.SetClock([this] { return now_; });
    input_.SetActionHandler([this](int action, int event) { events_.push_back({action, event}); });
  }

  // One frame at time `t`: polls and returns what it dispatched.
  Events Frame(std::uint32_t t) {
    now_ = t;
    events_.clear();
    EXPECT_EQ(input_.PollDevices(), S_OK);
    return events_;
  }

  VYR app_;
  vyrDInput input_;
  std::uint32_t now_ = 0;
  Events events_;
};

// A virtual controller with 8 axes, 32 buttons and 4 hats, attached for the test.
class VirtualPad {
 public:
  VirtualPad() {
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 8, 32, 4);
    if (index_ >= 0) handle_ = SDL_JoystickOpen(index_);
  }
  ~VirtualPad() { Detach(); }
  bool Ok() const { return handle_ != nullptr; }
  void Axis(int axis, Sint16 value) { SDL_JoystickSetVirtualAxis(handle_, axis, value); }
  void Hat(int hat, Uint8 value) { SDL_JoystickSetVirtualHat(handle_, hat, value); }
  void Press(int button, bool down) { SDL_JoystickSetVirtualButton(handle_, button, down ? 1 : 0); }
  void Detach() {
    if (handle_) SDL_JoystickClose(handle_);
    handle_ = nullptr;
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    index_ = -1;
  }

 private:
  int index_ = -1;
  SDL_Joystick* handle_ = nullptr;
};

constexpr int P = INPUT_PRESSED;
constexpr int R = INPUT_RELEASED;
constexpr int T = INPUT_REPEAT;

}  // namespace

TEST_F(Input, HeldKeyWithoutIntervalRepeatsEveryFrame) {
  input_.Bind(30, 5, 0);  // A
  EXPECT_EQ(Frame(0), Events{});
  Key(SDL_SCANCODE_A, true);
  EXPECT_EQ(Frame(16), (Events{{5, P}}));
  EXPECT_EQ(Frame(32), (Events{{5, T}}));
  EXPECT_EQ(Frame(32), (Events{{5, T}}));  // even with no time passing
  Key(SDL_SCANCODE_A, false);
  EXPECT_EQ(Frame(48), (Events{{5, R}}));
  EXPECT_EQ(Frame(64), Events{});
}

TEST_F(Input, HeldKeyWithInterval500RepeatsAtMostEvery500Ms) {
  now_ = 1000;
  input_.Bind(17, 7, 500);  // W; the binding itself waits one interval
  struct Step {
    std::uint32_t time;
    int key;  // 1 down, 0 up, -1 unchanged
    Events expected;
  };
  const Step steps[] = {
      {1000, 1, {}},        {1499, -1, {}},       {1500, -1, {{7, P}}}, {1600, -1, {}},      {1999, -1, {}},
      {2000, -1, {{7, T}}}, {2400, -1, {}},       {2550, -1, {{7, T}}}, {2600, 0, {{7, R}}}, {2700, 1, {}},
      {3099, -1, {}},       {3100, -1, {{7, P}}}, {3150, 0, {{7, R}}},  {3200, -1, {}},
  };
  for (const Step& s : steps) {
    if (s.key >= 0) Key(SDL_SCANCODE_W, s.key == 1);
    EXPECT_EQ(Frame(s.time), s.expected) << "at " << s.time;
  }
}

TEST_F(Input, RebindingACodeReplacesItAndTwoCodesMayShareAnAction) {
  input_.Bind(30, 1, 0);
  input_.Bind(31, 1, 0);
  input_.Bind(30, 2, 0);
  ASSERT_EQ(input_.Bindings().size(), 2u);
  EXPECT_EQ(input_.Bindings()[0].code, 31);
  EXPECT_EQ(input_.Bindings()[1].code, 30);
  EXPECT_EQ(input_.Bindings()[1].actionId, 2);
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_S, true);
  EXPECT_EQ(Frame(10), (Events{{1, P}, {2, P}}));
}

TEST_F(Input, MouseSlotsFollowTheirBindingsAsOthersComeAndGo) {
  input_.Bind(30, 1, 0);
  input_.Bind(256, 2, 0);
  input_.Bind(31, 3, 0);
  input_.Bind(257, 4, 0);
  input_.Bind(264, 5, 0);
  input_.Unbind(30);  // everything after it moves down one place
  ASSERT_NE(input_.MouseSlot(256), nullptr);
  EXPECT_EQ(input_.MouseSlot(256)->actionId, 2);
  EXPECT_EQ(input_.MouseSlot(257)->actionId, 4);
  EXPECT_EQ(input_.MouseSlot(264)->actionId, 5);
  input_.Bind(256, 6, 0);  // replaced: removed from the front, appended at the end
  EXPECT_EQ(input_.MouseSlot(256)->actionId, 6);
  EXPECT_EQ(input_.MouseSlot(257)->actionId, 4);
  EXPECT_EQ(input_.MouseSlot(264)->actionId, 5);
  input_.Unbind(257);
  EXPECT_EQ(input_.MouseSlot(257), nullptr);
  EXPECT_EQ(input_.MouseSlot(264)->actionId, 5);
  Button(SDL_BUTTON_LEFT, true);
  Button(SDL_BUTTON_RIGHT, true);
  // The right button has no binding any more; a held button repeats by its interval (0 here).
  EXPECT_EQ(Frame(10), (Events{{6, P}, {6, T}}));
  input_.ClearBindings();
  EXPECT_TRUE(input_.Bindings().empty());
  for (int code = 256; code <= 265; ++code) EXPECT_EQ(input_.MouseSlot(code), nullptr) << code;
  Button(SDL_BUTTON_LEFT, false);
  EXPECT_EQ(Frame(20), Events{});
}

// A notch presses and releases its binding at once: nothing is left held to repeat (a wheel bound to
// the gun would otherwise fire for the rest of the scene). The press keeps the repeat interval.
TEST_F(Input, WheelNotchIsAPressAndARelease) {
  input_.Bind(264, 3, 100);
  input_.Bind(265, 4, 0);
  now_ = 100;
  struct Step {
    std::uint32_t time;
    int notches;
    Events expected;
  };
  const Step steps[] = {
      {100, 0, {}},  // nothing happened yet
      {200, 1, {{3, P}, {3, R}}},
      {250, 0, {}},
      {300, 0, {}},  // released: no repeats follow
      {350, 1, {{3, P}, {3, R}}},
      {400, 1, {}},  // within the interval of the last press
      {510, -1, {{4, P}, {4, R}}},
      {520, 0, {}},
      {530, -2, {{4, P}, {4, R}, {4, P}, {4, R}}},  // two notches in one record: two presses
      {600, 0, {}},
  };
  for (const Step& s : steps) {
    if (s.notches) Wheel(s.notches);
    EXPECT_EQ(Frame(s.time), s.expected) << "at " << s.time;
  }
  ASSERT_NE(input_.MouseSlot(264), nullptr);
  EXPECT_FALSE(input_.MouseSlot(264)->held);
  EXPECT_FALSE(input_.MouseSlot(265)->held);
}

// Every key change between two polls reaches the binding in order, however long the frame: a tap
// shorter than a frame presses and releases it, a quick release and press of a held key is seen.
TEST_F(Input, KeyChangesBetweenTwoPollsAllReachTheirBinding) {
  struct Case {
    const char* name;
    std::vector<bool> changes;  // down or up, in order, before the poll
    Events expected;
  };
  const Case cases[] = {
      {"one tap", {true, false}, {{1, P}, {1, R}}},
      {"two taps", {true, false, true, false}, {{1, P}, {1, R}, {1, P}, {1, R}}},
      {"tap and hold", {true, false, true}, {{1, P}, {1, R}, {1, P}}},
      {"press", {true}, {{1, P}}},
  };
  std::uint32_t t = 10;
  for (const Case& c : cases) {
    for (const SDL_Scancode key : {SDL_SCANCODE_M, SDL_SCANCODE_ESCAPE}) {
      input_.ClearBindings();
      input_.Bind(key == SDL_SCANCODE_M ? 50 : 1, 1, 0);
      EXPECT_EQ(Frame(t++), Events{});
      for (const bool down : c.changes) Key(key, down);
      EXPECT_EQ(Frame(t++), c.expected) << c.name << " of key " << key;
      Key(key, false);
      Frame(t++);
    }
  }
  // A held key with no change repeats from its state, as before.
  input_.ClearBindings();
  input_.Bind(50, 1, 0);
  Key(SDL_SCANCODE_M, true);
  EXPECT_EQ(Frame(t++), (Events{{1, P}}));
  EXPECT_EQ(Frame(t++), (Events{{1, T}}));
  // Held, then let go and pressed again within one frame.
  Key(SDL_SCANCODE_M, false);
  Key(SDL_SCANCODE_M, true);
  EXPECT_EQ(Frame(t++), (Events{{1, R}, {1, P}}));
}

// Six 12 ms taps of a key while frames take 50 ms: each one fires.
TEST_F(Input, ShortTapsAtALowFrameRateAreNotLost) {
  input_.Bind(19, 9, 0);  // R
  std::thread player([] {
    for (int i = 0; i < 6; ++i) {
      Key(SDL_SCANCODE_R, true);
      std::this_thread::sleep_for(std::chrono::milliseconds(12));
      Key(SDL_SCANCODE_R, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  });
  int presses = 0, releases = 0;
  for (std::uint32_t t = 0; t < 40; ++t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const auto& [action, event] : Frame(t * 50)) {
      presses += event == P;
      releases += event == R;
    }
    if (t > 8 && presses == 6 && releases == 6) break;
  }
  player.join();
  Frame(9999);
  EXPECT_EQ(presses, 6);
  EXPECT_EQ(releases, 6);
}

// Keys typed into the console while polling was held back do not act in the scene afterwards.
TEST_F(Input, IgnoringHeldKeysAlsoForgetsUnpolledPresses) {
  input_.Bind(17, 1, 0);  // W
  Key(SDL_SCANCODE_W, true);
  Key(SDL_SCANCODE_W, false);
  SDL_PumpEvents();
  input_.IgnoreHeldKeys();
  EXPECT_EQ(Frame(1), Events{});
  Key(SDL_SCANCODE_W, true);
  EXPECT_EQ(Frame(2), (Events{{1, P}}));
}

// A fast mouse at a low frame rate fills the buffer with motion; the button release after it still
// arrives, and no motion is lost.
TEST_F(Input, FullMouseBufferKeepsTheButtonRelease) {
  input_.Bind(256, 8, 0);
  Button(SDL_BUTTON_LEFT, true);
  EXPECT_EQ(Frame(1), (Events{{8, P}, {8, T}}));  // a held button repeats by its interval
  const float x = input_.GetCursorX();
  for (int i = 0; i < 60; ++i) Motion(1, 0);
  Button(SDL_BUTTON_LEFT, false);
  for (int i = 0; i < 5; ++i) Motion(1, 0);
  EXPECT_EQ(Frame(2), (Events{{8, R}}));
  EXPECT_EQ(input_.GetCursorX(), x + 65.0f);
  EXPECT_EQ(Frame(3), Events{});
}

TEST_F(Input, LeftClicksGoToTheGuiFirst) {
  input_.Bind(256, 8, 0);
  input_.Bind(257, 9, 0);
  std::vector<bool> offered;
  bool guiTakes = true;
  input_.SetLeftButtonHandler([&](bool down) {
    offered.push_back(down);
    return guiTakes;
  });
  Button(SDL_BUTTON_LEFT, true);
  Button(SDL_BUTTON_LEFT, false);
  Button(SDL_BUTTON_RIGHT, true);
  EXPECT_EQ(Frame(10), (Events{{9, P}, {9, T}}));  // the left click never reaches binding 256
  EXPECT_EQ(offered, (std::vector<bool>{true, false}));
  guiTakes = false;
  Button(SDL_BUTTON_LEFT, true);
  EXPECT_EQ(Frame(20), (Events{{8, P}, {8, T}, {9, T}}));
  Button(SDL_BUTTON_LEFT, false);
  Button(SDL_BUTTON_RIGHT, false);
  EXPECT_EQ(Frame(30), (Events{{8, R}, {9, R}}));
  EXPECT_EQ(offered, (std::vector<bool>{true, false, true, false}));
}

TEST_F(Input, OtherButtonsReachTheirSlots) {
  const struct {
    Uint8 sdlButton;
    int code;
  } cases[] = {{SDL_BUTTON_RIGHT, 257}, {SDL_BUTTON_MIDDLE, 258}, {SDL_BUTTON_X1, 259}, {SDL_BUTTON_X2, 260}};
  for (const auto& c : cases) {
    input_.ClearBindings();
    now_ = 5000;
    input_.Bind(c.code, c.code, 1000);
    Button(c.sdlButton, true);
    EXPECT_EQ(Frame(6000), (Events{{c.code, P}})) << c.code;
    Button(c.sdlButton, false);
    EXPECT_EQ(Frame(6001), (Events{{c.code, R}})) << c.code;
  }
}

TEST_F(Input, CursorFollowsMotionUpwardAndStaysOnTheBackBuffer) {
  EXPECT_EQ(input_.GetCursorX(), 640.0f);
  EXPECT_EQ(input_.GetCursorY(), 512.0f);
  Motion(10, -20);
  Motion(5, 0);
  Frame(1);
  EXPECT_EQ(input_.GetMouseDX(), 15.0f);
  EXPECT_EQ(input_.GetMouseDY(), -20.0f);
  EXPECT_EQ(input_.GetCursorX(), 655.0f);
  EXPECT_EQ(input_.GetCursorY(), 532.0f);  // moving the mouse away from the player raises the cursor
  Frame(2);
  EXPECT_EQ(input_.GetMouseDX(), 0.0f);
  EXPECT_EQ(input_.GetMouseDY(), 0.0f);
  Motion(-5000, 5000);
  Frame(3);
  EXPECT_EQ(input_.GetCursorX(), 0.0f);
  EXPECT_EQ(input_.GetCursorY(), 0.0f);
  Motion(9000, -9000);
  Frame(4);
  EXPECT_EQ(input_.GetCursorX(), 1280.0f);
  EXPECT_EQ(input_.GetCursorY(), 1024.0f);
}

TEST_F(Input, LostFocusIsRecoveredSilentlyOnTheNextPoll) {
  input_.Bind(30, 1, 0);
  Key(SDL_SCANCODE_A, true);
  EXPECT_EQ(Frame(1), (Events{{1, P}}));
  FocusLost();
  EXPECT_EQ(Frame(2), Events{});          // re-acquired; this frame delivers nothing
  EXPECT_EQ(Frame(3), (Events{{1, R}}));  // held keys were dropped with the focus
  Key(SDL_SCANCODE_A, true);
  EXPECT_EQ(Frame(4), (Events{{1, P}}));
}

TEST_F(Input, DisabledInputReadsNothing) {
  input_.Bind(30, 1, 0);
  input_.SetEnabled(false);
  Key(SDL_SCANCODE_A, true);
  EXPECT_EQ(Frame(1), Events{});
  input_.SetEnabled(true);
  EXPECT_EQ(Frame(2), (Events{{1, P}}));
}

TEST_F(Input, WithoutDevicesPollingFails) {
  input_.Release();
  EXPECT_EQ(input_.PollDevices(), E_FAIL);
  EXPECT_EQ(input_.CaptureInput(), INPUT_NONE);
}

TEST_F(Input, SceneMayChangeBindingsFromItsHandler) {
  input_.Bind(30, 1, 0);
  input_.Bind(31, 2, 0);
  input_.Bind(256, 3, 0);
  input_.SetActionHandler([this](int action, int event) {
    events_.push_back({action, event});
    if (action == 1) input_.ClearBindings();
  });
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_S, true);
  Button(SDL_BUTTON_LEFT, true);
  EXPECT_EQ(Frame(1), (Events{{3, P}, {1, P}}));
  EXPECT_TRUE(input_.Bindings().empty());
}

TEST_F(Input, JoystickAxesDispatchBeyondTheDeadZoneAndCapturePastAClearThreshold) {
  input_.Release();
  VirtualPad pad;
  ASSERT_TRUE(pad.Ok()) << SDL_GetError();
  Start();
  ASSERT_TRUE(input_.HasJoystick(0));
  struct Case {
    int axis;
    Sint16 raw;
    int code;
    int value;  // the event dispatched
  };
  const Case dispatched[] = {
      {0, -8520, 300, -260}, {0, 8520, 301, 260},   {1, -32768, 302, -1000}, {1, 32767, 303, 1000},
      {2, 8520, 304, 260},   {2, -8520, 305, -260}, {3, -9000, 306, -274},   {3, 9000, 307, 274},
      {4, -9000, 308, -274}, {4, 9000, 309, 274},   {5, -9000, 310, -274},   {5, 9000, 311, 274},
  };
  std::uint32_t t = 10;
  for (const Case& c : dispatched) {
    input_.ClearBindings();
    for (int a = 0; a < 8; ++a) pad.Axis(a, 0);
    input_.Bind(c.code, 1, 0);
    pad.Axis(c.axis, c.raw);
    EXPECT_EQ(Frame(t++), (Events{{1, c.value}})) << c.code;
    pad.Axis(c.axis, static_cast<Sint16>(c.raw > 0 ? 8192 : -8192));  // 250: inside the dead zone
    EXPECT_EQ(Frame(t++), Events{}) << c.code;
  }
  // Capture takes an axis past a clear threshold, a stick stopping short of its end included; a small
  // deflection is no answer.
  const struct {
    int axis;
    Sint16 raw;
    int code;
  } captured[] = {{0, -32768, 300},       {0, 29490, 301},        {1, -26000, 302}, {1, 32767, 303},
                  {2, 29490, 304},        {2, -32768, 305},       {3, -29490, 306}, {3, 32767, 307},
                  {4, -32768, 308},       {4, 26000, 309},        {5, -32768, 310}, {5, 29490, 311},
                  {6, 32767, 316},        {6, -29490, 317},       {7, 26000, 318},  {7, -32768, 319},
                  {0, 16384, INPUT_NONE}, {3, -22000, INPUT_NONE}};
  for (const auto& c : captured) {
    for (int a = 0; a < 8; ++a) pad.Axis(a, 0);
    pad.Axis(c.axis, c.raw);
    ASSERT_TRUE(input_.BeginCapture());
    bool failed = true;
    EXPECT_EQ(input_.CaptureStep(&failed), c.code) << "axis " << c.axis << " at " << c.raw;
    EXPECT_FALSE(failed);
  }
  for (int a = 0; a < 8; ++a) pad.Axis(a, 0);
  pad.Axis(1, 28000);  // 855 of 1000, short of the end
  EXPECT_EQ(input_.CaptureInput(), 303);
}

TEST_F(Input, JoystickHatsSlidersAndButtons) {
  input_.Release();
  VirtualPad pad;
  ASSERT_TRUE(pad.Ok()) << SDL_GetError();
  Start();
  for (int a = 0; a < 8; ++a) pad.Axis(a, 0);
  input_.Bind(313, 1, 0);  // hat 2
  input_.Bind(316, 2, 0);  // slider 0 +
  input_.Bind(319, 3, 0);  // slider 1 -
  input_.Bind(325, 4, 0);  // button 6
  pad.Hat(1, SDL_HAT_UP);  // straight forward is 0, pushed like any other direction
  EXPECT_EQ(Frame(1), (Events{{1, 0}}));
  EXPECT_EQ(input_.CaptureInput(), 313);
  pad.Hat(1, SDL_HAT_RIGHT);
  pad.Axis(6, 9000);
  pad.Axis(7, -9000);
  pad.Press(5, true);
  EXPECT_EQ(Frame(2), (Events{{1, 9000}, {2, -1}, {3, -1}, {4, -1}}));
  pad.Hat(1, SDL_HAT_CENTERED);
  pad.Axis(6, 0);
  pad.Axis(7, 0);
  pad.Press(5, false);
  EXPECT_EQ(Frame(3), Events{});
  // Capture: a hat off centre, then buttons 1 to 32.
  pad.Hat(3, SDL_HAT_LEFT);
  EXPECT_EQ(input_.CaptureInput(), 315);
  pad.Hat(3, SDL_HAT_CENTERED);
  pad.Press(31, true);
  EXPECT_EQ(input_.CaptureInput(), 351);
}

TEST_F(Input, UnpluggedJoystickIsDroppedAndPlayGoesOn) {
  input_.Release();
  VirtualPad pad;
  ASSERT_TRUE(pad.Ok()) << SDL_GetError();
  Start();
  ASSERT_TRUE(input_.HasJoystick(0));
  input_.Bind(320, 1, 0);
  input_.Bind(30, 2, 0);
  pad.Press(0, true);
  EXPECT_EQ(Frame(1), (Events{{1, -1}}));
  pad.Detach();
  Key(SDL_SCANCODE_A, true);
  EXPECT_EQ(Frame(2), (Events{{2, P}}));
  EXPECT_FALSE(input_.HasJoystick(0));
  EXPECT_EQ(Frame(3), (Events{{2, T}}));
}

TEST_F(Input, CaptureReturnsTheLowestKeyThenMouseButtonsThenTheWheel) {
  Key(SDL_SCANCODE_RIGHT, true);  // 205
  Key(SDL_SCANCODE_S, true);      // 31
  Button(SDL_BUTTON_LEFT, true);
  EXPECT_EQ(input_.CaptureInput(), 31);
  Key(SDL_SCANCODE_S, false);
  EXPECT_EQ(input_.CaptureInput(), 205);
  Key(SDL_SCANCODE_RIGHT, false);
  Button(SDL_BUTTON_LEFT, false);
  Button(SDL_BUTTON_MIDDLE, true);
  EXPECT_EQ(input_.CaptureInput(), 258);
  Button(SDL_BUTTON_MIDDLE, false);
  Button(SDL_BUTTON_X1, true);
  EXPECT_EQ(input_.CaptureInput(), 259);
  Button(SDL_BUTTON_X1, false);
  // Notches turned during the wait are answers.
  for (const auto& [notches, code] : {std::pair{-1, 265}, std::pair{2, 264}}) {
    std::thread later([n = notches] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      Wheel(n);
    });
    EXPECT_EQ(input_.CaptureInput(), code);
    later.join();
  }
}

// The click that opened a rebinding is still down when the capture starts; what counts is the input
// after it was released, a key or the same button clicked again.
TEST_F(Input, CaptureTakesTheInputAfterTheOpeningClickIsReleased) {
  struct Case {
    const char* name;
    bool keyAfterRelease;
    int code;
  };
  for (const Case& c : {Case{"a key", true, 31}, Case{"a second click", false, 256}}) {
    Button(SDL_BUTTON_LEFT, true);
    EXPECT_EQ(Frame(1), Events{});
    std::thread player([&c] {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      Button(SDL_BUTTON_LEFT, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      if (c.keyAfterRelease) {
        Key(SDL_SCANCODE_S, true);
      } else {
        Button(SDL_BUTTON_LEFT, true);
      }
    });
    const auto start = SDL_GetTicks64();
    EXPECT_EQ(input_.CaptureInput(), c.code) << c.name;
    EXPECT_GE(SDL_GetTicks64() - start, 250u) << c.name << ": answered before the click was released";
    player.join();
    Key(SDL_SCANCODE_S, false);
    Button(SDL_BUTTON_LEFT, false);
    Frame(2);
  }
}

// Wheel notches turned before the capture began (during play) are not taken as its answer.
TEST_F(Input, CaptureDiscardsWheelNotchesFromBeforeIt) {
  Wheel(3);
  Wheel(-1);
  std::thread player([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Key(SDL_SCANCODE_W, true);
  });
  EXPECT_EQ(input_.CaptureInput(), 17);
  player.join();
}

// Keys held when the console closed do not act in the scene until they were let go.
TEST_F(Input, IgnoredHeldKeysReachNoBindingUntilReleased) {
  input_.Bind(1, 1, 0);
  input_.Bind(30, 2, 0);
  Key(SDL_SCANCODE_ESCAPE, true);
  SDL_PumpEvents();
  input_.IgnoreHeldKeys();
  Key(SDL_SCANCODE_A, true);
  EXPECT_EQ(Frame(1), (Events{{2, P}}));
  Key(SDL_SCANCODE_ESCAPE, false);
  EXPECT_EQ(Frame(2), (Events{{2, T}})) << "no release for a press the scene never saw";
  Key(SDL_SCANCODE_ESCAPE, true);
  EXPECT_EQ(Frame(3), (Events{{1, P}, {2, T}}));
}

TEST_F(Input, CaptureWaitsFiveSecondsWithoutTakingWindowMessages) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  Button(SDL_BUTTON_X2, true);  // button 4: not one that capture looks at
  Key(SDL_SCANCODE_UNKNOWN, true);
  const auto start = SDL_GetTicks64();
  EXPECT_EQ(input_.CaptureInput(), INPUT_NONE);
  EXPECT_GE(SDL_GetTicks64() - start, 5000u);
  // The events are still queued for the window layer, which delivers them after the wait.
  SDL_Event queued[4];
  EXPECT_EQ(SDL_PeepEvents(queued, 4, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 2);
}

// The capture a round at a time, as the options screen runs it between frames: a tap shorter than the
// time between two rounds is an answer, also when a frame polled the devices in between.
TEST_F(Input, CaptureStepsTakeATapBetweenRounds) {
  input_.Bind(31, 1, 0);
  Key(SDL_SCANCODE_W, true);  // before the wait: no answer
  Key(SDL_SCANCODE_W, false);
  ASSERT_TRUE(input_.BeginCapture());
  bool failed = true;
  EXPECT_EQ(input_.CaptureStep(&failed), INPUT_NONE);
  EXPECT_FALSE(failed);
  EXPECT_EQ(Frame(1), Events{});
  Key(SDL_SCANCODE_D, true);
  Key(SDL_SCANCODE_D, false);
  EXPECT_EQ(input_.CaptureStep(&failed), 32);
  Key(SDL_SCANCODE_S, true);
  Key(SDL_SCANCODE_S, false);
  EXPECT_EQ(Frame(2), (Events{{1, P}, {1, R}}));
  EXPECT_TRUE(input_.IsCapturing());
  EXPECT_EQ(input_.CaptureStep(&failed), 31);
  input_.EndCapture();
  EXPECT_FALSE(input_.IsCapturing());
  input_.Release();
  EXPECT_FALSE(input_.BeginCapture());
  EXPECT_EQ(input_.CaptureStep(&failed), INPUT_NONE);
  EXPECT_TRUE(failed);
}
