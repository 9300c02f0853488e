// Atomic replacement of a file with POSIX calls: mkstemp in the target's folder, write, fsync, rename.
#include "platform/system/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/system/files.h"

namespace platform {

namespace {

// Saves a file by building the new content under a temporary name beside the target and renaming
// it into place. A save first clears old leftovers, then creates, fills and flushes the temporary
// file, renames it, and finally flushes the folder. The flush has to come before the rename, or a
// crash could leave the target's name on incomplete content. Failures up to the rename delete the
// temporary file and leave the target as it was.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the part before the slash is empty, so the root is named explicitly.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Reads errno, so it must run before cleanup calls such as close or unlink can overwrite it.
// Always returns false, so callers can return its result directly.
bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

constexpr std::string_view TemporarySuffix = ".tmp";
constexpr std::size_t TemporaryLetters = 6;  // what mkstemp puts in place of "XXXXXX"

bool IsTemporaryNameOf(const std::string& name, const std::string& target) {
  // The exact length keeps the comparisons below in range: for "a.cfg" only names of 5 + 4 + 6 =
  // 15 characters go on, such as "a.cfg.tmpQ7x2Lb".
  if (name.size() != target.size() + TemporarySuffix.size() + TemporaryLetters) return false;
  if (name.compare(0, target.size(), target) != 0) return false;
  if (name.compare(target.size(), TemporarySuffix.size(), TemporarySuffix) != 0) return false;
  for (std::size_t i = target.size() + TemporarySuffix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

int RemoveStaleTemporaryFiles(const std::string& path, int minimumAgeSeconds) {
  namespace fs = std::filesystem;
  const std::string folder = FolderOf(path);
  const auto slash = path.find_last_of('/');
  const std::string target = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path ending in a slash names no file, so there is nothing to match.
  if (target.empty()) return 0;
  const auto oldest = fs::file_time_type::clock::now() - std::chrono::seconds(minimumAgeSeconds);
  int removed = 0;
  std::error_code ec;
  // A folder that cannot be opened or read further ends the loop; the files removed so far still
  // count.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsTemporaryNameOf(name, target)) continue;
    std::error_code entryError;
    // Only plain files of this user: never a link, never someone else's file in a shared folder.
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
      continue;
    const auto written = fs::last_write_time(it->path(), entryError);
    // A file whose time cannot be read is kept, as is one written after the cutoff, which may
    // belong to a running save.
    if (entryError || written > oldest) continue;
    if (fs::remove(it->path(), entryError)) ++removed;
  }
  return removed;
}

bool WriteFileAtomically(const std::string& path, std::span<const char> bytes, std::string* error) {
  RemoveStaleTemporaryFiles(path);
  // Same folder as the target, because rename cannot cross file systems.
  std::string pattern = path + std::string(TemporarySuffix) + "XXXXXX";
  // mkstemp writes the chosen name into its argument, so it needs a writable, zero-terminated
  // buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return Fail(error, "cannot create a temporary file beside " + path);

  // Keep the permissions of the file being replaced; a new file gets the usual 0644 less umask.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }

  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop moves on by what was taken; a call
    // interrupted by a signal is repeated.
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const bool r = Fail(error, "cannot write " + std::string(name.data()));
      ::close(fd);
      ::unlink(name.data());
      return r;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const bool r = Fail(error, "cannot flush " + std::string(name.data()));
    ::close(fd);
    ::unlink(name.data());
    return r;
  }
  ::close(fd);
  if (::rename(name.data(), path.c_str()) != 0) {
    const bool r = Fail(error, "cannot replace " + path);
    ::unlink(name.data());
    return r;
  }
  // Make the rename itself durable.
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  // The target is already replaced here, so a folder that cannot be opened does not turn the save
  // into a failure.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view text, std::string* error) {
  return WriteFileAtomically(path, std::span<const char>(text.data(), text.size()), error);
}

// Folds every status other than Ok into false; callers that need the reason use ReadFileBounded.
bool ReadWholeFile(const std::string& path, std::string& out) {
  return ReadFileBounded(path, DefaultReadLimit, out) == ReadStatus::Ok;
}

}  // namespace platform
