// The engine's HTML log.
// (The class grows with its service; this declaration is what the application object derives from.)
#pragma once

class VYR;

class vyrLog {
 public:
  vyrLog() = default;
  virtual ~vyrLog() = default;
};
