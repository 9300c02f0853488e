// The per-frame cost of reading the devices and dispatching bindings: a frame with N key bindings and
// a handful of mouse records, fed by synthetic input events.
#include <benchmark/benchmark.h>

#include "engine/input/input.h"
#include "platform/input/scripted_events.h"
#include "platform/system/process.h"

namespace {

const bool offscreenVideo = (platform::SetEnvironmentDefault("SDL_VIDEODRIVER", "offscreen"), true);

// The position of the A key as bindings count it.
constexpr int KeyA = 30;

void BM_PollDevices(benchmark::State& state) {
  vyrDInput input;
  if (Failed(input.Initialize(nullptr, 1280, 1024))) {
    state.SkipWithError("no input system");
    return;
  }
  std::uint32_t now = 0;
  std::int64_t actions = 0;
  input.SetClock([&] { return now; });
  input.SetActionHandler([&](int, int) { ++actions; });
  const int bindings = static_cast<int>(state.range(0));
  for (int i = 0; i < bindings; ++i) input.Bind(1 + i % 220, i, static_cast<std::uint32_t>(i % 3) * 50);
  input.Bind(256, 1000, 0);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 4; ++i) platform::input::PostMouseMotion(0, 3, -2);
    platform::input::PostKey(0, KeyA, (now / 16) % 2 != 0);
    platform::input::DiscardQueuedEvents();  // the devices saw them as they were queued
    now += 16;
    state.ResumeTiming();
    benchmark::DoNotOptimize(input.PollDevices());
  }
  state.counters["actions/frame"] = benchmark::Counter(static_cast<double>(actions) / state.iterations());
}
BENCHMARK(BM_PollDevices)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
