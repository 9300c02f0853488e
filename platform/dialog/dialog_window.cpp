// Template to widgets: geometry from dialog units, signals to dialog-procedure events.
#include "platform/dialog/dialog_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <set>

namespace platform::dialog {

namespace {

// Builds a dialog's child widgets from a template and feeds their signals to one dialog procedure.
// Create fixes the font and pixel units, then has AddControl make a widget per control; the
// connected signals run through Notify, which drops them while quiet_ is set, and Send, which
// drops them once destroyed_ is set. The set of live windows lets a pointer be checked without
// being read: the constructor enters a window, DestroyWindow or the destructor takes it out.
// Custom control classes must be registered before a template naming them is built.
std::set<const DialogWindow*>& LiveWindows() {
  static std::set<const DialogWindow*> live;
  return live;
}

std::map<std::string, ControlFactory>& ControlClasses() {
  static std::map<std::string, ControlFactory> classes;
  return classes;
}

// a * b / c rounded to the nearest integer, as dialog-unit conversion does.
int MulDivRound(int a, int b, int c) {
  // Widened to 64 bits so that the product cannot overflow. Half of c is added away from zero
  // before the truncating division: 7 * 6 / 4 gives (42 + 2) / 4 = 11, and -7 gives -11. Expects c
  // above zero, as ToPixels passes it.
  const long long product = static_cast<long long>(a) * b;
  return static_cast<int>((product >= 0 ? product + c / 2 : product - c / 2) / c);
}

}  // namespace

BaseUnits BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The string has 52 letters, so letters / 26 is twice the average width, and adding 1 before
  // halving rounds it: 338 pixels give 13, then 14 / 2 = 7 for an average of 6.5.
  return BaseUnits{(letters / 26 + 1) / 2, metrics.height()};
}

QFont TemplateFont(const DialogTemplate& dialog) {
  QFont font;
  font.setFamilies(
      {QString::fromStdString(dialog.fontName), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
  font.setStyleHint(QFont::SansSerif);
  // Qt refuses point sizes of zero or less, so those become 1.
  font.setPointSize(std::max(1, dialog.pointSize));
  return font;
}

void RegisterControlClass(const std::string& className, ControlFactory factory) {
  ControlClasses()[className] = std::move(factory);
}

DialogWindow::DialogWindow(QWidget* parent, DialogProc procedure)
    : QDialog(parent), procedure_(std::move(procedure)) {
  LiveWindows().insert(this);
}

DialogWindow::~DialogWindow() {
  // Covers windows deleted without DestroyWindow, such as by their Qt parent; erasing an absent
  // pointer does nothing.
  LiveWindows().erase(this);
}

// The order of steps matters: the units are measured from the font, and the window size and
// control geometry are computed from the units.
DialogWindow* DialogWindow::Create(const DialogTemplate& dialog, DialogProc procedure, QWidget* parent) {
  auto* window = new DialogWindow(parent, std::move(procedure));
  window->setWindowTitle(QString::fromStdString(dialog.caption));
  window->setFont(TemplateFont(dialog));
  window->units_ = BaseUnitsOf(window->font());
  window->setFixedSize(window->ToPixels(0, 0, dialog.width, dialog.height).size());
  for (const ControlTemplate& control : dialog.controls) {
    if (!window->AddControl(control)) {
      LiveWindows().erase(window);
      // Send then drops whatever the half-built widgets emit while they are torn down.
      window->destroyed_ = true;
      delete window;
      return nullptr;
    }
  }
  // Frames are drawn behind the controls they surround and must not take their clicks.
  for (QGroupBox* group : window->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) group->lower();
  return window;
}

// Each value is rounded by itself, so an edge can differ by a pixel from the rounded sum: with
// units_.x at 7, x 3 and width 3 both give 5 and end at 10, while 6 units give 11.
QRect DialogWindow::ToPixels(int x, int y, int width, int height) const {
  return QRect(MulDivRound(x, units_.x, 4), MulDivRound(y, units_.y, 8), MulDivRound(width, units_.x, 4),
               MulDivRound(height, units_.y, 8));
}

bool DialogWindow::AddControl(const ControlTemplate& control) {
  const QString text = QString::fromStdString(control.text);
  const int id = control.id;
  QRect rect = ToPixels(control.x, control.y, control.width, control.height);
  QWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::Button: {
      auto* button = new QPushButton(text, this);
      // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
      // whichever has the focus instead of the template's default button.
      button->setAutoDefault(false);
      button->setDefault((control.style & DefaultButton) != 0);
      connect(button, &QPushButton::clicked, this, [this, id] { Notify(id, Notification::Clicked); });
      widget = button;
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(text, this);
      // Qt emits clicked for the user's clicks but not when the program sets the check state, so
      // this needs no quiet flag.
      connect(box, &QCheckBox::clicked, this, [this, id] { Notify(id, Notification::Clicked); });
      widget = box;
      break;
    }
    case ControlKind::Edit:
      if (control.style & MultiLine) {
        auto* edit = new QPlainTextEdit(text, this);
        edit->setTabChangesFocus(true);
        // Unlike textEdited below, textChanged also fires when the program sets the text; quiet_
        // holds those back.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, id] { Notify(id, Notification::Changed); });
        widget = edit;
      } else {
        auto* edit = new QLineEdit(text, this);
        connect(edit, &QLineEdit::textEdited, this, [this, id] { Notify(id, Notification::Changed); });
        widget = edit;
      }
      break;
    case ControlKind::ListBox: {
      auto* list = new QListWidget(this);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setUniformItemSizes(true);
      // Fires for selection changes made by the program as well, hence SetQuiet.
      connect(list, &QListWidget::itemSelectionChanged, this,
              [this, id] { Notify(id, Notification::SelectionChanged); });
      connect(list, &QListWidget::itemDoubleClicked, this,
              [this, id] { Notify(id, Notification::DoubleClicked); });
      widget = list;
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox(this);
      connect(combo, &QComboBox::activated, this, [this, id] { Notify(id, Notification::SelectionChanged); });
      // The template gives the height of the opened list; the closed box takes its natural height.
      const int fieldHeight = combo->sizeHint().height();
      const int itemHeight = std::max(1, QFontMetrics(font()).height());
      // A template height of 100 pixels with a 24-pixel field and 16-pixel lines leaves 76 / 16 =
      // 4 visible items; the list never shows fewer than one.
      combo->setMaxVisibleItems(std::max(1, (rect.height() - fieldHeight) / itemHeight));
      rect.setHeight(fieldHeight);
      widget = combo;
      break;
    }
    case ControlKind::Static: {
      auto* label = new QLabel(text, this);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      break;
    }
    case ControlKind::GroupBox:
      widget = new QGroupBox(text, this);
      break;
    case ControlKind::Slider: {
      auto* slider = new QSlider(Qt::Horizontal, this);
      slider->setRange(0, 100);
      slider->setTickPosition(QSlider::TicksBelow);
      widget = slider;
      break;
    }
    case ControlKind::Custom: {
      const auto it = ControlClasses().find(control.className);
      // An unknown class or a factory returning null fails the whole dialog: Create deletes the
      // window and returns nullptr.
      if (it == ControlClasses().end()) return false;
      widget = it->second(this);
      if (!widget) return false;
      widget->setParent(this);
      widget->setProperty(CustomTextProperty, text);
      break;
    }
  }
  // Placed only after the switch, because a combo box changes the height of rect.
  widget->setGeometry(rect);
  widget->setEnabled((control.style & Disabled) == 0);
  // On a window not yet shown this only records the wish; the control appears together with the
  // window.
  widget->setVisible((control.style & Hidden) == 0);
  // When two controls share an id, both exist and send events under it, but lookups find the later
  // one.
  if (id != NoId) {
    widget->setObjectName(QStringLiteral("control%1").arg(id));
    controls_[id] = widget;
  }
  return true;
}

void DialogWindow::Initialize() {
  Send(DialogEvent{DialogMessage::Init, 0, Notification::Clicked});
}

void DialogWindow::DestroyWindow() {
  if (destroyed_) return;
  // Set before hide, so nothing that hiding triggers reaches the procedure. Deletion is deferred
  // because this is often called from the procedure itself, with the signal of a child widget
  // still on the stack.
  destroyed_ = true;
  LiveWindows().erase(this);
  hide();
  deleteLater();
}

QWidget* DialogWindow::Control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

int DialogWindow::IdOf(const QWidget* control) const {
  for (const auto& [id, widget] : controls_) {
    if (widget == control) return id;
  }
  return NoId;
}

bool DialogWindow::Send(const DialogEvent& event) {
  if (destroyed_ || !procedure_) return false;
  return procedure_(this, event);
}

// The quiet flag acts only here; events passed straight to Send, such as Init and Close, are
// delivered regardless.
void DialogWindow::Notify(int id, Notification notification) {
  if (quiet_) return;
  Send(DialogEvent{DialogMessage::Command, id, notification});
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  // The window stays until the procedure destroys it.
  event->ignore();
  Send(DialogEvent{DialogMessage::Close, 0, Notification::Clicked});
}

// Escape would end a QDialog on its own; here a dialog ends only through its procedure.
void DialogWindow::reject() {}

// The pointer is only compared with the set and never dereferenced, so it may point to a freed
// window.
bool IsWindowAlive(const DialogWindow* window) {
  return window && LiveWindows().count(window) != 0;
}

}  // namespace platform::dialog
