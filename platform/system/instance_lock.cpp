// The single-instance lock over an abstract UNIX socket.
#include "platform/system/instance_lock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// "\0vyr-instance/<uid>/<caption>" cut to fit, with a hash of the whole caption so that long
// captions that share a beginning stay apart.
socklen_t MakeAddress(const std::string& caption, sockaddr_un& address) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : caption) hash = (hash ^ c) * 16777619u;
  std::string name =
      "vyr-instance/" + std::to_string(::getuid()) + "/" + std::to_string(hash) + "/" + caption;
  const std::size_t room = sizeof(address.sun_path) - 1;
  if (name.size() > room) name.resize(room);
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

}  // namespace

InstanceLock::~InstanceLock() {
  if (socket_ >= 0) ::close(socket_);
}

std::unique_ptr<InstanceLock> InstanceLock::TryAcquire(const std::string& caption) {
  // Close-on-exec: a program started by the holder (the configuration tool) must not keep the lock.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unique_ptr<InstanceLock>(new InstanceLock(-1));
  sockaddr_un address{};
  const socklen_t length = MakeAddress(caption, address);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EADDRINUSE) return nullptr;
    return std::unique_ptr<InstanceLock>(new InstanceLock(-1));
  }
  if (::listen(fd, 8) != 0) {
    ::close(fd);
    return std::unique_ptr<InstanceLock>(new InstanceLock(-1));
  }
  return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

bool InstanceLock::AskToRaise(const std::string& caption) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  const socklen_t length = MakeAddress(caption, address);
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return connected;
}

std::size_t InstanceLock::TakeRaiseRequests() {
  if (socket_ < 0) return 0;
  std::size_t count = 0;
  for (;;) {
    const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) break;
    ::close(client);
    ++count;
  }
  return count;
}

}  // namespace platform
