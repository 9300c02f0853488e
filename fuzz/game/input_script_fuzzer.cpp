// Feeds arbitrary text to the input-script reader: a refusal names its line and leaves no events; an
// accepted script stays within the limits and comes back in frame order.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/app/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const InputScript script = ParseInputScript(std::span(reinterpret_cast<const char*>(data), size));
  if (!script.error.empty()) {
    if (!script.events.empty() || script.error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  if (script.events.size() > MaxScriptEvents) std::abort();
  for (std::size_t i = 0; i < script.events.size(); ++i) {
    if (script.events[i].frame > MaxScriptFrame) std::abort();
    if (i > 0 && script.events[i].frame < script.events[i - 1].frame) std::abort();
  }
  return 0;
}
