// The tools' application object and message loop on Qt: one per process, made before the first
// dialog. Stands in for the Win32 message loop of a modeless dialog; no accelerators.
#pragma once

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

}  // namespace platform::dialog
