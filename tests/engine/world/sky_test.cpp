// The sky box on the device: it stays centred on the eye, turns with the view, and restores the
// render states it changes.
#include "engine/world/sky.h"

#include <cmath>

#include "engine/graphics/vertex_buffer.h"
#include "platform/gfx/math.h"
#include "tests/support/graphics_fixture.h"

using namespace graphics_test;

namespace {

constexpr std::uint32_t Red = 0xFFFF0000u, Green = 0xFF00FF00u;

// Each test starts with a sky box whose face 2 carries a half red, half green texture, so the
// colour edge in a frame shows how the box stands to the view.
class Sky : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked
    // about here before app_ is used.
    if (HasFatalFailure()) return;
    // Left half red, right half green.
    std::vector<std::uint32_t> pixels(16 * 16);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) pixels[std::size_t(y * 16 + x)] = x < 8 ? Red : Green;
    }
    WriteBytes("./base/tex/sky.tex", Bmp(16, 16, pixels));
    texture_ = app_->LoadTexture("./base/tex/sky.tex", 0, 1);
    ASSERT_GE(texture_, 0);
    sky_ = std::make_unique<vyrSkyBox>(app_.get());
    sky_->SetFaceTexture(2, texture_);
    app_->SetFollower(sky_.get());
  }
  void TearDown() override {
    // The app was given a bare pointer to the box, so that pointer is cleared before the box goes,
    // and the box goes before the base's teardown. app_ may be null because TearDown also runs
    // after a failed SetUp.
    if (app_) app_->SetFollower(nullptr);
    sky_.reset();
    GraphicsTest::TearDown();
  }
  // Draws face 2 seen from `eye` looking along `direction`.
  Frame Look(const Vec3& eye, const Vec3& direction) {
    // The up vector is fixed at +y, so `direction` must not be vertical; the test that looks up
    // and down sets its own view.
    app_->SetView(eye, eye + direction, {0, 1, 0});
    device_->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, 0xFF000000u, 1, 0);
    EXPECT_EQ(device_->BeginScene(), S_OK);
    sky_->DrawFace(2);
    device_->EndScene();
    return ReadFrame();
  }
  // The first column of the middle row where red turns to green; -1 when there is none.
  static int Boundary(const Frame& f) {
    const unsigned y = f.height / 2;
    // Starts at 1 because each column is compared with the one before it: with columns 0 to 99 red
    // and column 100 green, the result is 100.
    for (unsigned x = 1; x < f.width; ++x) {
      if (Distance(f.At(x - 1, y), Red) < 60 && Distance(f.At(x, y), Red) >= 60) return int(x);
    }
    return -1;
  }

  int texture_ = -1;
  std::unique_ptr<vyrSkyBox> sky_;
};

}  // namespace

TEST_F(Sky, FaceTwoStaysPutWhenTheCameraMovesAndTurnsWhenItTurns) {
  const Frame home = Look({0, 0, 0}, {0, 0, -1});
  const int boundary = Boundary(home);
  ASSERT_GT(boundary, 0);
  ASSERT_LT(boundary, int(home.width) - 1);

  const Frame moved = Look({100, 50, -300}, {0, 0, -1});
  EXPECT_NEAR(Boundary(moved), boundary, 1);
  // The translation stands in the fourth row of the matrix and equals the eye; 100 and -300 are
  // exact floats, so no tolerance is needed.
  EXPECT_EQ(sky_->GetWorld().m[3][0], 100.0f);
  EXPECT_EQ(sky_->GetWorld().m[3][2], -300.0f);

  const Frame turned = Look({100, 50, -300}, {std::sin(0.1f), 0, -std::cos(0.1f)});
  const int shifted = Boundary(turned);
  ASSERT_GT(shifted, 0);
  EXPECT_GT(std::abs(shifted - boundary), 20);
  // The colours on either side stay.
  EXPECT_LE(Distance(turned.At(2, turned.height / 2), Red), 8);
  EXPECT_LE(Distance(turned.At(turned.width - 3, turned.height / 2), Green), 8);
}

TEST_F(Sky, UntexturedFaceDrawsWhiteWithNoTextureBound) {
  sky_->SetFaceTexture(2, -1);
  const Frame f = Look({0, 0, 0}, {0, 0, -1});
  EXPECT_LE(Distance(f.At(f.width / 2, f.height / 2), 0xFFFFFFFFu), 2);
  EXPECT_EQ(device_->GetTexture(0), nullptr);
}

TEST_F(Sky, OtherFacesLieWhereTheirTableSaysAndFaceTheInside) {
  // Looking at each axis direction from the centre shows exactly the face on that side.
  struct Case {
    int face;
    Vec3 direction;
    Vec3 up;
  };
  // The views along y take z as up, since an up vector parallel to the view direction gives no
  // usable camera axes.
  const Case cases[] = {{0, {0, 0, 1}, {0, 1, 0}}, {1, {0, -1, 0}, {0, 0, 1}}, {2, {0, 0, -1}, {0, 1, 0}},
                        {3, {0, 1, 0}, {0, 0, 1}}, {4, {-1, 0, 0}, {0, 1, 0}}, {5, {1, 0, 0}, {0, 1, 0}}};
  device_->SetRenderState(gpu::RenderState::CullMode, static_cast<std::uint32_t>(gpu::CullMode::Ccw));
  for (const Case& c : cases) {
    // Face 2 still has the texture from SetUp; with none on any face, the drawn one is white
    // against the black clear.
    for (int face = 0; face < vyrSkyBox::FaceCount; ++face) sky_->SetFaceTexture(face, -1);
    app_->SetView({0, 0, 0}, c.direction, c.up);
    // With counter-clockwise triangles culled, a face wound for viewing from outside would vanish
    // and leave the centre black.
    device_->SetRenderState(gpu::RenderState::CullMode, static_cast<std::uint32_t>(gpu::CullMode::Ccw));
    device_->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, 0xFF000000u, 1, 0);
    ASSERT_EQ(device_->BeginScene(), S_OK);
    sky_->DrawFace(c.face);
    device_->EndScene();
    const Frame f = ReadFrame();
    EXPECT_LE(Distance(f.At(f.width / 2, f.height / 2), 0xFFFFFFFFu), 2) << "face " << c.face;
  }
}

TEST_F(Sky, DrawFaceRestoresTheRenderStates) {
  Look({0, 0, 0}, {0, 0, -1});
  struct Expect {
    gpu::RenderState state;
    std::uint32_t value;
  };
  const Expect states[] = {{gpu::RenderState::ZWriteEnable, 1},
                           {gpu::RenderState::Lighting, 1},
                           {gpu::RenderState::AlphaBlendEnable, 1}};
  for (const Expect& e : states) {
    // 0 differs from each expected value, so a query that writes nothing fails the check.
    std::uint32_t value = 0;
    device_->GetRenderState(e.state, value);
    EXPECT_EQ(value, e.value) << static_cast<int>(e.state);
  }
  std::uint32_t u = 0;
  device_->GetSamplerState(0, gpu::SamplerState::AddressU, u);
  EXPECT_EQ(u, static_cast<std::uint32_t>(gpu::TextureAddress::Wrap));
}

TEST(SkyCube, FacesAreSquaresOnTheCubeWithInwardNormals) {
  QuadVertex v[24];
  vyrSkyBox::BuildCube(v);
  for (int f = 0; f < 6; ++f) {
    const QuadVertex* q = v + f * 4;
    for (int c = 0; c < 4; ++c) {
      // A cube of side 4 about the origin. For a corner (2, 2, -2) with normal (0, 0, 1) the dot
      // product below is -2; an outward normal would give +2.
      EXPECT_EQ(std::fabs(q[c].x), 2.0f);
      EXPECT_EQ(std::fabs(q[c].y), 2.0f);
      EXPECT_EQ(std::fabs(q[c].z), 2.0f);
      EXPECT_EQ(q[c].color, 0xFFFFFFFFu);
      // The normal points from the face's plane toward the centre.
      EXPECT_LT(q[c].x * q[c].nx + q[c].y * q[c].ny + q[c].z * q[c].nz, 0.0f) << "face " << f;
    }
    EXPECT_EQ(q[0].u, 0.0f);
    EXPECT_EQ(q[3].u, 1.0f);
    EXPECT_EQ(q[3].v, 1.0f);
  }
}
