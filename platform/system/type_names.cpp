// Demangling through the C++ runtime's ABI support.
#include "platform/system/type_names.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace platform {

std::string DemangledName(const char* mangled) {
  if (mangled == nullptr) return {};
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, so std::free releases it after the text has been
  // copied into the result.
  const std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  if (status == 0 && demangled) return demangled.get();
  return mangled;
}

}  // namespace platform
