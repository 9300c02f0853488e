// The socket wrappers over real loopback sockets: a connection made and used both ways, a refused
// connection, a connection that cannot complete in time, a port already taken, names that resolve
// and one that does not, and a peer that has gone.
#include "platform/net/socket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace {

namespace net = platform::net;

// A socket closed when the test ends, whatever it asserted.
struct Owned {
  net::Handle handle = net::NoHandle;
  Owned() = default;
  explicit Owned(net::Handle h) : handle(h) {}
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { net::Close(handle); }
};

net::Handle OpenOrFail() {
  net::Handle handle = net::NoHandle;
  EXPECT_EQ(net::OpenTcp(&handle), 0);
  EXPECT_GE(handle, 0);
  return handle;
}

// A socket listening on a free loopback port.
net::Handle ListenOnLoopback(int backlog = 8) {
  const net::Handle handle = OpenOrFail();
  EXPECT_EQ(net::SetReuseAddress(handle), 0);
  EXPECT_EQ(net::Bind(handle, {net::LoopbackIp, 0}), 0);
  EXPECT_EQ(net::Listen(handle, backlog), 0);
  return handle;
}

// Waits for one entry to become readable (or to report anything at all).
bool WaitReadable(net::Handle handle, int timeoutMs) {
  net::PollEntry entry{.handle = handle, .wantRead = true};
  for (;;) {
    const net::PollResult polled = net::Poll(std::span(&entry, 1), timeoutMs);
    if (polled.interrupted) continue;
    EXPECT_EQ(polled.error, 0);
    return polled.ready == 1 && entry.Ready();
  }
}

// Reads until `wanted` bytes arrived or the peer stopped answering.
std::string ReceiveText(net::Handle handle, std::size_t wanted) {
  std::string got;
  char buffer[256];
  while (got.size() < wanted && WaitReadable(handle, 2000)) {
    const net::IoResult r = net::Receive(handle, buffer, sizeof(buffer));
    if (r.status == net::IoResult::Status::Interrupted || r.status == net::IoResult::Status::WouldBlock) {
      continue;
    }
    if (r.status != net::IoResult::Status::Done) break;
    got.append(buffer, r.bytes);
  }
  return got;
}

// A port on loopback that nobody listens on: bound for a moment, then given back.
int UnusedPort() {
  Owned probe(OpenOrFail());
  EXPECT_EQ(net::Bind(probe.handle, {net::LoopbackIp, 0}), 0);
  return net::LocalPort(probe.handle);
}

TEST(PlatformNet, LoopbackConnectionCarriesBytesBothWays) {
  Owned listening(ListenOnLoopback());
  const int port = net::LocalPort(listening.handle);
  ASSERT_GT(port, 0);
  ASSERT_EQ(net::SetNonBlocking(listening.handle), 0);

  // Nothing waits yet: a non-blocking accept says so without calling it a failure.
  const net::Accepted none = net::Accept(listening.handle);
  EXPECT_EQ(none.handle, net::NoHandle);
  EXPECT_TRUE(none.nothing);
  EXPECT_EQ(none.error, 0);

  Owned client(OpenOrFail());
  ASSERT_EQ(net::Connect(client.handle, {net::LoopbackIp, static_cast<std::uint16_t>(port)}, 2000), 0);
  ASSERT_TRUE(WaitReadable(listening.handle, 2000));
  const net::Accepted accepted = net::Accept(listening.handle);
  ASSERT_GE(accepted.handle, 0) << net::SystemErrorText(accepted.error);
  Owned server(accepted.handle);
  EXPECT_EQ(accepted.peer.ip, net::LoopbackIp);
  EXPECT_EQ(accepted.peer.port, net::LocalPort(client.handle));
  EXPECT_EQ(net::AddressText(accepted.peer.ip), "127.0.0.1");

  const std::string hello = "hello over loopback";
  const net::IoResult sent = net::Send(client.handle, hello.data(), hello.size());
  ASSERT_EQ(sent.status, net::IoResult::Status::Done);
  EXPECT_EQ(sent.bytes, hello.size());
  EXPECT_EQ(ReceiveText(server.handle, hello.size()), hello);

  // The accepted socket is non-blocking: with nothing sent, a read says so at once.
  char byte;
  EXPECT_EQ(net::Receive(server.handle, &byte, 1).status, net::IoResult::Status::WouldBlock);
  const std::string answer = "and back";
  ASSERT_EQ(net::Send(server.handle, answer.data(), answer.size()).status, net::IoResult::Status::Done);
  EXPECT_EQ(ReceiveText(client.handle, answer.size()), answer);
}

TEST(PlatformNet, PollWithNothingToReportWaitsOutItsTime) {
  Owned listening(ListenOnLoopback());
  net::PollEntry entry{.handle = listening.handle, .wantRead = true};
  const auto start = std::chrono::steady_clock::now();
  net::PollResult polled;
  do {
    polled = net::Poll(std::span(&entry, 1), 50);
  } while (polled.interrupted);
  EXPECT_EQ(polled.ready, 0);
  EXPECT_EQ(polled.error, 0);
  EXPECT_FALSE(entry.Ready());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
}

TEST(PlatformNet, ConnectingToAPortNobodyListensOnIsRefused) {
  const auto port = static_cast<std::uint16_t>(UnusedPort());
  ASSERT_GT(port, 0);
  for (const int timeoutMs : {-1, 2000}) {
    Owned client(OpenOrFail());
    const int error = net::Connect(client.handle, {net::LoopbackIp, port}, timeoutMs);
    EXPECT_EQ(error, ECONNREFUSED) << timeoutMs << ": " << net::SystemErrorText(error);
  }
  EXPECT_EQ(net::SystemErrorText(ECONNREFUSED), "Connection refused");
}

// A listener whose queue is full and never accepts drops further connection requests, so a connect
// to it cannot complete: the time limit ends the wait.
TEST(PlatformNet, AConnectionThatCannotCompleteEndsAtItsTimeLimit) {
  Owned listening(ListenOnLoopback(0));
  const auto port = static_cast<std::uint16_t>(net::LocalPort(listening.handle));
  std::vector<net::Handle> queued;
  int error = 0;
  for (int i = 0; i < 16 && error == 0; ++i) {
    queued.push_back(OpenOrFail());
    error = net::Connect(queued.back(), {net::LoopbackIp, port}, 300);
  }
  for (const net::Handle h : queued) net::Close(h);
  EXPECT_EQ(error, ETIMEDOUT) << net::SystemErrorText(error);
}

TEST(PlatformNet, ATakenPortCannotBeBoundAgain) {
  Owned first(ListenOnLoopback());
  const auto port = static_cast<std::uint16_t>(net::LocalPort(first.handle));
  Owned second(OpenOrFail());
  EXPECT_EQ(net::SetReuseAddress(second.handle), 0);
  EXPECT_EQ(net::Bind(second.handle, {net::LoopbackIp, port}), EADDRINUSE);
  EXPECT_EQ(net::LocalPort(net::NoHandle), 0);
}

TEST(PlatformNet, NamesResolveToIpv4Addresses) {
  const struct {
    const char* host;
    std::uint32_t ip;
  } cases[] = {{"127.0.0.1", net::LoopbackIp}, {"localhost", net::LoopbackIp}, {"10.1.2.3", 0x0a010203u}};
  for (const auto& c : cases) {
    net::Address found;
    const int rc = net::Resolve(c.host, 4321, &found);
    ASSERT_EQ(rc, 0) << c.host << ": " << net::LookupErrorText(rc);
    EXPECT_EQ(net::LookupFailureOf(rc), net::LookupFailure::None);
    EXPECT_EQ(found.ip, c.ip) << c.host;
    EXPECT_EQ(found.port, 4321) << c.host;
  }
}

TEST(PlatformNet, ANameThatDoesNotResolveIsAHostFailure) {
  net::Address found{0x01020304u, 7};
  const int rc = net::Resolve("no-such-host.invalid", 80, &found);
  ASSERT_NE(rc, 0);
  // Without a name server to ask (a test's private network) the answer is "try again" instead.
  const net::LookupFailure failure = net::LookupFailureOf(rc);
  EXPECT_TRUE(failure == net::LookupFailure::NoName || failure == net::LookupFailure::TryAgain ||
              failure == net::LookupFailure::NoData)
      << net::LookupErrorText(rc);
  EXPECT_FALSE(net::LookupErrorText(rc).empty());
  EXPECT_EQ(found.ip, 0x01020304u);  // untouched
  EXPECT_EQ(found.port, 7);
  EXPECT_EQ(net::LookupFailureOf(0), net::LookupFailure::None);
}

TEST(PlatformNet, APeerThatClosedEndsTheStreamAndRefusesWrites) {
  Owned listening(ListenOnLoopback());
  const auto port = static_cast<std::uint16_t>(net::LocalPort(listening.handle));
  Owned client(OpenOrFail());
  ASSERT_EQ(net::Connect(client.handle, {net::LoopbackIp, port}), 0);
  ASSERT_TRUE(WaitReadable(listening.handle, 2000));
  const net::Accepted accepted = net::Accept(listening.handle);
  ASSERT_GE(accepted.handle, 0);
  net::Close(accepted.handle);

  ASSERT_TRUE(WaitReadable(client.handle, 2000));
  char buffer[16];
  EXPECT_EQ(net::Receive(client.handle, buffer, sizeof(buffer)).status, net::IoResult::Status::Closed);

  // The first write may still be taken; the peer's reset makes the next ones fail, without a signal
  // ending this process.
  net::IoResult sent;
  for (int i = 0; i < 50; ++i) {
    sent = net::Send(client.handle, "x", 1);
    if (sent.status == net::IoResult::Status::Failed) break;
    WaitReadable(client.handle, 20);
  }
  ASSERT_EQ(sent.status, net::IoResult::Status::Failed);
  EXPECT_TRUE(sent.error == EPIPE || sent.error == ECONNRESET) << net::SystemErrorText(sent.error);
}

TEST(PlatformNet, ShutdownWakesAReaderWithTheEndOfTheStream) {
  Owned listening(ListenOnLoopback());
  const auto port = static_cast<std::uint16_t>(net::LocalPort(listening.handle));
  Owned client(OpenOrFail());
  ASSERT_EQ(net::Connect(client.handle, {net::LoopbackIp, port}), 0);
  ASSERT_TRUE(WaitReadable(listening.handle, 2000));
  Owned server(net::Accept(listening.handle).handle);
  ASSERT_GE(server.handle, 0);
  net::Shutdown(client.handle);
  ASSERT_TRUE(WaitReadable(client.handle, 2000));
  char byte;
  EXPECT_EQ(net::Receive(client.handle, &byte, 1).status, net::IoResult::Status::Closed);
  ASSERT_TRUE(WaitReadable(server.handle, 2000));
  EXPECT_EQ(net::Receive(server.handle, &byte, 1).status, net::IoResult::Status::Closed);
}

}  // namespace
