// The one Qt application of a dialog test program, made on first use on the off-screen platform.
#pragma once

#include <cstdlib>

#include "platform/dialog/application.h"

namespace platform::dialog {

inline void EnsureTestApplication() {
  // The test environment normally names the platform; a test started by hand still runs headless.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "dialog_test";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process: Qt must not be torn down among static destructors.
  static Application* app = new Application(argc, argv);
  (void)app;
}

}  // namespace platform::dialog
