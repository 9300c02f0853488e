// GUI controls drawn from the atlas, driven by the engine's own mouse cursor.
// (Placeholder with the operations the application object calls; the service replaces it.)
#pragma once

#include <string>

class VYR;

class vyrGUI {
 public:
  vyrGUI() = default;
  virtual ~vyrGUI() = default;

  // Cursor sensitivity (settings "GUI"), cursor size and the atlas texture index.
  void Initialize(VYR* app, float /*sensitivity*/, float /*cursorWidth*/, float /*cursorHeight*/,
                  int /*atlas*/) {
    guiApp_ = app;
  }
  // Deletes every control (at each scene switch).
  void Clear() {}
  void Invalidate() {}
  void Restore() {}
  // Keys the console did not use; returns whether a control took it.
  bool OnKey(unsigned /*code*/, bool /*isCharacter*/) { return false; }
  // A left click at the cursor; returns whether a control took it.
  bool OnClick() { return false; }
  // Clipboard text for the focused edit box.
  void Paste(const std::string& /*text*/) {}
  // Deletes the controls, the cursor and the text renderer (at shutdown).
  void Release() {}

 protected:
  VYR* guiApp_ = nullptr;
};
