// What a play costs (a new buffer and a copy of the samples each time), how loads of known names are
// answered, and how fast sound files are parsed. Runs on OpenAL Soft's null output.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/sound.h"
#include "engine/audio/sound_file.h"
#include "platform/system/process.h"

namespace {

// The comma expression makes the call and leaves true, so the output is chosen during static
// initialisation, before main runs a benchmark that opens a device.
const bool nullOutputChosen = (platform::SetEnvironmentDefault("ALSOFT_DRIVERS", "null"), true);

// Builds a mono 16-bit PCM file in memory: a 44-byte header, then two bytes per frame. Wave(0.01)
// gives 441 frames, so 882 sample bytes and 926 bytes in all.
std::vector<std::uint8_t> Wave(double seconds) {
  const std::uint32_t rate = 44100;
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  std::vector<std::uint8_t> b(44 + frames * 2);
  // Both helpers write the low byte first, as RIFF files need, whatever the byte order of the
  // machine.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto put16 = [&](std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  std::copy_n("RIFF", 4, b.begin());
  // The RIFF size leaves out the first 8 bytes, so it is the remaining 36 header bytes plus the
  // samples.
  put32(4, 36 + frames * 2);
  std::copy_n("WAVEfmt ", 8, b.begin() + 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, 1);
  put32(24, rate);
  put32(28, rate * 2);
  put16(32, 2);
  put16(34, 16);
  std::copy_n("data", 4, b.begin() + 36);
  put32(40, frames * 2);
  for (std::uint32_t i = 0; i < frames; ++i)
    put16(44 + 2 * i, static_cast<std::uint16_t>(8000 * std::sin(i * 0.06)));
  return b;
}

// The process id keeps two runs at the same time off each other's files. The stream is a temporary
// that closes at the end of its statement, so the file is complete before the path is returned.
std::string WriteTemp(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("vyr_bench_" + std::to_string(platform::ProcessId()) + "_" + name);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

// One play of a sound of the given length in seconds (argument in milliseconds).
void BM_PlaySound(benchmark::State& state) {
  const std::string path = WriteTemp("play.sfx", Wave(state.range(0) / 1000.0));
  vyrDSound sound;
  if (Failed(sound.Initialize(nullptr, 64, false, false))) {
    state.SkipWithError("no audio device");
    return;
  }
  // The file is read here, outside the timed loop; the plays find the samples already in memory.
  const int s = sound.LoadSound(path, true, 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sound.PlaySound(s, false));
    if (sound.ChannelCount() >= 32) {
      state.PauseTiming();
      // Stopping only silences the channels. Update removes at most one stopped channel per call,
      // so it is repeated until the list is empty.
      for (int c = 0; c < sound.ChannelCount(); ++c) sound.StopChannel(c);
      while (sound.ChannelCount() > 0) sound.Update();
      state.ResumeTiming();
    }
  }
  // One millisecond is 44.1 frames of 2 bytes, or 441 / 5 bytes: 50 ms gives 4,410 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (state.range(0) * 441 / 5));
  sound.Release();
  std::filesystem::remove(path);
}
BENCHMARK(BM_PlaySound)->Arg(50)->Arg(500)->Arg(2000);

// A repeated load answered from a table of 64 sounds by case-insensitive comparison.
void BM_LoadKnownSound(benchmark::State& state) {
  // LoadSound needs no open device, so Initialize is left out.
  const auto bytes = Wave(0.01);
  vyrDSound sound;
  std::vector<std::string> paths;
  for (int i = 0; i < 64; ++i) paths.push_back(WriteTemp("known" + std::to_string(i) + ".sfx", bytes));
  for (const auto& p : paths) sound.LoadSound(p, false, 0);
  // The last of the 64 names makes the search pass the other 63 first, and its upper-case spelling
  // can match only when case is ignored.
  std::string last = paths.back();
  for (char& c : last) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (auto _ : state) benchmark::DoNotOptimize(sound.LoadSound(last, false, 0));
  for (const auto& p : paths) std::filesystem::remove(p);
}
BENCHMARK(BM_LoadKnownSound);

void BM_ParseSoundFile(benchmark::State& state) {
  const auto bytes = Wave(state.range(0) / 1000.0);
  for (auto _ : state) benchmark::DoNotOptimize(ParseSoundFile(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseSoundFile)->Arg(100)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
