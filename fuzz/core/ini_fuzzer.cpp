// Settings text of any shape: reading a key never fails, and writing a key then reading it back
// gives the written value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)ini::FindValue(text, "VYR", "IsSetup");
  if (const auto value = ini::FindValue(text, "Korvathel", "Fog")) (void)ini::ParseInt(*value);
  if (const auto value = ini::FindValue(text, "VYR", "GUI")) (void)ini::ParseReal(value->substr(0, 18));

  const std::string written = ini::SetValue(text, "VYR", "IsSetup", "7");
  const auto back = ini::FindValue(written, "VYR", "IsSetup");
  if (!back || *back != "7") std::abort();
  // At most one key line, a section header and the line breaks around them are added.
  if (written.size() > size + 64) std::abort();
  return 0;
}
