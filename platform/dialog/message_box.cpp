// Message boxes on QMessageBox, or answered by the installed responder.
#include "platform/dialog/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "platform/dialog/dialog_window.h"

namespace platform::dialog {

namespace {

// Turns a message box request into a modal QMessageBox and its result back into an answer code.
// ShowMessageBox first offers the request to the responder held here; without one, AnswersOf lists
// the answers for the button set, AddButton makes a button for each, and the pressed button is
// looked up in the resulting pairs. A box closed with no listed button pressed gets a fallback
// answer that depends on the button set.
MessageBoxResponder& Responder() {
  static MessageBoxResponder responder;
  return responder;
}

// The order of each list is what defaultButton counts in: for YesNoCancel, 1 means No.
std::vector<MessageAnswer> AnswersOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok:
      return {MessageAnswer::Ok};
    case MessageButtons::OkCancel:
      return {MessageAnswer::Ok, MessageAnswer::Cancel};
    case MessageButtons::YesNo:
      return {MessageAnswer::Yes, MessageAnswer::No};
    case MessageButtons::YesNoCancel:
      return {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Cancel};
    case MessageButtons::RetrySaveAsDiscard:
      return {MessageAnswer::Retry, MessageAnswer::SaveAs, MessageAnswer::Discard};
  }
  return {MessageAnswer::Ok};
}

// AddButton handles Retry, SaveAs and Discard itself, so only the four standard answers rely on
// this mapping.
QMessageBox::StandardButton QtButtonOf(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::Ok:
      return QMessageBox::Ok;
    case MessageAnswer::Cancel:
      return QMessageBox::Cancel;
    case MessageAnswer::Yes:
      return QMessageBox::Yes;
    case MessageAnswer::No:
      return QMessageBox::No;
    default:
      return QMessageBox::Ok;
  }
}

// The way-out buttons carry mnemonics (Alt+R, Alt+S, Alt+D), which Qt's standard texts lack.
QAbstractButton* AddButton(QMessageBox& box, MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::Retry:
      return box.addButton(QStringLiteral("&Retry"), QMessageBox::AcceptRole);
    case MessageAnswer::SaveAs:
      return box.addButton(QStringLiteral("&Save As..."), QMessageBox::AcceptRole);
    case MessageAnswer::Discard:
      return box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    default:
      return box.addButton(QtButtonOf(answer));
  }
}

QMessageBox::Icon QtIconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None:
      return QMessageBox::NoIcon;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::Warning:
      return QMessageBox::Warning;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::Information:
      return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

// Returning the previous responder lets a caller put it back afterwards; setting an empty function
// brings the real boxes back.
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder) {
  MessageBoxResponder previous = std::move(Responder());
  Responder() = std::move(responder);
  return previous;
}

MessageAnswer ShowMessageBox(DialogWindow* owner, const MessageBoxRequest& request) {
  // The responder's answer is passed on as it is, without a check that the request offers such a
  // button.
  if (Responder()) return Responder()(request);

  const std::vector<MessageAnswer> answers = AnswersOf(request.buttons);
  // Starts with no buttons, since each one must be added below to get its pointer paired with an
  // answer.
  QMessageBox box(QtIconOf(request.icon), QString::fromStdString(request.caption),
                  QString::fromStdString(request.text), QMessageBox::NoButton,
                  IsWindowAlive(owner) ? owner : nullptr);
  std::vector<std::pair<QAbstractButton*, MessageAnswer>> buttons;
  for (MessageAnswer answer : answers) buttons.emplace_back(AddButton(box, answer), answer);
  // A negative or too large position falls back to the first button. AnswersOf never returns an
  // empty list, so index 0 exists.
  const std::size_t defaultIndex =
      request.defaultButton >= 0 && static_cast<std::size_t>(request.defaultButton) < buttons.size()
          ? static_cast<std::size_t>(request.defaultButton)
          : 0;
  box.setDefaultButton(static_cast<QPushButton*>(buttons[defaultIndex].first));
  box.exec();

  // Compared by pointer, because the value exec returns identifies standard buttons only, not
  // those added with their own text.
  const QAbstractButton* pressed = box.clickedButton();
  for (const auto& [button, answer] : buttons) {
    if (button == pressed) return answer;
  }
  switch (request.buttons) {
    case MessageButtons::Ok:
      return MessageAnswer::Ok;
    case MessageButtons::YesNo:
      return MessageAnswer::No;
    default:
      return MessageAnswer::Cancel;
  }
}

}  // namespace platform::dialog
