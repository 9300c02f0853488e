// The scenery kept out of the player's view of the helicopter: where the flight camera stands, where a
// landmark is placed, and how much of a landmark shows as it nears the line from the eye past the
// helicopter. A landmark that would stand in that line, or pass through the helicopter, fades out
// before it gets there; the landmarks beside the flight keep their full height and look. A flown
// mission's landmarks are a LandmarkField: placed, moved ahead and drawn in their order each frame.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/math_types.h"

class EngineWorldRenderer;
struct Mission;

struct Landmark {
  float x = 0, y = 0, z = 0;
  float scale = 1;
  float rotation = 0;
  bool moved = false;  // moved ahead this frame, drawn from the next
};

// A uniform random value in [low, high], as the game's generator gives it.
using RandomBetweenFn = std::function<float(float low, float high)>;

// A new scale, place and turn for a landmark at z: x in [-200, 200] on the mission's ground.
void PlaceLandmark(Landmark& landmark, const Mission& mission, float z, const RandomBetweenFn& random);
// Moves the landmarks that fell 20 units behind the helicopter at z to 1000 units ahead of it, with
// new scales, places and turns, marking each moved one.
void RecycleLandmarks(std::vector<Landmark>& landmarks, const Mission& mission, float helicopterZ,
                      const RandomBetweenFn& random);
// Where the landmark's model is drawn: 10 units below the mission's altitude, so its foot is buried.
Vec3 LandmarkOrigin(const Landmark& landmark);
// The model's world matrix: scaled, turned about y and placed at its origin.
Matrix LandmarkWorld(const Landmark& landmark);

// The flight camera: behind and above the helicopter, looking past it; the wreck camera looks at the
// wreck from where the helicopter went down.
struct CameraView {
  Vec3 eye, target;
};
CameraView FlightCamera(const Vec3& helicopter, bool wreck, const Vec3& wreckAnchor);

// The model's box in its own space; empty when the model has no vertices.
struct ModelBox {
  Vec3 min, max;
  bool empty = true;
};
// The box around positions that are the first three floats of each `stride` bytes.
ModelBox BoxOfPositions(const void* positions, std::size_t count, std::size_t stride = sizeof(Vec3));

namespace landmark_view {
// The helicopter, rotor and tail included, lies within this distance of its position.
inline constexpr float HelicopterRadius = 12.5f;
// The view kept clear reaches this far ahead of the helicopter, to the point the camera looks at.
inline constexpr float LookAhead = 40.0f;
// A landmark is not drawn at all while its box comes this close to the view; it is fully drawn from
// this distance plus the fade band on.
inline constexpr float ClearDistance = HelicopterRadius + 2.0f;
inline constexpr float FadeBand = 40.0f;
}  // namespace landmark_view

// The least distance between the segment a-b and the landmark's box (0 when they meet).
float DistanceToLandmarkBox(const ModelBox& box, const Landmark& landmark, const Vec3& a, const Vec3& b);
// How much of the landmark shows, 0 (not drawn) to 1 (opaque), with the eye and the helicopter there.
float LandmarkOpacity(const ModelBox& box, const Landmark& landmark, const Vec3& eye, const Vec3& helicopter);

// The landmarks of a flown mission and the order they are drawn in this frame.
class LandmarkField {
 public:
  // `count` landmarks placed anywhere in the first 1000 units ahead.
  void Place(int count, const Mission& mission, const RandomBetweenFn& random);
  // Moves the landmarks that fell behind the helicopter at z ahead of it, marking each moved one.
  void Recycle(const Mission& mission, float helicopterZ, const RandomBetweenFn& random);
  // Sorts the landmarks on show into the opaque ones, nearest first, and the ones fading near the
  // view, farthest first, for the eye and the helicopter there (all opaque with an empty box).
  void Sort(const ModelBox& box, const Vec3& eye, const Vec3& helicopter);
  void DrawOpaque(EngineWorldRenderer& renderer) const;
  void DrawFading(EngineWorldRenderer& renderer) const;
  bool AnyFading() const { return !fadedOrder_.empty(); }
  const std::vector<Landmark>& Landmarks() const { return landmarks_; }
  void Clear() { landmarks_.clear(); }

 private:
  std::vector<Landmark> landmarks_;
  std::vector<std::size_t> drawOrder_;   // opaque landmarks to draw this frame, nearest first
  std::vector<std::size_t> fadedOrder_;  // landmarks fading near the view, farthest first
  std::vector<float> opacity_;           // of each landmark this frame
};
