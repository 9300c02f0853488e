// Qt application set-up and the loop that runs while a dialog exists.
#include "platform/dialog/application.h"

#include <QApplication>
#include <QStyleFactory>

#include "platform/dialog/dialog_window.h"

namespace platform::dialog {

Application::Application(int& argc, char** argv) {
  if (QApplication::instance()) return;
  owned_ = std::make_unique<QApplication>(argc, argv);
  // The same compact look on every desktop and off-screen, so layouts made in dialog units fit.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(style);
}

Application::~Application() = default;

void RunUntilClosed(const DialogWindow* window) {
  while (IsWindowAlive(window)) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ProcessEvents();
}

void ProcessEvents() {
  QApplication::processEvents(QEventLoop::AllEvents);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace platform::dialog
