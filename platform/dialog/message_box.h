// Message boxes: a text, a caption, an icon and a choice of buttons, answered with the historical
// answer codes. Shown as real Qt message boxes; a program or a test can install a responder that
// answers instead. Stands in for MessageBox; no help button, no system-modal flag.
#pragma once

#include <functional>
#include <string>

namespace platform::dialog {

class DialogWindow;

enum class MessageIcon { None, Error, Warning, Question, Information };
// RetrySaveAsDiscard offers a way out when a file cannot be written: try again, write elsewhere, or
// give the changes up.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetrySaveAsDiscard };
// SaveAs and Discard are our own answers, beyond the historical codes.
enum class MessageAnswer : int {
  Ok = 1,
  Cancel = 2,
  Retry = 4,
  Yes = 6,
  No = 7,
  SaveAs = 100,
  Discard = 101
};

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
  int defaultButton = 0;  // position among the buttons, from the left
};

// Shows the box modally over `owner` (may be null) and returns the button pressed. Closing the box
// without a button answers Cancel where there is one, else No for Yes/No and Ok for Ok; a
// RetrySaveAsDiscard box closed so answers Cancel, which means neither.
MessageAnswer ShowMessageBox(DialogWindow* owner, const MessageBoxRequest& request);

// While a responder is set, it answers every box instead of the user; returns the previous one.
using MessageBoxResponder = std::function<MessageAnswer(const MessageBoxRequest&)>;
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder);

}  // namespace platform::dialog
