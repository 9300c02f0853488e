// Segment/sphere hits, closest points and the oriented-box overlap test.
#include "engine/world/collision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/math.h"

namespace {

struct ClosestCase {
  const char* name;
  Vec3 start, end, point, expected;
};

TEST(Collision, ClosestPointOnSegmentClampsToTheEnds) {
  // The point's projection, as a fraction of the segment, is clamped to 0..1. For (4, 7, -2) it is
  // 40 / 100 = 0.4, giving (4, 0, 0); x = 14 gives 1.4 and ends at the end point. A segment of
  // length zero has no direction to project on and must yield its start without dividing by zero.
  const ClosestCase cases[] = {
      {"before the start", {0, 0, 0}, {10, 0, 0}, {-5, 3, 0}, {0, 0, 0}},
      {"beside the middle", {0, 0, 0}, {10, 0, 0}, {4, 7, -2}, {4, 0, 0}},
      {"past the end", {0, 0, 0}, {10, 0, 0}, {14, 1, 1}, {10, 0, 0}},
      {"exactly at the end", {0, 0, 0}, {0, 0, -8}, {0, 5, -8}, {0, 0, -8}},
      {"zero-length segment", {1, 2, 3}, {1, 2, 3}, {9, 9, 9}, {1, 2, 3}},
  };
  for (const ClosestCase& c : cases) {
    const Vec3 r = ClosestPointOnSegment(c.start, c.end, c.point);
    EXPECT_NEAR(r.x, c.expected.x, 1e-5f) << c.name;
    EXPECT_NEAR(r.y, c.expected.y, 1e-5f) << c.name;
    EXPECT_NEAR(r.z, c.expected.z, 1e-5f) << c.name;
  }
}

TEST(Collision, PointDistanceIsEuclidean) {
  EXPECT_FLOAT_EQ(PointDistance({1, 2, 3}, {4, 6, 3}), 5.0f);
  EXPECT_FLOAT_EQ(PointDistance({-1, -1, -1}, {-1, -1, -1}), 0.0f);
  EXPECT_FLOAT_EQ(PointDistance({0, 0, 0}, {0, 0, -12}), 12.0f);
}

struct SegmentCase {
  const char* name;
  Vec3 start, end;
  bool hits;
};

TEST(Collision, SegmentHitsSphereTestsTheWholeSegment) {
  const BoundingSphere sphere(0, 0, 0, 3);
  // The radius counts as a hit, so a distance of 3 hits and 3.001 misses. The first case has both
  // ends 50 away but passes the centre at distance 1, so testing the end points alone would miss
  // it. The cases pointing away tell a segment from an endless line.
  const SegmentCase cases[] = {
      {"passes clean through within one frame", {0, 1, 50}, {0, 1, -50}, true},
      {"ends exactly at the radius", {10, 0, 0}, {3, 0, 0}, true},
      {"grazes the surface", {-10, 3, 0}, {10, 3, 0}, true},
      {"passes just outside", {-10, 3.001f, 0}, {10, 3.001f, 0}, false},
      {"points away from outside", {5, 0, 0}, {20, 0, 0}, false},
      {"points away from inside", {2, 0, 0}, {20, 0, 0}, true},
      {"stops short of the sphere", {0, 0, 20}, {0, 0, 3.5f}, false},
      {"zero length inside", {1, 1, 1}, {1, 1, 1}, true},
      {"zero length outside", {4, 0, 0}, {4, 0, 0}, false},
  };
  for (const SegmentCase& c : cases) EXPECT_EQ(SegmentHitsSphere(c.start, c.end, sphere), c.hits) << c.name;
}

// The quick bounding-box rejection must never change an answer: compare against the exact distance
// on random segments, many of them close to touching, at the coordinates the game uses.
TEST(Collision, SegmentHitsSphereMatchesTheExactDistanceOnRandomSegments) {
  // The fixed seed repeats the same engine sequence. The order in which constructor arguments in
  // parentheses are evaluated is up to the compiler, so a reported case number need not mean the
  // same geometry in another build.
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> coord(-60, 60), along(-4000, 100), step(-20, 20), radius(2, 25);
  int hits = 0, misses = 0;
  for (int i = 0; i < 20000; ++i) {
    const BoundingSphere sphere(coord(gen), coord(gen) * 0.2f, along(gen), radius(gen));
    // The segment is placed relative to the sphere, which yields many near misses even though the
    // spheres themselves lie up to 4000 units out.
    const Vec3 start{sphere.centre.x + coord(gen) * 0.5f, sphere.centre.y + step(gen),
                     sphere.centre.z + step(gen) * 3};
    const Vec3 end{start.x + step(gen), start.y + step(gen) * 0.1f, start.z + step(gen) * 2};
    const Vec3 nearest = ClosestPointOnSegment(start, end, sphere.centre);
    const float d = PointDistance(nearest, sphere.centre);
    // Near 4000 neighbouring floats are about 0.00024 apart, so within 0.001 of the surface
    // rounding alone may decide the answer.
    if (std::fabs(d - sphere.radius) < 1e-3f) continue;
    const bool expected = d <= sphere.radius;
    ASSERT_EQ(SegmentHitsSphere(start, end, sphere), expected) << "case " << i;
    (expected ? hits : misses)++;
  }
  // If nearly all cases fell on one side, a function that always gives the same answer could
  // almost pass.
  EXPECT_GT(hits, 2000);
  EXPECT_GT(misses, 2000);
}

Matrix Rotation(float yaw, float pitch, float roll) {
  return platform::gfx::MatrixRotationYawPitchRoll(yaw, pitch, roll);
}

// Takes half extents, so a box reaches from position - h to position + h. The transpose equals the
// inverse only for a pure rotation; an orientation with scale would give a wrong `inverse`. The
// centroid keeps its default.
OrientedBox MakeBox(Vec3 position, float hx, float hy, float hz, const Matrix& orientation = Matrix{}) {
  OrientedBox box;
  box.position = position;
  box.halfX = hx, box.halfY = hy, box.halfZ = hz;
  box.orientation = orientation;
  box.inverse = platform::gfx::MatrixTranspose(orientation);
  return box;
}

TEST(Collision, NewBoxIsZeroWithIdentityMatrices) {
  const OrientedBox box;
  EXPECT_EQ(box.halfX + box.halfY + box.halfZ + box.position.x + box.centroid.z, 0.0f);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(box.orientation.m[i][j], i == j ? 1.0f : 0.0f);
      EXPECT_EQ(box.inverse.m[i][j], i == j ? 1.0f : 0.0f);
    }
}

struct BoxCase {
  const char* name;
  OrientedBox a, b;
  int expected;
};

TEST(Collision, BoxesOverlapOnKnownLayouts) {
  const float quarter = 3.14159265f / 4;
  // Touching faces count as overlap: 1 + 1 reaches exactly 2. A unit box turned by 45 degrees
  // reaches 1.414 along x, so from 2.3 its corner comes to 0.886, inside the other box's face at
  // 1, but from 2.5 only to 1.086. Along z the reach is 1 + 3.9 = 4.9, short of 5.
  const BoxCase cases[] = {
      {"identical boxes in one place", MakeBox({0, 0, 0}, 1, 2, 3), MakeBox({0, 0, 0}, 1, 2, 3),
       BoxesIntersect},
      {"apart along x", MakeBox({0, 0, 0}, 1, 1, 1), MakeBox({2.5f, 0, 0}, 1, 1, 1), BoxesSeparate},
      {"faces touching", MakeBox({0, 0, 0}, 1, 1, 1), MakeBox({2, 0, 0}, 1, 1, 1), BoxesIntersect},
      {"apart along z", MakeBox({0, 0, 0}, 1, 1, 1), MakeBox({0, 0, -5}, 1, 1, 3.9f), BoxesSeparate},
      {"turned corner reaches in", MakeBox({0, 0, 0}, 1, 1, 1),
       MakeBox({2.3f, 0, 0}, 1, 1, 1, Rotation(0, 0, quarter)), BoxesIntersect},
      {"turned corner stays out", MakeBox({0, 0, 0}, 1, 1, 1),
       MakeBox({2.5f, 0, 0}, 1, 1, 1, Rotation(0, 0, quarter)), BoxesSeparate},
      {"A turned, B inside it", MakeBox({5, 5, 5}, 2, 1, 1, Rotation(0.3f, 0.2f, 0.1f)),
       MakeBox({5.5f, 5, 5}, 0.2f, 0.2f, 0.2f), BoxesIntersect},
  };
  for (const BoxCase& c : cases) EXPECT_EQ(BoxesOverlap(c.a, c.b), c.expected) << c.name;
}

// An independent check: project the eight corners of both boxes onto every candidate axis in world
// space and return the widest gap between the two shadows (positive: apart on that axis).
float WidestGap(const OrientedBox& a, const OrientedBox& b) {
  // The rows of the orientation are the box's own axes in world space.
  auto axes = [](const OrientedBox& box) {
    std::vector<Vec3> r;
    for (int i = 0; i < 3; ++i)
      r.push_back({box.orientation.m[i][0], box.orientation.m[i][1], box.orientation.m[i][2]});
    return r;
  };
  auto corners = [&](const OrientedBox& box) {
    const std::vector<Vec3> ax = axes(box);
    std::vector<Vec3> r;
    // The signs step from -1 to 1, which gives the 2 * 2 * 2 corners.
    for (int sx = -1; sx <= 1; sx += 2)
      for (int sy = -1; sy <= 1; sy += 2)
        for (int sz = -1; sz <= 1; sz += 2) {
          Vec3 p = box.position;
          const float e[3] = {sx * box.halfX, sy * box.halfY, sz * box.halfZ};
          for (int i = 0; i < 3; ++i) {
            p.x += ax[i].x * e[i];
            p.y += ax[i].y * e[i];
            p.z += ax[i].z * e[i];
          }
          r.push_back(p);
        }
    return r;
  };
  // Three face axes of each box and the nine cross products of their edges make 15. By the
  // separating axis theorem two boxes are apart exactly if their shadows are apart on one of
  // these.
  std::vector<Vec3> candidates = axes(a);
  for (const Vec3& v : axes(b)) candidates.push_back(v);
  for (const Vec3& u : axes(a))
    for (const Vec3& v : axes(b))
      candidates.push_back({u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x});
  const std::vector<Vec3> ca = corners(a), cb = corners(b);
  float widest = -1e30f;
  for (const Vec3& axis : candidates) {
    const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Parallel edges have a cross product near zero, and dividing by its length would only magnify
    // rounding noise. The face axes already cover that situation.
    if (len < 1e-3f) continue;
    auto range = [&](const std::vector<Vec3>& pts) {
      float lo = 1e30f, hi = -1e30f;
      for (const Vec3& p : pts) {
        // Dividing by the length puts the gaps of all axes into world units, so they can be
        // compared with each other and with the caller's tolerance.
        const float d = (p.x * axis.x + p.y * axis.y + p.z * axis.z) / len;
        lo = std::min(lo, d), hi = std::max(hi, d);
      }
      return std::pair(lo, hi);
    };
    const auto [alo, ahi] = range(ca);
    const auto [blo, bhi] = range(cb);
    // At most one of the two differences is positive. Unit boxes at x = 0 and 2.5 cast [-1, 1] and
    // [1.5, 3.5], giving 0.5 and -4.5, so the gap is 0.5. While the shadows overlap both are
    // negative.
    widest = std::max({widest, blo - ahi, alo - bhi});
  }
  return widest;
}

TEST(Collision, BoxesOverlapAgreesWithCornerProjectionOnRandomBoxes) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> angle(-3.1f, 3.1f), extent(0.2f, 2.5f), offset(-4.5f, 4.5f);
  int apart = 0, overlapping = 0;
  for (int i = 0; i < 2000; ++i) {
    const OrientedBox a = MakeBox({offset(gen), offset(gen), offset(gen)}, extent(gen), extent(gen),
                                  extent(gen), Rotation(angle(gen), angle(gen), angle(gen)));
    const OrientedBox b = MakeBox({offset(gen), offset(gen), offset(gen)}, extent(gen), extent(gen),
                                  extent(gen), Rotation(angle(gen), angle(gen), angle(gen)));
    const float gap = WidestGap(a, b);
    if (std::fabs(gap) < 1e-3f) continue;  // too close to call in floats
    const bool separated = gap > 0;
    const int result = BoxesOverlap(a, b);
    // EXPECT instead of ASSERT lets the loop go on, so one run lists all the cases that disagree.
    EXPECT_EQ(result, separated ? BoxesSeparate : BoxesIntersect) << "case " << i;
    (separated ? apart : overlapping)++;
  }
  // Both outcomes must be well represented for the comparison to mean anything.
  EXPECT_GT(apart, 200);
  EXPECT_GT(overlapping, 200);
}

// Global because the debug output is a plain function pointer that cannot carry state. Each test
// that uses it clears it first.
std::vector<std::string> captured;
void Capture(const char* line) {
  captured.emplace_back(line);
}

TEST(Collision, BoxesOverlapDumpsItsInputsToTheDebugChannelOnly) {
  captured.clear();
  SetCollisionDebugOutput(&Capture);
  OrientedBox a = MakeBox({1, 1, 1}, 1, 1, 1);
  a.centroid = {0.5f, 0.25f, 0.125f};
  OrientedBox b = MakeBox({2, 3, 4}, 1, 1, 1);
  testing::internal::CaptureStdout();
  BoxesOverlap(a, b);
  const std::string stdoutText = testing::internal::GetCapturedStdout();
  // Removed before the checks, so that later tests do not write into `captured`.
  SetCollisionDebugOutput(nullptr);

  EXPECT_EQ(stdoutText, "");
  // B minus A is (2, 3, 4) - (1, 1, 1) = (1, 2, 3), and A's centroid does not shift it. 0.125 is
  // exact in binary, so two decimals round the tie to the even digit and print 0.12.
  const std::vector<std::string> expected = {
      "MatB is the identity.\n",    "A Centroid: 0.50, 0.25, 0.12\n", "B Centroid: 0.00, 0.00, 0.00\n",
      "vPosB: 1.00, 2.00, 3.00\n",  "vSub: 1.00, 2.00, 3.00\n",       "X-Axis: 1.00, 0.00, 0.00\n",
      "Y-Axis: 0.00, 1.00, 0.00\n", "Z-Axis: 0.00, 0.00, 1.00\n\n",
  };
  EXPECT_EQ(captured, expected);
}

TEST(Collision, BoxesOverlapDumpOmitsIdentityLineForTurnedBoxAndNothingWithoutChannel) {
  captured.clear();
  SetCollisionDebugOutput(&Capture);
  const OrientedBox a = MakeBox({0, 0, 0}, 1, 1, 1);
  const OrientedBox b = MakeBox({0, 0, 0}, 1, 1, 1, Rotation(0, 0, 3.14159265f / 2));
  BoxesOverlap(a, b);
  SetCollisionDebugOutput(nullptr);
  // The full dump has eight lines; a turned B leaves out the identity line, so the centroid of A
  // comes first.
  ASSERT_EQ(captured.size(), 7u);
  EXPECT_EQ(captured[0].rfind("A Centroid:", 0), 0u);

  // The same boxes again with no output set: the result must still be right, with nothing captured
  // and nothing on stdout instead.
  captured.clear();
  testing::internal::CaptureStdout();
  EXPECT_EQ(BoxesOverlap(a, b), BoxesIntersect);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(captured.empty());
}

}  // namespace
