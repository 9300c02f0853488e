// A fresh folder of its own for each test under the system's temporary folder, removed with all it
// holds when the object goes; and the same folder made the working folder while it lives.
#pragma once

#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "tests/support/file_io.h"

namespace test_support {

class TempDir {
 public:
  // `name` only makes the folder easy to recognise ("vyr_<name>_XXXXXX"); every object gets a
  // folder no other object or process has, even with the same name.
  explicit TempDir(std::string_view name = "test") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("vyr_" + Safe(name) + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::filesystem::filesystem_error("cannot make a temporary folder", pattern,
                                              std::error_code(errno, std::generic_category()));
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(std::string_view name) const { return (path_ / name).string(); }
  bool Exists(std::string_view name) const { return std::filesystem::exists(path_ / name); }

  template <class Bytes = std::string>
  Bytes Read(std::string_view name) const {
    return ReadFile<Bytes>(path_ / name);
  }
  template <class Bytes>
  bool Write(std::string_view name, const Bytes& bytes) const {
    return WriteFile(path_ / name, bytes);
  }

 private:
  // Test names may hold '/' (parameterised tests) or other characters a folder name should not.
  static std::string Safe(std::string_view name) {
    std::string safe(name);
    for (char& c : safe) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') c = '_';
    }
    return safe;
  }

  std::filesystem::path path_;
};

// A temporary folder that is the process's working folder while the object lives, for code that
// reads and writes paths relative to it (./vyr.cfg, ./base/..., ./output.html). The previous working
// folder is restored before the folder is removed.
class WorkingDir : public TempDir {
 public:
  explicit WorkingDir(std::string_view name = "work")
      : TempDir(name), previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(Path());
  }
  ~WorkingDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }

 private:
  std::filesystem::path previous_;
};

}  // namespace test_support
