// The virtual screen's fit on back buffers of several shapes, and the frame pacer's grid and caps.
#include "engine/frame/screen_layout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/frame/frame_pacer.h"

namespace {

struct FitCase {
  float width, height;
  bool keepAspect;
  float scaleX, scaleY, left, bottom;
};

TEST(ScreenLayout, FitsTheVirtualScreenOnEveryShape) {
  const FitCase cases[] = {
      // 16:9: bars left and right, the picture 1350 wide at 5:4.
      {1920, 1080, true, 1080.0f / 1024.0f, 1080.0f / 1024.0f, 285, 0},
      // 5:4 itself: no bars.
      {1280, 1024, true, 1, 1, 0, 0},
      // 4:3: bars at top and bottom.
      {1024, 768, true, 0.75f, 0.75f, 32, 0},
      {800, 800, true, 0.625f, 0.625f, 0, 80},
      // Stretched: no bars, each axis its own scale.
      {1920, 1080, false, 1.5f, 1080.0f / 1024.0f, 0, 0},
      {640, 480, false, 0.5f, 480.0f / 1024.0f, 0, 0},
      // A size not yet known counts as the virtual screen.
      {0, 0, true, 1, 1, 0, 0},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " keep " << c.keepAspect);
    const ScreenLayout l = FitVirtualScreen(c.width, c.height, c.keepAspect);
    EXPECT_FLOAT_EQ(l.scaleX, c.scaleX);
    EXPECT_FLOAT_EQ(l.scaleY, c.scaleY);
    EXPECT_FLOAT_EQ(l.left, c.left);
    EXPECT_FLOAT_EQ(l.bottom, c.bottom);
    // The picture and its bars fill the screen exactly (to the pixel the centring rounds away).
    EXPECT_NEAR(2 * l.left + l.Width(), l.screenWidth, 1.0f);
    EXPECT_NEAR(2 * l.bottom + l.Height(), l.screenHeight, 1.0f);
  }
}

TEST(ScreenLayout, MapsPixelsAndVirtualUnitsBothWays) {
  const ScreenLayout l = FitVirtualScreen(1920, 1080, true);
  EXPECT_FLOAT_EQ(l.ToPixelX(0), 285);
  EXPECT_FLOAT_EQ(l.ToPixelX(1280), 285 + 1350);
  EXPECT_FLOAT_EQ(l.ToVirtualX(l.ToPixelX(640)), 640);
  EXPECT_FLOAT_EQ(l.ToVirtualY(l.ToPixelY(100)), 100);
  // The bar beside the picture, in virtual units.
  EXPECT_FLOAT_EQ(l.MarginX(), 285 / l.scaleX);
  EXPECT_FLOAT_EQ(l.MarginY(), 0);
  EXPECT_LT(l.ToVirtualX(100), 0);
}

TEST(FrameRateCap, MenusFollowTheDisplayAndFlightTheSetting) {
  struct Case {
    bool flight;
    int maxFps;
    unsigned refresh;
    double cap;
  };
  const Case cases[] = {
      {false, 0, 0, 60},     // refresh unknown
      {false, 0, 144, 144},  // the display's rate
      {false, 30, 144, 30},  // a lower setting wins
      {false, 200, 75, 75},  // a higher one does not lift menus above the display
      {true, 0, 60, 0},      // flight uncapped: vertical sync alone paces it
      {true, 120, 60, 120},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(FrameRateCap(c.flight, c.maxFps, c.refresh), c.cap);
}

TEST(FramePacer, FramesComeDueOnAFixedGrid) {
  using namespace std::chrono_literals;
  FramePacer pacer;
  const FramePacer::Clock::time_point t0{1s};
  // The first frame sets the grid; frames ending early or a little late keep to it.
  EXPECT_EQ(pacer.Advance(t0, 100.0), t0 + 10ms);
  EXPECT_EQ(pacer.Advance(t0 + 4ms, 100.0), t0 + 20ms);
  EXPECT_EQ(pacer.Advance(t0 + 23ms, 100.0), t0 + 30ms);
  // A loop more than a frame behind starts a new grid instead of rushing frames to catch up.
  EXPECT_EQ(pacer.Advance(t0 + 75ms, 100.0), t0 + 85ms);
  // A new rate starts a new grid too.
  EXPECT_EQ(pacer.Advance(t0 + 85ms, 50.0), t0 + 105ms);
  pacer.Reset();
  EXPECT_EQ(pacer.NextDue(), FramePacer::Clock::time_point{});
}

TEST(FramePacer, WaitReturnsWhenTheFrameIsDue) {
  FramePacer pacer;
  pacer.Wait(200.0);
  EXPECT_GE(FramePacer::Clock::now(), pacer.NextDue());
  pacer.Wait(200.0);
  EXPECT_GE(FramePacer::Clock::now(), pacer.NextDue());
  // No cap: no wait and no grid.
  pacer.Wait(0.0);
  EXPECT_EQ(pacer.NextDue(), FramePacer::Clock::time_point{});
}

}  // namespace
