// A dialog built from a template on Qt Widgets: one widget per control, placed at the template's
// dialog-unit geometry converted with the dialog font's metrics, and the controls' signals turned
// into Command events for the dialog procedure. Stands in for modeless Win32 dialogs; no
// dialog-box messages, tab-order rules or keyboard mnemonics beyond what Qt gives.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <string>

#include "platform/dialog/dialog_template.h"

class QFont;

namespace platform::dialog {

// Base units of a font: the average width of the Latin letters and the line height, in pixels.
// A dialog unit is a quarter of the first horizontally and an eighth of the second vertically.
struct BaseUnits {
  int x = 0, y = 0;
};
BaseUnits BaseUnitsOf(const QFont& font);
// The font a template asks for, with a common sans-serif face standing in for faces this system
// lacks.
QFont TemplateFont(const DialogTemplate& dialog);

// Custom control classes: a factory per class name makes the widget of a Custom control. The
// control's text is kept in the widget's property of this name, where vyrDialog reads and sets it.
inline constexpr const char* CustomTextProperty = "text";
using ControlFactory = std::function<QWidget*(QWidget* parent)>;
void RegisterControlClass(const std::string& className, ControlFactory factory);

class DialogWindow : public QDialog {
 public:
  // Builds the widgets of `dialog`; nullptr when a Custom control names an unknown class.
  // The procedure gets no events until Initialize.
  static DialogWindow* Create(const DialogTemplate& dialog, DialogProc procedure, QWidget* parent);
  ~DialogWindow() override;

  // Sends Init to the procedure.
  void Initialize();
  // Ends the window: it disappears at once, stops sending events, and is freed by the event loop.
  // From then on IsWindowAlive reports false.
  void DestroyWindow();

  QWidget* Control(int id) const;
  int IdOf(const QWidget* control) const;
  BaseUnits Units() const { return units_; }
  QRect ToPixels(int x, int y, int width, int height) const;

  // Delivers an event to the procedure as the controls do.
  bool Send(const DialogEvent& event);

  // Set while the program changes a list's selection, so that no SelectionChanged is sent.
  void SetQuiet(bool quiet) { quiet_ = quiet; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  DialogWindow(QWidget* parent, DialogProc procedure);
  bool AddControl(const ControlTemplate& control);
  void Notify(int id, Notification notification);

  DialogProc procedure_;
  std::map<int, QWidget*> controls_;
  BaseUnits units_;
  bool quiet_ = false;
  bool destroyed_ = false;
};

// Whether `window` is a dialog that exists and has not been destroyed. Safe on any pointer value.
bool IsWindowAlive(const DialogWindow* window);

}  // namespace platform::dialog
