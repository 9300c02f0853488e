// The tools' application object and message loop on Qt: one per process, made before the first
// dialog. Stands in for the Win32 message loop of a modeless dialog; no accelerators.
#pragma once

#include <functional>
#include <memory>

class QApplication;

namespace platform::dialog {

class DialogWindow;

class Application {
 public:
  // Makes the Qt application unless one exists; `argc` must outlive this object.
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

 private:
  std::unique_ptr<QApplication> owned_;
};

// Handles window events until `window` no longer exists, then lets the destroyed window go.
void RunUntilClosed(const DialogWindow* window);
// Handles the events that are waiting, without blocking, and frees destroyed windows.
void ProcessEvents();

// From now on SIGTERM, SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal closed) are noticed by
// the message loop, which calls `onSignal` on the main thread within a tenth of a second; it should
// close the tool's dialog.
// Replaces handlers installed before (the graphics library's turn these signals into events
// nobody in a dialog tool reads). An empty function restores the default handling.
void HandleTerminationSignals(std::function<void()> onSignal);

}  // namespace platform::dialog
