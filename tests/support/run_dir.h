// A temporary run directory for starting the test program as a process: settings, fake helper
// programs, the program's exit, its log and its files.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace frame_test {

class RunDir {
 public:
  explicit RunDir(const std::string& name) : dir_(name) {
    std::filesystem::create_directories(dir_.Path() / "bin");
    // The desktop's document viewer, recorded instead of shown.
    WriteScript("bin/xdg-open", "echo \"$1\" >> '" + File("viewer_opened") + "'\n");
  }

  std::string File(const std::string& name) const { return dir_.File(name); }
  const std::filesystem::path& Path() const { return dir_.Path(); }
  bool Exists(const std::string& name) const { return dir_.Exists(name); }
  std::string Read(const std::string& name) const { return dir_.Read(name); }
  void Write(const std::string& name, std::string_view content) const { dir_.Write(name, content); }

  // An executable shell script (the fake configuration tool writes a marker when started).
  void WriteScript(const std::string& name, const std::string& body) const {
    Write(name, "#!/bin/sh\n" + body);
    ::chmod(File(name).c_str(), 0755);
  }

  // Starts `program` with `args` in the run directory, with the fake viewer first on the search path.
  pid_t Start(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env = {}) const {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const auto eq = entry.find('=');
      if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    vars["PATH"] = File("bin") + ":" + vars["PATH"];
    // Headless: no display, no sound card.
    vars["SDL_VIDEODRIVER"] = "offscreen";
    vars["SDL_AUDIODRIVER"] = "dummy";
    vars["ALSOFT_DRIVERS"] = "null";
    vars["LIBGL_ALWAYS_SOFTWARE"] = "1";
    vars.erase("DISPLAY");
    vars.erase("WAYLAND_DISPLAY");
    for (const auto& [k, v] : env) vars[k] = v;

    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::chdir(dir_.Path().c_str()) != 0) ::_exit(126);
    const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (err >= 0) ::dup2(err, 2);
    const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) ::dup2(out, 1);
    std::vector<std::string> store{program};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : store) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (const auto& [k, v] : vars) envStore.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : envStore) envp.push_back(s.data());
    envp.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }

  // The exit status, or -1 when the process had to be killed after the time limit.
  static int Wait(pid_t pid, int seconds = 90) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int Run(const std::string& program, const std::vector<std::string>& args,
          const std::map<std::string, std::string>& env = {}) const {
    return Wait(Start(program, args, env));
  }

  // Waits (bounded) for a file another process writes.
  bool WaitFor(const std::string& name, int seconds = 30) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!Exists(name)) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  test_support::TempDir dir_;
};

// The item texts of an HTML log, one per line, with the markup around them removed.
inline std::vector<std::string> LogLines(const std::string& html) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < html.size()) {
    std::size_t end = html.find('\n', pos);
    if (end == std::string::npos) end = html.size();
    std::string line = html.substr(pos, end - pos);
    pos = end + 1;
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    line = line.substr(first);
    for (const char* wrap : {"<li><b>", "<li>", "<b>"}) {
      if (line.rfind(wrap, 0) == 0) {
        line = line.substr(std::string(wrap).size());
        break;
      }
    }
    for (const char* tail : {"</b></li>", "</li>", "</b><br />", "<br />"}) {
      const std::string t = tail;
      if (line.size() >= t.size() && line.compare(line.size() - t.size(), t.size(), t) == 0) {
        line.resize(line.size() - t.size());
        break;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// The game runs one copy per user: tests that start it take turns through this lock, held for the
// object's lifetime.
class GameProcessTurn {
 public:
  GameProcessTurn()
      : fd_(::open((std::filesystem::temp_directory_path() / "korvathel_process_test.lock").c_str(),
                   O_CREAT | O_RDWR | O_CLOEXEC, 0600)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~GameProcessTurn() {
    if (fd_ >= 0) ::close(fd_);
  }
  GameProcessTurn(const GameProcessTurn&) = delete;
  GameProcessTurn& operator=(const GameProcessTurn&) = delete;

 private:
  int fd_;
};

}  // namespace frame_test
