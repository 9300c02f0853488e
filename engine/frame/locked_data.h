// A recursive lock; the application's instance is the render lock.
// (The class grows with its service; this declaration is what the application object derives from.)
#pragma once

class VYR;

class vyrLockedData {
 public:
  vyrLockedData() = default;
  virtual ~vyrLockedData() = default;
};
