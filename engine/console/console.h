// The drop-down command console: a scroll-back of coloured lines any part of the engine prints to.
// (The class grows with its service; this declaration is what the application object derives from.)
#pragma once

#include <cstdint>
#include <string>

class VYR;

class vyrConsole {
 public:
  vyrConsole() = default;
  virtual ~vyrConsole() = default;

  // Appends a line (an empty text adds none); the oldest line goes when the scroll-back is full.
  void Print(const std::string& text, std::uint32_t color);
  // Formats into a 512-byte buffer (at most 511 characters kept) and prints it.
  void Printf(std::uint32_t color, const char* format, ...) __attribute__((format(printf, 3, 4)));
};
