// Hit tests used by the game: segment against sphere (every projectile hit), point distance (range
// checks) and a separating-axis overlap test for oriented boxes, with a debugging dump of its inputs.
#pragma once

#include "platform/system/math_types.h"

struct BoundingSphere {
  Vec3 centre;
  float radius = 0;

  BoundingSphere() = default;
  BoundingSphere(float x, float y, float z, float r) : centre{x, y, z}, radius(r) {}
};

// A box with its own axes. `inverse` is the inverse of `orientation`; whoever moves the box keeps
// the two in step.
struct OrientedBox {
  Vec3 centroid;
  float halfX = 0, halfY = 0, halfZ = 0;
  Vec3 position;
  float reserved[3] = {0, 0, 0};
  Matrix orientation;
  Matrix inverse;
};

inline constexpr int BoxesSeparate = 0;
inline constexpr int BoxesIntersect = 4;

float PointDistance(const Vec3& a, const Vec3& b);

// The point of the segment start..end nearest to `point`.
Vec3 ClosestPointOnSegment(const Vec3& start, const Vec3& end, const Vec3& point);

// True when the segment passes within the sphere's radius of its centre; touching counts. The whole
// segment is tested, so a fast projectile that crosses a target within one frame still hits it.
bool SegmentHitsSphere(const Vec3& start, const Vec3& end, const BoundingSphere& sphere);

// BoxesIntersect when the boxes overlap, BoxesSeparate when a separating axis exists. Touching boxes
// overlap. The inputs are written to the collision debug channel when one is set.
int BoxesOverlap(const OrientedBox& a, const OrientedBox& b);

// Where BoxesOverlap writes its debugging text, one call per line (each ending in '\n'). None by
// default: the text is then dropped. Never stdout or the log.
using CollisionDebugOutput = void (*)(const char* line);
void SetCollisionDebugOutput(CollisionDebugOutput output);
