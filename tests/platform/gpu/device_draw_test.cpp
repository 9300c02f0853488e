// Pixel probes of the fixed-function device on the headless GL driver: clears, screen-space placement,
// texture stages, blending, culling, fill modes and the depth test.
#include <gtest/gtest.h>

#include "tests/support/gpu_fixture.h"

namespace gpu_test {
namespace {

// Black and white alone would pass with red and blue swapped, so the list also holds colours whose
// channels differ. Opposite corners of the 64x64 target are probed to catch a clear that stops a
// row or column short.
TEST_F(GpuTest, ClearFillsTheViewportWithTheColour) {
  for (std::uint32_t colour : {0xFF000000u, 0xFFFFFFFFu, 0xFF336699u, 0xFF0000FFu, 0xFFFF8000u}) {
    ASSERT_EQ(device->Clear(0, nullptr, clear::Target | clear::ZBuffer, colour, 1.0f, 0), S_OK);
    EXPECT_EQ(Pixel(0, 0), colour);
    EXPECT_EQ(Pixel(63, 63), colour);
    EXPECT_EQ(Pixel(20, 41), colour);
  }
}

TEST_F(GpuTest, ClearStaysInsideViewportAndRectangles) {
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  // The viewport is given as x, y, width and height, so it covers columns 16 to 31 and rows 8 to
  // 23.
  ASSERT_EQ(device->SetViewport(Viewport{16, 8, 16, 16, 0, 1}), S_OK);
  device->Clear(0, nullptr, clear::Target, 0xFF00FF00u, 1.0f, 0);
  EXPECT_EQ(Pixel(16, 8), 0xFF00FF00u) << "the viewport's top-left pixel";
  EXPECT_EQ(Pixel(31, 23), 0xFF00FF00u);
  // The next four probes each sit one pixel outside a different edge: left, top, right and bottom.
  EXPECT_EQ(Pixel(15, 8), 0xFF000000u);
  EXPECT_EQ(Pixel(16, 7), 0xFF000000u);
  EXPECT_EQ(Pixel(32, 23), 0xFF000000u);
  EXPECT_EQ(Pixel(31, 24), 0xFF000000u);
  // Rectangles hold left, top, right and bottom. The first spans the whole target, so only the
  // viewport can limit it; the second lies wholly inside the area the first one fills.
  const Rect rects[] = {{0, 0, 64, 64}, {20, 20, 22, 22}};
  device->Clear(2, rects, clear::Target, 0xFFFF0000u, 1.0f, 0);
  EXPECT_EQ(Pixel(16, 8), 0xFFFF0000u) << "rectangles are cut to the viewport";
  // This pixel is inside the first rectangle but outside the viewport, so it must keep the black
  // of the opening clear.
  EXPECT_EQ(Pixel(40, 40), 0xFF000000u);
}

TEST_F(GpuTest, ClearRefusesDepthWithoutDepthSurface) {
  ASSERT_EQ(device->SetDepthStencilSurface(nullptr), S_OK);
  EXPECT_EQ(device->Clear(0, nullptr, clear::ZBuffer, 0, 1.0f, 0), InvalidCall);
  // The missing depth surface matters only when depth is asked for: a colour-only clear still
  // works, also straight after the refused call.
  EXPECT_EQ(device->Clear(0, nullptr, clear::Target, 0xFF102030u, 1.0f, 0), S_OK);
  EXPECT_EQ(Pixel(1, 1), 0xFF102030u);
}

// With the scissor test on, draws and clears change only the scissor rectangle's pixels; a
// rectangle outside the target is refused.
TEST_F(GpuTest, ScissorKeepsDrawsAndClearsInsideItsRectangle) {
  Use2D();
  device->Clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFF000000u, 1.0f, 0);
  // The right edge of 65 is one past the 64-pixel target.
  EXPECT_EQ(device->SetScissorRect(Rect{0, 0, 65, 10}), InvalidCall);
  // Here left (20) is greater than right (10), so the rectangle is inverted although each edge
  // lies inside the target.
  EXPECT_EQ(device->SetScissorRect(Rect{20, 10, 10, 30}), InvalidCall);
  // Right and bottom are exclusive: columns 16 to 47 and rows 8 to 23 may change, which is why the
  // probes below sit at 47 and 48, and at 23 and 24.
  ASSERT_EQ(device->SetScissorRect(Rect{16, 8, 48, 24}), S_OK);
  device->SetRenderState(RenderState::ScissorTestEnable, 1);
  ASSERT_EQ(DrawStrip(Rectangle(0, 0, 64, 64, 0xFFFF0000u)), S_OK);
  EXPECT_EQ(Pixel(16, 8), 0xFFFF0000u) << "the rectangle's top-left pixel";
  EXPECT_EQ(Pixel(47, 23), 0xFFFF0000u) << "its bottom-right pixel";
  EXPECT_EQ(Pixel(15, 8), 0xFF000000u);
  EXPECT_EQ(Pixel(16, 7), 0xFF000000u);
  EXPECT_EQ(Pixel(48, 23), 0xFF000000u);
  EXPECT_EQ(Pixel(47, 24), 0xFF000000u);
  // The clear names no rectangle and the viewport was not narrowed, so the scissor alone has to
  // hold it back.
  device->Clear(0, nullptr, clear::Target, 0xFF00FF00u, 1.0f, 0);
  EXPECT_EQ(Pixel(30, 15), 0xFF00FF00u) << "a clear inside the rectangle";
  EXPECT_EQ(Pixel(5, 40), 0xFF000000u) << "and none outside it";
  // A clear leaves the scissor on for the next draw.
  ASSERT_EQ(DrawStrip(Rectangle(0, 0, 64, 64, 0xFF0000FFu)), S_OK);
  EXPECT_EQ(Pixel(30, 15), 0xFF0000FFu);
  EXPECT_EQ(Pixel(60, 60), 0xFF000000u);
  // The scissor rectangle itself stays set; the enable state decides whether it applies.
  device->SetRenderState(RenderState::ScissorTestEnable, 0);
  device->Clear(0, nullptr, clear::Target, 0xFFFFFFFFu, 1.0f, 0);
  EXPECT_EQ(Pixel(60, 60), 0xFFFFFFFFu) << "with the test off the whole target";
}

// A present that keeps the back buffer leaves the frame in it for the next one to build on; the
// window shows it as a present does.
TEST_F(GpuTest, PresentKeepingTheBackBufferLeavesItsPicture) {
  // Two different colours are needed: in the second round a back buffer still holding the first
  // frame would read red and not green.
  for (const std::uint32_t colour : {0xFFFF0000u, 0xFF00FF00u}) {
    device->Clear(0, nullptr, clear::Target | clear::ZBuffer, colour, 1.0f, 0);
    ASSERT_EQ(device->PresentKeepingBackBuffer(), S_OK);
    EXPECT_EQ(Pixel(5, 5), colour) << "the back buffer after the present";
    EXPECT_EQ(Pixel(60, 60), colour);
  }
}

TEST_F(GpuTest, ScreenSpaceGeometryLandsOnPixelCentres) {
  Use2D();
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  // Pixel centres sit on whole coordinates, so 9.5..10.5 covers exactly column 10; y grows upwards in
  // this projection, so 52.5..53.5 covers row 64 - 53 = 11.
  ASSERT_EQ(DrawStrip(Rectangle(9.5f, 0, 10.5f, 64, 0xFFFFFFFFu)), S_OK);
  ASSERT_EQ(DrawStrip(Rectangle(0, 52.5f, 64, 53.5f, 0xFFFF0000u)), S_OK);
  // The probes stay clear of the crossing at (10, 11), where the red bar drawn second covers the
  // white one. Checking both neighbours of each bar tells a shift of one pixel from a bar that
  // came out too wide.
  EXPECT_EQ(Pixel(10, 40), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(9, 40), 0xFF000000u);
  EXPECT_EQ(Pixel(11, 40), 0xFF000000u);
  EXPECT_EQ(Pixel(40, 11), 0xFFFF0000u);
  EXPECT_EQ(Pixel(40, 10), 0xFF000000u);
  EXPECT_EQ(Pixel(40, 12), 0xFF000000u);
}

// One row of the stage table: the operation and its two arguments go to StageOps, vertexColour
// becomes the quad's diffuse colour, and expected is the resulting pixel.
struct StageCase {
  const char* name;
  TextureOp op;
  std::uint32_t arg1, arg2;
  std::uint32_t vertexColour;
  std::uint32_t expected;
};

TEST_F(GpuTest, TextureStageOperationsCombineTextureAndDiffuse) {
  // Texture (64, 96, 128); diffuse (32, 64, 128) with alpha 128 unless the case says otherwise.
  const std::uint32_t diffuse = 0x80204080u;
  // Channels act as fractions of 255. Red under modulate is 64 * 128 / 255 = 32 (0x20). Add
  // clamps, so blue 128 + 128 gives 0xFF. Add signed takes off one half: red 64 + 32 - 127.5 is
  // below zero and gives 0. Add smooth is a + b - a * b: 64 + 32 - 8 = 88 (0x58). Complement uses
  // 255 - 64 = 191, and 191 * 32 / 255 = 24 (0x18). Dot3 writes one value to all three channels: 4
  // * (0.093 + 0.031 + 0.000) = 0.496, or 0x7F.
  const StageCase cases[] = {
      {"modulate", TextureOp::Modulate, ta::Texture, ta::Diffuse, 0xFF808080u, 0xFF203040u},
      {"modulate2x", TextureOp::Modulate2x, ta::Texture, ta::Diffuse, 0xFF808080u, 0xFF406080u},
      {"modulate4x", TextureOp::Modulate4x, ta::Texture, ta::Diffuse, 0xFF404040u, 0xFF406080u},
      {"select texture", TextureOp::SelectArg1, ta::Texture, ta::Diffuse, diffuse, 0xFF406080u},
      {"select diffuse", TextureOp::SelectArg2, ta::Texture, ta::Diffuse, diffuse, 0xFF204080u},
      {"add", TextureOp::Add, ta::Texture, ta::Diffuse, diffuse, 0xFF60A0FFu},
      {"subtract", TextureOp::Subtract, ta::Texture, ta::Diffuse, diffuse, 0xFF202000u},
      {"add signed", TextureOp::AddSigned, ta::Texture, ta::Diffuse, diffuse, 0xFF002180u},
      {"add smooth", TextureOp::AddSmooth, ta::Texture, ta::Diffuse, diffuse, 0xFF5888C0u},
      {"blend diffuse alpha", TextureOp::BlendDiffuseAlpha, ta::Texture, ta::Diffuse, diffuse, 0xFF305080u},
      {"complement", TextureOp::Modulate, ta::Texture | ta::Complement, ta::Diffuse, diffuse, 0xFF182840u},
      {"alpha replicate", TextureOp::Modulate, ta::Texture, ta::Diffuse | ta::AlphaReplicate, diffuse,
       0xFF203040u},
      {"dot3", TextureOp::DotProduct3, ta::Texture, ta::Diffuse, diffuse, 0xFF7F7F7Fu},
  };
  auto texture = SolidTexture(0xFF406080u);
  ASSERT_NE(texture, nullptr);
  Use2D();
  device->SetTexture(0, texture.get());
  for (const auto& c : cases) {
    // Every case starts from black, so a draw that changes nothing cannot pass on the picture of
    // the case before.
    device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
    StageOps(c.op, c.arg1, c.arg2);
    ASSERT_EQ(DrawStrip(Rectangle(0, 0, 64, 64, c.vertexColour)), S_OK) << c.name;
    // The tolerance of 2 allows for rounding in the pipeline, since most products do not fall on a
    // whole 255th.
    EXPECT_LE(ColourDistance(Pixel(32, 32), c.expected), 2)
        << c.name << ": got " << std::hex << Pixel(32, 32) << " expected " << c.expected;
  }
}

TEST_F(GpuTest, UnboundTextureDrawsWithTheDiffuseColour) {
  Use2D();
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  // Stage 0 is left without a texture, and the quad must then show its vertex colour unchanged,
  // not black.
  ASSERT_EQ(device->SetTexture(0, nullptr), S_OK);
  ASSERT_EQ(DrawStrip(Rectangle(0, 0, 64, 64, 0xFF30C060u)), S_OK);
  EXPECT_EQ(Pixel(32, 32), 0xFF30C060u);
}

TEST_F(GpuTest, TextureRowsRunFromTheTopAndWrapOrClamp) {
  // Top half red, bottom half blue; left column of each half green.
  auto texture = MakeTexture(4, 4, [](unsigned x, unsigned y) {
    // The column test comes before the row test, so the green column runs through all four rows.
    if (x == 0) return 0xFF00FF00u;
    return y < 2 ? 0xFFFF0000u : 0xFF0000FFu;
  });
  Use2D();
  device->SetTexture(0, texture.get());
  // Selecting a single argument keeps the vertex colour out of the result, so the probes read
  // plain texels.
  StageOps(TextureOp::SelectArg1);
  std::vector<QuadVertex> quad = Rectangle(0, 0, 64, 64, 0xFFFFFFFFu);
  ASSERT_EQ(DrawStrip(quad), S_OK);
  // Four texels stretch over 64 pixels, 16 pixels each: pixel (40, 8) falls in texel column 2, row
  // 0, which is red, while (4, 8) falls in the green column 0.
  EXPECT_EQ(Pixel(40, 8), 0xFFFF0000u) << "v = 0 is the top of the image";
  EXPECT_EQ(Pixel(40, 56), 0xFF0000FFu);
  EXPECT_EQ(Pixel(4, 8), 0xFF00FF00u);
  // u from 0 to 2: wrapping repeats the green column in the middle of the screen, clamping does not.
  for (auto& v : quad) v.u *= 2;
  ASSERT_EQ(DrawStrip(quad), S_OK);
  // Pixel 33 has u of about 33 / 64 * 2 = 1.03. Wrapping turns that into 0.03, the green column;
  // clamping holds it at the last column, which is red in this row.
  EXPECT_EQ(Pixel(33, 8), 0xFF00FF00u);
  device->SetSamplerState(0, SamplerState::AddressU, static_cast<std::uint32_t>(TextureAddress::Clamp));
  ASSERT_EQ(DrawStrip(quad), S_OK);
  EXPECT_EQ(Pixel(33, 8), 0xFFFF0000u);
  // This pixel is red under wrapping too (u = 1.875 wraps to 0.875, the last column), so it only
  // confirms that clamping carries on to the right edge. Pixel 33 is the one that tells the two
  // modes apart.
  EXPECT_EQ(Pixel(60, 8), 0xFFFF0000u);
}

TEST_F(GpuTest, AlphaBlendingMixesWithWhatIsThere) {
  Use2D();
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  // White goes under the left half only, so one blended quad is tested over a white and over a
  // black background.
  ASSERT_EQ(DrawStrip(Rectangle(0, 0, 32, 64, 0xFFFFFFFFu)), S_OK);
  device->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device->SetRenderState(RenderState::SrcBlend, static_cast<std::uint32_t>(Blend::SrcAlpha));
  device->SetRenderState(RenderState::DestBlend, static_cast<std::uint32_t>(Blend::InvSrcAlpha));
  ASSERT_EQ(DrawStrip(Rectangle(0, 0, 64, 64, 0x80FF0000u)), S_OK);
  // Alpha 0x80 is 128 / 255 = 0.502. Over white, red stays 255 and green and blue keep 0.498 * 255
  // = 127 (0x7F); over black, red alone is left at 128 (0x80).
  EXPECT_LE(ColourDistance(Pixel(16, 32), 0xFFFF7F7Fu), 1);
  EXPECT_LE(ColourDistance(Pixel(48, 32), 0xFF800000u), 1);
  // Two additive quads overlapping in the middle.
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  device->SetRenderState(RenderState::SrcBlend, static_cast<std::uint32_t>(Blend::One));
  device->SetRenderState(RenderState::DestBlend, static_cast<std::uint32_t>(Blend::One));
  // The quads overlap in columns 24 to 39. Each uses its own colour channel at 0x40, so nothing
  // saturates and the middle shows both contributions side by side.
  DrawStrip(Rectangle(0, 0, 40, 64, 0xFF400000u));
  DrawStrip(Rectangle(24, 0, 64, 64, 0xFF004000u));
  EXPECT_EQ(Pixel(10, 32), 0xFF400000u);
  EXPECT_EQ(Pixel(32, 32), 0xFF404000u);
  EXPECT_EQ(Pixel(50, 32), 0xFF004000u);
  // Blending off again: the last quad replaces.
  device->SetRenderState(RenderState::AlphaBlendEnable, 0);
  // The low alpha of 0x10 would matter only if blending were still on; with it off the colour is
  // written in full.
  DrawStrip(Rectangle(0, 0, 64, 64, 0x10123456u));
  EXPECT_EQ(Pixel(32, 32), 0xFF123456u);
}

TEST_F(GpuTest, AlphaTestDiscardsByReference) {
  // The left two texels have alpha 0x40 and the right two 0xC0, all with white colour. The shift
  // binds tighter than the OR, so the choice moves into the alpha byte before the colour is added.
  auto texture =
      MakeTexture(4, 1, [](unsigned x, unsigned) { return (x < 2 ? 0x40u : 0xC0u) << 24 | 0xFFFFFFu; });
  Use2D();
  device->SetTexture(0, texture.get());
  // Each pair says whether the left half (alpha 0x40) and then the right half (alpha 0xC0) should
  // be drawn.
  const std::pair<CmpFunc, std::pair<bool, bool>> cases[] = {
      {CmpFunc::Greater, {false, true}},
      {CmpFunc::Less, {true, false}},
      {CmpFunc::Always, {true, true}},
      {CmpFunc::Never, {false, false}},
  };
  device->SetRenderState(RenderState::AlphaTestEnable, 1);
  // The reference lies between the two alphas. With Greater, 0x40 > 0x80 fails and 0xC0 > 0x80
  // passes, so only the right half appears.
  device->SetRenderState(RenderState::AlphaRef, 0x80);
  for (auto [func, drawn] : cases) {
    device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
    device->SetRenderState(RenderState::AlphaFunc, static_cast<std::uint32_t>(func));
    DrawStrip(Rectangle(0, 0, 64, 64, 0xFFFFFFFFu));
    EXPECT_EQ(Pixel(8, 32) == 0xFFFFFFFFu, drawn.first) << static_cast<int>(func);
    EXPECT_EQ(Pixel(56, 32) == 0xFFFFFFFFu, drawn.second) << static_cast<int>(func);
  }
}

TEST_F(GpuTest, CullModesUseScreenWinding) {
  Use2D();
  // Clockwise as seen on screen, and the same triangle counter-clockwise.
  const std::vector<QuadVertex> clockwise = {{8, 8, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
                                             {8, 56, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 0},
                                             {56, 8, 0.5f, 0, 0, -1, 0xFFFFFFFFu, 0, 0}};
  // Swapping the last two vertices reverses the winding but covers the same pixels, so one probe
  // serves both triangles.
  const std::vector<QuadVertex> counter = {clockwise[0], clockwise[2], clockwise[1]};
  struct Case {
    CullMode mode;
    bool clockwiseDrawn, counterDrawn;
  } cases[] = {{CullMode::None, true, true}, {CullMode::Ccw, true, false}, {CullMode::Cw, false, true}};
  // The triangles go straight to DrawPrimitiveUp, so the test sets the vertex format itself.
  device->SetFvf(fvf::QuadVertex);
  for (const auto& c : cases) {
    device->SetRenderState(RenderState::CullMode, static_cast<std::uint32_t>(c.mode));
    device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitiveUp(PrimitiveType::TriangleList, 1, clockwise.data(), sizeof(QuadVertex)),
              S_OK);
    // The projection's y grows upwards, so row 48 is y = 16. The point (16, 16) is inside the
    // triangle because its long edge runs along x + y = 64.
    EXPECT_EQ(Pixel(16, 48) == 0xFFFFFFFFu, c.clockwiseDrawn) << static_cast<int>(c.mode);
    // Without this clear, the white of the first triangle would hide that the second one was
    // culled.
    device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitiveUp(PrimitiveType::TriangleList, 1, counter.data(), sizeof(QuadVertex)),
              S_OK);
    EXPECT_EQ(Pixel(16, 48) == 0xFFFFFFFFu, c.counterDrawn) << static_cast<int>(c.mode);
  }
}

TEST_F(GpuTest, FillModesDrawEdgesPointsOrSurfaces) {
  Use2D();
  // The rectangle's left edge is at x = 8. One column either side is accepted, so the check does
  // not depend on which column the line rasteriser picks.
  auto edgeDrawn = [&] {
    for (unsigned x = 7; x <= 9; ++x)
      if (Pixel(x, 32) == 0xFFFFFFFFu) return true;
    return false;
  };
  // The pair holds the interior result and then the edge result. Point mode expects neither: it
  // marks only the corners, and the edge is probed at row 32, midway between them.
  const std::pair<FillMode, std::pair<bool, bool>> cases[] = {{FillMode::Solid, {true, true}},
                                                              {FillMode::Wireframe, {false, true}},
                                                              {FillMode::Point, {false, false}}};
  for (auto [mode, expected] : cases) {
    device->SetRenderState(RenderState::FillMode, static_cast<std::uint32_t>(mode));
    device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(DrawStrip(Rectangle(8, 8, 56, 56, 0xFFFFFFFFu)), S_OK);
    // (20, 20) is inside and away from the strip's diagonal.
    EXPECT_EQ(Pixel(20, 20) == 0xFFFFFFFFu, expected.first) << static_cast<int>(mode);
    EXPECT_EQ(edgeDrawn(), expected.second) << static_cast<int>(mode);
  }
}

TEST_F(GpuTest, DepthTestKeepsTheNearerSurface) {
  Use2D();
  // func applies to the second, blue draw only; firstWrites says whether the red draw before it
  // stores its depth.
  struct Case {
    const char* name;
    bool depthOn, firstWrites;
    CmpFunc func;
    std::uint32_t expected;
  } cases[] = {
      {"less-equal keeps the near red", true, true, CmpFunc::LessEqual, 0xFFFF0000u},
      {"greater lets the far blue through", true, true, CmpFunc::Greater, 0xFF0000FFu},
      {"no depth test draws in order", false, true, CmpFunc::LessEqual, 0xFF0000FFu},
      {"red did not write depth", true, false, CmpFunc::LessEqual, 0xFF0000FFu},
  };
  // Red is drawn at 0.3 and then blue at 0.7, over depth cleared to 1.0. With LessEqual, 0.7 <=
  // 0.3 fails and red stays; with Greater it passes. If red stored no depth, blue is compared with
  // 1.0 and passes.
  for (const auto& c : cases) {
    device->Clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFF000000u, 1.0f, 0);
    device->SetRenderState(RenderState::ZEnable, c.depthOn);
    // Red needs its own function: states carry over between cases, and the Greater left by the
    // second case would reject red, since 0.3 > 1.0 is false.
    device->SetRenderState(RenderState::ZFunc, static_cast<std::uint32_t>(CmpFunc::LessEqual));
    device->SetRenderState(RenderState::ZWriteEnable, c.firstWrites);
    DrawStrip(Rectangle(0, 0, 64, 64, 0xFFFF0000u, 0.3f));
    device->SetRenderState(RenderState::ZWriteEnable, 1);
    device->SetRenderState(RenderState::ZFunc, static_cast<std::uint32_t>(c.func));
    DrawStrip(Rectangle(0, 0, 64, 64, 0xFF0000FFu, 0.7f));
    EXPECT_EQ(Pixel(32, 32), c.expected) << c.name;
  }
}

// The stencil marked by a draw, or by a clear of the caller's, outlives a later clear of the depth
// alone. Each way is tried on a device of its own, where nothing used the stencil before.
class StencilKeptTest : public GpuTest {
 protected:
  // The reference is 1 in every use, so Replace stores 1 where a pixel passes, and Equal later
  // lets through the pixels holding 1.
  void SetStencil(bool on, CmpFunc func, StencilOp pass) {
    device->SetRenderState(RenderState::StencilEnable, on);
    device->SetRenderState(RenderState::StencilFunc, static_cast<std::uint32_t>(func));
    device->SetRenderState(RenderState::StencilRef, 1);
    device->SetRenderState(RenderState::StencilPass, static_cast<std::uint32_t>(pass));
  }
  // Marks the left half with 1, clears colour and depth, then draws over the whole target with the
  // stencil test on. The marking differs by path, the check is shared. It must return void,
  // because the ASSERT macros leave the function with a plain return.
  void MarkedHalfSurvivesADepthClear(bool markByDraw) {
    Use2D();
    ASSERT_EQ(device->Clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFF000000u, 1.0f, 0), S_OK);
    if (markByDraw) {
      SetStencil(true, CmpFunc::Always, StencilOp::Replace);
      DrawStrip(Rectangle(0, 0, 32, 64, 0xFFFF0000u));
      SetStencil(false, CmpFunc::Always, StencilOp::Keep);
    } else {
      const Rect left{0, 0, 32, 64};
      // The last argument is the stencil value, 1 to match SetStencil's reference; the colour and
      // depth arguments have no effect without their flags.
      ASSERT_EQ(device->Clear(1, &left, clear::Stencil, 0, 1.0f, 1), S_OK);
    }
    // This is the clear under test. It leaves out the Stencil flag, so the marks must stay, and it
    // wipes the red of the marking draw, so the probes see only what follows.
    ASSERT_EQ(device->Clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFF000000u, 1.0f, 0), S_OK);
    // The right half was never given a value here, so the test counts on a new device's stencil
    // not holding 1.
    SetStencil(true, CmpFunc::Equal, StencilOp::Keep);
    DrawStrip(Rectangle(0, 0, 64, 64, 0xFF0000FFu));
    EXPECT_EQ(Pixel(10, 32), 0xFF0000FFu) << "the marked half passes the stencil test";
    EXPECT_EQ(Pixel(50, 32), 0xFF000000u) << "the unmarked half does not";
  }
};

TEST_F(StencilKeptTest, MarkedByADraw) {
  MarkedHalfSurvivesADepthClear(true);
}
TEST_F(StencilKeptTest, MarkedByAClear) {
  MarkedHalfSurvivesADepthClear(false);
}

TEST_F(GpuTest, IndexedDrawsUseBaseVertexAndStartIndex) {
  Use2D();
  std::unique_ptr<VertexBuffer> vb;
  ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(QuadVertex), usage::WriteOnly, fvf::QuadVertex,
                                       Pool::Managed, vb),
            S_OK);
  auto left = Rectangle(0, 0, 32, 64, 0xFFFF0000u);
  auto right = Rectangle(32, 0, 64, 64, 0xFF00FF00u);
  void* data = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &data, 0), S_OK);
  std::memcpy(data, left.data(), 4 * sizeof(QuadVertex));
  // The right-hand quad takes vertices 4 to 7, which is what a base vertex of 4 has to reach.
  std::memcpy(static_cast<QuadVertex*>(data) + 4, right.data(), 4 * sizeof(QuadVertex));
  ASSERT_EQ(vb->Unlock(), S_OK);
  std::unique_ptr<IndexBuffer> ib;
  ASSERT_EQ(device->CreateIndexBuffer(12 * 2, usage::WriteOnly, fmt::Index16, Pool::Managed, ib), S_OK);
  // The six leading nines are filler: plus the base vertex they point at 13, past the eight
  // vertices, so a draw that ignored the start index could not produce the quad. The last six form
  // its two triangles.
  const std::uint16_t indices[12] = {9, 9, 9, 9, 9, 9, 0, 1, 2, 2, 1, 3};
  ASSERT_EQ(ib->Lock(0, 0, &data, 0), S_OK);
  std::memcpy(data, indices, sizeof indices);
  ASSERT_EQ(ib->Unlock(), S_OK);
  device->SetFvf(fvf::QuadVertex);
  device->SetStreamSource(0, vb.get(), 0, sizeof(QuadVertex));
  device->SetIndices(ib.get());
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  // The arguments after the type are base vertex 4, lowest index 0, 4 vertices, start index 6 and
  // 2 triangles. Indices 6 to 11 are read, and index 3 becomes vertex 7, the last one in the
  // buffer.
  ASSERT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 4, 0, 4, 6, 2), S_OK);
  EXPECT_EQ(Pixel(48, 32), 0xFF00FF00u) << "base vertex 4 picks the right-hand quad";
  EXPECT_EQ(Pixel(16, 32), 0xFF000000u);
  // A draw without indices must not inherit the base vertex: starting at 0 it uses vertices 0 to
  // 3, the red left quad.
  ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), S_OK);
  EXPECT_EQ(Pixel(16, 32), 0xFFFF0000u);
  // Three triangles from index 6 need 6 + 9 = 15 indices, and the buffer has 12.
  EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 6, 3), InvalidCall)
      << "indices past the end of the buffer";
  // A strip of two triangles needs four vertices, so starting at 6 it would end at 10, past the
  // eight present.
  EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 6, 2), InvalidCall)
      << "vertices past the end of the buffer";
  EXPECT_EQ(device->DrawPrimitive(static_cast<PrimitiveType>(9), 0, 1), InvalidCall);
}

TEST_F(GpuTest, DroppedBuffersAndTexturesLeaveNoDanglingBinding) {
  Use2D();
  auto texture = SolidTexture(0xFF00FF00u);
  std::unique_ptr<VertexBuffer> vb;
  ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(QuadVertex), 0, fvf::QuadVertex, Pool::Managed, vb), S_OK);
  device->SetTexture(0, texture.get());
  device->SetStreamSource(0, vb.get(), 0, sizeof(QuadVertex));
  // Both objects are destroyed while still bound. The device was handed plain pointers, so it has
  // to forget them at this point.
  texture.reset();
  vb.reset();
  EXPECT_EQ(device->GetTexture(0), nullptr);
  EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), InvalidCall);
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(DrawStrip(Rectangle(0, 0, 64, 64, 0xFF445566u)), S_OK);
  // Had the green texture still been in use, modulating would have removed red and blue from this
  // colour.
  EXPECT_EQ(Pixel(32, 32), 0xFF445566u);
}

}  // namespace
}  // namespace gpu_test
