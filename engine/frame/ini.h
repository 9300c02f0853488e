// The settings file: INI sections and keys with defaults.
// (The class grows with its service; this declaration is what the application object derives from.)
#pragma once

class VYR;

class vyrINI {
 public:
  vyrINI() = default;
  virtual ~vyrINI() = default;
};
