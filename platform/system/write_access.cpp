// Write access with POSIX calls: the file size signal ignored, and access(2) on the folder.
#include "platform/system/write_access.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace platform {

void KeepRunningAtFileSizeLimit() {
  std::signal(SIGXFSZ, SIG_IGN);
}

bool FolderTakesFiles(const std::string& path, std::string* why) {
  const auto slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (::access(folder.c_str(), W_OK | X_OK) == 0) return true;
  if (why) *why = std::strerror(errno);
  return false;
}

}  // namespace platform
