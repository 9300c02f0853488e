// vyrSurface on the GL device: a scene drawn into a pool texture, the device's own target afterwards,
// and the release and rebuild around a device reset.
#include "engine/graphics/surface.h"

#include "engine/graphics/texture_pool.h"
#include "engine/graphics/vertex_buffer.h"
#include "tests/support/graphics_fixture.h"

using namespace graphics_test;

namespace {

class SurfaceTest : public GraphicsTest {
 protected:
  // A screen-space quad from (x0, y0) to (x1, y1) in one colour, textured with `texture`.
  void Quad(float x0, float y0, float x1, float y1, std::uint32_t colour, int texture) {
    VertexBuffer quad(app_.get());
    const QuadVertex v[4] = {{x0, y1, 0, 0, 0, -1, colour, 0, 0},
                             {x1, y1, 0, 0, 0, -1, colour, 1, 0},
                             {x0, y0, 0, 0, 0, -1, colour, 0, 1},
                             {x1, y0, 0, 0, 0, -1, colour, 1, 1}};
    ASSERT_TRUE(quad.Create(4, 2, v));
    quad.SetTexture(texture);
    quad.Draw();
  }

  // Draws into the surface: its clear colour, and a red quad over the left half of the screen area.
  void DrawIntoSurface(vyrSurface& surface) {
    app_->Begin2D();
    app_->ResetWorld();
    device_->SetRenderState(gpu::RenderState::AlphaBlendEnable, 0);
    device_->SetRenderState(gpu::RenderState::CullMode, static_cast<std::uint32_t>(gpu::CullMode::None));
    ASSERT_EQ(surface.BeginScene(), S_OK);
    Quad(0, 0, float(app_->GetWidth()) / 2, float(app_->GetHeight()), 0xFFFF0000u, -1);
    ASSERT_EQ(surface.EndScene(), S_OK);
  }

  // The back buffer cleared to blue with the texture shown on a 64 x 64 quad at the bottom left.
  Frame ShowTexture(int texture) {
    Begin2DFrame(0xFF0000FFu);
    Quad(0, 0, 64, 64, 0xFFFFFFFFu, texture);
    EndFrame();
    return ReadFrame();
  }
};

}  // namespace

TEST_F(SurfaceTest, DrawsIntoThePoolTextureAndGivesTheTargetBack) {
  const int texture = app_->CreateRenderTarget(64, 64);
  ASSERT_GE(texture, 0);
  vyrSurface surface(app_.get());
  ASSERT_EQ(surface.InitFromDynamicTexture(texture), S_OK);
  surface.SetClearColour(0xFF00FF00u);
  DrawIntoSurface(surface);
  const Frame frame = ShowTexture(texture);
  EXPECT_LE(Distance(frame.AtUp(16, 32), 0xFFFF0000u), 2);    // drawn red
  EXPECT_LE(Distance(frame.AtUp(48, 32), 0xFF00FF00u), 2);    // cleared green
  EXPECT_LE(Distance(frame.AtUp(200, 200), 0xFF0000FFu), 2);  // the back buffer is the target again
}

TEST_F(SurfaceTest, SurvivesADeviceReset) {
  const int texture = app_->CreateRenderTarget(64, 64);
  ASSERT_GE(texture, 0);
  vyrSurface surface(app_.get());
  ASSERT_EQ(surface.InitFromDynamicTexture(texture), S_OK);
  DrawIntoSurface(surface);
  // The device refuses a reset while the surface's depth buffer (default memory) is held.
  surface.Invalidate();
  EXPECT_FALSE(surface.IsReady());
  ASSERT_EQ(app_->ResetDevice(), S_OK);
  ASSERT_EQ(surface.Restore(), S_OK);
  ASSERT_NE(app_->GetTexture(texture), nullptr);
  surface.SetClearColour(0xFFFFFF00u);
  DrawIntoSurface(surface);
  const Frame frame = ShowTexture(texture);
  EXPECT_LE(Distance(frame.AtUp(16, 32), 0xFFFF0000u), 2);
  EXPECT_LE(Distance(frame.AtUp(48, 32), 0xFFFFFF00u), 2);
}

TEST_F(SurfaceTest, RefusesWhatIsNoTexture) {
  vyrSurface surface(app_.get());
  for (int index : {-1, 999}) {
    EXPECT_TRUE(Failed(surface.InitFromDynamicTexture(index))) << index;
    EXPECT_FALSE(surface.IsReady());
    EXPECT_TRUE(Failed(surface.BeginScene()));
    EXPECT_TRUE(Failed(surface.EndScene()));
  }
  vyrSurface none(GraphicsTarget{});
  EXPECT_TRUE(Failed(none.InitFromDynamicTexture(0)));
  EXPECT_TRUE(Failed(none.Restore()));
}
