// vyrDialog: the thin object through which a tool creates its one modeless dialog from a template
// and talks to the controls by id. It keeps no copy of any control's state: every operation goes
// straight to the control. Operations on a missing control, or on one of another kind, do nothing
// and return 0, -1 or false.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dialog/dialog_template.h"

class QWidget;

class vyrDialog {
 public:
  using WindowHandle = platform::dialog::DialogWindow*;
  using InstanceHandle = const platform::dialog::Resources*;

  vyrDialog() = default;
  ~vyrDialog();
  vyrDialog(const vyrDialog&) = delete;
  vyrDialog& operator=(const vyrDialog&) = delete;

  // Destroys the current dialog, then makes the one of `templateId` in `instance` and sends it
  // Init. Returns the new window, or nullptr when there is no such template. An accelerator id of 0
  // means none.
  WindowHandle Create(platform::dialog::DialogProc procedure, InstanceHandle instance, int templateId,
                      WindowHandle parent, int acceleratorId);
  // 0 hides the window, any other command shows it.
  void Show(int command);
  // Destroys the window when it is still a window.
  void Close();
  void Destroy();
  bool IsAlive() const;
  WindowHandle Window() const { return window_; }
  InstanceHandle Instance() const { return instance_; }
  int ShowCommand() const { return showCommand_; }
  int AcceleratorId() const { return acceleratorId_; }
  QWidget* Control(int id) const;

  void SetCaption(std::string_view text);
  // Gives the window the two icons from the instance; returns 1.
  int SetIcons(WindowHandle window, int smallIconId, int bigIconId);

  // Copies at most maximum - 1 characters and a terminating zero; returns the length copied.
  int GetItemText(int id, char* buffer, int maximum) const;
  std::string GetItemText(int id) const;
  void SetItemText(int id, std::string_view text);
  // The text read as a signed decimal number; 0 when it is not one.
  int GetItemNumber(int id) const;
  void SetItemNumber(int id, int value, bool isSigned);

  // List boxes and combo boxes. The text is formatted printf-style and cut to 1023 characters;
  // the item carries `data`.
  bool AddListItem(int id, int data, const char* format, ...) __attribute__((format(printf, 4, 5)));
  bool AddComboItem(int id, int data, const char* format, ...) __attribute__((format(printf, 4, 5)));
  // The data of the item at `index`; index -1 is the selection, and -1 comes back without one.
  int GetListData(int id, int index) const;
  int GetComboData(int id, int index) const;
  int GetListSelection(int id) const;
  int GetComboSelection(int id) const;
  // Index -1 (or one past the end) clears the selection.
  void SetListSelection(int id, int index);
  void SetComboSelection(int id, int index);
  int GetListCount(int id) const;
  int GetComboCount(int id) const;
  std::string GetListItemText(int id, int index) const;
  std::string GetComboItemText(int id, int index) const;
  bool ClearList(int id);
  bool ClearCombo(int id);

  // Check boxes; a partly checked box counts as not checked.
  bool IsChecked(int id) const;
  void SetChecked(int id, bool on);

  // Sliders.
  int GetSliderPosition(int id) const;
  bool SetSliderPosition(int id, int position);
  bool SetSliderRange(int id, int minimum, int maximum);
  bool SetSliderTicks(int id, int frequency);

  // Any control.
  void EnableControl(int id, bool enabled);
  bool IsControlEnabled(int id) const;
  void ShowControl(int id, bool visible);
  bool IsControlVisible(int id) const;

 private:
  WindowHandle window_ = nullptr;
  InstanceHandle instance_ = nullptr;
  int acceleratorId_ = 0;
  std::uint8_t showCommand_ = 0;
};
