// Counts the atomic replacements of a file (a temporary file renamed over it) while the counter lives,
// by watching the file's folder with inotify.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <string>

namespace frame_test {

class FileReplacements {
 public:
  explicit FileReplacements(const std::string& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // Renames away from the folder are watched too, so that two renames onto the file never stand
    // next to each other in the queue, where the kernel would merge them into one event.
    if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO);
  }
  ~FileReplacements() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileReplacements(const FileReplacements&) = delete;
  FileReplacements& operator=(const FileReplacements&) = delete;

  bool Watching() const { return fd_ >= 0; }

  // Replacements of `name` in the folder since the counter was made.
  int Of(const std::string& name) {
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & IN_MOVED_TO) && event->len > 0 && name == event->name) ++count_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return count_;
  }

 private:
  int fd_;
  int count_ = 0;
};

}  // namespace frame_test
