// The drop-down command console: a scroll-back of coloured lines any part of the engine prints to.
// (The class grows with its service; these are the operations the application object calls.)
#pragma once

#include <cstdint>
#include <string>

class VYR;

class vyrConsole {
 public:
  vyrConsole() = default;
  virtual ~vyrConsole() = default;

  // Input colour, scroll-back size, activator key and background transparency.
  void Initialize(VYR* app, std::uint32_t /*inputColour*/, int /*maxLines*/, int /*activator*/,
                  float /*transparency*/) {
    consoleApp_ = app;
  }
  // The texture-pool index of the background image.
  void SetBackgroundTexture(int index) { backgroundTexture_ = index; }
  int GetBackgroundTexture() const { return backgroundTexture_; }
  // After start-up and every device reset: rebuilds the quad for the screen size and closes.
  void Layout() {}
  // Before a device reset: releases the device objects.
  void Invalidate() {}
  // At shutdown: deletes the quad, the renderer, the lines and the commands.
  void Release() {}
  // Returns whether the console consumed the key (virtual-key code, or a character).
  bool OnKey(unsigned /*code*/, bool /*isCharacter*/) { return false; }
  void Paste(const std::string& /*text*/) {}
  void Draw() {}
  bool IsOpen() const { return false; }

  // Appends a line (an empty text adds none); the oldest line goes when the scroll-back is full.
  void Print(const std::string& text, std::uint32_t color);
  // Formats into a 512-byte buffer (at most 511 characters kept) and prints it.
  void Printf(std::uint32_t color, const char* format, ...) __attribute__((format(printf, 3, 4)));

 protected:
  VYR* consoleApp_ = nullptr;
  int backgroundTexture_ = -1;
};
