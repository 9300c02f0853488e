// Where the tests find the staged run directory and the sources: the environment when it names them,
// otherwise the paths of the build that made the test.
#pragma once

#include <cstdlib>
#include <string>

inline std::string TestRunDir() {
  const char* value = std::getenv("VYR_RUN_DIR");
  return value && *value ? value : VYR_BUILD_RUN_DIR;
}

inline std::string TestSourceDir() {
  const char* value = std::getenv("VYR_SOURCE_DIR");
  return value && *value ? value : VYR_BUILD_SOURCE_DIR;
}
