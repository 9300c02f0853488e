// Segment/sphere and oriented-box hit tests.
#include "engine/world/collision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/gfx/math.h"

using namespace platform::gfx;

namespace {

CollisionDebugOutput debugOutput = nullptr;

void Debug(const char* format, float x, float y, float z, const char* tail = "\n") {
  if (!debugOutput) return;
  char line[160];
  std::snprintf(line, sizeof line, format, x, y, z);
  char withTail[168];
  std::snprintf(withTail, sizeof withTail, "%s%s", line, tail);
  debugOutput(withTail);
}

void DumpInputs(const OrientedBox& a, const OrientedBox& b, const Matrix& r, const Vec3& t, const Vec3& v) {
  if (!debugOutput) return;
  bool identity = true;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) identity = identity && r.m[i][j] == (i == j ? 1.0f : 0.0f);
  if (identity) debugOutput("MatB is the identity.\n");
  Debug("A Centroid: %.2f, %.2f, %.2f", a.centroid.x, a.centroid.y, a.centroid.z);
  Debug("B Centroid: %.2f, %.2f, %.2f", b.centroid.x, b.centroid.y, b.centroid.z);
  Debug("vPosB: %.2f, %.2f, %.2f", t.x, t.y, t.z);
  Debug("vSub: %.2f, %.2f, %.2f", v.x, v.y, v.z);
  Debug("X-Axis: %.2f, %.2f, %.2f", r.m[0][0], r.m[1][0], r.m[2][0]);
  Debug("Y-Axis: %.2f, %.2f, %.2f", r.m[0][1], r.m[1][1], r.m[2][1]);
  Debug("Z-Axis: %.2f, %.2f, %.2f", r.m[0][2], r.m[1][2], r.m[2][2], "\n\n");
}

}  // namespace

void SetCollisionDebugOutput(CollisionDebugOutput output) {
  debugOutput = output;
}

float PointDistance(const Vec3& a, const Vec3& b) {
  return Vec3Length(a - b);
}

Vec3 ClosestPointOnSegment(const Vec3& start, const Vec3& end, const Vec3& point) {
  const Vec3 d = end - start;
  const float length = Vec3Length(d);
  const Vec3 u = length > 0 ? Vec3{d.x / length, d.y / length, d.z / length} : Vec3{};
  const float t = Vec3Dot(point - start, u);
  if (t <= 0) return start;
  if (length <= t) return end;
  return {start.x + u.x * t, start.y + u.y * t, start.z + u.z * t};
}

bool SegmentHitsSphere(const Vec3& start, const Vec3& end, const BoundingSphere& sphere) {
  // Most projectiles are nowhere near most targets: a centre farther than the radius outside the
  // segment's bounding box cannot be within reach. The slack keeps this quick answer from ever
  // disagreeing with the exact test below on a borderline case.
  const Vec3& c = sphere.centre;
  const float slack = 0.01f + 1e-5f * (std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z));
  const float reach = sphere.radius + slack;
  if (c.x < std::min(start.x, end.x) - reach || c.x > std::max(start.x, end.x) + reach) return false;
  if (c.y < std::min(start.y, end.y) - reach || c.y > std::max(start.y, end.y) + reach) return false;
  if (c.z < std::min(start.z, end.z) - reach || c.z > std::max(start.z, end.z) + reach) return false;
  const Vec3 nearest = ClosestPointOnSegment(start, end, sphere.centre);
  return PointDistance(sphere.centre, nearest) <= sphere.radius;
}

int BoxesOverlap(const OrientedBox& a, const OrientedBox& b) {
  // r: B's axes in A's frame, row i = B's axis i. t: B's position in A's frame.
  const Matrix r = MatrixMultiply(b.orientation, a.inverse);
  const Vec3 v = b.position - a.position;
  const Vec3 t = Vec3TransformNormal(v, a.inverse);
  DumpInputs(a, b, r, t, v);

  const float ea[3] = {a.halfX, a.halfY, a.halfZ};
  const float eb[3] = {b.halfX, b.halfY, b.halfZ};
  const float tv[3] = {t.x, t.y, t.z};
  // c[i][j] = A's axis i . B's axis j. The small bias keeps near-parallel edge pairs, whose cross
  // product is almost zero, from proving a separation out of rounding noise.
  constexpr float Bias = 1e-6f;
  float c[3][3], ac[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      c[i][j] = r.m[j][i];
      ac[i][j] = std::fabs(c[i][j]) + Bias;
    }
  }

  for (int i = 0; i < 3; ++i) {
    const float rb = eb[0] * ac[i][0] + eb[1] * ac[i][1] + eb[2] * ac[i][2];
    if (std::fabs(tv[i]) > ea[i] + rb) return BoxesSeparate;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ea[0] * ac[0][j] + ea[1] * ac[1][j] + ea[2] * ac[2][j];
    const float dist = tv[0] * c[0][j] + tv[1] * c[1][j] + tv[2] * c[2][j];
    if (std::fabs(dist) > ra + eb[j]) return BoxesSeparate;
  }
  // A's axis i crossed with B's axis j.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = ea[i1] * ac[i2][j] + ea[i2] * ac[i1][j];
      const float rb = eb[j1] * ac[i][j2] + eb[j2] * ac[i][j1];
      const float dist = tv[i2] * c[i1][j] - tv[i1] * c[i2][j];
      if (std::fabs(dist) > ra + rb) return BoxesSeparate;
    }
  }
  return BoxesIntersect;
}
