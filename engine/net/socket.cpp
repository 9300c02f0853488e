// vyrSocket over the platform's socket calls. There is no library start-up to do: they are always there.
#include "engine/net/socket.h"

#include "engine/net/error_text.h"
#include "platform/net/socket.h"

namespace vyrNet {

vyrSocket::vyrSocket() : type_(platform::net::StreamSocketType), protocol_(platform::net::TcpProtocol) {
  openError_ = OpenSocket();
}

vyrSocket::~vyrSocket() {
  CloseSocket();
}

int vyrSocket::OpenSocket() {
  if (socket_ >= 0) return 0;
  const int error = platform::net::OpenTcp(&socket_);
  openError_ = error != 0 ? ErrorFromErrno(error) : 0;
  return openError_;
}

void vyrSocket::CloseSocket() {
  platform::net::Close(socket_);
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
