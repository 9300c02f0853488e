// Bounded whole-file reads with POSIX calls, and case-insensitive path matching with std::filesystem.
#include "platform/system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/system/ascii.h"

namespace platform {

namespace {

ReadStatus Refuse(ReadStatus status, std::string* error, const std::string& sentence) {
  if (error) *error = sentence;
  return status;
}

ReadStatus OpenFailure(const std::string& path, int code, std::string* error) {
  if (code == ENOENT || code == ENOTDIR) return Refuse(ReadStatus::Missing, error, path + " does not exist");
  if (code == EISDIR) return Refuse(ReadStatus::Folder, error, path + " is a folder, not a file");
  return Refuse(ReadStatus::Failed, error, "cannot open " + path + ": " + std::strerror(code));
}

// Reads into any byte container with size(), resize() and data().
template <typename Bytes>
ReadStatus ReadBounded(const std::string& path, std::size_t limit, Bytes& out, std::string* error) {
  out.clear();
  // Non-blocking open: a pipe without a writer must not hold the program at the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return OpenFailure(path, errno, error);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return OpenFailure(path, errno, error);
  if (S_ISDIR(info.st_mode)) return OpenFailure(path, EISDIR, error);
  const bool regular = S_ISREG(info.st_mode);
  if (regular && static_cast<std::uint64_t>(info.st_size) > limit) {
    return Refuse(ReadStatus::TooLarge, error,
                  path + " is too large (" + std::to_string(info.st_size) + " bytes, at most " +
                      std::to_string(limit) + ")");
  }
  if (!regular) {
    // Devices and pipes are read like files, still no further than the cap.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }

  // Sized from the file when it says; grown in steps otherwise. One byte past the cap tells a file
  // that is too large from one that is exactly at it.
  const std::size_t want = limit + 1 < limit ? limit : limit + 1;
  std::size_t size = 0;
  std::size_t capacity = regular ? static_cast<std::size_t>(info.st_size) + 1 : 64 * 1024;
  if (capacity > want) capacity = want;
  out.resize(capacity);
  for (;;) {
    if (size == out.size()) {
      if (out.size() >= want) break;
      const std::size_t grown = out.size() > want / 2 ? want : out.size() * 2;
      out.resize(grown);
    }
    const ssize_t n = ::read(fd, out.data() + size, out.size() - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      out.clear();
      if (code == EISDIR) return OpenFailure(path, code, error);
      return Refuse(ReadStatus::Failed, error, "cannot read " + path + ": " + std::strerror(code));
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  if (size > limit) {
    out.clear();
    return Refuse(ReadStatus::TooLarge, error,
                  path + " is too large (more than " + std::to_string(limit) + " bytes)");
  }
  out.resize(size);
  return ReadStatus::Ok;
}

}  // namespace

ReadStatus ReadFileBounded(const std::string& path, std::size_t limit, std::string& out, std::string* error) {
  return ReadBounded(path, limit, out, error);
}

ReadStatus ReadFileBounded(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                           std::string* error) {
  return ReadBounded(path, limit, out, error);
}

std::string ResolvePathIgnoringCase(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (name.empty() || fs::exists(name, ec)) return name;
  const fs::path path(name);
  fs::path resolved = path.root_path();
  for (const fs::path& part : path.relative_path()) {
    const std::string want = part.string();
    const fs::path exact = resolved / part;
    if (want == "." || want == ".." || want.empty() || fs::exists(exact, ec)) {
      resolved = exact;
      continue;
    }
    bool found = false;
    for (fs::directory_iterator it(resolved.empty() ? fs::path(".") : resolved, ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string have = it->path().filename().string();
      if (EqualIgnoringAsciiCase(have, want)) {
        resolved /= have;
        found = true;
        break;
      }
    }
    if (!found) return name;
  }
  return resolved.string();
}

}  // namespace platform
