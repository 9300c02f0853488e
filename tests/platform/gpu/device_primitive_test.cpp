// Primitive types, flat shading, texture transforms and pre-transformed vertices.
#include <gtest/gtest.h>

#include "tests/platform/gpu/gpu_fixture.h"

namespace gpu_test {
namespace {

QuadVertex At(float x, float y, std::uint32_t colour) {
  return QuadVertex{x, y, 0.5f, 0, 0, -1, colour, 0, 0};
}

TEST_F(GpuTest, EveryPrimitiveTypeDraws) {
  const std::uint32_t w = 0xFFFFFFFFu;
  struct Case {
    const char* name;
    PrimitiveType type;
    std::uint32_t count;
    std::vector<QuadVertex> vertices;
    unsigned x, y;            // a pixel the primitive covers
    unsigned emptyX, emptyY;  // one it does not
  } cases[] = {
      {"points", PrimitiveType::PointList, 2, {At(10, 54, w), At(40, 20, w)}, 10, 10, 20, 10},
      {"line list", PrimitiveType::LineList, 1, {At(4, 32, w), At(60, 32, w)}, 30, 32, 30, 20},
      {"line strip",
       PrimitiveType::LineStrip,
       2,
       {At(4, 54, w), At(60, 54, w), At(60, 4, w)},
       30,
       10,
       30,
       30},
      {"triangle list",
       PrimitiveType::TriangleList,
       1,
       {At(0, 0, w), At(0, 64, w), At(64, 0, w)},
       10,
       50,
       60,
       4},
      {"triangle fan",
       PrimitiveType::TriangleFan,
       2,
       {At(0, 0, w), At(0, 64, w), At(64, 64, w), At(64, 0, w)},
       60,
       60,
       100,
       100},
  };
  Use2D();
  device->SetFvf(fvf::QuadVertex);
  for (const auto& c : cases) {
    device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitiveUp(c.type, c.count, c.vertices.data(), sizeof(QuadVertex)), S_OK)
        << c.name;
    EXPECT_EQ(Pixel(c.x, c.y), w) << c.name;
    if (c.emptyX < Size) {
      EXPECT_EQ(Pixel(c.emptyX, c.emptyY), 0xFF000000u) << c.name;
    }
  }
}

TEST_F(GpuTest, FlatShadingTakesTheFirstVertexColour) {
  Use2D();
  const std::vector<QuadVertex> triangle = {At(0, 0, 0xFFFF0000u), At(0, 64, 0xFF00FF00u),
                                            At(64, 0, 0xFF0000FFu)};
  device->SetFvf(fvf::QuadVertex);
  device->SetRenderState(RenderState::ShadeMode, static_cast<std::uint32_t>(ShadeMode::Flat));
  device->DrawPrimitiveUp(PrimitiveType::TriangleList, 1, triangle.data(), sizeof(QuadVertex));
  EXPECT_EQ(Pixel(16, 40), 0xFFFF0000u);
  device->SetRenderState(RenderState::ShadeMode, static_cast<std::uint32_t>(ShadeMode::Gouraud));
  device->DrawPrimitiveUp(PrimitiveType::TriangleList, 1, triangle.data(), sizeof(QuadVertex));
  const std::uint32_t mixed = Pixel(16, 40);
  EXPECT_NE(mixed, 0xFFFF0000u);
  EXPECT_GT((mixed >> 8) & 0xFF, 0x20u) << "green from the second vertex blends in";
}

TEST_F(GpuTest, TextureTransformMovesCoordinates) {
  auto texture = MakeTexture(4, 1, [](unsigned x, unsigned) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
  Use2D();
  device->SetTexture(0, texture.get());
  StageOps(TextureOp::SelectArg1);
  const auto quad = Rectangle(0, 0, 64, 64, 0xFFFFFFFFu);
  DrawStrip(quad);
  EXPECT_EQ(Pixel(8, 32), 0xFFFF0000u);
  // Two-component coordinates take a translation from the third row.
  Matrix shift;
  shift.m[2][0] = 0.5f;
  device->SetTransform(TransformState::Texture0, shift);
  device->SetTextureStageState(0, TextureStageState::TextureTransformFlags, ttf::Count2);
  DrawStrip(quad);
  EXPECT_EQ(Pixel(8, 32), 0xFF0000FFu);
  device->SetTextureStageState(0, TextureStageState::TextureTransformFlags, ttf::Disable);
  DrawStrip(quad);
  EXPECT_EQ(Pixel(8, 32), 0xFFFF0000u) << "the matrix applies only while the flags ask for it";
}

TEST_F(GpuTest, TexCoordIndexPicksTheVertexSet) {
  struct Vertex {
    float x, y, z;
    std::uint32_t colour;
    float u0, v0, u1, v1;
  };
  auto texture = MakeTexture(4, 1, [](unsigned x, unsigned) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
  Use2D();
  device->SetTexture(0, texture.get());
  StageOps(TextureOp::SelectArg1);
  const Vertex quad[4] = {{0, 64, 0.5f, 0xFFFFFFFFu, 0.1f, 0, 0.9f, 0},
                          {64, 64, 0.5f, 0xFFFFFFFFu, 0.1f, 0, 0.9f, 0},
                          {0, 0, 0.5f, 0xFFFFFFFFu, 0.1f, 1, 0.9f, 1},
                          {64, 0, 0.5f, 0xFFFFFFFFu, 0.1f, 1, 0.9f, 1}};
  ASSERT_EQ(device->SetFvf(fvf::Xyz | fvf::Diffuse | fvf::Tex2), S_OK);
  device->DrawPrimitiveUp(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex));
  EXPECT_EQ(Pixel(32, 32), 0xFFFF0000u);
  device->SetTextureStageState(0, TextureStageState::TexCoordIndex, 1);
  device->DrawPrimitiveUp(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex));
  EXPECT_EQ(Pixel(32, 32), 0xFF0000FFu);
}

TEST_F(GpuTest, PretransformedVerticesAreScreenPixels) {
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  device->SetRenderState(RenderState::ZEnable, 0);
  device->SetRenderState(RenderState::CullMode, static_cast<std::uint32_t>(CullMode::None));
  // Pixels 10..19 across, rows 40..49 down (y grows downwards here).
  const ScreenVertex quad[4] = {{9.5f, 39.5f, 0.5f, 1, 0xFF00FF00u},
                                {19.5f, 39.5f, 0.5f, 1, 0xFF00FF00u},
                                {9.5f, 49.5f, 0.5f, 1, 0xFF00FF00u},
                                {19.5f, 49.5f, 0.5f, 1, 0xFF00FF00u}};
  ASSERT_EQ(device->SetFvf(fvf::Xyzrhw | fvf::Diffuse), S_OK);
  ASSERT_EQ(device->DrawPrimitiveUp(PrimitiveType::TriangleStrip, 2, quad, sizeof(ScreenVertex)), S_OK);
  EXPECT_EQ(Pixel(10, 40), 0xFF00FF00u);
  EXPECT_EQ(Pixel(19, 49), 0xFF00FF00u);
  EXPECT_EQ(Pixel(9, 40), 0xFF000000u);
  EXPECT_EQ(Pixel(10, 50), 0xFF000000u);
  EXPECT_EQ(Pixel(20, 45), 0xFF000000u);
}

}  // namespace
}  // namespace gpu_test
