// Game pads through vyrDInput with SDL's virtual pads: codes that meet no other device's, their
// names, bindings dispatched like keys, a pad plugged in and pulled out while polling, the GUI
// cursor and click, and capture for the options screen.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "engine/frame/vyr.h"
#include "engine/input/input.h"
#include "engine/input/pad_codes.h"
#include "platform/input/pads.h"

namespace {

namespace in = platform::input;
using Events = std::vector<std::pair<int, int>>;

TEST(PadCodes, NamesAreReadableAndCodesMeetNoOtherDevice) {
  struct Case {
    int code;
    const char* name;
    bool reserved;
  };
  const Case cases[] = {
      {PadButtonCode(in::PadButton::South), "Pad A", false},
      {PadButtonCode(in::PadButton::North), "Pad Y", false},
      {PadButtonCode(in::PadButton::Start), "Pad Start", false},
      {PadButtonCode(in::PadButton::Guide), "Pad Guide", true},
      {PadButtonCode(in::PadButton::LeftShoulder), "Left Shoulder", false},
      {PadButtonCode(in::PadButton::DPadUp), "Pad Up", false},
      {PadDirectionCode(PadDirection::LeftStickUp), "Left Stick Up", false},
      {PadDirectionCode(PadDirection::RightStickRight), "Right Stick Right", false},
      {PadDirectionCode(PadDirection::LeftTrigger), "Left Trigger", false},
      {PadDirectionCode(PadDirection::RightTrigger), "Right Trigger", false},
  };
  for (const Case& c : cases) {
    const InputName n = vyrDInput::GetInputName(c.code);
    EXPECT_EQ(n.name, c.name) << c.code;
    EXPECT_EQ(n.reserved, c.reserved) << c.code;
  }
  // Every pad code is above the keyboard, mouse and both joysticks, and below "nothing pressed".
  for (int code = InputPadFirst; code <= InputPadLast; ++code) {
    EXPECT_GT(code, InputJoystick2 + 99);
    EXPECT_NE(code, INPUT_NONE);
  }
  std::set<std::string> names;
  for (int code = InputPadFirst; code <= InputPadLast; ++code) {
    if (const char* name = PadCodeName(code)) {
      EXPECT_TRUE(names.insert(name).second) << name;
    }
  }
}

TEST(PadCodes, SticksAndTriggersCountPastTheirThreshold) {
  in::PadState s;
  s.axes[static_cast<int>(in::PadAxis::LeftY)] = -600;  // up
  s.axes[static_cast<int>(in::PadAxis::RightX)] = 950;
  s.axes[static_cast<int>(in::PadAxis::LeftTrigger)] = 400;
  EXPECT_TRUE(PadCodeHeld(s, PadDirectionCode(PadDirection::LeftStickUp)));
  EXPECT_FALSE(PadCodeHeld(s, PadDirectionCode(PadDirection::LeftStickDown)));
  EXPECT_FALSE(PadCodeHeld(s, PadDirectionCode(PadDirection::LeftTrigger)));
  // Capture needs a near-full deflection: the right stick, not the half-pushed left one.
  EXPECT_EQ(FirstHeldPadCode(s), PadDirectionCode(PadDirection::RightStickRight));
  s.buttons[static_cast<int>(in::PadButton::Guide)] = true;
  EXPECT_EQ(FirstHeldPadCode(s), PadDirectionCode(PadDirection::RightStickRight));
  s.buttons[static_cast<int>(in::PadButton::East)] = true;
  EXPECT_EQ(FirstHeldPadCode(s), PadButtonCode(in::PadButton::East));
}

class Pads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(input_.Initialize(&app_, 1280, 1024), S_OK);
    input_.SetClock([this] { return now_; });
    input_.SetActionHandler([this](int action, int event) { events_.push_back({action, event}); });
  }
  void TearDown() override {
    input_.Release();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  Events Frame(std::uint32_t t) {
    now_ = t;
    events_.clear();
    SDL_PumpEvents();
    EXPECT_EQ(input_.PollDevices(), S_OK);
    return events_;
  }

  VYR app_;
  vyrDInput input_;
  std::uint32_t now_ = 0;
  Events events_;
};

TEST_F(Pads, APadPluggedInWhilePollingDrivesBindingsLikeKeys) {
  input_.Bind(PadButtonCode(in::PadButton::South), 9, 0);
  input_.Bind(PadDirectionCode(PadDirection::LeftStickUp), 0, 0);
  input_.Bind(PadDirectionCode(PadDirection::RightTrigger), 8, 50);
  EXPECT_TRUE(Frame(0).empty());
  EXPECT_EQ(input_.PadCount(), 0);
  {
    in::VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    Frame(10);
    EXPECT_EQ(input_.PadCount(), 1);
    pad.SetButton(in::PadButton::South, true);
    pad.SetAxis(in::PadAxis::LeftY, -1000);
    EXPECT_EQ(Frame(20), (Events{{9, INPUT_PRESSED}, {0, INPUT_PRESSED}}));
    EXPECT_EQ(Frame(30), (Events{{9, INPUT_REPEAT}, {0, INPUT_REPEAT}}));
    pad.SetButton(in::PadButton::South, false);
    pad.SetAxis(in::PadAxis::LeftY, -300);  // back inside the threshold
    pad.SetAxis(in::PadAxis::RightTrigger, 1000);
    EXPECT_EQ(Frame(40), (Events{{9, INPUT_RELEASED}, {0, INPUT_RELEASED}}));
    // The gun's 50 ms interval, counted from its binding, holds its press and repeats back.
    EXPECT_EQ(Frame(60), (Events{{8, INPUT_PRESSED}}));
    EXPECT_TRUE(Frame(90).empty());
    EXPECT_EQ(Frame(120), (Events{{8, INPUT_REPEAT}}));
  }
  // Pulled out while held: the binding is let go and polling goes on.
  EXPECT_EQ(Frame(200), (Events{{8, INPUT_RELEASED}}));
  EXPECT_EQ(input_.PadCount(), 0);
}

TEST_F(Pads, TheStickAndDPadMoveTheCursorAndSouthClicks) {
  int clicks = 0;
  input_.SetLeftButtonHandler([&](bool down) {
    if (down) ++clicks;
    return true;
  });
  input_.Bind(PadButtonCode(in::PadButton::South), 9, 0);
  in::VirtualPad pad;
  ASSERT_TRUE(pad.Ok()) << SDL_GetError();
  Frame(0);
  const float x0 = input_.GetCursorX(), y0 = input_.GetCursorY();
  pad.SetAxis(in::PadAxis::LeftX, 1000);
  Frame(100);
  EXPECT_GT(input_.GetCursorX(), x0 + 50);
  pad.SetAxis(in::PadAxis::LeftX, 100);  // inside the dead zone: no drift
  Frame(200);
  const float x1 = input_.GetCursorX();
  Frame(300);
  EXPECT_EQ(input_.GetCursorX(), x1);
  pad.SetButton(in::PadButton::DPadUp, true);
  Frame(400);
  EXPECT_GT(input_.GetCursorY(), y0 + 50);  // the cursor's y grows upward
  pad.SetButton(in::PadButton::DPadUp, false);
  // South is a click the GUI takes: the action bound to it does not fire.
  pad.SetButton(in::PadButton::South, true);
  EXPECT_TRUE(Frame(500).empty());
  EXPECT_EQ(clicks, 1);
  pad.SetButton(in::PadButton::South, false);
  Frame(600);
  EXPECT_EQ(clicks, 1);
}

TEST_F(Pads, TheCursorStaysInsideItsArea) {
  // A 5:4 picture with bars beside it on a wider back buffer.
  input_.SetCursorArea(100, 0, 1180, 1024);
  in::VirtualPad pad;
  ASSERT_TRUE(pad.Ok()) << SDL_GetError();
  Frame(0);
  pad.SetAxis(in::PadAxis::LeftX, -1000);
  pad.SetButton(in::PadButton::DPadDown, true);
  for (std::uint32_t t = 100; t <= 2000; t += 100) Frame(t);
  EXPECT_EQ(input_.GetCursorX(), 100);
  EXPECT_EQ(input_.GetCursorY(), 0);
  pad.SetAxis(in::PadAxis::LeftX, 1000);
  pad.SetButton(in::PadButton::DPadDown, false);
  pad.SetButton(in::PadButton::DPadUp, true);
  for (std::uint32_t t = 2100; t <= 4000; t += 100) Frame(t);
  EXPECT_EQ(input_.GetCursorX(), 1180);
  EXPECT_EQ(input_.GetCursorY(), 1024);
}

TEST_F(Pads, CaptureTakesAPadInputButNotTheSouthPressThatOpenedIt) {
  in::VirtualPad pad;
  ASSERT_TRUE(pad.Ok()) << SDL_GetError();
  Frame(0);
  pad.SetButton(in::PadButton::South, true);
  pad.SetButton(in::PadButton::North, true);
  EXPECT_EQ(input_.CaptureInput(), PadButtonCode(in::PadButton::North));
  pad.SetButton(in::PadButton::North, false);
  pad.SetAxis(in::PadAxis::LeftTrigger, 1000);
  EXPECT_EQ(input_.CaptureInput(), PadDirectionCode(PadDirection::LeftTrigger));
}

}  // namespace
