#include "engine/console/console.h"

#include <cstdarg>
#include <cstdio>

void vyrConsole::Print(const std::string& /*text*/, std::uint32_t /*color*/) {}

void vyrConsole::Printf(std::uint32_t color, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  Print(buffer, color);
}
