// Qt application set-up and the loop that runs while a dialog exists.
#include "platform/dialog/application.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>
#include <QTimer>
#include <csignal>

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

namespace {

volatile std::sig_atomic_t g_terminationSignal = 0;

void NoteTerminationSignal(int signal) {
  g_terminationSignal = signal;
}

}  // namespace

void HandleTerminationSignals(std::function<void()> onSignal) {
  static QPointer<QTimer> watch;  // freed with the application at the latest
  delete watch.data();
  g_terminationSignal = 0;
  if (!onSignal) {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    return;
  }
  // A handler may only set a flag; the loop's timer acts on it.
  std::signal(SIGTERM, NoteTerminationSignal);
  std::signal(SIGINT, NoteTerminationSignal);
  std::signal(SIGHUP, NoteTerminationSignal);  // the terminal the tool was started from went away
  watch = new QTimer(QApplication::instance());
  QObject::connect(watch, &QTimer::timeout, [onSignal = std::move(onSignal)] {
    if (g_terminationSignal == 0) return;
    g_terminationSignal = 0;
    onSignal();
  });
  watch->start(100);
}

void ProcessEvents() {
  QApplication::processEvents(QEventLoop::AllEvents);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace platform::dialog
