// Dialog templates and the resource table they live in: the controls of a dialog with their ids,
// kinds, texts, styles and geometry in dialog units. Plain data, no window system; the Qt layer
// in dialog_window.h turns a template into widgets. Stands in for dialog resources; there are no
// menus, accelerators or string tables.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::dialog {

// The id of controls that are never addressed (labels, group frames).
inline constexpr int NoId = -1;

enum class ControlKind {
  Button,    // push button; sends Clicked
  CheckBox,  // two-state check box; sends Clicked
  Edit,      // one-line text field, or several lines with MultiLine; sends Changed on user edits
  ListBox,   // list of texts with a 32-bit data value each; sends SelectionChanged, DoubleClicked
  ComboBox,  // drop-down list with a data value per item; sends SelectionChanged. The template
             // height is that of the opened list, as for the classic drop-down list
  Static,    // text label
  GroupBox,  // titled frame drawn behind the controls it surrounds
  Slider,    // horizontal track bar with range and tick marks
  Custom,    // a widget made by the control class registered under `className`
};

enum ControlStyle : unsigned {
  StyleNone = 0,
  Hidden = 1u << 0,
  Disabled = 1u << 1,
  DefaultButton = 1u << 2,  // the button Enter presses
  MultiLine = 1u << 3,      // edits: several lines with line breaks
};

struct ControlTemplate {
  int id = NoId;
  ControlKind kind = ControlKind::Static;
  std::string text;
  int x = 0, y = 0, width = 0, height = 0;  // dialog units, relative to the client area
  unsigned style = StyleNone;
  std::string className;  // Custom controls only
};

struct DialogTemplate {
  std::string caption;
  std::string fontName;
  int pointSize = 8;
  int width = 0, height = 0;  // client area in dialog units
  std::vector<ControlTemplate> controls;
};

// A window icon as 32-bit ARGB pixels, row by row.
struct IconImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;
};

// What a program's resources hold: dialog templates and icons by integer id.
class Resources {
 public:
  void AddDialog(int id, DialogTemplate dialog) { dialogs_[id] = std::move(dialog); }
  void AddIcon(int id, IconImage icon) { icons_[id] = std::move(icon); }
  const DialogTemplate* FindDialog(int id) const {
    const auto it = dialogs_.find(id);
    return it == dialogs_.end() ? nullptr : &it->second;
  }
  const IconImage* FindIcon(int id) const {
    const auto it = icons_.find(id);
    return it == icons_.end() ? nullptr : &it->second;
  }

 private:
  std::map<int, DialogTemplate> dialogs_;
  std::map<int, IconImage> icons_;
};

// What a dialog procedure is told.
enum class DialogMessage {
  Init,     // the controls exist; sent once before the dialog is first shown
  Command,  // a control was used: `controlId` and `notification` say which and how
  Close,    // the user asked to close the window (close box, window manager)
};

enum class Notification : int {
  Clicked = 0,           // buttons and check boxes
  SelectionChanged = 1,  // lists and combos, by the user
  DoubleClicked = 2,     // list boxes
  Changed = 0x300,       // edits, by the user
};

struct DialogEvent {
  DialogMessage message = DialogMessage::Init;
  int controlId = 0;
  Notification notification = Notification::Clicked;
};

class DialogWindow;

// Receives the dialog's events; returns whether it handled them. An unhandled Close leaves the
// window open.
using DialogProc = std::function<bool(DialogWindow* window, const DialogEvent& event)>;

}  // namespace platform::dialog
