// GUI controls drawn from the atlas, driven by the engine's own mouse cursor.
// (The class grows with its service; this declaration is what the application object derives from.)
#pragma once

class VYR;

class vyrGUI {
 public:
  vyrGUI() = default;
  virtual ~vyrGUI() = default;
};
