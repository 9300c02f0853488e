// vyrDialog over the Qt widgets of a DialogWindow. Texts of items and fields are 8-bit and pass
// through Latin-1, so any byte a file holds comes back unchanged.
#include "platform/dialog/vyr_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/dialog/dialog_window.h"

using platform::dialog::DialogWindow;
using platform::dialog::IsWindowAlive;

namespace {

// Gives a dialog's controls a plain interface by id, whatever Qt widget stands behind each. Calls
// look the widget up through Control, which yields null once the window is gone, so calls on a
// closed dialog or a wrong kind of control do nothing or return a neutral value. Create must come
// first: it builds the window, stores it and only then sends Init. Program changes that Qt would
// report as the user's are wrapped in a QuietScope. List and combo items carry an integer beside
// their text, stored under Qt::UserRole.
constexpr int MaxItemText = 1023;
// Multi-line fields give their text back with the line breaks of the text they were last given.
constexpr const char* CrLfProperty = "vyrCrLf";

// Each byte becomes the character with the same code, 0 to 255. The length is passed along, so the
// view needs no terminating zero.
QString FromBytes(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Characters above U+00FF, which a user can type or paste, have no Latin-1 byte and do not survive
// this.
std::string ToBytes(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Null when the window is gone, the id is unknown or the control is of another kind, so callers
// need just one test.
template <typename T>
T* ControlAs(const vyrDialog& dialog, int id) {
  return dynamic_cast<T*>(dialog.Control(id));
}

// Sets a flag on the window for the life of the object, so that changes made by the program are
// not reported to the procedure as the user's.
class QuietScope {
 public:
  explicit QuietScope(DialogWindow* window) : window_(window) {
    if (window_) window_->SetQuiet(true);
  }
  // Clears the flag rather than restoring its earlier value, so scopes on one window must not be
  // nested. The window has to outlive the scope.
  ~QuietScope() {
    if (window_) window_->SetQuiet(false);
  }

 private:
  DialogWindow* window_;
};

std::string FormatItem(const char* format, va_list args) {
  char buffer[MaxItemText + 1];
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (length < 0) return {};
  // vsnprintf returns the length the full text would have had, so it must be capped: a
  // 1500-character result leaves 1023 in the buffer. A negative length is a formatting error and
  // gives an empty text.
  return std::string(buffer, std::min(length, MaxItemText));
}

QPixmap PixmapOf(const platform::dialog::IconImage& icon) {
  // The pixel count is checked before copying, so an icon with too little data gives a null pixmap
  // instead of a read past its end.
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.argb.size() < static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height)) {
    return {};
  }
  QImage image(icon.width, icon.height, QImage::Format_ARGB32);
  for (int y = 0; y < icon.height; ++y) {
    // Format_ARGB32 keeps a pixel in one 32-bit word like the source, so whole rows can be copied:
    // with width 16, row 2 starts at pixel 32.
    std::memcpy(image.scanLine(y), icon.argb.data() + static_cast<std::size_t>(y) * icon.width,
                static_cast<std::size_t>(icon.width) * 4);
  }
  return QPixmap::fromImage(image);
}

}  // namespace

// Ends the window along with this object, so the procedure gets no more events; the widgets
// themselves are freed later by the event loop.
vyrDialog::~vyrDialog() {
  Destroy();
}

// Replaces a window still open from an earlier call. Returns null when there is no instance, no
// such template, or a Custom control cannot be made.
vyrDialog::WindowHandle vyrDialog::Create(platform::dialog::DialogProc procedure, InstanceHandle instance,
                                          int templateId, WindowHandle parent, int acceleratorId) {
  Destroy();
  window_ = nullptr;
  instance_ = instance;
  const platform::dialog::DialogTemplate* dialog = instance ? instance->FindDialog(templateId) : nullptr;
  if (!dialog) return nullptr;
  // A parent that no longer exists is dropped, and the dialog becomes a top-level window.
  window_ = DialogWindow::Create(*dialog, std::move(procedure), IsWindowAlive(parent) ? parent : nullptr);
  acceleratorId_ = acceleratorId;
  showCommand_ = 0;
  // Runs after window_ is stored, so the procedure can already fill controls through this object.
  // If it ends the window during Init, the handle returned is no longer alive.
  if (window_) window_->Initialize();
  return window_;
}

void vyrDialog::Show(int command) {
  // Remembered even when there is no window to act on.
  showCommand_ = static_cast<std::uint8_t>(command);
  if (!IsAlive()) return;
  if (command == 0) {
    window_->hide();
  } else {
    window_->show();
  }
}

// Ends the window directly; the procedure gets no Close event, unlike when the user closes it.
void vyrDialog::Close() {
  if (IsAlive()) window_->DestroyWindow();
}

void vyrDialog::Destroy() {
  if (IsAlive()) window_->DestroyWindow();
}

// window_ keeps its old value after the window ends, whether by its procedure, its parent or this
// object, so it must be tested here before each use.
bool vyrDialog::IsAlive() const {
  return IsWindowAlive(window_);
}

QWidget* vyrDialog::Control(int id) const {
  return IsAlive() ? window_->Control(id) : nullptr;
}

void vyrDialog::SetCaption(std::string_view text) {
  // Captions are read as UTF-8, unlike the Latin-1 texts of the controls.
  if (IsAlive()) window_->setWindowTitle(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

int vyrDialog::SetIcons(WindowHandle window, int smallIconId, int bigIconId) {
  // The window may be a different dialog, but the icons come from the resources given to this
  // object's Create.
  if (!IsWindowAlive(window) || !instance_) return 1;
  QIcon icon;
  for (int id : {smallIconId, bigIconId}) {
    if (const auto* image = instance_->FindIcon(id)) {
      const QPixmap pixmap = PixmapOf(*image);
      if (!pixmap.isNull()) icon.addPixmap(pixmap);
    }
  }
  // Missing or malformed icons are skipped; with none left, this sets an empty icon.
  window->setWindowIcon(icon);
  return 1;
}

std::string vyrDialog::GetItemText(int id) const {
  // May be null; each cast below then gives null too, and the result is an empty text.
  QWidget* control = Control(id);
  if (auto* edit = dynamic_cast<QLineEdit*>(control)) return ToBytes(edit->text());
  if (auto* edit = dynamic_cast<QPlainTextEdit*>(control)) {
    QString text = edit->toPlainText();
    // Qt separates lines by a bare line feed, so the CR LF pairs removed by SetItemText are put
    // back here.
    if (edit->property(CrLfProperty).toBool()) text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return ToBytes(text);
  }
  if (auto* label = dynamic_cast<QLabel*>(control)) return ToBytes(label->text());
  // Covers push buttons and check boxes alike, as both derive from QAbstractButton.
  if (auto* button = dynamic_cast<QAbstractButton*>(control)) return ToBytes(button->text());
  if (auto* group = dynamic_cast<QGroupBox*>(control)) return ToBytes(group->title());
  if (auto* combo = dynamic_cast<QComboBox*>(control)) return ToBytes(combo->currentText());
  // Also reached by list boxes and sliders, where a property that was never set reads as empty.
  if (control) return ToBytes(control->property(platform::dialog::CustomTextProperty).toString());
  return {};
}

int vyrDialog::GetItemText(int id, char* buffer, int maximum) const {
  if (!buffer || maximum <= 0) return 0;
  const std::string text = GetItemText(id);
  // One byte is kept for the terminating zero: "12345" with a maximum of 4 copies "123" and
  // returns 3.
  const int length = std::min(static_cast<int>(text.size()), maximum - 1);
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(length));
  buffer[length] = '\0';
  return length;
}

void vyrDialog::SetItemText(int id, std::string_view text) {
  QWidget* control = Control(id);
  // Needed for multi-line fields, whose textChanged signal would otherwise reach the procedure as
  // a user's edit.
  QuietScope quiet(IsAlive() ? window_ : nullptr);
  const QString value = FromBytes(text);
  if (auto* edit = dynamic_cast<QLineEdit*>(control)) {
    edit->setText(value);
  } else if (auto* edit = dynamic_cast<QPlainTextEdit*>(control)) {
    // One CR LF anywhere marks the whole field, so a text mixing both kinds of break comes back
    // with CR LF throughout.
    edit->setProperty(CrLfProperty, text.find("\r\n") != std::string_view::npos);
    QString plain = value;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    edit->setPlainText(plain);
  } else if (auto* label = dynamic_cast<QLabel*>(control)) {
    label->setText(value);
  } else if (auto* button = dynamic_cast<QAbstractButton*>(control)) {
    button->setText(value);
  } else if (auto* group = dynamic_cast<QGroupBox*>(control)) {
    group->setTitle(value);
  } else if (control && !dynamic_cast<QComboBox*>(control) && !dynamic_cast<QAbstractItemView*>(control)) {
    // Lists and combos are left alone, since their texts belong to items. A plain property change
    // need not repaint a widget, hence the update.
    control->setProperty(platform::dialog::CustomTextProperty, value);
    control->update();
  }
}

// Accepts spaces, an optional minus, digits and trailing spaces; anything else, including "+5" or
// an empty field, gives 0, which callers cannot tell from a real zero.
int vyrDialog::GetItemNumber(int id) const {
  const std::string text = GetItemText(id);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  const std::size_t digitsStart = i;
  long long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    // Stops long digit strings before the 64-bit value can overflow. The limit is one above
    // INT_MAX so that -2147483648 gets through; without the minus, that number is turned down by
    // the range check below.
    if (value > static_cast<long long>(INT_MAX) + 1) return 0;
    ++i;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == digitsStart || i != text.size()) return 0;
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return 0;
  return static_cast<int>(value);
}

void vyrDialog::SetItemNumber(int id, int value, bool isSigned) {
  // Room for the longest result, "-2147483648", which takes 11 characters and a zero.
  char buffer[16];
  if (isSigned) {
    std::snprintf(buffer, sizeof buffer, "%d", value);
  } else {
    // Shows the bits as unsigned: -1 becomes 4294967295, which GetItemNumber reads back as 0
    // because it exceeds INT_MAX.
    std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(value));
  }
  SetItemText(id, buffer);
}

bool vyrDialog::AddListItem(int id, int data, const char* format, ...) {
  auto* list = ControlAs<QListWidget>(*this, id);
  if (!list || !format) return false;
  va_list args;
  va_start(args, format);
  const std::string text = FormatItem(format, args);
  va_end(args);
  QuietScope quiet(window_);
  auto* item = new QListWidgetItem(FromBytes(text));
  item->setData(Qt::UserRole, data);
  // The list takes ownership of the item and appends it, so its index is the previous count.
  list->addItem(item);
  return true;
}

bool vyrDialog::AddComboItem(int id, int data, const char* format, ...) {
  auto* combo = ControlAs<QComboBox>(*this, id);
  if (!combo || !format) return false;
  va_list args;
  va_start(args, format);
  const std::string text = FormatItem(format, args);
  va_end(args);
  QuietScope quiet(window_);
  // A combo box gets no selection by having items added to it.
  const int selection = combo->currentIndex();
  combo->addItem(FromBytes(text), data);
  // Qt makes the first item added to an empty combo current. This undoes that, but leaves an
  // existing selection alone.
  if (selection < 0) combo->setCurrentIndex(-1);
  return true;
}

int vyrDialog::GetListSelection(int id) const {
  auto* list = ControlAs<QListWidget>(*this, id);
  if (!list) return -1;
  // Asks for the selected row, not the current one, because a list can have a current row with
  // nothing selected.
  const QModelIndexList selected = list->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

int vyrDialog::GetComboSelection(int id) const {
  auto* combo = ControlAs<QComboBox>(*this, id);
  return combo ? combo->currentIndex() : -1;
}

int vyrDialog::GetListData(int id, int index) const {
  auto* list = ControlAs<QListWidget>(*this, id);
  if (!list) return -1;
  // Index -1 stands for the selected item. The result -1 means no such item, so a stored value of
  // -1 looks the same.
  if (index == -1) index = GetListSelection(id);
  if (index < 0 || index >= list->count()) return -1;
  return list->item(index)->data(Qt::UserRole).toInt();
}

int vyrDialog::GetComboData(int id, int index) const {
  auto* combo = ControlAs<QComboBox>(*this, id);
  if (!combo) return -1;
  // As with lists, -1 asks for the selected item and is also the answer when there is none.
  if (index == -1) index = combo->currentIndex();
  if (index < 0 || index >= combo->count()) return -1;
  return combo->itemData(index).toInt();
}

void vyrDialog::SetListSelection(int id, int index) {
  auto* list = ControlAs<QListWidget>(*this, id);
  if (!list) return;
  QuietScope quiet(window_);
  if (index < 0 || index >= list->count()) {
    list->clearSelection();
    // The current row is dropped as well as the highlight, so no position is left over from the
    // old selection.
    list->setCurrentItem(nullptr);
  } else {
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  }
}

void vyrDialog::SetComboSelection(int id, int index) {
  auto* combo = ControlAs<QComboBox>(*this, id);
  if (!combo) return;
  QuietScope quiet(window_);
  // An index out of range clears the selection.
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

int vyrDialog::GetListCount(int id) const {
  auto* list = ControlAs<QListWidget>(*this, id);
  return list ? list->count() : 0;
}

int vyrDialog::GetComboCount(int id) const {
  auto* combo = ControlAs<QComboBox>(*this, id);
  return combo ? combo->count() : 0;
}

std::string vyrDialog::GetListItemText(int id, int index) const {
  auto* list = ControlAs<QListWidget>(*this, id);
  if (!list || index < 0 || index >= list->count()) return {};
  return ToBytes(list->item(index)->text());
}

std::string vyrDialog::GetComboItemText(int id, int index) const {
  auto* combo = ControlAs<QComboBox>(*this, id);
  if (!combo || index < 0 || index >= combo->count()) return {};
  return ToBytes(combo->itemText(index));
}

bool vyrDialog::ClearList(int id) {
  auto* list = ControlAs<QListWidget>(*this, id);
  if (!list) return false;
  // Clearing can drop a selection, which must not be reported as the user's doing.
  QuietScope quiet(window_);
  list->clear();
  return true;
}

bool vyrDialog::ClearCombo(int id) {
  auto* combo = ControlAs<QComboBox>(*this, id);
  if (!combo) return false;
  QuietScope quiet(window_);
  combo->clear();
  return true;
}

bool vyrDialog::IsChecked(int id) const {
  auto* box = ControlAs<QCheckBox>(*this, id);
  return box && box->checkState() == Qt::Checked;
}

void vyrDialog::SetChecked(int id, bool on) {
  // No QuietScope is needed: the dialog listens to clicked, which setCheckState does not emit.
  if (auto* box = ControlAs<QCheckBox>(*this, id)) box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

int vyrDialog::GetSliderPosition(int id) const {
  auto* slider = ControlAs<QSlider>(*this, id);
  return slider ? slider->value() : 0;
}

bool vyrDialog::SetSliderPosition(int id, int position) {
  auto* slider = ControlAs<QSlider>(*this, id);
  if (!slider) return false;
  // Qt clamps the position to the current range, so set the range first: 150 in a 0 to 100 slider
  // becomes 100.
  slider->setValue(position);
  return true;
}

bool vyrDialog::SetSliderRange(int id, int minimum, int maximum) {
  auto* slider = ControlAs<QSlider>(*this, id);
  if (!slider) return false;
  // Each setter may move the other bound to keep the range valid. Going from 0..100 to 200..300
  // passes through 0..300, and a position of 50 ends at 200. With a minimum above the maximum,
  // both end at the minimum.
  slider->setMaximum(maximum);
  slider->setMinimum(minimum);
  return true;
}

bool vyrDialog::SetSliderTicks(int id, int frequency) {
  auto* slider = ControlAs<QSlider>(*this, id);
  if (!slider) return false;
  slider->setTickInterval(frequency);
  return true;
}

void vyrDialog::EnableControl(int id, bool enabled) {
  if (QWidget* control = Control(id)) control->setEnabled(enabled);
}

bool vyrDialog::IsControlEnabled(int id) const {
  QWidget* control = Control(id);
  // Also false while the window itself is disabled, since Qt disables children with their parent.
  return control && control->isEnabled();
}

void vyrDialog::ShowControl(int id, bool visible) {
  if (QWidget* control = Control(id)) control->setVisible(visible);
}

bool vyrDialog::IsControlVisible(int id) const {
  QWidget* control = Control(id);
  // Tests the control's own hidden flag, so a control counts as visible even before the dialog is
  // shown; isVisible would say no then.
  return control && !control->isHidden();
}
