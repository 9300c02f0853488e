// A temporary working directory holding the staged base files and a settings file for a windowed
// game; the process works in it until the object goes.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace game_test {

class StagedDir {
 public:
  explicit StagedDir(const std::string& name) : dir_(name) {
    std::filesystem::copy(std::filesystem::path(VYR_BUILD_RUN_DIR) / "base", dir_.Path() / "base",
                          std::filesystem::copy_options::recursive);
    dir_.Write("vyr.cfg", "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\nFullScreen=0\nKeepAspect=0\n");
  }

 private:
  test_support::WorkingDir dir_;
};

}  // namespace game_test
