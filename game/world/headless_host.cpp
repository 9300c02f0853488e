// The headless world host.
#include "game/world/headless_host.h"

// Runs the world on a clock that moves when Advance is called and on generators fixed by the seed,
// so the same calls give the same run. LoadSound and PlaySound append to public lists and return
// the new entry's index.
HeadlessHost::HeadlessHost(std::uint32_t seed, double frameMilliseconds)
    : frameMilliseconds_(frameMilliseconds), generator_(seed), integers_(seed) {}

void HeadlessHost::Advance() {
  clock_ += frameMilliseconds_ * timeScale_;
}

float HeadlessHost::FrameTime() const {
  const double t = frameMilliseconds_ * timeScale_ / 1000.0;
  // At time scale 0 the clock stands still, yet callers still get a tiny positive step instead of
  // zero.
  return t == 0 ? 0.0001f : static_cast<float>(t);
}

float HeadlessHost::RandomBetween(float a, float b) {
  const double r = static_cast<double>(generator_()) * (1.0 / 4294967295.0);
  return static_cast<float>(a + r * (b - a));
}

// The same shape as the engine's helper over the C library generator: at most 32768 values.
int HeadlessHost::RandomInt(int a, int b) {
  const int r = static_cast<int>(integers_() % 32768);
  // Both ends can come out: for 1 to 6, r = 7 gives 1 + 7 % 6 = 2. b must not be a - 1, which
  // would divide by zero.
  return a + r % (b - a + 1);
}

int HeadlessHost::LoadSound(const char* path, bool, int) {
  sounds.emplace_back(path);
  soundPositions.emplace_back();
  return static_cast<int>(sounds.size()) - 1;
}

void HeadlessHost::SetSoundPosition(int sound, const Vec3& position) {
  if (sound >= 0 && sound < static_cast<int>(soundPositions.size())) soundPositions[sound] = position;
}

int HeadlessHost::PlaySound(int sound, bool loop) {
  if (sound < 0 || sound >= static_cast<int>(sounds.size())) return -1;
  plays.push_back({sound, loop, soundPositions[sound], Now()});
  return static_cast<int>(plays.size()) - 1;
}

int HeadlessHost::SoundHandle(const std::string& path) const {
  // If a path was loaded twice, the first handle wins.
  for (std::size_t i = 0; i < sounds.size(); ++i)
    if (sounds[i] == path) return static_cast<int>(i);
  return -1;
}

int HeadlessHost::Plays(const std::string& path) const {
  int n = 0;
  for (const SoundPlay& p : plays)
    if (p.sound >= 0 && sounds[p.sound] == path) ++n;
  return n;
}
