// Checks the maths helpers against values worked out by hand for row vectors in a left-handed space.
#include "platform/gfx/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gfx = platform::gfx;

namespace {

// The tolerance is absolute, not relative. Checks that chain several roundings, such as an inverse
// or an unproject round trip, pass a wider one.
constexpr float Eps = 1e-5f;

// EXPECT_NEAR does not stop the test, so one failure still reports the other components, and a NaN
// fails. Near 800 neighbouring floats are about 6e-5 apart, so with the default tolerance a large
// expected value has to be hit exactly.
void ExpectVec(const Vec3& actual, const Vec3& expected, float eps = Eps) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

// Streams the row and column because all sixteen comparisons share one source line.
void ExpectMatrix(const Matrix& actual, const Matrix& expected, float eps = Eps) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.m[r][c], expected.m[r][c], eps) << "at " << r << "," << c;
}

// Two quaternions name the same rotation when they are equal or opposite.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
  // For unit quaternions the dot product is the cosine of half the angle between the rotations,
  // and fabs folds q and -q together. Both arguments must have unit length. The cosine is flat
  // near 1, so rotations less than about 0.009 radians apart still pass.
  EXPECT_NEAR(std::fabs(gfx::QuaternionDot(a, b)), 1.0f, 1e-5f);
}

}  // namespace

TEST(Math, RotationsTurnClockwiseLookingDownTheAxis) {
  struct Case {
    const char* name;
    Matrix rotation;
    Vec3 in, out;
  };
  // A quarter turn carries one axis exactly onto another, so a wrong sign or a transposed matrix
  // shows up as a flipped component.
  const float q = gfx::Pi / 2;
  const std::vector<Case> cases = {
      {"x +90: y goes to z", gfx::MatrixRotationX(q), {0, 1, 0}, {0, 0, 1}},
      {"x +90: z goes to -y", gfx::MatrixRotationX(q), {0, 0, 1}, {0, -1, 0}},
      {"y +90: z goes to x", gfx::MatrixRotationY(q), {0, 0, 1}, {1, 0, 0}},
      {"y +90: x goes to -z", gfx::MatrixRotationY(q), {1, 0, 0}, {0, 0, -1}},
      {"z +90: x goes to y", gfx::MatrixRotationZ(q), {1, 0, 0}, {0, 1, 0}},
      {"z -90: x goes to -y", gfx::MatrixRotationZ(-q), {1, 0, 0}, {0, -1, 0}},
      {"axis (2,0,0) is normalised", gfx::MatrixRotationAxis({2, 0, 0}, q), {0, 1, 0}, {0, 0, 1}},
      {"axis y 180", gfx::MatrixRotationAxis({0, 1, 0}, gfx::Pi), {1, 0, 2}, {-1, 0, -2}},
      {"yaw 90 only", gfx::MatrixRotationYawPitchRoll(q, 0, 0), {0, 0, 1}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    // Names the row in any failure, since every case reports from the same lines of ExpectVec.
    SCOPED_TRACE(c.name);
    ExpectVec(gfx::Vec3TransformCoord(c.in, c.rotation), c.out);
  }
}

TEST(Math, AxisRotationMatchesTheFixedAxisRotations) {
  // The angles cover a negative sine (-1.2) and a negative cosine (2.5, about -0.80), so a sign
  // slip in either term cannot hide.
  for (float angle : {0.3f, -1.2f, 2.5f}) {
    ExpectMatrix(gfx::MatrixRotationAxis({1, 0, 0}, angle), gfx::MatrixRotationX(angle));
    ExpectMatrix(gfx::MatrixRotationAxis({0, 1, 0}, angle), gfx::MatrixRotationY(angle));
    ExpectMatrix(gfx::MatrixRotationAxis({0, 0, 1}, angle), gfx::MatrixRotationZ(angle));
  }
}

TEST(Math, ProductsApplyLeftToRight) {
  const Matrix t = gfx::MatrixTranslation(1, 0, 0);
  const Matrix s = gfx::MatrixScaling(2, 2, 2);
  // Translate then scale: (1+1)*2 = 4. Scale then translate: 1*2+1 = 3.
  ExpectVec(gfx::Vec3TransformCoord({1, 0, 0}, t * s), {4, 0, 0});
  // Using the same point and matrices in both orders gives 4 and 3, so an operator* that swapped
  // its operands would fail both checks.
  ExpectVec(gfx::Vec3TransformCoord({1, 0, 0}, s * t), {3, 0, 0});
  ExpectMatrix(gfx::MatrixMultiply(t, gfx::MatrixIdentity()), t);
}

TEST(Math, InverseUndoesACompoundTransform) {
  // The axis {1, 2, 3} is not of unit length. The determinant of 3 below holds only if
  // MatrixRotationAxis normalises it, as 2 * 3 * 0.5 = 3 leaves no room for a change of volume
  // from the rotation.
  const Matrix m = gfx::MatrixScaling(2, 3, 0.5f) * gfx::MatrixRotationAxis({1, 2, 3}, 0.7f) *
                   gfx::MatrixTranslation(4, -5, 6);
  Matrix inverse;
  float det = 0;
  // ASSERT rather than EXPECT, because the checks below read the inverse and mean nothing if the
  // inversion failed.
  ASSERT_TRUE(gfx::MatrixInverse(m, inverse, &det));
  EXPECT_NEAR(det, 3.0f, 1e-4f);  // rotations keep volume; the scales multiply to 3
  ExpectMatrix(m * inverse, gfx::MatrixIdentity(), 1e-5f);
  // The point passes through two transforms and reaches larger values on the way, so the tolerance
  // is ten times wider.
  ExpectVec(gfx::Vec3TransformCoord(gfx::Vec3TransformCoord({7, 8, 9}, m), inverse), {7, 8, 9}, 1e-4f);
}

TEST(Math, InverseOfASingularMatrixFailsAndKeepsTheOutput) {
  // A recognisable value is stored first, so that any write to the output on failure is noticed.
  Matrix out = gfx::MatrixTranslation(9, 9, 9);
  // A y scale of 0 flattens space and makes the determinant 0. The determinant pointer is left out
  // here, which shows that it is optional.
  EXPECT_FALSE(gfx::MatrixInverse(gfx::MatrixScaling(1, 0, 1), out));
  ExpectMatrix(out, gfx::MatrixTranslation(9, 9, 9));
}

TEST(Math, TransformCoordDividesByWAndTransformNormalIgnoresTranslation) {
  Matrix m = gfx::MatrixTranslation(1, 2, 3);
  // With row vectors the last column produces w. The point (1,0,0) moves to (2,2,3) and is then
  // divided by 2, giving (1,1,1.5).
  m.m[3][3] = 2;  // w = 2 for every point
  ExpectVec(gfx::Vec3TransformCoord({1, 0, 0}, m), {1, 1, 1.5f});
  ExpectVec(gfx::Vec3TransformNormal({1, 0, 0}, m), {1, 0, 0});
  // The rotation takes +y to +z. The translation and the w of 2 in m must leave that direction
  // alone, so its length stays 1.
  ExpectVec(gfx::Vec3TransformNormal({0, 1, 0}, gfx::MatrixRotationX(gfx::Pi / 2) * m), {0, 0, 1});
}

TEST(Math, LookAtPutsTheTargetOnThePositiveZAxis) {
  struct Case {
    Vec3 eye, at, up, point, expected;
  };
  // The expected z is the distance along the view direction. In the last row up cannot be +y,
  // because it would be parallel to the view and leave no direction for the right-hand axis.
  const std::vector<Case> cases = {
      {{0, 0, -1}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}},
      {{0, 0, -1}, {0, 0, 0}, {0, 1, 0}, {1, 2, 0}, {1, 2, 1}},
      // Looking down -x from (5,0,0): +z of the world is on the viewer's right.
      {{5, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 5}},
      // Looking straight down with +z as up: +x stays on the right.
      {{0, 10, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 10}},
  };
  for (const Case& c : cases) {
    ExpectVec(gfx::Vec3TransformCoord(c.point, gfx::MatrixLookAtLH(c.eye, c.at, c.up)), c.expected);
  }
}

TEST(Math, PerspectiveMapsNearAndFarToDepthZeroAndOne) {
  // A 90 degree field of view gives a scale of cot(45) = 1. The depth terms are far / (far - near)
  // = 101 / 100 = 1.01 and -near * far / (far - near) = -1.01.
  const Matrix p = gfx::MatrixPerspectiveFovLH(gfx::Pi / 2, 1.0f, 1.0f, 101.0f);
  EXPECT_NEAR(p.m[0][0], 1.0f, Eps);
  EXPECT_NEAR(p.m[1][1], 1.0f, Eps);
  EXPECT_NEAR(p.m[2][2], 1.01f, Eps);
  EXPECT_NEAR(p.m[3][2], -1.01f, Eps);
  // This element copies view z into w, which causes the perspective divide. It and the zero below
  // are plain constants, so they are compared exactly.
  EXPECT_EQ(p.m[2][3], 1.0f);
  EXPECT_EQ(p.m[3][3], 0.0f);
  ExpectVec(gfx::Vec3TransformCoord({0, 0, 1}, p), {0, 0, 0});
  // At the far plane the depth is (101 * 1.01 - 1.01) / 101 = 1.
  ExpectVec(gfx::Vec3TransformCoord({0, 0, 101}, p), {0, 0, 1});
  // At 45 degrees half-angle a point at x = z lands on the right edge.
  ExpectVec(gfx::Vec3TransformCoord({10, -10, 10}, p), {1, -1, 1.01f - 0.101f});
  // The aspect ratio divides x only.
  const Matrix wide = gfx::MatrixPerspectiveFovLH(gfx::Pi / 2, 1.25f, 1.0f, 101.0f);
  // 1 / 1.25 = 0.8.
  EXPECT_NEAR(wide.m[0][0], 0.8f, Eps);
  EXPECT_NEAR(wide.m[1][1], 1.0f, Eps);
}

TEST(Math, OrthoOffCenterMapsTheScreenRectangleToClipSpace) {
  const Matrix o = gfx::MatrixOrthoOffCenterLH(0, 1280, 0, 1024, 0, 1);
  // The third and fourth arguments are bottom and top, so y = 0 lands on -1 and y still points up.
  // The flip to y down belongs to the viewport step, not to this matrix.
  ExpectVec(gfx::Vec3TransformCoord({0, 0, 0}, o), {-1, -1, 0});
  ExpectVec(gfx::Vec3TransformCoord({1280, 1024, 1}, o), {1, 1, 1});
  ExpectVec(gfx::Vec3TransformCoord({640, 512, 0.5f}, o), {0, 0, 0.5f});
  // No lower bound is zero here, so the offset terms count. The point (2,2,3) is the middle of
  // -2..6, 1..3 and 2..4.
  const Matrix shifted = gfx::MatrixOrthoOffCenterLH(-2, 6, 1, 3, 2, 4);
  ExpectVec(gfx::Vec3TransformCoord({2, 2, 3}, shifted), {0, 0, 0.5f});
}

TEST(Math, ProjectMapsClipSpaceIntoTheViewportWithYDown) {
  const gfx::ViewportRect vp{0, 0, 800, 600, 0, 1};
  const Matrix id = gfx::MatrixIdentity();
  // The matrices are passed as projection, view, world, the reverse of the order in which they
  // apply.
  ExpectVec(gfx::Vec3Project({0, 0, 0.5f}, vp, id, id, id), {400, 300, 0.5f});
  ExpectVec(gfx::Vec3Project({1, 1, 0}, vp, id, id, id), {800, 0, 0});
  ExpectVec(gfx::Vec3Project({-1, -1, 1}, vp, id, id, id), {0, 600, 1});
  // The origin and depth range are offset as well: x = 100 + 200 / 2 = 200, y = 50 + 100 / 2 =
  // 100, and depth 0 becomes the minimum, 0.5.
  const gfx::ViewportRect offset{100, 50, 200, 100, 0.5f, 1.0f};
  ExpectVec(gfx::Vec3Project({0, 0, 0}, offset, id, id, id), {200, 100, 0.5f});
  // World, view and projection are all applied: the world moves the point to the right edge.
  ExpectVec(gfx::Vec3Project({0, 0, 0}, vp, id, id, gfx::MatrixTranslation(1, 0, 0)), {800, 300, 0});
}

TEST(Math, UnprojectInvertsProject) {
  const gfx::ViewportRect vp{0, 0, 640, 480, 0, 1};
  const Matrix proj = gfx::MatrixPerspectiveFovLH(gfx::Pi / 4, 640.0f / 480.0f, 1, 1000);
  const Matrix view = gfx::MatrixLookAtLH({3, 4, -20}, {0, 0, 0}, {0, 1, 0});
  const Matrix world = gfx::MatrixRotationY(0.4f);
  const Vec3 p{1.5f, -2, 3};
  const Vec3 screen = gfx::Vec3Project(p, vp, proj, view, world);
  // Perspective depth is squeezed towards 1, so undoing it magnifies rounding: about 20 units
  // away, a depth error grows roughly 400 times in z. Hence the wide tolerance.
  ExpectVec(gfx::Vec3Unproject(screen, vp, proj, view, world), p, 1e-3f);
}

TEST(Math, AffineTransformationScalesRotatesAboutTheCentreThenTranslates) {
  const Vec3 centre{1, 0, 0};
  const Quaternion rotation = gfx::QuaternionRotationAxis({0, 0, 1}, gfx::Pi / 2);
  const Vec3 translation{0, 0, 5};
  const Matrix m = gfx::MatrixAffineTransformation(2, &centre, &rotation, &translation);
  // (2,0,0) scaled to (4,0,0), 3 from the centre, turned to (0,3,0), back to (1,3,0), moved to (1,3,5).
  ExpectVec(gfx::Vec3TransformCoord({2, 0, 0}, m), {1, 3, 5});
  // A null pointer leaves its step out, so a scale of 1 with three nulls changes nothing.
  ExpectMatrix(gfx::MatrixAffineTransformation(1, nullptr, nullptr, nullptr), gfx::MatrixIdentity());
  // The scale works about the origin and only the rotation uses the centre. Scaling about the
  // centre would give (1,3,3) instead.
  ExpectVec(gfx::Vec3TransformCoord({1, 1, 1}, gfx::MatrixAffineTransformation(3, &centre, nullptr, nullptr)),
            {3, 3, 3});
}

TEST(Math, TransformationCombinesScaleRotationAndTranslation) {
  const Quaternion rotation = gfx::QuaternionRotationAxis({0, 1, 0}, gfx::Pi / 2);
  const Matrix m = gfx::MatrixTransformation({1, 2, 3}, rotation, {10, 0, 0});
  // The z scale applies before the turn: (0,0,1) becomes (0,0,3), then (3,0,0), then (13,0,0).
  // Turning first would use the x scale of 1 and end at (11,0,0).
  ExpectVec(gfx::Vec3TransformCoord({0, 0, 1}, m), {13, 0, 0});
  ExpectVec(gfx::Vec3TransformCoord({0, 1, 0}, m), {10, 2, 0});
}

TEST(Math, VectorBasics) {
  ExpectVec(gfx::Vec3Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
  ExpectVec(gfx::Vec3Cross({0, 1, 0}, {1, 0, 0}), {0, 0, -1});
  EXPECT_FLOAT_EQ(gfx::Vec3Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
  EXPECT_FLOAT_EQ(gfx::Vec3Length({3, 4, 12}), 13.0f);
  ExpectVec(gfx::Vec3Normalize({0, 3, 4}), {0, 0.6f, 0.8f});
  // A zero vector comes back as zero. Dividing by its length would give NaN, which fails the
  // comparison.
  ExpectVec(gfx::Vec3Normalize({0, 0, 0}), {0, 0, 0});
  ExpectVec(gfx::Vec3Lerp({0, 0, 0}, {2, 4, 6}, 0.25f), {0.5f, 1, 1.5f});
}

TEST(Math, QuaternionMatchesTheMatrixRotations) {
  const float angle = 0.8f;
  const Quaternion qx = gfx::QuaternionRotationAxis({1, 0, 0}, angle);
  ExpectMatrix(gfx::MatrixRotationQuaternion(qx), gfx::MatrixRotationX(angle));
  // The product applies the left factor first, like matrices.
  const Quaternion qy = gfx::QuaternionRotationAxis({0, 1, 0}, 1.1f);
  ExpectMatrix(gfx::MatrixRotationQuaternion(gfx::QuaternionMultiply(qx, qy)),
               gfx::MatrixRotationX(angle) * gfx::MatrixRotationY(1.1f));
  // A matrix turns back into the same rotation, including angles past 90 degrees on every branch.
  for (const Vec3& axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{1, 2, 3}}) {
    // The trace of a rotation matrix is 1 + 2cos(a): about 2.76 for 0.5 but -0.88 for 2.8. A
    // conversion that takes the root of 1 + trace loses precision as w shrinks, so large angles
    // need the biggest axis component instead.
    for (float a : {0.5f, 2.8f}) {
      const Quaternion q = gfx::QuaternionRotationAxis(axis, a);
      ExpectSameRotation(gfx::QuaternionRotationMatrix(gfx::MatrixRotationQuaternion(q)), q);
    }
  }
}

TEST(Math, SlerpFollowsTheShorterArc) {
  const Quaternion a = gfx::QuaternionIdentity();
  const Quaternion b = gfx::QuaternionRotationAxis({0, 1, 0}, gfx::Pi / 2);
  ExpectSameRotation(gfx::QuaternionSlerp(a, b, 0.0f), a);
  ExpectSameRotation(gfx::QuaternionSlerp(a, b, 1.0f), b);
  ExpectSameRotation(gfx::QuaternionSlerp(a, b, 0.5f), gfx::QuaternionRotationAxis({0, 1, 0}, gfx::Pi / 4));
  // -b is the same rotation as b; the result must not take the long way round.
  const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
  // Without a sign flip the halfway point would be a turn of -135 degrees about y instead of +45.
  ExpectSameRotation(gfx::QuaternionSlerp(a, negB, 0.5f),
                     gfx::QuaternionRotationAxis({0, 1, 0}, gfx::Pi / 4));
  // Nearly equal inputs still give a unit quaternion.
  const Quaternion c = gfx::QuaternionRotationAxis({0, 1, 0}, 1e-4f);
  // The cosine between these inputs rounds to 1 in float, so the usual division by the sine of the
  // angle would be 0 / 0.
  const Quaternion mid = gfx::QuaternionSlerp(a, c, 0.5f);
  EXPECT_NEAR(gfx::QuaternionDot(mid, mid), 1.0f, 1e-5f);
}

TEST(Math, BoundsReadPositionsThroughTheStride) {
  struct Vertex {
    Vec3 position;
    Vec3 normal;  // large values that must not be read as positions
    float u, v;
  };
  const std::vector<Vertex> vertices = {{{1, 2, 3}, {100, 100, 100}, 0, 0},
                                        {{-1, 0, 5}, {-100, 100, 100}, 0, 0},
                                        {{3, -2, 1}, {100, -100, 100}, 0, 0},
                                        {{1, 0, 3}, {100, 100, -100}, 0, 0}};
  Vec3 lo, hi;
  // The stride steps from one position to the next. Reading a normal by mistake would push the box
  // out to 100.
  ASSERT_TRUE(gfx::ComputeBoundingBox(vertices.data(), vertices.size(), sizeof(Vertex), lo, hi));
  ExpectVec(lo, {-1, -2, 1});
  ExpectVec(hi, {3, 2, 5});
  Vec3 centre;
  float radius = 0;
  ASSERT_TRUE(gfx::ComputeBoundingSphere(vertices.data(), vertices.size(), sizeof(Vertex), centre, radius));
  ExpectVec(centre, {1, 0, 3});                // the mean of the four positions
  // From the centre (1,0,3) the offset to (3,-2,1) is (2,-2,-2), whose length is the root of 12.
  EXPECT_NEAR(radius, std::sqrt(12.0f), Eps);  // (3,-2,1) is farthest
}

TEST(Math, BoundsOfNothingFailAndLeaveTheOutputs) {
  Vec3 lo{7, 7, 7}, hi{8, 8, 8};
  const Vec3 one{1, 1, 1};
  // A count of zero fails even with a usable pointer, and the next line checks a null pointer with
  // a non-zero count.
  EXPECT_FALSE(gfx::ComputeBoundingBox(&one, 0, sizeof(Vec3), lo, hi));
  EXPECT_FALSE(gfx::ComputeBoundingBox(nullptr, 3, sizeof(Vec3), lo, hi));
  ExpectVec(lo, {7, 7, 7});
  float radius = 9;
  // lo is reused as the centre output, and radius holds 9 so that a write on failure would show.
  EXPECT_FALSE(gfx::ComputeBoundingSphere(nullptr, 1, sizeof(Vec3), lo, radius));
  EXPECT_EQ(radius, 9);
  // One point: the sphere has radius 0 at that point.
  ASSERT_TRUE(gfx::ComputeBoundingSphere(&one, 1, sizeof(Vec3), lo, radius));
  ExpectVec(lo, one);
  // Exact comparison works because the centre is the point itself, so the distance is zero without
  // rounding.
  EXPECT_EQ(radius, 0);
}
