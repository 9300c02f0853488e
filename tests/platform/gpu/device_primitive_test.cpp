// Primitive types, flat shading, texture transforms and pre-transformed vertices.
#include <gtest/gtest.h>

#include "tests/support/gpu_fixture.h"

namespace gpu_test {
namespace {

// Draws small shapes from caller memory with DrawPrimitiveUp and reads single pixels back to check
// primitive types, flat shading, texture coordinates and vertices already in screen space. Tests
// that call Use2D place vertices in a 64-unit square with y upwards, while Pixel counts rows from
// the top, so height 54 lands on row 10. Vertices from this helper share depth 0.5 and differ only
// in position and colour. The last test floods the streaming path and checks which draws are
// visible at the end.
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
    // The triangle list covers (10, 50), at height about 14, but not (60, 4), where x plus height
    // is about 120 and the slanted edge runs at 64.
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
    // Clearing on each pass keeps the pixels of one primitive from passing for those of the next.
    device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitiveUp(c.type, c.count, c.vertices.data(), sizeof(QuadVertex)), S_OK)
        << c.name;
    EXPECT_EQ(Pixel(c.x, c.y), w) << c.name;
    // The fan fills the whole square, so its empty pixel (100, 100) lies off the target and is
    // skipped.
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
  // The pixel lies at about x 16.5, height 23.5, so the second vertex weighs 23.5 / 64, about
  // 0.37, and green comes to about 94, well above 0x20.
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
  // Pixel 8 reads u at about 0.13, in texel 0; half a texture further on is texel 2, which is
  // blue.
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
  // u is the same at all four corners, 0.1 in the first set and 0.9 in the second, so the whole
  // quad shows either texel 0 (red) or texel 3 (blue).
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

// Use2D is not called because these vertices skip the transforms, so the test switches off depth
// and culling itself. Pixel centres sit on whole coordinates: edges at 9.5 and 19.5 enclose the
// centres 10 to 19, while whole-number edges would run through the centres themselves.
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

namespace gpu_test {
namespace {

// Draws from caller memory share one streaming buffer: thousands in a frame (more than it holds, so
// it is renewed mid-frame) and one larger than it all land with their own vertices.
TEST_F(GpuTest, ManyAndLargeDrawsFromCallerMemoryKeepTheirVertices) {
  Use2D();
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  // 8,000 quads over eight columns; the last one drawn in each column sets its colour.
  auto colourOf = [](int i) {
    // The product wraps in 32-bit unsigned arithmetic and keeps its low 24 bits; alpha is forced
    // to 0xFF to match what Pixel returns for an opaque draw.
    return 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFFu);
  };
  for (int i = 0; i < 8000; ++i) {
    const float left = static_cast<float>(i % 8) * 8;
    ASSERT_EQ(DrawStrip(Rectangle(left, 0, left + 8, 32, colourOf(i))), S_OK);
  }
  for (int column = 0; column < 8; ++column) {
    // The last quad in column c is number 7992 + c, as 7992 is a multiple of 8. Row 48 is in the
    // lower half, which the quads cover.
    EXPECT_EQ(Pixel(static_cast<unsigned>(column * 8 + 4), 48), colourOf(8000 - 8 + column)) << column;
  }
  // A list of 40,000 triangles (about 4 MB of vertices), all but the last off screen.
  std::vector<QuadVertex> many;
  for (int t = 0; t < 40000; ++t) {
    const float x = t + 1 == 40000 ? 0.0f : -1000.0f;
    for (const auto& [dx, dy] : {std::pair{0.f, 64.f}, std::pair{64.f, 64.f}, std::pair{0.f, 32.f}})
      many.push_back({x + dx, dy, 0.5f, 0, 0, -1, 0xFF00FF00u, 0, 0});
  }
  device->SetFvf(fvf::QuadVertex);
  ASSERT_EQ(device->DrawPrimitiveUp(PrimitiveType::TriangleList, 40000, many.data(), sizeof(QuadVertex)),
            S_OK);
  EXPECT_EQ(Pixel(2, 2), 0xFF00FF00u);
  // Row 30 lies above the quads' rows 32 to 63, so outside the triangle the clear colour is still
  // there.
  EXPECT_EQ(Pixel(60, 30), 0xFF000000u) << "the triangle's other half stays clear";
  // The buffer takes small draws again afterwards.
  ASSERT_EQ(DrawStrip(Rectangle(0, 0, 64, 8, 0xFF0000FFu)), S_OK);
  EXPECT_EQ(Pixel(30, 60), 0xFF0000FFu);
  // x 30 is in column 3, whose last quad was number 7995; the blue strip covers rows 56 to 63 and
  // leaves row 48 alone.
  EXPECT_EQ(Pixel(30, 48), colourOf(8000 - 8 + 3));
}

}  // namespace
}  // namespace gpu_test
