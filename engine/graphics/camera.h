// The camera: view and projection, visibility and picking helpers.
// (The class grows with its service; this declaration is what the application object derives from.)
#pragma once

class VYR;

class vyrCamera {
 public:
  vyrCamera() = default;
  virtual ~vyrCamera() = default;
};
