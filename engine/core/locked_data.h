// A recursive lock within one process. The application's instance is the render lock: the main
// thread holds it for each frame, a loading scene around each of its device steps.
#pragma once

#include <mutex>

class VYR;

class vyrLockedData {
 public:
  vyrLockedData() = default;
  virtual ~vyrLockedData() = default;
  vyrLockedData(const vyrLockedData&) = delete;
  vyrLockedData& operator=(const vyrLockedData&) = delete;

  // The lock exists from construction to destruction; these mark the span in which it is used.
  void Initialize() {}
  void Delete() {}
  void Lock() { mutex_.lock(); }
  void Unlock() { mutex_.unlock(); }
  bool TryLock() { return mutex_.try_lock(); }

 private:
  std::recursive_mutex mutex_;
};

// Holds a vyrLockedData for the lifetime of a scope.
class vyrLockGuard {
 public:
  explicit vyrLockGuard(vyrLockedData& lock) : lock_(lock) { lock_.Lock(); }
  ~vyrLockGuard() { lock_.Unlock(); }
  vyrLockGuard(const vyrLockGuard&) = delete;
  vyrLockGuard& operator=(const vyrLockGuard&) = delete;

 private:
  vyrLockedData& lock_;
};
