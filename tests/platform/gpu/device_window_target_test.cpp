// The back buffer drawn straight into the window's framebuffer: when the device uses it, and how the
// picture survives a pairing the window cannot give. (The whole device suite also runs in this mode.)
#include <gtest/gtest.h>

#include "tests/support/gpu_fixture.h"

namespace gpu_test {
namespace {

TEST_F(GpuTest, TheWindowHoldsTheBackBufferOnlyWhereItFits) {
  struct Case {
    const char* name;
    std::function<void(PresentParameters&)> change;
    bool inWindow;
  };
  const Case cases[] = {
      {"discard", [](PresentParameters&) {}, true},
      {"flip", [](PresentParameters& p) { p.swapEffect = SwapEffect::Flip; }, true},
      {"16-bit depth", [](PresentParameters& p) { p.autoDepthStencilFormat = fmt::D16; }, true},
      {"not asked for", [](PresentParameters& p) { p.flags = 0; }, false},
      {"copy swap keeps the back buffer", [](PresentParameters& p) { p.swapEffect = SwapEffect::Copy; },
       false},
      {"multisampled", [](PresentParameters& p) { p.multiSampleType = 4; }, false},
      {"more depth than the window has", [](PresentParameters& p) { p.autoDepthStencilFormat = fmt::D32; },
       false},
      {"smaller than the window",
       [](PresentParameters& p) { p.backBufferWidth = p.backBufferHeight = Size / 2; }, false},
      {"16-bit colour", [](PresentParameters& p) { p.backBufferFormat = fmt::R5G6B5; }, false},
      {"no depth buffer", [](PresentParameters& p) { p.enableAutoDepthStencil = false; }, false},
  };
  for (const Case& c : cases) {
    PresentParameters p = params;
    p.flags = present::FlagDrawIntoWindow;
    p.swapEffect = SwapEffect::Discard;
    c.change(p);
    ASSERT_EQ(device->Reset(p), S_OK) << c.name;
    EXPECT_EQ(device->DrawsIntoWindow(), c.inWindow) << c.name;
    // Either way the back buffer reads back what was drawn, top row first.
    Use2D();
    const float right = static_cast<float>(p.backBufferWidth), top = static_cast<float>(p.backBufferHeight);
    device->SetTransform(TransformState::Projection, OrthoScreen(right, top));
    ASSERT_EQ(device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0), S_OK);
    // Read back as 32-bit pixels below; a multisampled edge row is only partly covered.
    if (p.backBufferFormat == fmt::R5G6B5 || p.multiSampleType != MultiSampleNone) continue;
    ASSERT_EQ(DrawStrip(Rectangle(0, top - 2, 4, top, 0xFF30C060u)), S_OK) << c.name;
    // Exactly the two top rows: a pixel centre on an edge falls as the top-left rule says.
    EXPECT_EQ(Pixel(1, 0), 0xFF30C060u) << c.name;
    EXPECT_EQ(Pixel(1, 1), 0xFF30C060u) << c.name;
    EXPECT_EQ(Pixel(1, 2), 0xFF000000u) << c.name;
    EXPECT_EQ(device->Present(), S_OK) << c.name;
  }
}

// A depth surface of the caller's with the back buffer, or the automatic depth surface with a texture,
// moves the back buffer out of the window; what was drawn and its depth go along.
TEST_F(GpuTest, APairingTheWindowCannotGiveKeepsThePictureAndItsDepth) {
  enum class Pairing { OwnDepthWithTheBackBuffer, AutoDepthWithATexture };
  for (const Pairing pairing : {Pairing::OwnDepthWithTheBackBuffer, Pairing::AutoDepthWithATexture}) {
    SCOPED_TRACE(static_cast<int>(pairing));
    PresentParameters p = params;
    p.flags = present::FlagDrawIntoWindow;
    ASSERT_EQ(device->Reset(p), S_OK);
    ASSERT_TRUE(device->DrawsIntoWindow());
    Use2D();
    device->SetRenderState(RenderState::ZEnable, 1);
    ASSERT_EQ(device->Clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFF000000u, 1.0f, 0), S_OK);
    // The left half, near: z 0.2.
    ASSERT_EQ(DrawStrip(Rectangle(0, 0, Size / 2, Size, 0xFF2040E0u, 0.2f)), S_OK);

    Surface* back = nullptr;
    Surface* autoDepth = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, &back), S_OK);
    ASSERT_EQ(device->GetDepthStencilSurface(&autoDepth), S_OK);
    std::unique_ptr<Surface> ownDepth;
    std::unique_ptr<Texture> texture;
    Surface* textureLevel = nullptr;
    if (pairing == Pairing::OwnDepthWithTheBackBuffer) {
      ASSERT_EQ(
          device->CreateDepthStencilSurface(Size, Size, fmt::D24S8, MultiSampleNone, 0, false, ownDepth),
          S_OK);
      ASSERT_EQ(device->SetDepthStencilSurface(ownDepth.get()), S_OK);
      ASSERT_EQ(device->Clear(0, nullptr, clear::ZBuffer, 0, 1.0f, 0), S_OK);
      EXPECT_FALSE(device->DrawsIntoWindow());
      ASSERT_EQ(DrawStrip(Rectangle(Size / 2, 0, Size, Size, 0xFFE04020u, 0.5f)), S_OK);
      ASSERT_EQ(device->SetDepthStencilSurface(autoDepth), S_OK);
    } else {
      ASSERT_EQ(
          device->CreateTexture(Size, Size, 1, usage::RenderTarget, fmt::X8R8G8B8, Pool::Default, texture),
          S_OK);
      ASSERT_EQ(texture->GetSurfaceLevel(0, &textureLevel), S_OK);
      ASSERT_EQ(device->SetRenderTarget(0, textureLevel), S_OK);
      ASSERT_EQ(device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0), S_OK);
      EXPECT_FALSE(device->DrawsIntoWindow());
      ASSERT_EQ(device->SetRenderTarget(0, back), S_OK);
    }
    // The picture came along, and so did the depth: a far quad over everything shows only where
    // nothing near was drawn.
    EXPECT_EQ(Pixel(4, 4), 0xFF2040E0u);
    ASSERT_EQ(DrawStrip(Rectangle(0, 0, Size, Size, 0xFFFFFFFFu, 0.6f)), S_OK);
    EXPECT_EQ(Pixel(4, 4), 0xFF2040E0u);
    EXPECT_EQ(Pixel(Size - 4, Size - 4), 0xFFFFFFFFu);
    EXPECT_EQ(device->Present(), S_OK);
    texture.reset();
    ownDepth.reset();
  }
}

}  // namespace
}  // namespace gpu_test
