// A temporary working directory holding the staged base files and a settings file for a windowed
// game; the process works in it until the object goes.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/frame/test_dir.h"

namespace game_test {

class StagedDir {
 public:
  explicit StagedDir(const std::string& name) : dir_(name), previous_(std::filesystem::current_path()) {
    std::filesystem::copy(std::filesystem::path(VYR_BUILD_RUN_DIR) / "base", dir_.Path() / "base",
                          std::filesystem::copy_options::recursive);
    std::filesystem::current_path(dir_.Path());
    std::ofstream("vyr.cfg") << "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\nFullScreen=0\nKeepAspect=0\n";
  }
  ~StagedDir() { std::filesystem::current_path(previous_); }
  StagedDir(const StagedDir&) = delete;
  StagedDir& operator=(const StagedDir&) = delete;

 private:
  frame_test::TempDir dir_;  // removed after the working directory is restored
  std::filesystem::path previous_;
};

}  // namespace game_test
