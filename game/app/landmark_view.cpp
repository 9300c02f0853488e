// Landmark placement, the flight camera and the fading of landmarks that near the view.
#include "game/app/landmark_view.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/math.h"
#include "game/app/world_renderer.h"
#include "game/episode/episode.h"

namespace gfx = platform::gfx;

namespace {

constexpr float LandmarkSpread = 200.0f;
constexpr float LandmarkSink = 10.0f;

float DistanceToBox(const ModelBox& box, const Vec3& p) {
  const float dx = std::max({box.min.x - p.x, 0.0f, p.x - box.max.x});
  const float dy = std::max({box.min.y - p.y, 0.0f, p.y - box.max.y});
  const float dz = std::max({box.min.z - p.z, 0.0f, p.z - box.max.z});
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
  return Vec3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

}  // namespace

void PlaceLandmark(Landmark& l, const Mission& m, float z, const RandomBetweenFn& random) {
  l.scale = random(m.landmarkMinScale, m.landmarkMaxScale);
  l.z = z;
  l.y = static_cast<float>(m.altitude);
  l.x = random(-LandmarkSpread, LandmarkSpread);
  l.rotation = random(0.0f, m.landmarkRotation);
}

void RecycleLandmarks(std::vector<Landmark>& landmarks, const Mission& m, float z,
                      const RandomBetweenFn& random) {
  for (Landmark& l : landmarks) {
    l.moved = z + 20.0f <= l.z;
    if (l.moved) PlaceLandmark(l, m, z - 1000.0f, random);
  }
}

Vec3 LandmarkOrigin(const Landmark& l) {
  return Vec3{l.x, l.y - LandmarkSink, l.z};
}

Matrix LandmarkWorld(const Landmark& l) {
  const Vec3 at = LandmarkOrigin(l);
  return gfx::MatrixScaling(l.scale, l.scale, l.scale) * gfx::MatrixRotationY(l.rotation) *
         gfx::MatrixTranslation(at.x, at.y, at.z);
}

CameraView FlightCamera(const Vec3& p, bool wreck, const Vec3& wreckAnchor) {
  if (wreck) return CameraView{wreckAnchor, p};
  float e = p.z + 30.0f;
  if (std::fabs(p.x) > 10.0f) e += (std::fabs(p.x) - 10.0f) * 2.0f;
  return CameraView{Vec3{0, p.y + 10.0f, e}, Vec3{0, p.y, p.z - 40.0f}};
}

ModelBox BoxOfPositions(const void* positions, std::size_t count, std::size_t stride) {
  ModelBox box;
  box.empty = !gfx::ComputeBoundingBox(positions, count, stride, box.min, box.max);
  return box;
}

// The segment is taken into the model's own space, where the box is axis-aligned; the scale is
// uniform, so distances there are the world's divided by it. The distance from a point moving along a
// segment to a box is convex in its place along the segment, so a ternary search finds its least value.
float DistanceToLandmarkBox(const ModelBox& box, const Landmark& l, const Vec3& a, const Vec3& b) {
  if (box.empty || l.scale == 0) return INFINITY;
  Matrix toModel;
  if (!gfx::MatrixInverse(LandmarkWorld(l), toModel)) return INFINITY;
  const Vec3 la = gfx::Vec3TransformCoord(a, toModel), lb = gfx::Vec3TransformCoord(b, toModel);
  float lo = 0, hi = 1;
  for (int i = 0; i < 60; ++i) {
    const float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (DistanceToBox(box, Lerp(la, lb, m1)) <= DistanceToBox(box, Lerp(la, lb, m2))) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  const float least = std::min(
      {DistanceToBox(box, la), DistanceToBox(box, lb), DistanceToBox(box, Lerp(la, lb, (lo + hi) * 0.5f))});
  return least * std::fabs(l.scale);
}

// The view kept clear runs from the eye to the helicopter and on to the point ahead the camera looks
// at; a landmark's box within the helicopter's radius (and a little) of it is not drawn.
float LandmarkOpacity(const ModelBox& box, const Landmark& l, const Vec3& eye, const Vec3& helicopter) {
  using namespace landmark_view;
  const Vec3 ahead{helicopter.x, helicopter.y, helicopter.z - LookAhead};
  const float d = std::min(DistanceToLandmarkBox(box, l, eye, helicopter),
                           DistanceToLandmarkBox(box, l, helicopter, ahead));
  return std::clamp((d - ClearDistance) / FadeBand, 0.0f, 1.0f);
}

void LandmarkField::Place(int count, const Mission& mission, const RandomBetweenFn& random) {
  landmarks_.assign(static_cast<std::size_t>(std::max(0, count)), Landmark{});
  for (Landmark& l : landmarks_) PlaceLandmark(l, mission, random(-1000.0f, 0.0f), random);
}

void LandmarkField::Recycle(const Mission& mission, float helicopterZ, const RandomBetweenFn& random) {
  RecycleLandmarks(landmarks_, mission, helicopterZ, random);
}

void LandmarkField::Sort(const ModelBox& box, const Vec3& eye, const Vec3& helicopter) {
  drawOrder_.clear();
  fadedOrder_.clear();
  opacity_.assign(landmarks_.size(), 0.0f);
  for (std::size_t i = 0; i < landmarks_.size(); ++i) {
    // A landmark moved ahead this frame shows from the next one on.
    if (landmarks_[i].moved) continue;
    opacity_[i] = box.empty ? 1.0f : LandmarkOpacity(box, landmarks_[i], eye, helicopter);
    if (opacity_[i] >= 1.0f) {
      drawOrder_.push_back(i);
    } else if (opacity_[i] > 0.0f) {
      fadedOrder_.push_back(i);
    }
  }
  // The camera looks along -z.
  std::sort(drawOrder_.begin(), drawOrder_.end(),
            [this](std::size_t a, std::size_t b) { return landmarks_[a].z > landmarks_[b].z; });
  std::sort(fadedOrder_.begin(), fadedOrder_.end(),
            [this](std::size_t a, std::size_t b) { return landmarks_[a].z < landmarks_[b].z; });
}

void LandmarkField::DrawOpaque(EngineWorldRenderer& renderer) const {
  for (const std::size_t i : drawOrder_) {
    const Landmark& l = landmarks_[i];
    renderer.DrawLandmark(LandmarkOrigin(l), l.scale, l.rotation);
  }
}

void LandmarkField::DrawFading(EngineWorldRenderer& renderer) const {
  for (const std::size_t i : fadedOrder_) {
    const Landmark& l = landmarks_[i];
    renderer.DrawLandmark(LandmarkOrigin(l), l.scale, l.rotation, opacity_[i]);
  }
}
