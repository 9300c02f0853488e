// Feeds arbitrary bytes to the checks run before a .x file reaches the import library (nesting, counts,
// the binary form rewritten as text). What passes must pass again as the text it became, unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/gfx/xfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace gfx = platform::gfx;
  std::string text;
  if (Failed(gfx::CheckXFile(std::span(data, size), text))) {
    if (!text.empty()) std::abort();  // a refused file leaves nothing to import
    return 0;
  }
  std::string again;
  std::string error;
  const std::span<const std::uint8_t> plain(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (Failed(gfx::CheckXFile(plain, again, &error)) || again != text) std::abort();
  return 0;
}
