// The GUI's rules without a device: atlas cells, cursor movement, hover, clicks on every kind of
// control, keys into edit boxes, flags, radio groups, sliders, hiding and clearing. The application
// has its default 1024 x 768 back buffer, so virtual x scales by 0.8 and y by 0.75.
#include "engine/graphics/gui.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/frame/vyr.h"

namespace {

// Records the ids it is sent in a vector owned by the fixture, since the application takes
// ownership of the scene itself and a test keeps no pointer to it.
class RecordingScene final : public Scene {
 public:
  RecordingScene(VYR* app, std::vector<int>& commands) : Scene(app), commands_(commands) {}
  HRESULT Initialize() override { return S_OK; }
  HRESULT Render() override { return S_OK; }
  HRESULT Destroy() override { return S_OK; }
  void OnCommand(int id) override { commands_.push_back(id); }

 private:
  std::vector<int>& commands_;
};

// Each test gets a new instance with its own application, so control indices start at 0 and no
// focus or scene carries over. VYR derives from vyrGUI, and the tests work through that base
// without a device.
class Gui : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two 50s are the cursor's size in virtual units; scaled by 0.8 and 0.75 they become the
    // 40 and 37.5 pixels checked in the cursor test.
    gui().Initialize(&app_, 5.0f, 50.0f, 50.0f, 7);
    // The GUI reads its time from now_, which moves only when a test changes it. That makes the
    // 200 ms limit on check boxes testable to the exact millisecond.
    gui().SetClock([this] { return now_; });
  }
  vyrGUI& gui() { return app_; }
  // Puts the cursor on a point of the virtual screen and clicks.
  bool ClickAt(float x, float y) {
    // Controls are placed in virtual units but the cursor position is in back-buffer pixels, so
    // the point is scaled first: (150, 150) becomes (120, 112.5).
    gui().SetCursorPosition(app_.ScaleX(x), app_.ScaleY(y));
    return gui().OnClick();
  }
  void MakeSceneCurrent() {
    // The scene is only queued here; SwitchScene makes it current, and before that a button's
    // command would not reach it.
    app_.SetNextScene(std::make_unique<RecordingScene>(&app_, commands_));
    ASSERT_TRUE(app_.SwitchScene());
  }

  VYR app_;
  std::uint32_t now_ = 1000;
  std::vector<int> commands_;
};

}  // namespace

TEST(GuiAtlas, CellsHaveEdgesAt033And066) {
  struct Case {
    int column, row;
    GuiCell cell;
  };
  // The last column and row end at exactly 1, not 0.99, so they are slightly wider than the
  // others: 0.34 against 0.33.
  const Case cases[] = {
      {0, 0, {0.0f, 0.0f, 0.33f, 0.33f}}, {1, 0, {0.33f, 0.0f, 0.66f, 0.33f}},
      {2, 0, {0.66f, 0.0f, 1.0f, 0.33f}}, {2, 1, {0.66f, 0.33f, 1.0f, 0.66f}},
      {0, 2, {0.0f, 0.66f, 0.33f, 1.0f}}, {1, 2, {0.33f, 0.66f, 0.66f, 1.0f}},
  };
  for (const Case& c : cases) {
    const GuiCell cell = vyrGUI::AtlasCell(c.column, c.row);
    EXPECT_FLOAT_EQ(cell.u0, c.cell.u0) << c.column << "," << c.row;
    EXPECT_FLOAT_EQ(cell.v0, c.cell.v0) << c.column << "," << c.row;
    EXPECT_FLOAT_EQ(cell.u1, c.cell.u1) << c.column << "," << c.row;
    EXPECT_FLOAT_EQ(cell.v1, c.cell.v1) << c.column << "," << c.row;
  }
}

TEST_F(Gui, CursorStartsAtTheCentreHangsBelowItsHotSpotAndIsClampedToTheScreen) {
  const GuiCursor& cursor = gui().GetCursor();
  EXPECT_FLOAT_EQ(cursor.x, 512.0f);
  EXPECT_FLOAT_EQ(cursor.y, 384.0f);
  EXPECT_FLOAT_EQ(cursor.width, 40.0f);
  // The height is negative because the picture extends down from the hot spot while y grows
  // upward.
  EXPECT_FLOAT_EQ(cursor.height, -37.5f);
  EXPECT_FLOAT_EQ(cursor.quad.v[0].u, 0.66f);  // the cursor cell (2, 1)
  EXPECT_FLOAT_EQ(cursor.quad.v[0].v, 0.33f);
  // The quad is held relative to the hot spot: with the cursor at y 384 its bottom is -37.5, not
  // 346.5.
  EXPECT_FLOAT_EQ(cursor.quad.Bottom(), -37.5f);

  struct Move {
    float dx, dy;
    float x, y;
  };
  // Mouse motion grows downward; the cursor's y grows upward.
  const Move moves[] = {{10, 20, 522, 364},
                        {-5000, 0, 0, 364},
                        {0, 5000, 0, 0},
                        {99999, -99999, 1024, 768},
                        {-24, 68, 1000, 700}};
  // The moves add up, each starting where the previous one ended: 512 + 10 = 522 and 384 - 20 =
  // 364. Clamping discards the excess, so after the jump to (1024, 768) a move of (-24, 68) gives
  // (1000, 700) at once.
  for (const Move& m : moves) {
    gui().MoveCursor(m.dx, m.dy);
    EXPECT_FLOAT_EQ(gui().GetCursor().x, m.x);
    EXPECT_FLOAT_EQ(gui().GetCursor().y, m.y);
  }
}

TEST_F(Gui, ButtonClickReachesTheSceneAndTheFirstAddedWins) {
  MakeSceneCurrent();
  // A button's y is its bottom edge, so this one covers x 100 to 300 and y 100 to 200, and the
  // next x 150 to 350 and y 150 to 250. The point (200, 170) lies in both, (340, 240) only in the
  // second.
  gui().AddButton(100, 100, 200, 100, 11, 1, 2);
  gui().AddButton(150, 150, 200, 100, 22, 3, 4);  // overlaps the first
  const int hidden = gui().AddButton(600, 600, 100, 100, 33, 5, 6);
  gui().GetButton(hidden)->hidden = true;

  EXPECT_TRUE(ClickAt(200, 170));   // inside both: the first in the list
  EXPECT_TRUE(ClickAt(340, 240));   // only the second
  EXPECT_TRUE(ClickAt(100, 100));   // the lower-left corner counts
  EXPECT_FALSE(ClickAt(650, 650));  // the hidden one does not
  EXPECT_FALSE(ClickAt(99, 100));   // just outside
  EXPECT_EQ(commands_, (std::vector<int>{11, 22, 11}));

  gui().SetEnabled(false);
  EXPECT_FALSE(ClickAt(200, 170));
  EXPECT_FALSE(gui().IsOverControl());
  EXPECT_EQ(commands_.size(), 3u);
}

// The result of a click says whether a control took it, not whether a scene received the command.
TEST_F(Gui, ButtonWithoutASceneStillTakesTheClick) {
  gui().AddButton(100, 100, 200, 100, 11, 1, 2);
  EXPECT_TRUE(ClickAt(150, 150));
}

TEST_F(Gui, HoverSwitchesTheButtonsTextureAndForgetsItWhenTheCursorLeaves) {
  const int a = gui().AddButton(100, 100, 200, 100, 1, 10, 11);
  const int b = gui().AddButton(500, 100, 200, 100, 2, 20, 21);
  gui().SetCursorPosition(app_.ScaleX(150), app_.ScaleY(150));
  gui().UpdateHover();
  EXPECT_EQ(gui().GetButton(a)->currentTexture, 11);
  EXPECT_EQ(gui().GetButton(b)->currentTexture, 20);
  gui().SetCursorPosition(app_.ScaleX(550), app_.ScaleY(150));
  gui().UpdateHover();
  EXPECT_EQ(gui().GetButton(a)->currentTexture, 10);
  EXPECT_EQ(gui().GetButton(b)->currentTexture, 21);
  // The button is hidden while the cursor stays on it, so UpdateHover has to restore the normal
  // texture without any cursor movement.
  gui().GetButton(b)->hidden = true;
  gui().UpdateHover();
  EXPECT_EQ(gui().GetButton(b)->currentTexture, 20);
  EXPECT_EQ(gui().GetHoveredButton(), -1);  // no hover sound loaded: nothing is remembered
}

TEST_F(Gui, TwoClicksOnACheckBoxWithin200MsToggleItOnce) {
  const int box = gui().AddCheckBox(100, 500, 40, 40, "Sound");
  bool flag = false;
  // The box keeps the pointer and writes each later toggle through it, so the flag has to outlive
  // its use by the box.
  gui().AttachFlag(box, &flag);
  EXPECT_TRUE(ClickAt(120, 480));
  EXPECT_TRUE(gui().GetCheckBox(box)->checked);
  EXPECT_TRUE(flag);
  now_ += 199;
  EXPECT_TRUE(ClickAt(120, 480));  // taken, but too soon to toggle
  EXPECT_TRUE(gui().GetCheckBox(box)->checked);
  // The limit counts from the last toggle at 1000, not from the last click. Had the ignored click
  // at 1199 restarted it, this one at 1200 would be refused too.
  now_ += 1;
  EXPECT_TRUE(ClickAt(100, 460));  // 200 ms after the toggle; the corner counts
  EXPECT_FALSE(gui().GetCheckBox(box)->checked);
  EXPECT_FALSE(flag);
}

TEST_F(Gui, AttachedFlagGivesItsStateAndCheckedBoxesUseTheCheckedCell) {
  const int box = gui().AddCheckBox(100, 500, 40, 40, "");
  EXPECT_FLOAT_EQ(gui().GetCheckBox(box)->quad.v[0].u, 0.0f);  // cell (0, 1)
  EXPECT_FLOAT_EQ(gui().GetCheckBox(box)->quad.v[0].v, 0.33f);
  bool flag = true;
  gui().AttachFlag(box, &flag);
  EXPECT_TRUE(gui().GetCheckBox(box)->checked);
  EXPECT_FLOAT_EQ(gui().GetCheckBox(box)->quad.v[0].u, 0.33f);  // cell (1, 1)
  // Unlike a button, a check box has its y at the top edge: left 100 x 0.8 = 80, top 500 x 0.75 =
  // 375, bottom (500 - 40) x 0.75 = 345.
  EXPECT_FLOAT_EQ(gui().GetCheckBox(box)->quad.Left(), 80.0f);
  EXPECT_FLOAT_EQ(gui().GetCheckBox(box)->quad.Top(), 375.0f);
  EXPECT_FLOAT_EQ(gui().GetCheckBox(box)->quad.Bottom(), 345.0f);
  // Setting the state from code updates the attached flag just as a click does.
  gui().SetChecked(box, false);
  EXPECT_FALSE(flag);
  gui().AttachFlag(99, &flag);  // no such box: nothing happens
}

TEST_F(Gui, SelectingARadioButtonClearsOnlyItsOwnGroup) {
  const int a1 = gui().AddRadioButton(100, 900, 30, 30, 1, "Linear");
  const int a2 = gui().AddRadioButton(100, 850, 30, 30, 1, "Exp");
  const int b1 = gui().AddRadioButton(400, 900, 30, 30, 2, "On");
  const int b2 = gui().AddRadioButton(400, 850, 30, 30, 2, "Off");
  EXPECT_EQ(gui().GetSelectedRadio(1), -1);
  // Group 2 gets a selection before group 1 is clicked, so a click that cleared every group would
  // show up below.
  gui().SelectRadio(2, b1);
  EXPECT_TRUE(ClickAt(110, 890));
  EXPECT_EQ(gui().GetSelectedRadio(1), a1);
  EXPECT_EQ(gui().GetSelectedRadio(2), b1);
  EXPECT_TRUE(ClickAt(110, 840));
  EXPECT_EQ(gui().GetSelectedRadio(1), a2);
  EXPECT_FALSE(gui().GetRadioButton(a1)->checked);
  EXPECT_TRUE(gui().GetRadioButton(b1)->checked);
  EXPECT_FLOAT_EQ(gui().GetRadioButton(a2)->quad.v[0].u, 0.33f);  // selected cell (1, 0)
  EXPECT_FLOAT_EQ(gui().GetRadioButton(a1)->quad.v[0].u, 0.0f);
  gui().SelectRadio(2, b2);
  EXPECT_EQ(gui().GetSelectedRadio(2), b2);
  EXPECT_EQ(gui().GetSelectedRadio(1), a2);
}

TEST_F(Gui, SliderWithFourStepsSnapsToQuarterWidths) {
  const int s = gui().AddSlider(100, 300, 400, 0.0f, 1.0f, 4);
  struct Case {
    float x;       // virtual x of the click
    float offset;  // virtual units from the left end
  };
  // Four steps over 400 units are 100 each, and the offset is rounded down to a whole step: a
  // click at 260 is 160 from the left end, giving offset 100 and value 0.25. A click at 499 gives
  // 300, not 400.
  const Case cases[] = {{100, 0}, {150, 0}, {199, 0}, {200, 100}, {260, 100}, {350, 200}, {499, 300}};
  for (const Case& c : cases) {
    EXPECT_TRUE(ClickAt(c.x, 285)) << c.x;
    EXPECT_NEAR(gui().GetSlider(s)->thumbOffset, app_.ScaleX(c.offset), 1e-3f) << c.x;
    EXPECT_NEAR(gui().GetSlider(s)->value, c.offset / 400.0f, 1e-5f) << c.x;
  }
  EXPECT_FALSE(ClickAt(300, 269));  // below the 30-unit track
  EXPECT_TRUE(ClickAt(300, 270));
}

TEST_F(Gui, ContinuousSliderFollowsTheCursorAndDisabledSlidersIgnoreClicks) {
  // Zero steps means no snapping. A click at 200 is 100 units along, which is 80 pixels, and the
  // value is 10 + 10 x 100 / 400 = 12.5.
  const int s = gui().AddSlider(100, 300, 400, 10.0f, 20.0f, 0);
  EXPECT_TRUE(ClickAt(200, 290));
  EXPECT_FLOAT_EQ(gui().GetSlider(s)->thumbOffset, 80.0f);
  EXPECT_FLOAT_EQ(gui().GetSlider(s)->value, 12.5f);
  gui().HideAll();
  EXPECT_TRUE(gui().GetSlider(s)->disabled);
  EXPECT_FALSE(gui().IsOverControl());
  EXPECT_FALSE(ClickAt(400, 290));
  EXPECT_FLOAT_EQ(gui().GetSlider(s)->value, 12.5f);
}

TEST_F(Gui, EditBoxOfLengthFiveTakesFiveCharactersAndEditsAroundTheCaret) {
  const int e = gui().AddEditBox(100, 500, 5, "");
  const GuiEditBox& box = *gui().GetEditBox(e);
  // Box: from x + 10 (scaled) to that plus 0.85 x 5 x 20 pixels; from y + 5 down by 20 + 5 (scaled).
  EXPECT_FLOAT_EQ(box.quad.Left(), 88.0f);
  EXPECT_FLOAT_EQ(box.quad.Right(), 173.0f);
  // Top is (500 + 5) x 0.75 = 378.75; the bottom lies 20 + 5 x 0.75 = 23.75 lower, at 355.
  EXPECT_FLOAT_EQ(box.quad.Top(), 378.75f);
  EXPECT_FLOAT_EQ(box.quad.Bottom(), 355.0f);
  EXPECT_EQ(box.quad.v[0].color, 0x99FFFFFFu);
  EXPECT_FLOAT_EQ(box.quad.v[0].u, 0.66f);  // cell (2, 0)

  // The second argument is true for a typed character and false for a key code. The two ranges
  // overlap: 0x27 is the right arrow as a key but an apostrophe as a character.
  EXPECT_FALSE(gui().OnKey('a', true));  // nothing focused
  gui().SetCursorPosition(100.0f, 366.0f);
  EXPECT_TRUE(gui().OnClick());
  EXPECT_EQ(gui().GetFocusedEditBox(), e);
  // The box is full after "e", yet "f" and "g" still count as taken, so they go no further even
  // though the text stays the same.
  for (char c : std::string("abcdefg")) EXPECT_TRUE(gui().OnKey(static_cast<unsigned char>(c), true));
  EXPECT_EQ(box.text, "abcde");
  EXPECT_EQ(box.caret, 5);
  gui().OnKey(0x21, false);  // page up: caret to the start
  EXPECT_EQ(box.caret, 0);
  gui().OnKey(8, false);  // backspace at the start does nothing
  EXPECT_EQ(box.text, "abcde");
  gui().OnKey(0x2E, false);  // delete
  EXPECT_EQ(box.text, "bcde");
  // The caret moves from 0 to 1, behind the "b", which the following backspace removes.
  gui().OnKey(0x27, false);  // right
  gui().OnKey(8, false);
  EXPECT_EQ(box.text, "cde");
  EXPECT_EQ(box.caret, 0);
  gui().OnKey(0x25, false);  // left at the start stays
  EXPECT_EQ(box.caret, 0);
  gui().OnKey(0x22, false);  // page down: caret to the end
  EXPECT_EQ(box.caret, 3);
  gui().OnKey(0x27, false);
  EXPECT_EQ(box.caret, 3);
  EXPECT_TRUE(gui().OnKey(31, true));  // a control character is taken but not typed
  EXPECT_EQ(box.text, "cde");
  EXPECT_FALSE(gui().OnKey(13, false));  // keys it has no use for are not taken

  gui().SetEditText("0123456789");
  EXPECT_EQ(box.text, "01234");
  EXPECT_EQ(box.caret, 5);

  EXPECT_FALSE(ClickAt(1000, 1000));  // a click elsewhere takes the focus away
  EXPECT_EQ(gui().GetFocusedEditBox(), -1);
  EXPECT_FALSE(gui().OnKey('z', true));
}

TEST_F(Gui, FocusedEditBoxGetsItsCaretAtTheEndAndPasteFitsTheRoom) {
  const int e = gui().AddEditBox(100, 500, 8, "");
  gui().SetCursorPosition(100.0f, 366.0f);
  ASSERT_TRUE(gui().OnClick());
  gui().SetEditText("ab");
  gui().OnKey(0x25, false);
  // The caret stands between "a" and "b", and 8 - 2 leaves room for six characters. The line break
  // is skipped without ending the paste or using up room, so "XYZ123" goes in, the "4" is dropped
  // and the caret ends at 1 + 6 = 7.
  gui().Paste("XYZ\n1234");
  EXPECT_EQ(gui().GetEditBox(e)->text, "aXYZ123b");
  EXPECT_EQ(gui().GetEditBox(e)->caret, 7);
  gui().OnClick();  // clicking the box again puts the caret at the end
  EXPECT_EQ(gui().GetEditBox(e)->caret, 8);
}

TEST_F(Gui, IsOverControlAgreesWithClicksAndChangesNothing) {
  gui().AddButton(100, 100, 100, 100, 1, 1, 2);
  const int box = gui().AddCheckBox(400, 400, 40, 40, "");
  gui().AddLabel(700, 700, 0xFFFFFFFFu, "labels take no clicks");
  gui().AddImage(800, 200, 100, 100, 3, 0xFFFFFFFFu);
  const struct {
    float x, y;
    bool over;
  } points[] = {{150, 150, true}, {420, 380, true}, {720, 690, false}, {850, 150, false}, {10, 10, false}};
  for (const auto& p : points) {
    gui().SetCursorPosition(app_.ScaleX(p.x), app_.ScaleY(p.y));
    EXPECT_EQ(gui().IsOverControl(), p.over) << p.x << "," << p.y;
  }
  EXPECT_FALSE(gui().GetCheckBox(box)->checked);
}

TEST_F(Gui, HideAllHidesEveryControlAndClearDeletesThem) {
  gui().AddButton(100, 100, 100, 100, 1, 1, 2);
  gui().AddImage(100, 100, 100, 100, 1, 0xFFFFFFFFu);
  gui().AddLabel(100, 100, 0xFFFFFFFFu, "x");
  const int e = gui().AddEditBox(100, 500, 5, "");
  gui().AddCheckBox(400, 400, 40, 40, "");
  gui().AddRadioButton(400, 600, 40, 40, 0, "");
  gui().AddSlider(100, 300, 400, 0, 1, 0);
  gui().HideAll();
  EXPECT_TRUE(gui().GetButton(0)->hidden);
  EXPECT_TRUE(gui().GetImage(0)->hidden);
  EXPECT_TRUE(gui().GetLabel(0)->hidden);
  EXPECT_TRUE(gui().GetEditBox(e)->hidden);
  EXPECT_TRUE(gui().GetCheckBox(0)->hidden);
  EXPECT_TRUE(gui().GetRadioButton(0)->hidden);
  EXPECT_TRUE(gui().GetSlider(0)->disabled);
  EXPECT_FALSE(ClickAt(150, 150));
  EXPECT_FALSE(ClickAt(420, 380));

  // HideAll left the box hidden and unable to take focus. It is shown and clicked again so that
  // Clear has a focused box to forget.
  gui().GetEditBox(e)->hidden = false;
  gui().SetCursorPosition(100.0f, 366.0f);
  ASSERT_TRUE(gui().OnClick());
  gui().Clear();
  EXPECT_EQ(gui().ButtonCount() + gui().ImageCount() + gui().LabelCount() + gui().EditBoxCount() +
                gui().CheckBoxCount() + gui().RadioButtonCount() + gui().SliderCount(),
            0);
  EXPECT_EQ(gui().GetFocusedEditBox(), -1);
  // After Clear an old index yields null, so callers must not keep indices or control pointers
  // across it.
  EXPECT_EQ(gui().GetButton(0), nullptr);
  EXPECT_FALSE(gui().OnKey('a', true));
  EXPECT_EQ(gui().AddButton(1, 1, 1, 1, 1, 1, 1), 0);  // indices start again
}

// The command arrives while OnClick is still handling the button, and Clear deletes that button.
// OnClick therefore must not touch the control or go on through the list once the scene has been
// called.
TEST_F(Gui, SceneMayClearTheGuiFromItsCommand) {
  class ClearingScene final : public Scene {
   public:
    explicit ClearingScene(VYR* app) : Scene(app) {}
    HRESULT Initialize() override { return S_OK; }
    HRESULT Render() override { return S_OK; }
    HRESULT Destroy() override { return S_OK; }
    void OnCommand(int) override { app_->vyrGUI::Clear(); }
  };
  app_.SetNextScene(std::make_unique<ClearingScene>(&app_));
  ASSERT_TRUE(app_.SwitchScene());
  gui().AddButton(100, 100, 100, 100, 1, 1, 2);
  // The click still counts as taken although its button no longer exists on return.
  EXPECT_TRUE(ClickAt(150, 150));
  EXPECT_EQ(gui().ButtonCount(), 0);
}
