// The control records: clicks, hiding and radio groups.
#include "game/control_board.h"

#include <gtest/gtest.h>

namespace {

TEST(ControlBoard, ClickFindsTheFirstShownButtonEdgesIncluded) {
  ControlBoard b;
  // The two buttons overlap. The first covers x 100 to 300 and y 100 to 150, the second x 150 to
  // 200 and y 120 to 170. The point (160, 130) lies in both, so the one added first answers with
  // 7. At (180, 160) the click is above the first button's range and reaches 8.
  b.AddButton(100, 100, 200, 50, 7, "a", "b");
  b.AddButton(150, 120, 50, 50, 8, "c", "d");
  const struct {
    float x, y;
    int id;
  } cases[] = {{100, 100, 7}, {300, 150, 7},
               {160, 130, 7}, {99.5f, 100, ControlBoard::NoHit},
               {180, 160, 8}, {300.5f, 150, ControlBoard::NoHit}};
  for (const auto& c : cases) EXPECT_EQ(b.Click(c.x, c.y), c.id) << c.x << "," << c.y;
  // ShowButton takes the button's index in order of adding, not the id 7 that Click reports. Once
  // hidden, the first button no longer covers the second.
  b.ShowButton(0, false);
  EXPECT_EQ(b.Click(160, 130), 8);
  EXPECT_EQ(b.Click(110, 110), ControlBoard::NoHit);
}

TEST(ControlBoard, DisabledGuiTakesNoClick) {
  ControlBoard b;
  b.AddButton(0, 0, 10, 10, 1, "", "");
  b.SetGuiEnabled(false);
  EXPECT_EQ(b.Click(5, 5), ControlBoard::NoHit);
}

TEST(ControlBoard, RadioClickSelectsWithinItsGroupOnly) {
  ControlBoard b;
  const int a0 = b.AddRadioButton(10, 100, 30, 30, 1, "a0");
  const int a1 = b.AddRadioButton(10, 60, 30, 30, 1, "a1");
  const int c0 = b.AddRadioButton(100, 100, 30, 30, 2, "c0");
  b.SelectRadio(2, c0);
  // Radio a1 covers y 30 to 60 and a0 y 70 to 100, so 50 hits a1 and 95 hits a0.
  EXPECT_EQ(b.Click(20, 50), ControlBoard::RadioHit);  // hangs down from its top-left corner
  EXPECT_EQ(b.GetSelectedRadio(1), a1);
  EXPECT_EQ(b.GetSelectedRadio(2), c0);
  EXPECT_EQ(b.Click(20, 95), ControlBoard::RadioHit);
  EXPECT_EQ(b.GetSelectedRadio(1), a0);
  b.ShowRadio(a1, false);
  EXPECT_EQ(b.Click(20, 50), ControlBoard::NoHit);
}

TEST(ControlBoard, HideAllAndLabelsByIndex) {
  ControlBoard b;
  b.AddButton(0, 0, 1, 1, 0, "", "");
  const int l = b.AddLabel(0, 0, 0, "x");
  b.SetLabelText(l, "Escape");
  // Only one label exists, so index 5 is out of range: the write is dropped and the read gives an
  // empty text.
  b.SetLabelText(5, "ignored");
  EXPECT_EQ(b.GetLabelText(l), "Escape");
  EXPECT_EQ(b.GetLabelText(5), "");
  b.HideAll();
  EXPECT_FALSE(b.IsButtonShown(0));
  EXPECT_FALSE(b.IsLabelShown(l));
}

}  // namespace
