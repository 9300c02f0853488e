// The engine's clock: frame time, frame rate and the millisecond clock.
// (The class grows with its service; this declaration is what the application object derives from.)
#pragma once

class VYR;

class vyrPCount {
 public:
  vyrPCount() = default;
  virtual ~vyrPCount() = default;
};
