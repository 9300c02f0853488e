// vyrDialog on real Qt widgets: creating from templates, controls by id, events to the procedure,
// dialog units, message boxes.
#include "platform/dialog/vyr_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <climits>
#include <vector>

#include "platform/dialog/application.h"
#include "platform/dialog/dialog_window.h"
#include "platform/dialog/message_box.h"
#include "tests/support/test_application.h"

namespace {

using namespace platform::dialog;

constexpr int TestDialogId = 7;
// Ids are the key for control lookups, so they must stay distinct within a template. The tests
// also rely on 30 and 999 being absent from this list: 30 is given to a custom control and 999
// stands for something that does not exist.
constexpr int ButtonId = 10, DefaultId = 11, EditId = 12, NotesId = 13, ListId = 14, ComboId = 15,
              CheckId = 16, SliderId = 17, LabelId = 18, HiddenId = 19, DisabledId = 20;

// Positions and sizes are in dialog units, not pixels, so the same layout can be built at another
// point size and compared. Many tests rely on details of this table, such as the 200 x 120 client
// area and the edit at y = 30, so a change here moves expected values below.
DialogTemplate TestTemplate(int pointSize = 8) {
  DialogTemplate dialog{"Test Dialog", "MS Shell Dlg", pointSize, 200, 120, {}};
  dialog.controls = {
      {NoId, ControlKind::GroupBox, "Frame", 2, 2, 196, 116, StyleNone, {}},
      {ButtonId, ControlKind::Button, "Press", 10, 10, 40, 14, StyleNone, {}},
      {DefaultId, ControlKind::Button, "OK", 60, 10, 40, 14, DefaultButton, {}},
      {EditId, ControlKind::Edit, "start", 10, 30, 60, 12, StyleNone, {}},
      {NotesId, ControlKind::Edit, "", 80, 30, 60, 30, MultiLine, {}},
      {ListId, ControlKind::ListBox, "", 10, 64, 80, 40, StyleNone, {}},
      {ComboId, ControlKind::ComboBox, "", 100, 64, 80, 60, StyleNone, {}},
      {CheckId, ControlKind::CheckBox, "Tick", 150, 10, 40, 10, StyleNone, {}},
      {SliderId, ControlKind::Slider, "", 100, 84, 80, 12, StyleNone, {}},
      {LabelId, ControlKind::Static, "Label:", 150, 30, 40, 8, StyleNone, {}},
      {HiddenId, ControlKind::Button, "Hidden", 150, 40, 40, 14, Hidden, {}},
      {DisabledId, ControlKind::CheckBox, "Off", 150, 56, 40, 10, Disabled, {}},
  };
  return dialog;
}

class VyrDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureTestApplication(); }

  void SetUp() override {
    // The template has to be registered before Create, which looks it up by id.
    resources_.AddDialog(TestDialogId, TestTemplate());
    // Init arrives while Create is still running, so Record is first called when window_ is still
    // null. Code added to Record must not rely on window_ for that event.
    window_ = dialog_.Create([this](DialogWindow*, const DialogEvent& event) { return Record(event); },
                             &resources_, TestDialogId, nullptr, 0);
    // A fatal failure here skips the test body, but TearDown still runs, so Destroy is also called
    // when no dialog was created.
    ASSERT_NE(window_, nullptr);
    dialog_.Show(5);
  }

  void TearDown() override {
    // The procedure writes to events_, which is declared after dialog_ and is therefore destructed
    // before it. Destroying the dialog here ends those calls while the vector still exists.
    dialog_.Destroy();
    ProcessEvents();
  }

  // Logs the event first, then answers as the dialog procedure. Everything but Close counts as
  // handled. Close returns destroyOnClose_: false leaves the window open, true means the dialog
  // was destroyed right here, inside the close call that sent the event.
  bool Record(const DialogEvent& event) {
    events_.push_back(event);
    if (event.message == DialogMessage::Close && destroyOnClose_) dialog_.Destroy();
    return event.message != DialogMessage::Close || destroyOnClose_;
  }

  // Returns copies in order of arrival, so a result stays valid while later clicks add to events_.
  std::vector<DialogEvent> Commands(int id) const {
    std::vector<DialogEvent> found;
    for (const auto& e : events_) {
      if (e.message == DialogMessage::Command && e.controlId == id) found.push_back(e);
    }
    return found;
  }

  Resources resources_;
  vyrDialog dialog_;
  // Not owned, and not reset when the dialog goes away. After a destroy it may be compared or
  // handed to IsWindowAlive and RunUntilClosed, but not dereferenced.
  DialogWindow* window_ = nullptr;
  std::vector<DialogEvent> events_;
  bool destroyOnClose_ = false;
};

TEST_F(VyrDialogTest, CreateSendsInitOnceAndKeepsTheShowCommand) {
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.front().message, DialogMessage::Init);
  // The log covers both Create and the Show in SetUp, so this also proves that showing the dialog
  // does not send a second Init.
  EXPECT_EQ(std::count_if(events_.begin(), events_.end(),
                          [](const DialogEvent& e) { return e.message == DialogMessage::Init; }),
            1);
  EXPECT_EQ(dialog_.ShowCommand(), 5);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Test Dialog"));
  dialog_.SetCaption("Editor - [./my file.kep]");
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Editor - [./my file.kep]"));
}

TEST_F(VyrDialogTest, CreateOnALiveDialogDestroysTheOldOneFirst) {
  DialogWindow* old = window_;
  int initsOfNew = 0;
  // The captured locals are gone by the time TearDown destroys this dialog. The procedure touches
  // them only on Init, so a message sent during that destruction does not reach them.
  DialogWindow* fresh = dialog_.Create(
      [&](DialogWindow*, const DialogEvent& e) {
        // The old dialog is gone before the new one is told to initialise.
        if (e.message == DialogMessage::Init) {
          ++initsOfNew;
          EXPECT_FALSE(IsWindowAlive(old));
        }
        return true;
      },
      &resources_, TestDialogId, nullptr, 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  EXPECT_FALSE(IsWindowAlive(old));
  EXPECT_TRUE(dialog_.IsAlive());
  EXPECT_EQ(dialog_.Window(), fresh);
  // The 5 passed to Show in SetUp belonged to the old dialog; the new one has not been shown and
  // starts again at 0.
  EXPECT_EQ(dialog_.ShowCommand(), 0);
  EXPECT_EQ(initsOfNew, 1);
}

TEST_F(VyrDialogTest, UnknownTemplatesAndControlClassesCreateNothing) {
  vyrDialog other;
  EXPECT_EQ(other.Create(nullptr, &resources_, 999, nullptr, 0), nullptr);
  EXPECT_FALSE(other.IsAlive());
  EXPECT_EQ(other.Control(ButtonId), nullptr);

  DialogTemplate custom = TestTemplate();
  // One control of an unregistered class makes the whole Create fail, although the twelve other
  // controls could be built.
  custom.controls.push_back({30, ControlKind::Custom, "", 0, 0, 10, 10, StyleNone, "NoSuchClass"});
  resources_.AddDialog(8, custom);
  EXPECT_EQ(other.Create(nullptr, &resources_, 8, nullptr, 0), nullptr);

  // Nothing here takes the registration back, so a test that needs an unknown class should use a
  // name other than Marker.
  RegisterControlClass("Marker", [](QWidget* parent) { return new QWidget(parent); });
  custom.controls.back().className = "Marker";
  // Id 8 already holds the failing template. The Create below can succeed only if this second
  // AddDialog replaces it.
  resources_.AddDialog(8, custom);
  ASSERT_NE(other.Create(nullptr, &resources_, 8, nullptr, 0), nullptr);
  EXPECT_NE(other.Control(30), nullptr);
}

TEST_F(VyrDialogTest, TemplateStylesHideDisableAndMarkTheDefaultButton) {
  EXPECT_FALSE(dialog_.IsControlVisible(HiddenId));
  EXPECT_TRUE(dialog_.IsControlVisible(ButtonId));
  EXPECT_FALSE(dialog_.IsControlEnabled(DisabledId));
  EXPECT_TRUE(dialog_.IsControlEnabled(CheckId));
  // The cast is unchecked and relies on ControlKind::Button being built as a QPushButton.
  EXPECT_TRUE(static_cast<QPushButton*>(dialog_.Control(DefaultId))->isDefault());
  EXPECT_FALSE(static_cast<QPushButton*>(dialog_.Control(ButtonId))->isDefault());
  dialog_.ShowControl(HiddenId, true);
  dialog_.EnableControl(DisabledId, true);
  EXPECT_TRUE(dialog_.IsControlVisible(HiddenId));
  EXPECT_TRUE(dialog_.IsControlEnabled(DisabledId));
}

TEST_F(VyrDialogTest, DialogUnitsFollowTheFontSoLayoutsScaleWithIt) {
  // A base unit is the pixel size of an average character: 4 horizontal or 8 vertical dialog
  // units. Pixels are units * base / 4 or / 8, with half the divisor added to round to nearest.
  // With a base height of 13, y = 30 gives (390 + 4) / 8 = 49, where the exact value is 48.75.
  const BaseUnits small = window_->Units();
  ASSERT_GT(small.x, 0);
  ASSERT_GT(small.y, 0);
  // A 200 x 120 unit client area: 50 average characters wide, 15 lines high.
  EXPECT_EQ(window_->width(), (200 * small.x + 2) / 4);
  EXPECT_EQ(window_->height(), 15 * small.y);

  resources_.AddDialog(9, TestTemplate(16));
  vyrDialog large;
  DialogWindow* big = large.Create(nullptr, &resources_, 9, nullptr, 0);
  ASSERT_NE(big, nullptr);
  // Twice the point size should give about twice the width, but font metrics do not scale exactly,
  // so the test asks for more than one and a half times.
  EXPECT_GT(big->Units().x, small.x * 3 / 2);
  EXPECT_GT(big->width(), window_->width() * 3 / 2);
  // The edit sits 30 units down: 3.75 lines of the dialog font.
  EXPECT_EQ(big->Control(EditId)->y(), (30 * big->Units().y + 4) / 8);
}

TEST_F(VyrDialogTest, TextsRoundTripByteForByteWithTheirLineBreaks) {
  struct Case {
    int id;
    std::string text;
  } cases[] = {
      {EditId, "Operation \xC9t\xE9"},  // 8-bit text comes back unchanged
      {NotesId, "line one\r\nline two\r\n"},
      {NotesId, "unix\nbreaks"},
      {NotesId, ""},
      {LabelId, "Enemies (12)"},
  };
  // The cases run in order on the same controls, so the empty text also proves that the earlier
  // notes are cleared. Both CRLF and bare LF must come back as they were set, which rules out
  // converting to a single kind of line break.
  for (const Case& c : cases) {
    dialog_.SetItemText(c.id, c.text);
    EXPECT_EQ(dialog_.GetItemText(c.id), c.text) << c.text;
  }
  // Room for five characters and the terminating zero. The call returns the 5 characters copied,
  // not the 10 in the field.
  char buffer[6];
  dialog_.SetItemText(EditId, "0123456789");
  EXPECT_EQ(dialog_.GetItemText(EditId, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "01234");
  // Setting a field is not reported as the user's edit.
  EXPECT_TRUE(Commands(EditId).empty());
}

// Surrounding spaces are accepted, but trailing letters, a lone minus or a leading plus make the
// whole text invalid. Values outside int give 0 instead of being clamped, so a caller cannot tell
// a bad entry from a real 0.
TEST_F(VyrDialogTest, ItemNumbersReadAsSignedDecimalOrZero) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"42", 42},
      {"-17", -17},
      {"  5", 5},
      {"7 ", 7},
      {"12abc", 0},
      {"", 0},
      {"-", 0},
      {"2147483647", INT_MAX},
      {"2147483648", 0},
      {"-2147483648", INT_MIN},
      {"99999999999999999999", 0},
      {"+3", 0},
  };
  for (const Case& c : cases) {
    dialog_.SetItemText(EditId, c.text);
    EXPECT_EQ(dialog_.GetItemNumber(EditId), c.value) << '"' << c.text << '"';
  }
  dialog_.SetItemNumber(EditId, -50, true);
  EXPECT_EQ(dialog_.GetItemText(EditId), "-50");
  // With the last argument false the same 32 bits are written as unsigned: -1 becomes 2^32 - 1.
  dialog_.SetItemNumber(EditId, -1, false);
  EXPECT_EQ(dialog_.GetItemText(EditId), "4294967295");
}

TEST_F(VyrDialogTest, ComboItemsCarryDataAndAddingSelectsNothing) {
  EXPECT_TRUE(dialog_.AddComboItem(ComboId, 22, "%d-bit %s", 32, "X8"));
  EXPECT_TRUE(dialog_.AddComboItem(ComboId, 23, "16-bit"));
  EXPECT_EQ(dialog_.GetComboCount(ComboId), 2);
  // QComboBox by itself selects the first item added to an empty box, so adding has to undo that
  // to leave -1.
  EXPECT_EQ(dialog_.GetComboSelection(ComboId), -1);
  // Index -1 asks for the data of the current selection. The result is -1 when nothing is selected
  // and also for an index past the end, so -1 is a poor choice for an item's own data.
  EXPECT_EQ(dialog_.GetComboData(ComboId, -1), -1);
  EXPECT_EQ(dialog_.GetComboItemText(ComboId, 0), "32-bit X8");
  EXPECT_EQ(dialog_.GetComboData(ComboId, 1), 23);
  EXPECT_EQ(dialog_.GetComboData(ComboId, 2), -1);
  dialog_.SetComboSelection(ComboId, 1);
  EXPECT_EQ(dialog_.GetComboData(ComboId, -1), 23);
  EXPECT_EQ(dialog_.GetItemText(ComboId), "16-bit");
  // An index past the end clears the selection rather than keeping item 1.
  dialog_.SetComboSelection(ComboId, 5);
  EXPECT_EQ(dialog_.GetComboSelection(ComboId), -1);
  EXPECT_TRUE(dialog_.ClearCombo(ComboId));
  EXPECT_EQ(dialog_.GetComboCount(ComboId), 0);
  // Wrong kinds and missing controls.
  EXPECT_FALSE(dialog_.AddComboItem(ListId, 1, "x"));
  EXPECT_FALSE(dialog_.AddListItem(999, 1, "x"));
  EXPECT_FALSE(dialog_.ClearList(ComboId));
  EXPECT_TRUE(Commands(ComboId).empty());
}

TEST_F(VyrDialogTest, ItemTextsAreCutTo1023Characters) {
  const std::string longText(1500, 'k');
  ASSERT_TRUE(dialog_.AddComboItem(ComboId, 1, "%s", longText.c_str()));
  // The formatted text is 1501 characters long and the cut comes after formatting, so the
  // exclamation mark is lost.
  ASSERT_TRUE(dialog_.AddListItem(ListId, 1, "%s!", longText.c_str()));
  EXPECT_EQ(dialog_.GetComboItemText(ComboId, 0), std::string(1023, 'k'));
  EXPECT_EQ(dialog_.GetListItemText(ListId, 0), std::string(1023, 'k'));
  // Exactly 1023 characters must fit whole, which guards the limit against being off by one.
  ASSERT_TRUE(dialog_.AddComboItem(ComboId, 1, "%s", std::string(1023, 'z').c_str()));
  EXPECT_EQ(dialog_.GetComboItemText(ComboId, 1).size(), 1023u);
}

TEST_F(VyrDialogTest, ListSelectionByProgramIsQuietAndByUserIsReported) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(dialog_.AddListItem(ListId, 100 + i, "item %d", i));
  EXPECT_EQ(dialog_.GetListCount(ListId), 3);
  EXPECT_EQ(dialog_.GetListSelection(ListId), -1);
  EXPECT_EQ(dialog_.GetListData(ListId, -1), -1);
  dialog_.SetListSelection(ListId, 2);
  EXPECT_EQ(dialog_.GetListData(ListId, -1), 102);
  dialog_.SetListSelection(ListId, -1);
  EXPECT_EQ(dialog_.GetListSelection(ListId), -1);
  EXPECT_TRUE(Commands(ListId).empty());

  auto* list = static_cast<QListWidget*>(dialog_.Control(ListId));
  // visualItemRect gives viewport coordinates, so the clicks must go to the viewport and not to
  // the list itself.
  const QRect second = list->visualItemRect(list->item(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_EQ(Commands(ListId).size(), 1u);
  EXPECT_EQ(Commands(ListId)[0].notification, Notification::SelectionChanged);
  EXPECT_EQ(dialog_.GetListData(ListId, -1), 101);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_FALSE(Commands(ListId).empty());
  // Only the last command is checked, because a double click also contains ordinary presses that
  // may report something first.
  EXPECT_EQ(Commands(ListId).back().notification, Notification::DoubleClicked);

  EXPECT_TRUE(dialog_.ClearList(ListId));
  EXPECT_EQ(dialog_.GetListCount(ListId), 0);
  EXPECT_EQ(dialog_.GetListData(ListId, -1), -1);
}

TEST_F(VyrDialogTest, ButtonsAndCheckBoxesSendClickedCommands) {
  QTest::mouseClick(dialog_.Control(ButtonId), Qt::LeftButton);
  QTest::mouseClick(dialog_.Control(CheckId), Qt::LeftButton);
  ASSERT_EQ(Commands(ButtonId).size(), 1u);
  EXPECT_EQ(Commands(ButtonId)[0].notification, Notification::Clicked);
  ASSERT_EQ(Commands(CheckId).size(), 1u);
  EXPECT_TRUE(dialog_.IsChecked(CheckId));
  // Programmatic changes are not clicks.
  dialog_.SetChecked(CheckId, false);
  EXPECT_FALSE(dialog_.IsChecked(CheckId));
  EXPECT_EQ(Commands(CheckId).size(), 1u);
  // Disabled controls take no clicks.
  QTest::mouseClick(dialog_.Control(DisabledId), Qt::LeftButton);
  EXPECT_TRUE(Commands(DisabledId).empty());
}

TEST_F(VyrDialogTest, PartlyCheckedBoxesCountAsNotChecked) {
  auto* box = static_cast<QCheckBox*>(dialog_.Control(CheckId));
  // QCheckBox::isChecked() is true for a partly checked box, so IsChecked has to tell the three
  // states apart.
  box->setTristate(true);
  box->setCheckState(Qt::PartiallyChecked);
  EXPECT_FALSE(dialog_.IsChecked(CheckId));
  dialog_.SetChecked(CheckId, true);
  EXPECT_TRUE(dialog_.IsChecked(CheckId));
}

TEST_F(VyrDialogTest, SlidersTakeRangeTicksAndClampedPositions) {
  EXPECT_TRUE(dialog_.SetSliderRange(SliderId, 10, 64));
  EXPECT_TRUE(dialog_.SetSliderTicks(SliderId, 10));
  EXPECT_TRUE(dialog_.SetSliderPosition(SliderId, 32));
  EXPECT_EQ(dialog_.GetSliderPosition(SliderId), 32);
  // With the range 10 to 64, position 5 becomes 10 and 100 becomes 64.
  dialog_.SetSliderPosition(SliderId, 5);
  EXPECT_EQ(dialog_.GetSliderPosition(SliderId), 10);
  dialog_.SetSliderPosition(SliderId, 100);
  EXPECT_EQ(dialog_.GetSliderPosition(SliderId), 64);
  auto* slider = static_cast<QSlider*>(dialog_.Control(SliderId));
  EXPECT_EQ(slider->tickInterval(), 10);
  EXPECT_FALSE(dialog_.SetSliderRange(ButtonId, 0, 1));
}

TEST_F(VyrDialogTest, TheCloseBoxAsksTheProcedureWhichDecides) {
  // destroyOnClose_ is still false, so Record answers that Close was not handled.
  window_->close();
  EXPECT_TRUE(dialog_.IsAlive());  // not handled: the window stays
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.back().message, DialogMessage::Close);

  destroyOnClose_ = true;
  window_->close();
  EXPECT_FALSE(dialog_.IsAlive());
  EXPECT_EQ(dialog_.Control(ButtonId), nullptr);
  RunUntilClosed(window_);  // returns at once for a destroyed window
  // Operations on a destroyed dialog are harmless.
  dialog_.SetItemText(EditId, "x");
  EXPECT_EQ(dialog_.GetItemText(EditId), "");
  dialog_.Close();
}

TEST_F(VyrDialogTest, EscapeDoesNotEndTheDialog) {
  // Qt dialogs normally hide on Escape without being deleted, so both being alive and being
  // visible are checked.
  QTest::keyClick(window_, Qt::Key_Escape);
  EXPECT_TRUE(dialog_.IsAlive());
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(VyrDialogTest, IconsComeFromTheInstance) {
  // Pixels are 0xAARRGGBB, row by row: red and green on top, blue and fully transparent below.
  // Pixel (1, 0) is therefore the second entry.
  IconImage icon{2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x00000000u}};
  resources_.AddIcon(132, icon);
  EXPECT_EQ(dialog_.SetIcons(window_, 132, 132), 1);
  const QImage image = window_->windowIcon().pixmap(2, 2).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(image.pixel(1, 0), 0xFF00FF00u);
}

// Uses the same fixture so that the boxes have a live owner window.
class MessageBoxTest : public VyrDialogTest {};

TEST_F(MessageBoxTest, TheResponderAnswersAndSeesTheRequest) {
  MessageBoxRequest seen;
  SetMessageBoxResponder([&](const MessageBoxRequest& r) {
    seen = r;
    return MessageAnswer::Yes;
  });
  const MessageAnswer answer = ShowMessageBox(
      window_, {"Delete this enemy?", "Delete?", MessageIcon::Question, MessageButtons::YesNo, 0});
  // The responder holds a reference to the local variable seen and stays installed beyond this
  // call. It must be removed before the test ends, also because the next test needs real boxes.
  SetMessageBoxResponder(nullptr);
  EXPECT_EQ(answer, MessageAnswer::Yes);
  EXPECT_EQ(seen.text, "Delete this enemy?");
  EXPECT_EQ(seen.caption, "Delete?");
  EXPECT_EQ(seen.icon, MessageIcon::Question);
  EXPECT_EQ(seen.buttons, MessageButtons::YesNo);
}

// Without a responder a real Qt message box comes up; a timer plays the user.
TEST_F(MessageBoxTest, RealBoxesReturnTheButtonPressedAndDefaultAsAsked) {
  struct Case {
    MessageButtons buttons;
    // Zero-based position among the box's buttons: 2 in YesNoCancel is Cancel.
    int defaultButton;
    QMessageBox::StandardButton press;  // NoButton: press Enter on the default
    MessageAnswer expected;
  } cases[] = {
      {MessageButtons::YesNoCancel, 2, QMessageBox::NoButton, MessageAnswer::Cancel},
      {MessageButtons::YesNoCancel, 0, QMessageBox::No, MessageAnswer::No},
      {MessageButtons::YesNo, 0, QMessageBox::NoButton, MessageAnswer::Yes},
      {MessageButtons::Ok, 0, QMessageBox::Ok, MessageAnswer::Ok},
  };
  for (const Case& c : cases) {
    QString shownText;
    // ShowMessageBox blocks until the box is answered, so the click has to be queued first; the
    // timer fires inside the box's own event loop. The captured references stay valid because the
    // call returns within the same loop pass.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      shownText = box->text();
      if (c.press == QMessageBox::NoButton) {
        box->defaultButton()->click();
      } else {
        box->button(c.press)->click();
      }
    });
    const MessageAnswer answer = ShowMessageBox(
        window_, {"Save changes?", "Changes...", MessageIcon::Question, c.buttons, c.defaultButton});
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(shownText, QStringLiteral("Save changes?"));
  }
}

}  // namespace
