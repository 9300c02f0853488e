// What the frame's services cost: log records (each flushed), settings reads and writes (each a whole
// file), the clock, the random generator, and one frame of the loading screen on the GL device.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/ini.h"
#include "engine/core/log.h"
#include "engine/core/perf_count.h"
#include "engine/core/random.h"
#include "engine/frame/vyr.h"
#include "platform/system/process.h"

namespace {

// Creating a folder that already exists is no error, so each call in one process returns the same
// folder and the benchmarks can share it.
std::filesystem::path BenchDir() {
  const auto dir =
      std::filesystem::temp_directory_path() / ("vyr_frame_bench_" + std::to_string(platform::ProcessId()));
  std::filesystem::create_directories(dir);
  return dir;
}

const char* const TypicalSettings =
    "[VYR]\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=1\nResolution=12\nHasPure=0\nUseAA=0\n"
    "ShowFPS=0\nVSync=0\nFilter=2\nHWSound=0\nChannels=32\nMusic=1\nSound=1\nGUI=5.000000\nIsSetup=1\n"
    "Setup=vyrConfig\nEXE=Korvathel\n\n[Korvathel]\nACTION0=57\nACTION1=29\nACTION2=56\nACTION3=203\n"
    "ACTION4=205\nACTION5=200\nACTION6=208\nACTION7=256\nACTION8=257\nACTION9=1\nFog=1\nCheats=0\n";

// The log is opened and its group begun before the loop, and closed after it, so only the single
// record is timed.
void BM_LogItem(benchmark::State& state) {
  const std::string path = (BenchDir() / "output.html").string();
  vyrLog log;
  log.SetFile(path.c_str());
  log.Open("Bench", true);
  log.BeginGroup("Group");
  for (auto _ : state) log.Item("Created primary sound buffer.");
  log.Close(1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogItem);

void BM_LogValueReal(benchmark::State& state) {
  const std::string path = (BenchDir() / "output.html").string();
  vyrLog log;
  log.SetFile(path.c_str());
  log.Open("Bench", false);
  double v = 0.75;
  // The value grows before each call (1.75, 2.75 and so on), so no two neighbouring records format
  // the same number.
  for (auto _ : state) log.ValueReal("Transparency: ", v += 1.0);
  log.Close(1);
}
BENCHMARK(BM_LogValueReal);

void BM_IniReadInt(benchmark::State& state) {
  const std::string path = (BenchDir() / "vyr.cfg").string();
  std::ofstream(path) << TypicalSettings;
  vyrINI ini;
  ini.SetFile(path.c_str());
  // Cheats is the last key of the last section, so all the other settings stand before it in the
  // file.
  for (auto _ : state) benchmark::DoNotOptimize(ini.ReadInt("Korvathel", "Cheats", 0));
}
BENCHMARK(BM_IniReadInt);

void BM_IniWriteInt(benchmark::State& state) {
  const std::string path = (BenchDir() / "vyr.cfg").string();
  std::ofstream(path) << TypicalSettings;
  vyrINI ini;
  ini.SetFile(path.c_str());
  int value = 0;
  // The increment comes before the mask, so the values run 1, 0, 1, 0. The file starts with
  // IsSetup=1, so each write after the first changes the stored value.
  for (auto _ : state) ini.WriteInt("VYR", "IsSetup", ++value & 1);
}
BENCHMARK(BM_IniWriteInt);

void BM_PerfCountTick(benchmark::State& state) {
  vyrPCount timer;
  for (auto _ : state) {
    timer.Tick();
    // Using the frame time keeps the compiler from dropping the read as unused.
    benchmark::DoNotOptimize(timer.GetFrameTime());
  }
}
BENCHMARK(BM_PerfCountTick);

void BM_MT19937(benchmark::State& state) {
  // The generator is built once, outside the loop, so seeding is not timed, and the fixed seed
  // gives the same sequence in every run.
  MT19937 generator(5489u);
  for (auto _ : state) benchmark::DoNotOptimize(generator.Next());
}
BENCHMARK(BM_MT19937);

// One whole frame with no scene (the loading screen), on the GL device off-screen.
void BM_LoadingScreenFrame(benchmark::State& state) {
  const auto dir = BenchDir();
  // The working directory belongs to the whole process, so it is remembered here and put back at
  // the end, for a failed start as well.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  // The name is relative, so the file lands in the benchmark's folder only because the working
  // directory was changed first.
  std::ofstream("vyr.cfg") << "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\n";
  {
    // The inner block destroys the application while its own folder is still the working
    // directory; the old one comes back after that.
    VYR app;
    InitRecord record;
    record.caption = "Frame Bench " + std::to_string(platform::ProcessId());
    record.sound = false;
    if (Failed(app.Initialize(record))) {
      state.SkipWithError("no device");
    } else {
      // The progress is set once, so the timed frames all show the same state of the loading
      // screen.
      app.SetLoadingProgress(50);
      for (auto _ : state) {
        if (Failed(app.RenderFrame())) state.SkipWithError("frame failed");
      }
    }
  }
  std::filesystem::current_path(previous);
}
BENCHMARK(BM_LoadingScreenFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
