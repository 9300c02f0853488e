/*
 * Keeps one list of distinct callbacks and runs them in the order they were added whenever a frame
 * ends.
 */
#include "platform/web/frame_end.h"

#include <algorithm>
#include <vector>

namespace platform::web {

namespace {
std::vector<FrameEndWork>& Work() {
  static std::vector<FrameEndWork> work;
  return work;
}
}  // namespace

void RunAtFrameEnd(FrameEndWork work) {
  auto& all = Work();
  if (work && std::find(all.begin(), all.end(), work) == all.end()) all.push_back(work);
}

void FrameEnded() {
  // The loop walks a copy, so work that registers more work cannot invalidate it; the addition
  // first runs at the next frame's end.
  for (FrameEndWork work : std::vector<FrameEndWork>(Work())) work();
}

}  // namespace platform::web
