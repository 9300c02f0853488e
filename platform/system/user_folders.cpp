// The programs' folders: the run directory, or an installed prefix with the XDG user folders.
#include "platform/system/user_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/system/atomic_file.h"
#include "platform/system/process.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* ProgramFolderName = "korvathel";
constexpr const char* SettingsFileName = "vyr.cfg";

bool IsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// An XDG base folder: the variable when it names an absolute path, else HOME's default.
std::string BaseFolder(const std::string& variable, const std::string& home, const char* fallback) {
  if (!variable.empty() && variable.front() == '/') return variable;
  return (fs::path(home.empty() ? "/tmp" : home) / fallback).string();
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

ProgramFolders DecideProgramFolders(const std::string& executableFolder, const std::string& xdgConfigHome,
                                    const std::string& xdgDataHome, const std::string& home) {
  ProgramFolders f;
  const fs::path installedData = fs::path(executableFolder).parent_path() / "share" / ProgramFolderName;
  // A program beside its base/ (a build's run directory) behaves as ever.
  if (IsFolder(fs::path(executableFolder) / "base") || !IsFolder(installedData / "base")) {
    f.data = ".";
    f.settings = std::string("./") + SettingsFileName;
    f.userData = ".";
    return f;
  }
  f.installed = true;
  f.data = installedData.lexically_normal().string();
  f.settings =
      (fs::path(BaseFolder(xdgConfigHome, home, ".config")) / ProgramFolderName / SettingsFileName).string();
  f.userData = (fs::path(BaseFolder(xdgDataHome, home, ".local/share")) / ProgramFolderName).string();
  return f;
}

ProgramFolders FindProgramFolders() {
  return DecideProgramFolders(ExecutableFolder(), Environment("XDG_CONFIG_HOME"),
                              Environment("XDG_DATA_HOME"), Environment("HOME"));
}

bool EnterProgramFolders(const ProgramFolders& folders, std::string& error) {
  if (!folders.installed) return true;
  std::error_code e;
  const fs::path userData = folders.userData;
  fs::create_directories(userData, e);
  if (!e) fs::create_directories(fs::path(folders.settings).parent_path(), e);
  if (e) {
    error = "cannot create the folder: " + e.message();
    return false;
  }
  // base/ points at the installed data; a fresh link replaces the old one in one step, so a moved
  // prefix is followed and a half-made link is never seen.
  const fs::path link = userData / "base";
  const fs::path target = fs::path(folders.data) / "base";
  std::error_code readError;
  if (!fs::is_symlink(link, readError) || fs::read_symlink(link, readError) != target) {
    if (fs::exists(link, readError) && !fs::is_symlink(link, readError)) {
      error = "a folder that is not the game's link is in the way: " + link.string();
      return false;
    }
    const fs::path temporary = userData / ("base.link." + std::to_string(::getpid()));
    fs::remove(temporary, e);
    fs::create_directory_symlink(target, temporary, e);
    if (!e) fs::rename(temporary, link, e);
    if (e) {
      fs::remove(temporary, readError);
      error = "cannot link the game data: " + e.message();
      return false;
    }
  }
  // A first settings file names the installed programs, as the run directory's first one does; it
  // has no IsSetup, so the game's first start opens the configuration tool.
  if (!fs::exists(folders.settings, readError)) {
    const std::string bin = ExecutableFolder();
    const std::string first = "[VYR]\nSetup=" + bin + "/vyrConfig\nEXE=" + bin + "/Korvathel\n";
    if (!WriteFileAtomically(folders.settings, std::string_view(first), &error)) return false;
  }
  fs::current_path(userData, e);
  if (e) {
    error = "cannot enter " + userData.string() + ": " + e.message();
    return false;
  }
  return true;
}

}  // namespace platform
