// Listener and connecter talking over 127.0.0.1: connection, framing on real sockets, limits, timeouts,
// disconnects from either side and concurrent senders. Every wait is bounded.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/error_text.h"
#include "engine/net/tcp_connecter.h"
#include "engine/net/tcp_listener.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
constexpr auto Patience = 10s;  // upper bound of every wait; the happy paths take milliseconds

// Since 7 is odd, the bytes repeat only after 256 positions, so a lost, doubled or shifted byte
// makes a comparison fail. Pattern(3, 9) gives 9, 16, 23; the sum wraps at 256, and length 0 gives
// an empty message.
Bytes Pattern(std::size_t length, std::uint8_t seed) {
  Bytes b(length);
  for (std::size_t i = 0; i < length; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

// Builds the wire form by hand: a two-byte length, low byte first, then the payload. 300 bytes
// start with 0x2C 0x01. The payload must not exceed 65535 bytes, because the cast drops higher
// bits of the length.
Bytes Frame(const Bytes& payload) {
  Bytes f{static_cast<std::uint8_t>(payload.size() & 0xFF), static_cast<std::uint8_t>(payload.size() >> 8)};
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

// Records what happens, for waiting on from the test thread.
class Recorder {
 public:
  // Runs `pred` with the mutex held, so it may read the recorded fields directly but must not call
  // With, Wait or anything that records: the mutex is not recursive. The predicate is tested
  // before sleeping, so an event that came earlier is not missed. Returns false if it still fails
  // when the patience runs out.
  template <class Pred>
  bool Wait(Pred pred) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, Patience, pred);
  }
  // Reads recorded state while events may still be arriving. The plain `auto` return type copies
  // the result out, so nothing refers to guarded data after the lock is gone.
  template <class F>
  auto With(F f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return f();
  }

 protected:
  // Applies a change under the mutex and then wakes the waiters. The inner scope releases the lock
  // first, so a woken thread can take it at once.
  template <class F>
  void Record(F f) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      f();
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

struct Received {
  int slot;
  Bytes message;
};

class TestListener : public vyrNet::vyrTCPListener, public Recorder {
 public:
  // Stops the listener while the vectors, the hook and the Recorder still exist. In the base
  // destructor these would already be destroyed, and virtual calls would no longer reach the
  // overrides here.
  ~TestListener() override { Shutdown(); }
  void OnConnect(int slot) override {
    Record([&] { connects.push_back(slot); });
  }
  void OnDisconnect(int slot) override {
    Record([&] { disconnects.push_back(slot); });
  }
  void OnReceive(int slot, std::span<const std::uint8_t> message) override {
    // The hook runs before the message is recorded and outside the Recorder lock. A test that has
    // waited for N received messages therefore knows that the hook has finished for all N, and the
    // hook itself may send, disconnect or use With.
    if (onReceive) onReceive(slot, message);
    // The span is only a view, so the bytes are copied to outlive the callback.
    Record([&] { received.push_back({slot, Bytes(message.begin(), message.end())}); });
  }
  void OnError(int code) override {
    Record([&] { errors.push_back(code); });
  }

  // Read without the lock, so it has to be set before a client connects.
  std::function<void(int, std::span<const std::uint8_t>)> onReceive;
  // Changed under the Recorder mutex. While further events can still arrive, read these through
  // Wait or With.
  std::vector<int> connects, disconnects, errors;
  std::vector<Received> received;
};

class TestConnecter : public vyrNet::vyrTCPConnecter, public Recorder {
 public:
  // Ends the connection before the recorded fields are destroyed, for the same reason as the
  // listener's Shutdown above.
  ~TestConnecter() override { Disconnect(); }
  void OnConnect() override {
    Record([&] { ++connects; });
  }
  void OnDisconnect() override {
    Record([&] { ++disconnects; });
  }
  void OnReceive(std::span<const std::uint8_t> message) override {
    Record([&] { received.emplace_back(message.begin(), message.end()); });
    // The order is the reverse of the listener's: the message is recorded first, so a waiting test
    // may wake while the hook is still running. A test that depends on what the hook does needs
    // another event to wait for.
    if (onReceive) onReceive(message);
  }
  void OnError(int code) override {
    Record([&] { errors.push_back(code); });
  }

  std::function<void(std::span<const std::uint8_t>)> onReceive;
  int connects = 0, disconnects = 0;
  std::vector<int> errors;
  std::vector<Bytes> received;
};

// A bare socket, for writing byte streams the connecter would never produce.
class RawClient {
 public:
  // Connects in blocking mode and keeps the outcome for Connected() instead of failing, because a
  // constructor cannot return a result to the test.
  explicit RawClient(int port) {
    handle_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Without TCP_NODELAY the kernel may hold back small writes and merge them, which would defeat
    // the tests that send a message in pieces.
    const int yes = 1;
    ::setsockopt(handle_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(handle_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  }
  ~RawClient() { ::close(handle_); }
  bool Connected() const { return connected_; }
  // True only if the kernel took the whole buffer in one call. MSG_NOSIGNAL turns a write to a
  // closed connection into a failed return; otherwise SIGPIPE could end the whole test program.
  bool Write(const Bytes& bytes) {
    return ::send(handle_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // True when the other side closes the connection within the patience.
  bool ClosedByPeer() {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    std::uint8_t buffer[256];
    while (std::chrono::steady_clock::now() < deadline) {
      // Polls in slices of 50 ms so that the deadline is checked again even when the peer stays
      // silent.
      pollfd p{handle_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(handle_, buffer, sizeof(buffer), 0);
      // Zero is an orderly close and a negative result an error such as a reset; both count as
      // closed. Data that arrives first is read and thrown away.
      if (n <= 0) return true;
    }
    return false;
  }

 private:
  int handle_ = -1;
  bool connected_ = false;
};

class NetLoopback : public ::testing::Test {
 protected:
  // Starts `listener` on a free loopback port.
  int Start(TestListener& listener, int slots) {
    // Port 0 lets the system pick a free port, so tests do not compete for a fixed number; GetPort
    // then tells which one it was. These are EXPECT checks because gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    EXPECT_TRUE(listener.Listen(0, slots));
    const int port = listener.GetPort();
    EXPECT_GT(port, 0);
    return port;
  }
};

TEST_F(NetLoopback, ConnectsAndExchangesMessagesInBothDirections) {
  TestListener server;
  const int port = Start(server, 4);
  TestConnecter client;
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  // Read without waiting: OnConnect must have run by the time Connect returns true. The listener
  // accepts on its own time, so its side needs a Wait.
  EXPECT_EQ(client.connects, 1);
  EXPECT_TRUE(client.IsConnected());
  ASSERT_TRUE(server.Wait([&] { return server.connects.size() == 1; }));
  EXPECT_EQ(server.connects[0], 0);
  EXPECT_EQ(server.GetClientCount(), 1);
  const vyrNet::ClientSlot slot = server.GetSlot(0);
  EXPECT_EQ(slot.index, 0);
  EXPECT_EQ(slot.address, "127.0.0.1");
  EXPECT_GT(slot.port, 0);
  // The slot holds the client's own port, which the system assigned, and not the port the listener
  // is bound to.
  EXPECT_NE(slot.port, port);

  const Bytes hello = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(client.Send(hello.data(), 5), 7);  // payload and the two-byte length
  ASSERT_TRUE(server.Wait([&] { return server.received.size() == 1; }));
  EXPECT_EQ(server.received[0].slot, 0);
  EXPECT_EQ(server.received[0].message, hello);

  const Bytes reply = Pattern(100, 3);
  EXPECT_EQ(server.Send(0, reply.data(), 100), 102);
  ASSERT_TRUE(client.Wait([&] { return client.received.size() == 1; }));
  EXPECT_EQ(client.received[0], reply);

  const vyrNet::Statistics sent = client.GetStatistics();
  // Byte counters include the length prefix: 5 + 2 = 7 here and 100 + 2 = 102 for the reply. The
  // number of send calls only has a lower bound, so the test does not fix how the bytes are split.
  EXPECT_EQ(sent.bytesSent, 7u);
  EXPECT_GE(sent.sendCalls, 1u);
  EXPECT_EQ(sent.messagesReceived, 1u);
  EXPECT_EQ(sent.bytesReceived, 102u);
  const vyrNet::Statistics served = server.GetStatistics();
  EXPECT_EQ(served.messagesReceived, 1u);
  EXPECT_EQ(served.bytesReceived, 7u);
  EXPECT_EQ(served.bytesSent, 102u);
  EXPECT_TRUE(server.errors.empty());
  EXPECT_TRUE(client.errors.empty());
}

TEST_F(NetLoopback, ResolvesHostNamesAndEmptyMessagesArrive) {
  TestListener server;
  const int port = Start(server, 1);
  TestConnecter client;
  ASSERT_TRUE(client.Connect("localhost", port));
  // An empty message is a frame of just its two length bytes, and a null pointer is accepted with
  // length 0.
  EXPECT_EQ(client.Send(nullptr, 0), 2);
  ASSERT_TRUE(server.Wait([&] { return server.received.size() == 1; }));
  EXPECT_TRUE(server.received[0].message.empty());
}

TEST_F(NetLoopback, ListensOnTheLoopbackAddressByDefault) {
  TestListener server;
  Start(server, 1);
  sockaddr_in bound{};
  socklen_t size = sizeof(bound);
  ASSERT_EQ(::getsockname(server.GetSocket(), reinterpret_cast<sockaddr*>(&bound), &size), 0);
  EXPECT_EQ(ntohl(bound.sin_addr.s_addr), INADDR_LOOPBACK);
}

TEST_F(NetLoopback, ReassemblesAMessageSentOneByteAtATime) {
  TestListener server;
  const int port = Start(server, 1);
  RawClient raw(port);
  ASSERT_TRUE(raw.Connected());
  const Bytes message = Pattern(300, 9);
  // 302 separate writes, so the length itself arrives split as well. Its first byte alone, 0x2C,
  // must not be taken for a length of 44.
  for (const std::uint8_t byte : Frame(message)) {
    ASSERT_TRUE(raw.Write({byte}));
    std::this_thread::sleep_for(1ms);  // let each byte travel as its own segment
  }
  ASSERT_TRUE(server.Wait([&] { return server.received.size() == 1; }));
  EXPECT_EQ(server.received[0].message, message);
  EXPECT_TRUE(server.errors.empty());
}

TEST_F(NetLoopback, SeparatesTenMessagesArrivingInOneWrite) {
  TestListener server;
  const int port = Start(server, 1);
  RawClient raw(port);
  ASSERT_TRUE(raw.Connected());
  std::vector<Bytes> sent;
  Bytes stream;
  for (int i = 0; i < 10; ++i) {
    // Lengths run 0, 13, 26 up to 117, so the stream opens with an empty message and the reader
    // has to carry on behind it. With ten prefixes it comes to 585 + 20 = 605 bytes.
    sent.push_back(Pattern(static_cast<std::size_t>(i * 13), static_cast<std::uint8_t>(i)));
    const Bytes f = Frame(sent.back());
    stream.insert(stream.end(), f.begin(), f.end());
  }
  ASSERT_TRUE(raw.Write(stream));
  ASSERT_TRUE(server.Wait([&] { return server.received.size() == 10; }));
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(server.received[static_cast<std::size_t>(i)].message, sent[static_cast<std::size_t>(i)]) << i;
}

TEST_F(NetLoopback, CarriesTheLargestMessageBothWays) {
  TestListener server;
  const int port = Start(server, 1);
  TestConnecter client;
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  // 65535 is the largest value that two length bytes can hold; with the prefix that makes 65537
  // bytes on the wire.
  const Bytes big = Pattern(65535, 1);
  EXPECT_EQ(client.Send(big.data(), 65535), 65537);
  ASSERT_TRUE(server.Wait([&] { return server.received.size() == 1; }));
  EXPECT_EQ(server.received[0].message, big);
  EXPECT_EQ(server.Send(0, big.data(), 65535), 65537);
  ASSERT_TRUE(client.Wait([&] { return client.received.size() == 1; }));
  EXPECT_EQ(client.received[0], big);

  // One byte more cannot be framed: nothing is sent and the connection stays usable.
  const Bytes tooBig(65536, 0);
  EXPECT_EQ(client.Send(tooBig.data(), 65536), 0);
  EXPECT_EQ(server.Send(0, tooBig.data(), 65536), 0);
  EXPECT_EQ(client.Send(big.data(), 3), 5);
  ASSERT_TRUE(server.Wait([&] { return server.received.size() == 2; }));
  // A stray length or payload byte from the refused sends would have shifted the stream, and this
  // message would not arrive as 3 bytes.
  EXPECT_EQ(server.received[1].message.size(), 3u);
}

TEST_F(NetLoopback, AcceptsNoMoreClientsThanSlotsUntilOneLeaves) {
  TestListener server;
  const int port = Start(server, 2);
  TestConnecter a, b, c;
  ASSERT_TRUE(a.Connect("127.0.0.1", port));
  ASSERT_TRUE(b.Connect("127.0.0.1", port));
  ASSERT_TRUE(server.Wait([&] { return server.connects.size() == 2; }));
  // The third connection completes in the queue but gets no slot; its message waits with it.
  ASSERT_TRUE(c.Connect("127.0.0.1", port));
  const Bytes waiting = {'c'};
  EXPECT_EQ(c.Send(waiting.data(), 1), 3);
  // Something that must not happen cannot be waited for, so the listener gets a fixed time in
  // which a wrong accept or delivery would show.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(server.With([&] { return server.connects.size(); }), 2u);
  EXPECT_EQ(server.GetClientCount(), 2);
  EXPECT_TRUE(server.With([&] { return server.received.empty(); }));

  a.Disconnect();
  ASSERT_TRUE(server.Wait([&] { return server.connects.size() == 3; }));
  // The third client gets slot 0, the one `a` gave up, and what it sent while queued is delivered
  // after that.
  EXPECT_EQ(server.connects, (std::vector<int>{0, 1, 0}));
  ASSERT_TRUE(server.Wait([&] { return server.received.size() == 1; }));
  EXPECT_EQ(server.received[0].slot, 0);
  EXPECT_EQ(server.received[0].message, waiting);
  EXPECT_EQ(server.GetClientCount(), 2);
}

TEST_F(NetLoopback, ChoosesFreeSlotsByRotatingOnFromTheLastOneUsed) {
  TestListener server;
  const int port = Start(server, 3);
  TestConnecter a, b, c, d;
  ASSERT_TRUE(a.Connect("127.0.0.1", port));
  // Connect can return before the listener has accepted, so waiting after each one ties the
  // clients to slots in a known order.
  ASSERT_TRUE(server.Wait([&] { return server.connects.size() == 1; }));
  ASSERT_TRUE(b.Connect("127.0.0.1", port));
  ASSERT_TRUE(server.Wait([&] { return server.connects.size() == 2; }));
  // Slot 0 is released before `c` arrives, which leaves it a choice between slots 0 and 2.
  a.Disconnect();
  ASSERT_TRUE(server.Wait([&] { return server.disconnects.size() == 1; }));
  ASSERT_TRUE(c.Connect("127.0.0.1", port));
  ASSERT_TRUE(server.Wait([&] { return server.connects.size() == 3; }));
  ASSERT_TRUE(d.Connect("127.0.0.1", port));
  ASSERT_TRUE(server.Wait([&] { return server.connects.size() == 4; }));
  // Slot 1 was used last, so `c` gets 2 although 0 is free, and `d` wraps round to 0. Taking the
  // lowest free slot would give 0, 1, 0, 2.
  EXPECT_EQ(server.connects, (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(NetLoopback, DropsAPeerThatStallsMidMessage) {
  TestListener server;
  vyrNet::Limits limits;
  limits.stallTimeoutMs = 300;
  server.SetLimits(limits);
  const int port = Start(server, 2);
  RawClient raw(port);
  ASSERT_TRUE(raw.Connected());
  Bytes partial = Frame(Pattern(100, 1));
  partial.resize(12);  // the length and 10 of the 100 bytes
  ASSERT_TRUE(raw.Write(partial));
  ASSERT_TRUE(server.Wait([&] { return server.disconnects.size() == 1; }));
  // Checked right after the disconnect was seen, without another wait: the error has to be
  // reported before OnDisconnect. The same goes for the slot, which must already be free when the
  // client count is read below.
  EXPECT_EQ(server.errors, (std::vector<int>{vyrNet::ErrorTimedOut}));
  EXPECT_TRUE(server.received.empty());
  EXPECT_EQ(server.GetClientCount(), 0);
  EXPECT_TRUE(raw.ClosedByPeer());
}

TEST_F(NetLoopback, DropsAPeerThatTricklesAMessageSlowerThanTheTimeout) {
  TestListener server;
  vyrNet::Limits limits;
  limits.stallTimeoutMs = 400;
  server.SetLimits(limits);
  const int port = Start(server, 1);
  RawClient raw(port);
  ASSERT_TRUE(raw.Connected());
  // 52 bytes at one per 50 ms need about 2.6 s against a limit of 400 ms. The drop is due after
  // roughly eight bytes, provided that an arriving byte does not restart the clock.
  const Bytes frame = Frame(Pattern(50, 1));
  // Each byte arrives well within the timeout, but the message as a whole never does.
  std::size_t i = 0;
  while (i < frame.size() && server.With([&] { return server.disconnects.empty(); })) {
    // The result is ignored because the listener may close the connection between the check and
    // this write.
    raw.Write({frame[i++]});
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(server.Wait([&] { return server.disconnects.size() == 1; }));
  EXPECT_LT(i, frame.size());
  EXPECT_EQ(server.errors, (std::vector<int>{vyrNet::ErrorTimedOut}));
}

TEST_F(NetLoopback, KeepsAPeerWhoseMessagesKeepCompleting) {
  TestListener server;
  vyrNet::Limits limits;
  limits.stallTimeoutMs = 300;
  server.SetLimits(limits);
  const int port = Start(server, 1);
  RawClient raw(port);
  ASSERT_TRUE(raw.Connected());
  // Every write ends inside a message, but each message completes within the timeout.
  const Bytes frame = Frame(Pattern(20, 1));
  // Twelve frames of 22 bytes make 264 bytes, sent 15 at a time in 18 writes over about a second.
  // No multiple of 15 below 264 is also one of 22, so unfinished data is pending until the last
  // write. A message spans at most three writes, about 120 ms, so only a clock that starts afresh
  // with each message keeps this peer.
  Bytes stream;
  for (int i = 0; i < 12; ++i) stream.insert(stream.end(), frame.begin(), frame.end());
  for (std::size_t pos = 0; pos < stream.size(); pos += 15) {
    raw.Write(Bytes(stream.begin() + static_cast<long>(pos),
                    stream.begin() + static_cast<long>(std::min(pos + 15, stream.size()))));
    std::this_thread::sleep_for(60ms);
  }
  ASSERT_TRUE(server.Wait([&] { return server.received.size() == 12; }));
  EXPECT_TRUE(server.With([&] { return server.disconnects.empty() && server.errors.empty(); }));
}

TEST_F(NetLoopback, DropsAPeerAnnouncingMoreThanTheMessageLimit) {
  TestListener server;
  vyrNet::Limits limits;
  limits.maxMessageSize = 1000;
  server.SetLimits(limits);
  const int port = Start(server, 1);
  RawClient raw(port);
  ASSERT_TRUE(raw.Connected());
  // Exactly the limit still passes; only a larger message is refused.
  ASSERT_TRUE(raw.Write(Frame(Pattern(1000, 1))));
  ASSERT_TRUE(server.Wait([&] { return server.received.size() == 1; }));
  // 0xE9 + 0x03 * 256 = 233 + 768 = 1001. No payload follows, so the listener has to decide from
  // the length alone.
  ASSERT_TRUE(raw.Write({0xE9, 0x03}));  // announces 1001 bytes
  ASSERT_TRUE(server.Wait([&] { return server.disconnects.size() == 1; }));
  EXPECT_EQ(server.errors, (std::vector<int>{vyrNet::ErrorMessageTooLong}));
  EXPECT_STREQ(vyrNet::ErrorText(server.errors[0]), "vyrNet: Message too long. ");
  EXPECT_TRUE(raw.ClosedByPeer());
}

TEST_F(NetLoopback, DeliversAFloodInOrderWithoutLosingAMessage) {
  TestListener server;
  const int port = Start(server, 1);
  std::atomic<int> next{0};
  std::atomic<bool> inOrder{true};
  // The number of each message is spread over its first and last byte: 300 is sent as 44 and 1.
  // That tells all 2000 apart and also checks both ends of the payload. The counters are atomic
  // because this runs on the listener's thread while the test thread reads the result.
  server.onReceive = [&](int, std::span<const std::uint8_t> m) {
    const int expected = next++;
    if (m.size() != 4096 || m[0] != static_cast<std::uint8_t>(expected) ||
        m[4095] != static_cast<std::uint8_t>(expected >> 8)) {
      inOrder = false;
    }
  };
  TestConnecter client;
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  constexpr int Count = 2000;
  Bytes message(4096, 0);
  for (int i = 0; i < Count; ++i) {
    message[0] = static_cast<std::uint8_t>(i);
    message[4095] = static_cast<std::uint8_t>(i >> 8);
    ASSERT_EQ(client.Send(message.data(), 4096), 4098);
  }
  ASSERT_TRUE(server.Wait([&] { return server.received.size() == Count; }));
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(server.GetStatistics().bytesReceived, static_cast<std::uint64_t>(Count) * 4098);
}

TEST_F(NetLoopback, ReportsDisconnectsOnBothSides) {
  TestListener server;
  const int port = Start(server, 2);
  TestConnecter leaving, dropped;
  ASSERT_TRUE(leaving.Connect("127.0.0.1", port));
  // Waiting here gives `leaving` slot 0 and `dropped` slot 1, which the slot numbers below rely
  // on.
  ASSERT_TRUE(server.Wait([&] { return server.connects.size() == 1; }));
  ASSERT_TRUE(dropped.Connect("127.0.0.1", port));
  ASSERT_TRUE(server.Wait([&] { return server.connects.size() == 2; }));

  // The client leaves: the listener hears of it and frees the slot.
  leaving.Disconnect();
  EXPECT_FALSE(leaving.IsConnected());
  EXPECT_EQ(leaving.disconnects, 0);  // its own Disconnect is not reported to itself
  ASSERT_TRUE(server.Wait([&] { return server.disconnects.size() == 1; }));
  EXPECT_EQ(server.disconnects[0], 0);
  // A free slot reports index -1.
  EXPECT_EQ(server.GetSlot(0).index, -1);
  EXPECT_EQ(server.GetSlot(0).address, "");
  EXPECT_EQ(server.GetClientCount(), 1);
  EXPECT_EQ(leaving.Send("x", 1), 0);

  // The listener drops a client: the client hears of it.
  server.Disconnect(1);
  ASSERT_TRUE(dropped.Wait([&] { return dropped.disconnects == 1; }));
  EXPECT_FALSE(dropped.IsConnected());
  EXPECT_EQ(server.GetClientCount(), 0);
  EXPECT_EQ(server.Send(1, "x", 1), 0);
  // Leaves time for a wrongly reported disconnect to show up; the count has to stay at the one
  // caused by `leaving`.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(server.With([&] { return server.disconnects.size(); }), 1u);  // none for its own Disconnect
  EXPECT_TRUE(server.With([&] { return server.errors.empty(); }));
}

TEST_F(NetLoopback, ClientsHearOfTheListenerShuttingDown) {
  // Declared outside the block so that it outlives the listener, whose destructor shuts down at
  // the closing brace.
  TestConnecter client;
  {
    TestListener server;
    const int port = Start(server, 1);
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(server.Wait([&] { return server.connects.size() == 1; }));
  }
  ASSERT_TRUE(client.Wait([&] { return client.disconnects == 1; }));
  EXPECT_FALSE(client.IsConnected());
}

TEST_F(NetLoopback, ReconnectsAfterADisconnect) {
  TestListener server;
  const int port = Start(server, 1);
  TestConnecter client;
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  client.Disconnect();
  // The listener has a single slot, so the test waits for its release before connecting again.
  ASSERT_TRUE(server.Wait([&] { return server.disconnects.size() == 1; }));
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  EXPECT_EQ(client.Send("ab", 2), 4);
  ASSERT_TRUE(server.Wait([&] { return server.received.size() == 1; }));
  EXPECT_EQ(server.connects.size(), 2u);
}

TEST_F(NetLoopback, SendAllReachesEveryClient) {
  TestListener server;
  const int port = Start(server, 3);
  TestConnecter clients[3];
  for (auto& c : clients) ASSERT_TRUE(c.Connect("127.0.0.1", port));
  // A client still waiting in the queue has no slot to send to, so all three must be accepted
  // before SendAll.
  ASSERT_TRUE(server.Wait([&] { return server.connects.size() == 3; }));
  const Bytes news = Pattern(10, 4);
  // The result is the total over all clients: 3 * (10 + 2) = 36.
  EXPECT_EQ(server.SendAll(news.data(), 10), 36);
  for (auto& c : clients) {
    ASSERT_TRUE(c.Wait([&] { return c.received.size() == 1; }));
    EXPECT_EQ(c.received[0], news);
  }
}

TEST_F(NetLoopback, FramesFromConcurrentSendersNeverInterleave) {
  TestListener server;
  const int port = Start(server, 1);
  std::atomic<int> mixed{0};
  TestConnecter client;
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  ASSERT_TRUE(server.Wait([&] { return server.connects.size() == 1; }));
  constexpr int Threads = 4, PerThread = 300;
  std::vector<std::thread> senders;
  for (int t = 0; t < Threads; ++t) {
    senders.emplace_back([&, t] {
      // Each thread has its own fill byte and its own size: byte 1 with 1000, 2 with 1500, 3 with
      // 2000 and 4 with 2500.
      const Bytes m(1000 + static_cast<std::size_t>(t) * 500, static_cast<std::uint8_t>(t + 1));
      for (int i = 0; i < PerThread; ++i) server.Send(0, m.data(), static_cast<int>(m.size()));
    });
  }
  for (auto& s : senders) s.join();
  ASSERT_TRUE(client.Wait([&] { return client.received.size() == Threads * PerThread; }));
  for (const Bytes& m : client.received) {
    const std::uint8_t t = m[0];
    // The first byte tells which size to expect; 3 means 1000 + 2 * 500 = 2000. A frame mixed with
    // another one shows a wrong size or a foreign byte. If the framing were lost altogether, the
    // count of 1200 above would not be reached.
    if (m.size() != 1000 + (t - 1u) * 500u ||
        std::count(m.begin(), m.end(), t) != static_cast<long>(m.size())) {
      ++mixed;
    }
  }
  EXPECT_EQ(mixed, 0);
}

TEST_F(NetLoopback, SurvivesDisconnectsRacingSendsFromOtherThreads) {
  TestListener server;
  const int port = Start(server, 4);
  std::vector<std::unique_ptr<TestConnecter>> clients;
  for (int i = 0; i < 4; ++i) {
    clients.push_back(std::make_unique<TestConnecter>());
    ASSERT_TRUE(clients.back()->Connect("127.0.0.1", port));
  }
  ASSERT_TRUE(server.Wait([&] { return server.connects.size() == 4; }));
  std::atomic<bool> done{false};
  std::thread sender([&] {
    const Bytes m(512, 1);
    while (!done) server.SendAll(m.data(), 512);
  });
  for (int slot = 0; slot < 4; ++slot) {
    // The pause lets broadcasts run between disconnects, so slots close while the other thread is
    // sending to them.
    std::this_thread::sleep_for(20ms);
    server.Disconnect(slot);
  }
  done = true;
  // The thread uses `server` and `done` by reference and has to end before they go out of scope;
  // destroying a thread that was not joined would terminate the program.
  sender.join();
  EXPECT_EQ(server.GetClientCount(), 0);
  for (auto& c : clients) ASSERT_TRUE(c->Wait([&] { return c->disconnects == 1; }));
}

TEST_F(NetLoopback, CallbacksMaySendAndDisconnect) {
  TestListener server;
  const int port = Start(server, 1);
  const Bytes bye = {'b', 'y', 'e'};
  server.onReceive = [&](int slot, std::span<const std::uint8_t> m) {
    server.Send(slot, m.data(), static_cast<int>(m.size()));  // echo from the worker thread
    // Disconnect directly follows Send, so the echo must still reach the client before the
    // connection ends. The check of the last received message below depends on it.
    if (Bytes(m.begin(), m.end()) == bye) server.Disconnect(slot);
  };
  TestConnecter client;
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  EXPECT_EQ(client.Send("a", 1), 3);
  ASSERT_TRUE(client.Wait([&] { return client.received.size() == 1; }));
  EXPECT_EQ(client.Send(bye.data(), 3), 5);
  ASSERT_TRUE(client.Wait([&] { return client.disconnects == 1; }));
  EXPECT_EQ(client.received.back(), bye);
  EXPECT_EQ(server.GetClientCount(), 0);

  // A connecter may end its own connection from its receive callback.
  TestConnecter quitter;
  quitter.onReceive = [&](std::span<const std::uint8_t>) { quitter.Disconnect(); };
  ASSERT_TRUE(quitter.Connect("127.0.0.1", port));
  EXPECT_EQ(quitter.Send("x", 1), 3);
  ASSERT_TRUE(quitter.Wait([&] { return quitter.received.size() == 1; }));
  // The one disconnect counted here comes from `quitter`; the listener's own Disconnect of the
  // first client is not reported. Waiting for it also makes sure that the hook got as far as
  // closing the connection.
  ASSERT_TRUE(server.Wait([&] { return server.disconnects.size() == 1; }));
  EXPECT_FALSE(quitter.IsConnected());
  EXPECT_EQ(quitter.disconnects, 0);
}

TEST_F(NetLoopback, ReportsListenAndConnectFailures) {
  TestListener server;
  EXPECT_FALSE(server.Listen(0, 0));
  EXPECT_EQ(server.errors, (std::vector<int>{vyrNet::ErrorInvalidArgument}));

  // Starts the same listener whose Listen has just failed, so a refused call must leave it usable.
  const int port = Start(server, 1);
  TestListener second;
  EXPECT_FALSE(second.Listen(port, 1));
  // Failures are reported in Winsock numbering although these are POSIX sockets, so the value is
  // compared with 10048 and not with EADDRINUSE.
  EXPECT_EQ(second.errors, (std::vector<int>{10048}));  // address already in use

  TestConnecter client;
  server.Shutdown();  // the port is free again, nothing listens there
  EXPECT_FALSE(client.Connect("127.0.0.1", port));
  EXPECT_EQ(client.errors, (std::vector<int>{10061}));  // connection refused
  EXPECT_FALSE(client.IsConnected());
  EXPECT_EQ(client.Send("x", 1), 0);

  TestConnecter nameless;
  EXPECT_FALSE(nameless.Connect("", port));
  ASSERT_EQ(nameless.errors.size(), 1u);
  EXPECT_EQ(nameless.errors[0], 11001);  // host not found

  // The listener can start again after a shutdown.
  EXPECT_TRUE(server.Listen(0, 1));
  // The port is asked for again because listening on 0 may pick a different one. The client is the
  // one whose earlier attempt was refused.
  EXPECT_TRUE(client.Connect("127.0.0.1", server.GetPort()));
}

}  // namespace
