// Messages and bytes per second through the vyrNet layer: the frame decoder alone, and a connecter
// sending to a listener over loopback, for 64-byte and 4 KiB messages.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

#include "engine/net/frame_decoder.h"
#include "engine/net/tcp_connecter.h"
#include "engine/net/tcp_listener.h"

namespace {

// Counts what arrives. The counters are atomic because the benchmark's thread polls them while
// messages are still being received.
class CountingListener : public vyrNet::vyrTCPListener {
 public:
  // Shutdown is called here, while the counters and the OnReceive override still exist; both are
  // gone by the time the base destructor runs.
  ~CountingListener() override { Shutdown(); }
  void OnReceive(int, std::span<const std::uint8_t> message) override {
    // Bytes are added before the message is counted, so whoever sees the message counted finds its
    // bytes included.
    bytes += message.size();
    ++messages;
  }
  std::atomic<std::uint64_t> messages{0};
  std::atomic<std::uint64_t> bytes{0};
};

void BM_FrameDecoder(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> stream;
  for (int i = 0; i < 256; ++i) {
    // A frame is a two-byte length, low byte first, then the body: 4096 is sent as 0x00, 0x10. A
    // body can therefore be at most 65535 bytes long.
    stream.push_back(static_cast<std::uint8_t>(size & 0xFF));
    stream.push_back(static_cast<std::uint8_t>(size >> 8));
    stream.insert(stream.end(), size, static_cast<std::uint8_t>(i));
  }
  // One decoder serves all iterations. Reads cut frames in the middle (1500 is no multiple of the
  // 66 bytes of a small frame), so it has to carry a part over to the next Feed, but the stream
  // ends on a whole frame and the next iteration starts on a new one.
  vyrNet::FrameDecoder decoder;
  std::uint64_t seen = 0;
  for (auto _ : state) {
    // Reads of 1500 bytes, as a network would cut them.
    for (std::size_t pos = 0; pos < stream.size(); pos += 1500) {
      const std::size_t n = std::min<std::size_t>(1500, stream.size() - pos);
      decoder.Feed(std::span<const std::uint8_t>(stream.data() + pos, n),
                   [&](std::span<const std::uint8_t> m) { seen += m.size(); });
    }
  }
  benchmark::DoNotOptimize(seen);
  state.SetItemsProcessed(state.iterations() * 256);
  // Counts message bodies alone, without the length prefixes.
  state.SetBytesProcessed(state.iterations() * 256 * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_FrameDecoder)->Arg(64)->Arg(4096);

// One iteration: a batch of messages from the connecter, timed until the listener has them all.
void BM_LoopbackSend(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  constexpr int Batch = 1000;
  CountingListener server;
  // Port 0 lets the system pick a free port, which GetPort then gives to the client.
  if (!server.Listen(0, 1)) {
    state.SkipWithError("listen failed");
    return;
  }
  vyrNet::vyrTCPConnecter client;
  if (!client.Connect("127.0.0.1", server.GetPort())) {
    state.SkipWithError("connect failed");
    return;
  }
  const std::vector<std::uint8_t> message(static_cast<std::size_t>(size), 0x5A);
  std::uint64_t expected = 0;
  for (auto _ : state) {
    for (int i = 0; i < Batch; ++i) client.Send(message.data(), size);
    // The listener's count is not reset between iterations, so the target grows with it: 1000,
    // then 2000, and so on.
    expected += Batch;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server.messages < expected && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    // The wait ends either on the full count or on the 30-second deadline; this test tells the two
    // apart.
    if (server.messages < expected) {
      state.SkipWithError("messages lost");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * Batch);
  state.SetBytesProcessed(state.iterations() * Batch * static_cast<std::int64_t>(size));
  client.Disconnect();
}
// Part of the work is done outside the benchmark's own thread, so the rates are based on elapsed
// time, not on that thread's CPU time.
BENCHMARK(BM_LoopbackSend)->Arg(64)->Arg(4096)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
