// Readable names of C++ types as the compiler's runtime reports them (demangling).
#pragma once

#include <string>

namespace platform {

// The source-level name for a name from std::type_info::name() ("std::runtime_error"); the name as
// given when it cannot be demangled.
std::string DemangledName(const char* mangled);

}  // namespace platform
