// Bounded whole-file reads with POSIX calls, and case-insensitive path matching with std::filesystem.
#include "platform/system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/system/ascii.h"

namespace platform {

namespace {

// Reads regular files up to a byte limit, finds paths whose letter case differs, and decides which
// file an output path may replace. Both ReadFileBounded forms share ReadBounded, which opens
// through OpenRegularFile and then reads until the end or one byte past the limit. Refusals to
// read end in Refuse, which stores the sentence if the caller wants one and hands the status back
// to be returned in the same statement. ResolveOutputFile only inspects and names a target; it
// writes nothing.
ReadStatus Refuse(ReadStatus status, std::string* error, const std::string& sentence) {
  if (error) *error = sentence;
  return status;
}

ReadStatus OpenFailure(const std::string& path, int code, std::string* error) {
  // ENOTDIR means that a parent in the path is itself a file, as in "a.txt/b", so the file asked
  // for cannot exist.
  if (code == ENOENT || code == ENOTDIR) return Refuse(ReadStatus::Missing, error, path + " does not exist");
  if (code == EISDIR) return Refuse(ReadStatus::Folder, error, path + " is a folder, not a file");
  return Refuse(ReadStatus::Failed, error, "cannot open " + path + ": " + std::strerror(code));
}

// What a path that is no regular file names, for the sentence that refuses it.
const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

ReadStatus NotAFile(const std::string& path, mode_t mode, std::string* error) {
  return Refuse(ReadStatus::NotAFile, error, path + " is " + KindOf(mode) + ", not a regular file");
}

// Reads into any byte container with size(), resize() and data().
template <typename Bytes>
ReadStatus ReadBounded(const std::string& path, std::size_t limit, Bytes& out, std::string* error) {
  out.clear();
  int fd = -1;
  if (const ReadStatus status = OpenRegularFile(path, fd, error); status != ReadStatus::Ok) return status;
  // Declared only after the open succeeded, so it closes a valid descriptor on every return below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return OpenFailure(path, errno, error);
  // Refuses by the reported size before any memory is taken. The check after the loop is still
  // needed for a file that holds more than it reports.
  if (static_cast<std::uint64_t>(info.st_size) > limit) {
    return Refuse(ReadStatus::TooLarge, error,
                  path + " is too large (" + std::to_string(info.st_size) + " bytes, at most " +
                      std::to_string(limit) + ")");
  }

  // Sized from the file; grown in steps should it grow while it is read. One byte past the cap tells
  // a file that is too large from one that is exactly at it.
  const std::size_t want = limit + 1 < limit ? limit : limit + 1;
  // `size` counts the bytes read so far, while out.size() is the room for them; the two are made
  // equal only at the end.
  std::size_t size = 0;
  // The extra byte lets a file of the reported size finish without growing: 10 bytes get room for
  // 11, and the next read returns 0.
  std::size_t capacity = static_cast<std::size_t>(info.st_size) + 1;
  if (capacity > want) capacity = want;
  out.resize(capacity);
  for (;;) {
    if (size == out.size()) {
      // Full at the cap means that more than the limit was read, which the check after the loop
      // refuses.
      if (out.size() >= want) break;
      // Doubles the room up to the cap; comparing with half the cap keeps the doubling from
      // overflowing. With a limit of 100 the cap is 101, and room for 40 grows to 80, then to 101.
      const std::size_t grown = out.size() > want / 2 ? want : out.size() * 2;
      out.resize(grown);
    }
    const ssize_t n = ::read(fd, out.data() + size, out.size() - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, since later calls may change errno.
      const int code = errno;
      out.clear();
      if (code == EISDIR) return OpenFailure(path, code, error);
      return Refuse(ReadStatus::Failed, error, "cannot read " + path + ": " + std::strerror(code));
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  // With a limit of 100, a file of 100 bytes passes and the 101st byte refuses it. `out` is
  // emptied so that no partial content reaches the caller.
  if (size > limit) {
    out.clear();
    return Refuse(ReadStatus::TooLarge, error,
                  path + " is too large (more than " + std::to_string(limit) + " bytes)");
  }
  out.resize(size);
  return ReadStatus::Ok;
}

}  // namespace

ReadStatus OpenRegularFile(const std::string& path, int& fd, std::string* error) {
  // Non-blocking open: a pipe without a writer must not hold the program at the open.
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return OpenFailure(path, errno, error);
  // Asks about the open descriptor rather than the path, so the file checked is the one that will
  // be read even if the path is replaced meanwhile.
  struct stat info {};
  ReadStatus status = ReadStatus::Ok;
  if (::fstat(fd, &info) != 0) {
    status = OpenFailure(path, errno, error);
  } else if (S_ISDIR(info.st_mode)) {
    // Opening a folder for reading succeeds, so its error code is supplied by hand to get the
    // folder's status and sentence.
    status = OpenFailure(path, EISDIR, error);
  } else if (!S_ISREG(info.st_mode)) {
    status = NotAFile(path, info.st_mode, error);
  } else {
    // Reads of a regular file block as usual from here on.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return ReadStatus::Ok;
  }
  ::close(fd);
  // On success the caller owns the descriptor and must close it; on every failure `fd` is -1.
  fd = -1;
  return status;
}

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
  // An exact match wins and comes back unchanged, without listing any folder.
  if (name.empty() || fs::exists(name, ec)) return name;
  const fs::path path(name);
  // Empty for a relative path, so the result stays relative too.
  fs::path resolved = path.root_path();
  for (const fs::path& part : path.relative_path()) {
    const std::string want = part.string();
    const fs::path exact = resolved / part;
    // An exact part is preferred to a search. The special parts, and the empty one a trailing
    // slash leaves, are taken as they are because a folder listing does not contain them.
    if (want == "." || want == ".." || want.empty() || fs::exists(exact, ec)) {
      resolved = exact;
      continue;
    }
    bool found = false;
    // A folder that cannot be listed sets `ec` and counts as no match. The listing has no set
    // order, so which of two names differing only in case is found is unspecified.
    for (fs::directory_iterator it(resolved.empty() ? fs::path(".") : resolved, ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string have = it->path().filename().string();
      if (EqualIgnoringAsciiCase(have, want)) {
        // Takes the spelling on disk: "Data/Map.txt" becomes "data/map.txt" if that is what the
        // folders hold.
        resolved /= have;
        found = true;
        break;
      }
    }
    // One unmatched part gives back the whole name as asked, not a half-corrected path.
    if (!found) return name;
  }
  return resolved.string();
}

}  // namespace platform

namespace platform {

bool ResolveOutputFile(const std::string& path, const std::string& input, std::string& target,
                       std::string& error) {
  target.clear();
  struct stat link {};
  // lstat looks at the link itself, so a link that leads nowhere is not mistaken for a free name;
  // the stat below follows it.
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      return false;
    }
    target = path;  // nothing there yet: a new file
    return true;
  }
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) {
    error = path + " is a link to a file that does not exist: nothing is written";
    return false;
  }
  if (S_ISDIR(file.st_mode)) {
    error = path + " is a folder, not a file: nothing is written";
    return false;
  }
  if (!S_ISREG(file.st_mode)) {
    error = path + " is " + KindOf(file.st_mode) + ", not a regular file: nothing is written";
    return false;
  }
  struct stat source {};
  // Device and inode together identify a file, so the input is recognized through another path, a
  // link or a hard link. An input that is empty or cannot be examined skips the test.
  if (!input.empty() && ::stat(input.c_str(), &source) == 0 && source.st_dev == file.st_dev &&
      source.st_ino == file.st_ino) {
    error = path + " is the input file " + input + ": it is not overwritten";
    return false;
  }
  if (!S_ISLNK(link.st_mode)) {
    target = path;
    return true;
  }
  // The file the link leads to is replaced; the link stays as it is.
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) {
    error = "cannot follow the link " + path + ": " + std::strerror(errno);
    return false;
  }
  // realpath allocated the buffer, so it is freed once the string has its copy.
  target = real;
  std::free(real);
  return true;
}

}  // namespace platform
