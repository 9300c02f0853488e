// The texture pool: textures loaded by name, shared by index, reloaded after device loss.
// (The class grows with its service; this declaration is what the application object derives from.)
#pragma once

class VYR;

class vyrTexPool {
 public:
  vyrTexPool() = default;
  virtual ~vyrTexPool() = default;
};
