// vyrSocket over POSIX sockets. There is no library start-up to do: the socket calls are always there.
#include "engine/net/socket.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "engine/net/error_text.h"

namespace vyrNet {

// Creates, closes and reopens the one descriptor an endpoint holds, with -1 standing for none. A
// constructor cannot return a failure, so it keeps the code, and OpenSocket replaces it on each
// new attempt.
vyrSocket::vyrSocket() : type_(SOCK_STREAM), protocol_(IPPROTO_TCP) {
  openError_ = OpenSocket();
}

vyrSocket::~vyrSocket() {
  CloseSocket();
}

int vyrSocket::OpenSocket() {
  if (socket_ >= 0) return 0;
  socket_ = ::socket(AF_INET, type_ | SOCK_CLOEXEC, protocol_);
  openError_ = socket_ < 0 ? ErrorFromErrno(errno) : 0;
  return openError_;
}

void vyrSocket::CloseSocket() {
  // After ReleaseSocket the field is -1, so a handle that has a new owner is not closed here too.
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
}

Statistics vyrSocket::GetStatistics() const {
  Statistics s;
  s.bytesSent = counters_.bytesSent.load();
  s.sendCalls = counters_.sendCalls.load();
  s.messagesReceived = counters_.messagesReceived.load();
  s.bytesReceived = counters_.bytesReceived.load();
  return s;
}

void vyrSocket::ResetStatistics() {
  counters_.bytesSent = 0;
  counters_.sendCalls = 0;
  counters_.messagesReceived = 0;
  counters_.bytesReceived = 0;
}

}  // namespace vyrNet
