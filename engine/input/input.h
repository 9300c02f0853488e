// Keyboard, mouse and joysticks, bound to the scene's actions.
// (The class grows with its service; this declaration is what the application object derives from.)
#pragma once

class VYR;

class vyrDInput {
 public:
  vyrDInput() = default;
  virtual ~vyrDInput() = default;
};
