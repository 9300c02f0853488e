// The screen fader: a full-screen quad whose opacity ramps up or down over a set time.
// (Placeholder with the operations the application object calls; the service replaces it.)
#pragma once

class VYR;

class Fader {
 public:
  explicit Fader(VYR* app) : app_(app) {}
  // Releases the quad's buffer before a device reset; Restore rebuilds it for the new screen size.
  void Invalidate() {}
  void Restore() {}

 private:
  VYR* app_;
};
