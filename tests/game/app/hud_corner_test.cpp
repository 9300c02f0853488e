// The HUD's corner items on screens of several shapes.
#include <gtest/gtest.h>

#include "engine/frame/screen_layout.h"
#include "game/app/play_scene.h"

namespace {

TEST(HudCorner, CornerItemsFollowTheScreensCorners) {
  struct Case {
    float width, height;
    bool keepAspect;
    float x, y;            // authored position
    float pixelX, pixelY;  // where it lands on the back buffer
  };
  // 1920 x 1080 with a kept shape: the virtual screen is 1350 wide from x = 285.
  const float s = 1080.0f / 1024.0f;
  const Case cases[] = {
      // Top-left (armour frame) and bottom-left (ammunition): as far from the left edge as at 5:4.
      {1920, 1080, true, 125, 991, 125 * s, 991 * s},
      {1920, 1080, true, 40, 100, 40 * s, 100 * s},
      // An item on the right half keeps its distance to the right edge.
      {1920, 1080, true, 1200, 100, 1920 - 80 * s, 100 * s},
      // 4:3 is wider than 5:4 too.
      {1024, 768, true, 40, 140, 40 * 0.75f, 140 * 0.75f},
      // A square screen: bars at top and bottom, items move into them.
      {800, 800, true, 125, 991, 125 * 0.625f, 800 - 33 * 0.625f},
      // Stretched: nothing moves.
      {1920, 1080, false, 125, 991, 125 * 1.5f, 991 * s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " (" << c.x << ", " << c.y << ")");
    const ScreenLayout l = FitVirtualScreen(c.width, c.height, c.keepAspect);
    const HudPoint p = HudCorner(l, c.x, c.y);
    EXPECT_NEAR(l.ToPixelX(p.x), c.pixelX, 0.01f);
    EXPECT_NEAR(l.ToPixelY(p.y), c.pixelY, 0.01f);
  }
}

}  // namespace
