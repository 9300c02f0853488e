// The per-frame cost of reading the devices and dispatching bindings: a frame with N key bindings and
// a handful of mouse records, fed by synthetic SDL events.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "engine/input/input.h"

namespace {

const bool offscreenVideo = (::setenv("SDL_VIDEODRIVER", "offscreen", 0), true);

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
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 3;
    e.motion.yrel = -2;
    for (int i = 0; i < 4; ++i) SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = (now / 16) % 2 ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    SDL_PushEvent(&e);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the devices saw them as they were queued
    now += 16;
    state.ResumeTiming();
    benchmark::DoNotOptimize(input.PollDevices());
  }
  state.counters["actions/frame"] = benchmark::Counter(static_cast<double>(actions) / state.iterations());
}
BENCHMARK(BM_PollDevices)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
