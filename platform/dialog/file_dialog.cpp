// The save-file dialog on QFileDialog (Qt's own widget, so it looks and behaves the same on every
// desktop and off-screen), or answered by the installed responder.
#include "platform/dialog/file_dialog.h"

#include <QFileDialog>

#include "platform/dialog/dialog_window.h"

namespace platform::dialog {

namespace {

SaveFileResponder& Responder() {
  static SaveFileResponder responder;
  return responder;
}

}  // namespace

SaveFileResponder SetSaveFileResponder(SaveFileResponder responder) {
  SaveFileResponder previous = std::move(Responder());
  Responder() = std::move(responder);
  return previous;
}

std::string AskSaveFileName(DialogWindow* owner, const SaveFileRequest& request) {
  if (Responder()) return Responder()(request);
  QFileDialog dialog(IsWindowAlive(owner) ? owner : nullptr, QString::fromStdString(request.caption),
                     QString::fromStdString(request.startPath), QString::fromStdString(request.filter));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? std::string() : files.front().toStdString();
}

}  // namespace platform::dialog
