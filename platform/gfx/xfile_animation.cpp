// .x animation: sampling a set's keys at a moment, and the controller that plays sets on a few tracks,
// fires callback keys and blends the tracks into the frames' transformations.
#include <algorithm>
#include <cmath>

#include "platform/gfx/math.h"
#include "platform/gfx/xfile.h"

namespace platform::gfx {

namespace {

// Keys must be sorted by rising time, as the search is binary. Before the first key and after the
// last the end values hold; with no keys the caller's `none` is returned. Between two keys the
// value is blended: with keys at 0 and 100, tick 25 gives `lerp` a fraction of 0.25.
template <typename T, typename Lerp>
T SampleKeys(const std::vector<AnimationKey<T>>& keys, double ticks, T none, Lerp lerp) {
  if (keys.empty()) return none;
  if (ticks <= keys.front().time) return keys.front().value;
  if (ticks >= keys.back().time) return keys.back().value;
  // Strictly between the first and last times the search finds a key past the first, so stepping
  // back one is valid. Of several keys at one time, the last becomes `before`.
  auto after = std::upper_bound(keys.begin(), keys.end(), ticks,
                                [](double t, const AnimationKey<T>& key) { return t < key.time; });
  auto before = after - 1;
  const double span = after->time - before->time;
  const float t = span > 0 ? float((ticks - before->time) / span) : 0.0f;
  return lerp(before->value, after->value, t);
}

}  // namespace

void AnimationSet::Sample(const FrameAnimation& animation, double ticks, Vec3& scale, Quaternion& rotation,
                          Vec3& translation) const {
  // Wraps into [0, period): with a period of 100, tick 230 becomes 30 and -30 becomes 70. Tick 100
  // becomes 0, so the end shows the start's pose.
  if (periodTicks > 0 && std::isfinite(ticks)) {
    ticks = std::fmod(ticks, periodTicks);
    if (ticks < 0) ticks += periodTicks;
  }
  scale = SampleKeys(animation.scaleKeys, ticks, Vec3{1, 1, 1}, Vec3Lerp);
  rotation = SampleKeys(animation.rotationKeys, ticks, Quaternion{}, QuaternionSlerp);
  translation = SampleKeys(animation.translationKeys, ticks, Vec3{}, Vec3Lerp);
}

// Walks depth first with its own stack, so deep hierarchies cost no call stack. Each call adds to
// the frames already registered.
void AnimationController::RegisterFrames(Frame* root) {
  std::vector<Frame*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    Frame* frame = pending.back();
    pending.pop_back();
    frames_.push_back(frame);
    if (frame->sibling) pending.push_back(frame->sibling);
    if (frame->firstChild) pending.push_back(frame->firstChild);
  }
}

void AnimationController::AddAnimationSet(AnimationSet set) {
  sets_.push_back(std::move(set));
}

// The pointer goes into the vector of sets, so a later AddAnimationSet may invalidate it.
const AnimationSet* AnimationController::GetAnimationSet(std::uint32_t index) const {
  return index < sets_.size() ? &sets_[index] : nullptr;
}

int AnimationController::FindAnimationSet(const std::string& name) const {
  for (std::size_t i = 0; i < sets_.size(); ++i) {
    if (sets_[i].name == name) return int(i);
  }
  return -1;
}

// Refusing unknown indices here lets AdvanceTime and Pose index the sets unchecked. The track's
// position, speed and weight carry over to the new set.
bool AnimationController::SetTrackAnimationSet(std::uint32_t track, std::uint32_t setIndex) {
  if (track >= TrackCount || setIndex >= sets_.size()) return false;
  tracks_[track].set = int(setIndex);
  return true;
}

void AnimationController::SetTrackEnable(std::uint32_t track, bool enable) {
  if (track < TrackCount) tracks_[track].enabled = enable;
}

void AnimationController::SetTrackSpeed(std::uint32_t track, double speed) {
  if (track < TrackCount) tracks_[track].speed = speed;
}

void AnimationController::SetTrackWeight(std::uint32_t track, float weight) {
  if (track < TrackCount) tracks_[track].weight = weight;
}

// A jump fires no callback keys; the next AdvanceTime counts from the new position.
void AnimationController::SetTrackPosition(std::uint32_t track, double seconds) {
  if (track < TrackCount) tracks_[track].position = seconds;
}

double AnimationController::GetTrackPosition(std::uint32_t track) const {
  return track < TrackCount ? tracks_[track].position : 0;
}

void AnimationController::AddCallbackKey(std::uint32_t setIndex, double seconds, void* callbackData) {
  callbacks_.push_back({setIndex, seconds, callbackData});
}

// The frames keep their last pose until the next AdvanceTime.
void AnimationController::ResetTime() {
  time_ = 0;
  for (Track& t : tracks_) t.position = 0;
}

HRESULT AnimationController::AdvanceTime(double seconds, AnimationCallbackHandler* handler) {
  if (!std::isfinite(seconds)) return E_INVALIDARG;
  time_ += seconds;
  for (std::uint32_t i = 0; i < TrackCount; ++i) {
    Track& track = tracks_[i];
    if (!track.enabled || track.set < 0) continue;
    const double from = track.position;
    track.position += seconds * track.speed;
    if (!handler) continue;
    const double period = sets_[track.set].PeriodSeconds();
    for (const CallbackKey& key : callbacks_) {
      if (key.set != std::uint32_t(track.set)) continue;
      // Every pass over the key's moment within [from, to) counts, including wrapped laps.
      const double lo = std::min(from, track.position), hi = std::max(from, track.position);
      if (period <= 0) {
        if (key.seconds >= lo && key.seconds < hi) handler->HandleCallback(i, key.data);
        continue;
      }
      // The first lap whose key moment is not before `lo`. With period 2, a key at 0.5 and a move
      // from 1 to 5, it is ceil(0.25) = 1, so the key fires for 2.5 and 4.5.
      const double firstLap = std::ceil((lo - key.seconds) / period);
      for (double lap = firstLap; key.seconds + lap * period < hi; lap += 1) {
        handler->HandleCallback(i, key.data);
      }
    }
  }
  // Posing comes after every track has moved, so handlers still see the previous pose.
  Pose();
  return S_OK;
}

void AnimationController::Pose() {
  for (Frame* frame : frames_) {
    float totalWeight = 0;
    Vec3 scale{}, translation{};
    Quaternion rotation;
    bool animated = false;
    for (const Track& track : tracks_) {
      if (!track.enabled || track.set < 0 || track.weight <= 0) continue;
      const AnimationSet& set = sets_[track.set];
      for (const FrameAnimation& a : set.animations) {
        if (a.frameName != frame->name) continue;
        Vec3 s, t;
        Quaternion r;
        set.Sample(a, track.position * set.ticksPerSecond, s, r, t);
        // Keeps a running weighted mean: tracks weighing 1 and 3 get shares of 1 and then 3/4,
        // leaving the first a quarter. Weights need not add up to 1.
        totalWeight += track.weight;
        const float share = track.weight / totalWeight;
        scale = animated ? Vec3Lerp(scale, s, share) : s;
        translation = animated ? Vec3Lerp(translation, t, share) : t;
        rotation = animated ? QuaternionSlerp(rotation, r, share) : r;
        animated = true;
        break;
      }
    }
    // A frame that no playing track animates keeps its transformation.
    if (animated)
      frame->transformation = MatrixTransformation(scale, QuaternionNormalize(rotation), translation);
  }
}

}  // namespace platform::gfx
