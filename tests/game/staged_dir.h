// A temporary working directory holding the staged base files and a settings file for a windowed
// game; the process works in it until the object goes.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace game_test {

class StagedDir {
 public:
  explicit StagedDir(const std::string& name) : previous_(std::filesystem::current_path()) {
    namespace fs = std::filesystem;
    path_ = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
    fs::copy(fs::path(VYR_BUILD_RUN_DIR) / "base", path_ / "base", fs::copy_options::recursive);
    fs::current_path(path_);
    std::ofstream("vyr.cfg") << "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n";
  }
  ~StagedDir() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  StagedDir(const StagedDir&) = delete;
  StagedDir& operator=(const StagedDir&) = delete;

 private:
  std::filesystem::path path_, previous_;
};

}  // namespace game_test
