// The camera: visibility, billboards, angles, mouse-look limits, projection, the follower, and the
// 2D projection on the device.
#include "engine/graphics/camera.h"

#include <cmath>

#include "engine/graphics/vertex_buffer.h"
#include "platform/gfx/math.h"
#include "tests/support/graphics_fixture.h"

using namespace graphics_test;
namespace gfx = platform::gfx;

namespace {

// A camera without a device: the matrices and queries alone.
vyrCamera Camera(Vec3 eye, Vec3 target, Vec3 up = {0, 1, 0}) {
  vyrCamera c;
  c.AttachDevice(nullptr, 800, 600);
  // Near plane 1, far plane 1000, a vertical angle of 45 degrees and an aspect of 1.25. At depth d
  // the view reaches about 0.414 d up and down and 0.518 d to each side; the visibility cases are
  // chosen around these figures.
  c.SetProjection(1.0f, 1000.0f, 0.0f, 1.0f, gfx::Pi / 4, 1.25f);
  c.SetView(eye, target, up);
  return c;
}

struct Follower : CameraFollower {
  // Keeps the last position and counts the calls, so a test can tell a fresh placement from an old
  // one that happens to match.
  void FollowCamera(float x, float y, float z) override {
    at = {x, y, z};
    ++calls;
  }
  Vec3 at{};
  int calls = 0;
};

}  // namespace

TEST(Camera, IsVisibleTellsPointsInsideTheViewVolume) {
  const vyrCamera c = Camera({0, 0, -1}, {0, 0, 0});
  struct Case {
    Vec3 p;
    bool visible;
  };
  // The eye stands at z = -1, so depth is z + 1: 0.5 gives 1.5, past the near plane, -0.5 gives
  // 0.5, before it, and 998 and 1002 fall on either side of the far plane. At z = 5 the depth is
  // 6, with half extents of about 3.11 across and 2.49 up, so 2.0 is inside on both axes while
  // -3.5 across and -3.0 down are outside.
  const Case cases[] = {
      {{0, 0, 5}, true},    {{0, 0, -5}, false},   {{0, 0, 0.5f}, true},   {{0, 0, -0.5f}, false},
      {{0, 0, 998}, true},  {{0, 0, 1002}, false}, {{100, 0, 5}, false},   {{0, 100, 5}, false},
      {{2.0f, 0, 5}, true}, {{0, 2.0f, 5}, true},  {{-3.5f, 0, 5}, false}, {{0, -3.0f, 5}, false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c.IsVisible(k.p), k.visible) << k.p.x << "," << k.p.y << "," << k.p.z;
  }
}

TEST(Camera, BillboardFacesTheEye) {
  struct Case {
    Vec3 eye, point;
    float rowLength;
  };
  // The expected row length is the sine of the angle between the up vector and the line of sight:
  // 1 at a right angle, sqrt(0.5) at 45 degrees. The right and top rows are thus expected
  // unnormalised, and a billboard seen from a slope is drawn smaller.
  const Case cases[] = {
      {{0, 0, -1}, {0, 0, 10}, 1.0f},             // straight ahead, up perpendicular
      {{0, 0, 0}, {0, 10, 10}, std::sqrt(0.5f)},  // 45 degrees up: rows shrink
      {{5, 0, 5}, {5, 0, -5}, 1.0f},
  };
  for (const Case& k : cases) {
    vyrCamera c = Camera(k.eye, k.point);
    const Matrix m = c.MakeBillboard(k.point);
    const Vec3 right{m.m[0][0], m.m[0][1], m.m[0][2]};
    const Vec3 top{m.m[1][0], m.m[1][1], m.m[1][2]};
    const Vec3 look{m.m[2][0], m.m[2][1], m.m[2][2]};
    const Vec3 toEye = gfx::Vec3Normalize(k.eye - k.point);
    EXPECT_NEAR(gfx::Vec3Dot(look, toEye), 1.0f, 1e-5f);
    EXPECT_NEAR(gfx::Vec3Length(right), k.rowLength, 1e-5f);
    EXPECT_NEAR(gfx::Vec3Length(top), k.rowLength, 1e-5f);
    EXPECT_NEAR(gfx::Vec3Dot(right, look), 0.0f, 1e-5f);
    // The last row is the translation and is compared exactly: the point has to arrive in it
    // unchanged by any arithmetic.
    EXPECT_EQ(m.m[3][0], k.point.x);
    EXPECT_EQ(m.m[3][1], k.point.y);
    EXPECT_EQ(m.m[3][2], k.point.z);
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[0][3], 0.0f);
  }
}

TEST(Camera, PitchAndYawOfTheViewDirection) {
  struct Case {
    Vec3 target;
    float pitch, yaw;
  };
  const float q = gfx::Pi / 4;
  // Pitch is the angle above the horizontal plane; yaw is measured from +z towards +x. Straight
  // back must give +Pi, not -Pi, because the comparison does not wrap angles.
  const Case cases[] = {
      {{0, 0, 1}, 0, 0},   {{0, 1, 1}, q, 0},     {{0, -1, 1}, -q, 0},      {{1, 0, 1}, 0, q},
      {{-1, 0, 1}, 0, -q}, {{1, 0, 0}, 0, 2 * q}, {{0, 0, -1}, 0, gfx::Pi}, {{-1, -1, 0}, -q, -2 * q},
  };
  for (const Case& k : cases) {
    const vyrCamera c = Camera({0, 0, 0}, k.target);
    EXPECT_NEAR(c.GetPitch(), k.pitch, 1e-4f) << k.target.x << "," << k.target.y << "," << k.target.z;
    EXPECT_NEAR(c.GetYaw(), k.yaw, 1e-4f) << k.target.x << "," << k.target.y << "," << k.target.z;
  }
}

TEST(Camera, MouseLookStopsPitchingAtTheLimits) {
  struct Case {
    float startPitch;  // radians
    float dy;          // mouse movement; positive pitches down
    bool pitches;
  };
  // One count of movement turns by 0.001 radians. The case starting at -1.19 would reach -1.21 and
  // is refused, while -1.199 is accepted, so the lower limit lies between those two.
  const Case cases[] = {
      {0.0f, 100, true},    // small turn down
      {-1.1f, 150, false},  // would reach -1.25
      {-1.1f, 99, true},    // ends at -1.199
      {1.1f, -150, false},  // would reach 1.25 upward
      {1.1f, -50, true},   {-1.19f, 20, false},
  };
  for (const Case& k : cases) {
    // The target sits on the unit circle in the y-z plane, which makes the starting pitch equal to
    // the angle given.
    vyrCamera c = Camera({0, 0, 0}, {0, std::sin(k.startPitch), std::cos(k.startPitch)});
    const float before = c.GetPitch();
    c.Look(0, k.dy, 1.0f);
    const float after = c.GetPitch();
    if (k.pitches) {
      EXPECT_NEAR(after, before - k.dy * 0.001f, 1e-4f) << k.startPitch << " " << k.dy;
      // The stored step has the sign of the mouse movement, opposite to the change in pitch: dy =
      // 100 stores 0.1 while the pitch falls by 0.1.
      EXPECT_FLOAT_EQ(c.GetPitchStep(), k.dy * 0.001f);
    } else {
      // A step past the limit is dropped whole, not shortened to end on the limit.
      EXPECT_NEAR(after, before, 1e-5f) << k.startPitch << " " << k.dy;
    }
  }
}

TEST(Camera, MouseLookTurnsLeftRightWithoutPitchingAtTheLimit) {
  vyrCamera c = Camera({0, 0, 0}, {0, std::sin(-1.15f), std::cos(-1.15f)});
  const float yawBefore = c.GetYaw();
  c.Look(200, 200, 1.0f);  // down past the limit and to the right
  // The pitch would have gone to -1.35 and is refused, yet the turn from the same call still
  // happens: the limit blocks one axis only.
  EXPECT_NEAR(c.GetPitch(), -1.15f, 1e-4f);
  EXPECT_NEAR(c.GetYaw(), yawBefore - 0.2f, 1e-4f);  // x movement turns by -0.001 per count
  EXPECT_NEAR(c.GetStoredYaw(), yawBefore, 1e-5f);   // the yaw stored is the one before the turn
  // No movement: nothing changes.
  const Vec3 target = c.GetTarget();
  c.Look(0, 0, 1.0f);
  EXPECT_EQ(c.GetTarget(), target);
}

TEST(Camera, RotateAboutAxisTurnsTheTargetAroundTheEye) {
  vyrCamera c = Camera({1, 2, 3}, {1, 2, 13});
  c.RotateAboutAxis(gfx::Pi / 2, {0, 1, 0});
  const Vec3 t = c.GetTarget();
  // The target starts 10 units ahead of the eye. The offset (0, 0, 10) becomes (10, 0, 0), and
  // adding the eye (1, 2, 3) gives (11, 2, 3).
  EXPECT_NEAR(t.x, 11.0f, 1e-4f);  // left-handed: +z turns to +x
  EXPECT_NEAR(t.y, 2.0f, 1e-4f);
  EXPECT_NEAR(t.z, 3.0f, 1e-4f);
}

TEST(Camera, FollowerIsPlacedOnTheEye) {
  vyrCamera c = Camera({0, 0, -1}, {0, 0, 0});
  Follower f;
  c.SetFollower(&f);
  // Attaching places the follower at once, with no need for another SetView, since the view was
  // set before it was attached.
  EXPECT_EQ(f.calls, 1);
  EXPECT_EQ(f.at, (Vec3{0, 0, -1}));
  c.SetView({5, 6, 7}, {5, 6, 8}, {0, 1, 0});
  EXPECT_EQ(f.at, (Vec3{5, 6, 7}));
  c.SetPosition(9, 9, 9);  // takes effect at the next switch
  EXPECT_EQ(f.at, (Vec3{5, 6, 7}));
  c.ApplyView();
  EXPECT_EQ(f.at, (Vec3{9, 9, 9}));
  // Null detaches: the next SetView must leave the old follower where it was.
  c.SetFollower(nullptr);
  c.SetView({1, 1, 1}, {1, 1, 2}, {0, 1, 0});
  EXPECT_EQ(f.at, (Vec3{9, 9, 9}));
}

TEST(Camera, ProjectionMatricesFollowTheirDefinition) {
  vyrCamera c = Camera({0, 0, -1}, {0, 0, 0});
  c.SetProjection(1.0f, 3000.0f, 0.0f, 1.0f, gfx::Pi / 4, 1.25f);
  const Matrix& p = c.GetProjection();
  const float cot = std::cos(gfx::Pi / 8) / std::sin(gfx::Pi / 8);
  EXPECT_NEAR(p.m[0][0], cot / 1.25f, 1e-5f);
  EXPECT_NEAR(p.m[1][1], cot, 1e-5f);
  // With these two terms and w equal to the view depth, depth 1 maps to 0 and depth 3000 maps to
  // 1.
  EXPECT_NEAR(p.m[2][2], 3000.0f / 2999.0f, 1e-5f);
  EXPECT_EQ(p.m[2][3], 1.0f);
  EXPECT_NEAR(p.m[3][2], -3000.0f / 2999.0f, 1e-5f);
  EXPECT_EQ(p.m[3][3], 0.0f);
  // The screen matrix maps (0,0) to the bottom-left and (800,600) to the top-right of clip space.
  const Vec3 bl = gfx::Vec3TransformCoord({0, 0, 0}, c.GetScreenProjection());
  const Vec3 tr = gfx::Vec3TransformCoord({800, 600, 0}, c.GetScreenProjection());
  EXPECT_NEAR(bl.x, -1, 1e-5f);
  EXPECT_NEAR(bl.y, -1, 1e-5f);
  EXPECT_NEAR(tr.x, 1, 1e-5f);
  EXPECT_NEAR(tr.y, 1, 1e-5f);
}

// ---- On the device ----

using CameraDevice = GraphicsTest;

TEST_F(CameraDevice, MoveForwardGoesTwentyUnitsPerSecondAlongTheView) {
  struct Case {
    bool flat;
    Vec3 eye;
  };
  const float r = std::sqrt(0.5f);
  const Case cases[] = {{false, {0, 20 * r, 20 * r}}, {true, {0, 0, 20}}};
  for (const Case& k : cases) {
    // Set afresh for each case, because the move before it shifted both eye and target.
    app_->SetView({0, 0, 0}, {0, 10, 10}, {0, 1, 0});
    app_->SetVelocity(0, 0, 0);
    // A start time 1000 ms back makes one call cover a full second: 20 units along the slope give
    // about 14.14 in y and z, while the flat move keeps all 20 in z.
    const std::uint32_t since = app_->GetMilliseconds() - 1000;
    if (k.flat) {
      app_->MoveForwardFlat(since);
    } else {
      app_->MoveForward(since);
    }
    const Vec3 eye = app_->GetPosition();
    EXPECT_NEAR(eye.x, k.eye.x, 1e-3f);
    EXPECT_NEAR(eye.y, k.eye.y, 1e-3f);
    EXPECT_NEAR(eye.z, k.eye.z, 1e-3f);
    EXPECT_NEAR(app_->GetTarget().z - eye.z, 10.0f, 1e-3f);  // the target moved with the eye
    EXPECT_NEAR(app_->GetVelocity().z, k.eye.z, 1e-3f);
  }
}

TEST_F(CameraDevice, Begin2DQuadCoversTheScreenWithYUp) {
  const float w = app_->GetWidth(), h = app_->GetHeight();
  VertexBuffer quad(app_.get());
  // Bottom half red, top half green.
  QuadVertex v[8];
  const float ys[2][2] = {{0, h / 2}, {h / 2, h}};
  const std::uint32_t colours[2] = {0xFFFF0000u, 0xFF00FF00u};
  for (int q = 0; q < 2; ++q) {
    // Top-left, top-right, bottom-left, bottom-right: four vertices make two triangles only as a
    // strip, and no primitive type is set here, so this leans on the buffer's default.
    v[q * 4 + 0] = QuadVertex{0, ys[q][1], 0, 0, 0, -1, colours[q], 0, 0};
    v[q * 4 + 1] = QuadVertex{w, ys[q][1], 0, 0, 0, -1, colours[q], 0, 0};
    v[q * 4 + 2] = QuadVertex{0, ys[q][0], 0, 0, 0, -1, colours[q], 0, 0};
    v[q * 4 + 3] = QuadVertex{w, ys[q][0], 0, 0, 0, -1, colours[q], 0, 0};
  }
  ASSERT_TRUE(quad.Create(8, 2, v));
  // Cleared to blue, a colour neither quad has, so a corner pixel left uncovered fails the checks.
  Begin2DFrame(0xFF0000FFu);
  quad.Draw(0, 2);
  quad.Draw(4, 2);
  EndFrame();
  const Frame f = ReadFrame();
  EXPECT_LE(Distance(f.AtUp(0, 0), 0xFFFF0000u), 2);
  EXPECT_LE(Distance(f.AtUp(f.width - 1, 0), 0xFFFF0000u), 2);
  EXPECT_LE(Distance(f.AtUp(0, f.height - 1), 0xFF00FF00u), 2);
  EXPECT_LE(Distance(f.AtUp(f.width - 1, f.height - 1), 0xFF00FF00u), 2);
  EXPECT_FALSE(app_->IsIn3D());
}

TEST_F(CameraDevice, ProjectAndSwitchesUseTheDevice) {
  app_->SetView({0, 0, -1}, {0, 0, 0}, {0, 1, 0});
  EXPECT_TRUE(app_->IsIn3D());
  const Vec3 centre = app_->Project({0, 0, 10});
  EXPECT_NEAR(centre.x, app_->GetWidth() / 2, 0.5f);
  EXPECT_NEAR(centre.y, app_->GetHeight() / 2, 0.5f);
  EXPECT_GT(centre.z, 0.0f);
  EXPECT_LT(centre.z, 1.0f);
  // A point above the axis is higher on the screen: smaller y, counted downward.
  EXPECT_LT(app_->Project({0, 1, 10}).y, centre.y);
  std::uint32_t z = 0, zwrite = 0, address = 0;
  device_->GetRenderState(gpu::RenderState::ZEnable, z);
  device_->GetRenderState(gpu::RenderState::ZWriteEnable, zwrite);
  device_->GetSamplerState(0, gpu::SamplerState::AddressU, address);
  EXPECT_EQ(z, 1u);
  EXPECT_EQ(zwrite, 1u);
  EXPECT_EQ(address, static_cast<std::uint32_t>(gpu::TextureAddress::Wrap));
  app_->Begin2D();
  // The variable still holds 1 from the 3D check, so a query that wrote nothing would fail here.
  device_->GetRenderState(gpu::RenderState::ZEnable, z);
  device_->GetSamplerState(0, gpu::SamplerState::AddressU, address);
  EXPECT_EQ(z, 0u);
  EXPECT_EQ(address, static_cast<std::uint32_t>(gpu::TextureAddress::Clamp));
}
