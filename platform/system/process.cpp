// Process start-up over posix_spawn with an argument vector; the child is reaped by a detached
// thread so no zombie is left behind.
#include "platform/system/process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <thread>

// posix_spawn takes the environment explicitly; passing this one gives the child the parent's
// variables, including those added by SetEnvironmentDefault.
extern char** environ;

namespace platform {

int ProcessId() {
  return static_cast<int>(::getpid());
}

void SetEnvironmentDefault(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 0);
}

// stat follows symbolic links, so a link to a program counts. The regular-file test matters
// because folders usually carry the execute bit as well.
bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

namespace {

// Gives the path to run, or an empty string when there is none. A name with a slash is tested as
// it stands and never looked up on PATH.
std::string FindOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  if (!path) return {};
  const std::string_view all(path);
  std::size_t start = 0;
  // The comparison includes the end, so a trailing colon still yields its empty last entry: for
  // "/usr/bin:" start becomes 9, equal to the size, and the empty entry is searched as ".".
  while (start <= all.size()) {
    const auto end = all.find(':', start);
    const std::string_view dir =
        all.substr(start, end == std::string_view::npos ? all.size() - start : end - start);
    std::string candidate(dir.empty() ? std::string_view(".") : dir);
    candidate += '/';
    candidate += name;
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return {};
}

}  // namespace

bool StartProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::string& workingDir) {
  const std::string resolved = FindOnPath(program);
  if (resolved.empty()) return false;

  std::vector<std::string> argStore;
  argStore.reserve(args.size() + 1);
  argStore.push_back(program);
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers are taken only once argStore is complete, because growing it would move the
  // strings they point into.
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
#endif
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, resolved.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  // The thread outlives this call, so it holds its own copy of pid. The child's exit status is
  // dropped; true means only that the start succeeded.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

bool OpenWithViewer(const std::string& document) {
  if (!ProgramExists("xdg-open")) return false;
  return StartProcess("xdg-open", {document});
}

std::string ExecutableFolder() {
  char buffer[4096];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<std::size_t>(n));
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool ProgramExists(const std::string& program) {
  return !FindOnPath(program).empty();
}

}  // namespace platform
