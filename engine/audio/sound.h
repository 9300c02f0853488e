// Sound effects on prioritised channels with 3D placement, and music.
// (The class grows with its service; this declaration is what the application object derives from.)
#pragma once

class VYR;

class vyrDSound {
 public:
  vyrDSound() = default;
  virtual ~vyrDSound() = default;
};
