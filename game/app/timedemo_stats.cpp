// Frame-time statistics.
#include "game/app/timedemo_stats.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "engine/core/files.h"
#include "engine/core/resource_usage.h"

// Reduces the timed demo's lists to a printed summary and a table of frames. ComputeFrameStats
// sorts its own copy of a list, so the result keeps its frame order for the first-frame line and
// the trace. PrintTimedemo applies it to the whole frames, the processor time and the scene work
// in turn.
FrameStats ComputeFrameStats(std::vector<double> ms) {
  FrameStats s;
  s.count = ms.size();
  if (ms.empty()) return s;
  std::sort(ms.begin(), ms.end());
  s.mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  const std::size_t n = ms.size();
  // An even count has no middle entry, so 10, 20, 30 and 40 give the mean of 20 and 30, which is
  // 25.
  s.median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) * 0.5;
  // Nearest-rank percentile.
  const std::size_t rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
  // For 150 frames the rank is 148.5 rounded up to 149, which is index 148. The bounds keep the
  // rank within 1 to n.
  s.p99 = ms[std::min(n, std::max<std::size_t>(rank, 1)) - 1];
  s.max = ms.back();
  // Taken from the mean, so 16 ms gives 62.5; a mean of 0 gives 0 instead of a division by zero.
  s.fps = s.mean > 0 ? 1000.0 / s.mean : 0;
  return s;
}

void PrintTimedemo(const TimedemoResult& r, float width, float height, std::FILE* out) {
  const FrameStats f = ComputeFrameStats(r.frameMs);
  std::fprintf(out, "timedemo %gx%g frames=%zu\n", width, height, f.count);
  if (!r.mission.empty()) std::fprintf(out, "mission: %s\n", r.mission.c_str());
  // The first frame of flight stands apart: it is where anything not made ready by the loader shows.
  if (!r.frameMs.empty()) std::fprintf(out, "first frame ms: %.2f\n", r.frameMs.front());
  std::fprintf(out, "frame ms: mean %.2f median %.2f p99 %.2f max %.2f fps %.1f\n", f.mean, f.median, f.p99,
               f.max, f.fps);
  const auto line = [out](const char* what, const FrameStats& s) {
    std::fprintf(out, "%s ms: mean %.3f median %.3f p99 %.3f max %.3f\n", what, s.mean, s.median, s.p99,
                 s.max);
  };
  line("main thread cpu", ComputeFrameStats(r.cpuMs));
  line("scene work", ComputeFrameStats(r.sceneMs));
  std::fprintf(out, "programs built in flight: %zu\n", r.programsBuiltInFlight);
  std::fprintf(out, "peak memory: %ld KiB\n", PeakMemoryKiB());
}

bool WriteTimedemoTrace(const TimedemoResult& r, const std::string& path) {
  std::string text = "frame\tframe_ms\tcpu_ms\tscene_ms\tdrawn\n";
  char line[128];
  // Rows follow the whole frames. The last scene frame has no following start to end its whole
  // frame, so it gets no row.
  for (std::size_t i = 0; i < r.frameMs.size(); ++i) {
    // A column shorter than frameMs is filled with 0 and the row is kept.
    const double cpu = i < r.cpuMs.size() ? r.cpuMs[i] : 0.0;
    const double scene = i < r.sceneMs.size() ? r.sceneMs[i] : 0.0;
    const int drawn = i < r.drawn.size() ? r.drawn[i] : 0;
    std::snprintf(line, sizeof line, "%zu\t%.3f\t%.3f\t%.3f\t%d\n", i, r.frameMs[i], cpu, scene, drawn);
    text += line;
  }
  return ReplaceFileAtomically(path, std::string_view(text));
}
