// One running instance per caption and user. The lock is an abstract UNIX socket named after the
// caption: the kernel drops it when the holder exits, however it exits, so a crash never leaves a
// stale lock. A second start connects to it to ask the running instance to raise its window.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

class InstanceLock {
 public:
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // The lock for `caption`, or none when another process holds it. When the system cannot say
  // (sockets unavailable), the caller gets a lock that holds nothing rather than being refused.
  static std::unique_ptr<InstanceLock> TryAcquire(const std::string& caption);
  // Asks the holder of the lock for `caption` to raise its window; false when nobody holds it.
  static bool AskToRaise(const std::string& caption);

  // The number of raise requests that arrived since the last call; never blocks.
  std::size_t TakeRaiseRequests();

 private:
  explicit InstanceLock(int socket) : socket_(socket) {}
  int socket_ = -1;
};

}  // namespace platform
