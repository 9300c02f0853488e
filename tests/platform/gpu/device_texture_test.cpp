// Texture formats, compressed textures, cube maps, mip levels, render-target textures and the front
// buffer, all probed through real draws.
#include <gtest/gtest.h>

#include "tests/support/gpu_fixture.h"

namespace gpu_test {
namespace {

// Two DXT blocks of 4x4 texels: the left two columns use the first endpoint, the right two the second.
const std::uint8_t Dxt1RedBlue[8] = {0x00, 0xF8, 0x1F, 0x00, 0x50, 0x50, 0x50, 0x50};
// Alpha 255 on the left, 0 on the right; colour green everywhere.
const std::uint8_t Dxt5OpaqueLeftGreen[16] = {0xFF, 0x00, 0x40, 0x02, 0x24, 0x40, 0x02, 0x24,
                                              0xE0, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Uploads known texels, draws them over the render target and compares pixels, covering formats,
// cube faces, mip levels, render-target textures, copies and the front buffer. RawTexture fills a
// managed texture through a lock, and DrawTextured shows a texture over the whole 64-unit square,
// so a 4-texel-wide texture gives each texel 16 pixels. Later tests follow the back buffer through
// Clear, StretchRect and Present, where the device may draw straight into the window or keep a
// front buffer of its own. Render targets are default-pool objects and are owned by the test that
// makes them.
class TextureTest : public GpuTest {
 protected:
  // ASSERT macros need a void function, so failures are recorded with EXPECT and a texture that
  // could not be created comes back as null.
  std::unique_ptr<Texture> RawTexture(Format format, unsigned width, unsigned height, const void* bytes,
                                      std::size_t size) {
    std::unique_ptr<Texture> texture;
    EXPECT_EQ(device->CreateTexture(width, height, 1, 0, format, Pool::Managed, texture), S_OK);
    if (!texture) return nullptr;
    LockedRect r;
    EXPECT_EQ(texture->LockRect(0, r, nullptr, 0), S_OK);
    // For compressed formats the pitch spans a row of 4x4 blocks, so the height is counted in
    // blocks and rounded up: 4 gives 1, 5 would give 2. The single copy below needs rows without
    // padding, which this equality checks.
    EXPECT_EQ(static_cast<std::size_t>(r.pitch) * (IsCompressed(format) ? (height + 3) / 4 : height), size);
    std::memcpy(r.bits, bytes, size);
    EXPECT_EQ(texture->UnlockRect(0), S_OK);
    return texture;
  }

  // Clears to black first, so a draw that leaves no mark is told apart from a coloured texel.
  // Sampler states set by the caller are expected to survive the call; the mip level test depends
  // on that.
  void DrawTextured(BaseTexture* texture) {
    Use2D();
    device->SetTexture(0, texture);
    StageOps(TextureOp::SelectArg1);
    device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(DrawStrip(Rectangle(0, 0, 64, 64, 0xFFFFFFFFu)), S_OK);
  }
};

TEST_F(TextureTest, CompressedTexturesSampleTheirBlockColours) {
  auto dxt1 = RawTexture(fmt::Dxt1, 4, 4, Dxt1RedBlue, sizeof Dxt1RedBlue);
  DrawTextured(dxt1.get());
  EXPECT_EQ(Pixel(8, 32), 0xFFFF0000u);
  // Pixel 8 falls in texel 0 and pixel 56 in texel 3, one on each side of the block.
  EXPECT_EQ(Pixel(56, 32), 0xFF0000FFu);

  auto dxt5 = RawTexture(fmt::Dxt5, 4, 4, Dxt5OpaqueLeftGreen, sizeof Dxt5OpaqueLeftGreen);
  Use2D();
  // DrawTextured would clear to black, but here the background has to be red to be recognised.
  // With the factors set below, alpha 1 gives the texel alone and alpha 0 the background alone.
  device->Clear(0, nullptr, clear::Target, 0xFFFF0000u, 1.0f, 0);
  device->SetTexture(0, dxt5.get());
  StageOps(TextureOp::SelectArg1);
  device->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device->SetRenderState(RenderState::SrcBlend, static_cast<std::uint32_t>(Blend::SrcAlpha));
  device->SetRenderState(RenderState::DestBlend, static_cast<std::uint32_t>(Blend::InvSrcAlpha));
  ASSERT_EQ(DrawStrip(Rectangle(0, 0, 64, 64, 0xFFFFFFFFu)), S_OK);
  EXPECT_EQ(Pixel(8, 32), 0xFF00FF00u) << "opaque green texels";
  EXPECT_EQ(Pixel(56, 32), 0xFFFF0000u) << "transparent texels leave the red background";
}

struct FormatCase {
  Format format;
  std::uint32_t texel;  // little-endian bytes of one texel
  std::uint32_t expected;
  const char* name;
};

TEST_F(TextureTest, EveryTextureFormatSamplesAsItsChannelsSay) {
  // Narrow fields widen to the full 8-bit range: 0xF84C in A4R4G4B4 splits into F, 8, 4, C and
  // becomes FF, 88, 44, CC. Formats without alpha read as opaque, L8 repeats its value in red,
  // green and blue, and A8 reads as black with the stored alpha.
  const FormatCase cases[] = {
      {fmt::A8R8G8B8, 0xFF123456u, 0xFF123456u, "A8R8G8B8"},
      {fmt::X8R8G8B8, 0x00654321u, 0xFF654321u, "X8R8G8B8"},
      {fmt::A4R4G4B4, 0xF84Cu, 0xFF8844CCu, "A4R4G4B4"},
      {fmt::R5G6B5, 0xF81Fu, 0xFFFF00FFu, "R5G6B5"},
      {fmt::X1R5G5B5, 0x7C00u, 0xFFFF0000u, "X1R5G5B5"},
      {fmt::A1R5G5B5, 0x83E0u, 0xFF00FF00u, "A1R5G5B5"},
      {fmt::L8, 0x80u, 0xFF808080u, "L8"},
      {fmt::A8, 0xFFu, 0xFF000000u, "A8"},
  };
  for (const auto& c : cases) {
    const unsigned bpp = BytesPerPixel(c.format);
    std::vector<std::uint8_t> bytes(16 * bpp);
    // Copying the first bpp bytes of the 32-bit value picks the low end on a little-endian
    // machine, so 0xF81F is stored as 1F F8.
    for (unsigned i = 0; i < 16; ++i) std::memcpy(bytes.data() + i * bpp, &c.texel, bpp);
    auto texture = RawTexture(c.format, 4, 4, bytes.data(), bytes.size());
    ASSERT_NE(texture, nullptr) << c.name;
    DrawTextured(texture.get());
    // One step of difference is allowed for rounding when fields are widened and written to the
    // target.
    EXPECT_LE(ColourDistance(Pixel(32, 32), c.expected), 1)
        << c.name << ": got " << std::hex << Pixel(32, 32);
  }
}

TEST_F(TextureTest, FormatsWithoutAlphaDrawOpaque) {
  const std::uint32_t texel = 0x0000FF00u;  // alpha byte 0 in an X8R8G8B8 texel
  std::vector<std::uint32_t> texels(16, texel);
  auto texture = RawTexture(fmt::X8R8G8B8, 4, 4, texels.data(), texels.size() * 4);
  Use2D();
  device->Clear(0, nullptr, clear::Target, 0xFFFF0000u, 1.0f, 0);
  device->SetTexture(0, texture.get());
  // The texture's alpha has to reach the blend for this test to mean anything: if the stored 0
  // were used, the red background would show instead of green.
  device->SetTextureStageState(0, TextureStageState::AlphaOp,
                               static_cast<std::uint32_t>(TextureOp::SelectArg1));
  device->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device->SetRenderState(RenderState::SrcBlend, static_cast<std::uint32_t>(Blend::SrcAlpha));
  device->SetRenderState(RenderState::DestBlend, static_cast<std::uint32_t>(Blend::InvSrcAlpha));
  DrawStrip(Rectangle(0, 0, 64, 64, 0xFFFFFFFFu));
  EXPECT_EQ(Pixel(32, 32), 0xFF00FF00u);
}

TEST_F(TextureTest, CubeFacesAreChosenByDirection) {
  std::unique_ptr<CubeTexture> cube;
  ASSERT_EQ(device->CreateCubeTexture(4, 1, 0, fmt::A8R8G8B8, Pool::Managed, cube), S_OK);
  const std::uint32_t colours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                    0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
  for (unsigned face = 0; face < 6; ++face) {
    LockedRect r;
    ASSERT_EQ(cube->LockRect(static_cast<CubeFace>(face), 0, r, nullptr, 0), S_OK);
    // The 16 texels are written as one run, which relies on a pitch of 16 bytes for a row of four.
    for (unsigned i = 0; i < 16; ++i)
      std::memcpy(static_cast<std::uint8_t*>(r.bits) + i * 4, &colours[face], 4);
    ASSERT_EQ(cube->UnlockRect(static_cast<CubeFace>(face), 0), S_OK);
  }
  struct Vertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v, w;
  };
  // The component of largest magnitude picks the face, in the order +x, -x, +y, -y, +z, -z. All
  // four corners of a quad get the same direction, so its whole area samples one spot of one face.
  const float directions[6][3] = {{1, 0.1f, 0.1f},  {-1, 0.1f, 0.1f}, {0.1f, 1, 0.1f},
                                  {0.1f, -1, 0.1f}, {0.1f, 0.1f, 1},  {0.1f, 0.1f, -1}};
  Use2D();
  device->SetTexture(0, cube.get());
  StageOps(TextureOp::SelectArg1);
  // Set 0 carries three components here; the size flag makes the declared layout match the 28-byte
  // Vertex, where u, v and w follow the colour.
  ASSERT_EQ(device->SetFvf(fvf::Xyz | fvf::Diffuse | fvf::Tex1 | fvf::TexCoordSize3(0)), S_OK);
  for (unsigned face = 0; face < 6; ++face) {
    const float* d = directions[face];
    const Vertex quad[4] = {{0, 64, 0.5f, 0xFFFFFFFFu, d[0], d[1], d[2]},
                            {64, 64, 0.5f, 0xFFFFFFFFu, d[0], d[1], d[2]},
                            {0, 0, 0.5f, 0xFFFFFFFFu, d[0], d[1], d[2]},
                            {64, 0, 0.5f, 0xFFFFFFFFu, d[0], d[1], d[2]}};
    ASSERT_EQ(device->DrawPrimitiveUp(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex)), S_OK);
    EXPECT_EQ(Pixel(32, 32), colours[face]) << "face " << face;
  }
}

TEST_F(TextureTest, MaxMipLevelSelectsTheMostDetailedLevel) {
  std::unique_ptr<Texture> texture;
  // A level count of 0 asks for the full chain down to 1x1.
  ASSERT_EQ(device->CreateTexture(8, 8, 0, 0, fmt::A8R8G8B8, Pool::Managed, texture), S_OK);
  EXPECT_EQ(texture->GetLevelCount(), 4u) << "8x8 has levels 8, 4, 2 and 1";
  const std::uint32_t colours[4] = {0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFFFFFFu};
  for (unsigned level = 0; level < 4; ++level) {
    SurfaceDesc d;
    ASSERT_EQ(texture->GetLevelDesc(level, d), S_OK);
    EXPECT_EQ(d.width, 8u >> level);
    LockedRect r;
    ASSERT_EQ(texture->LockRect(level, r, nullptr, 0), S_OK);
    for (unsigned i = 0; i < d.width * d.height; ++i)
      std::memcpy(static_cast<std::uint8_t*>(r.bits) + i * 4, &colours[level], 4);
    ASSERT_EQ(texture->UnlockRect(level), S_OK);
  }
  // Point filtering between levels picks a single level, so the pixel shows one of the four
  // colours and not a blend of two.
  device->SetSamplerState(0, SamplerState::MipFilter, static_cast<std::uint32_t>(TextureFilter::Point));
  DrawTextured(texture.get());
  EXPECT_EQ(Pixel(32, 32), 0xFFFF0000u);
  // The 8x8 texture is enlarged to 64 pixels, so level 0 would be chosen by size; a limit of 1
  // rules it out and the blue 4x4 level is used.
  device->SetSamplerState(0, SamplerState::MaxMipLevel, 1);
  DrawTextured(texture.get());
  EXPECT_EQ(Pixel(32, 32), 0xFF0000FFu);
  // Valid levels are 0 to 3. The temporary LockedRect lives until the call has returned.
  EXPECT_EQ(texture->LockRect(4, *std::make_unique<LockedRect>(), nullptr, 0), InvalidCall);
}

TEST_F(TextureTest, LockedRectanglesAddressTheirTexels) {
  auto texture = SolidTexture(0xFF000000u);
  LockedRect r;
  // Right and bottom are exclusive, so 4 is allowed on a texture 4 texels wide. The returned
  // pointer addresses the rectangle's top-left texel, not the start of the level.
  const Rect rect{2, 1, 4, 3};
  ASSERT_EQ(texture->LockRect(0, r, &rect, 0), S_OK);
  // The refused lock is handed the same r, and the write below still goes through r.bits, so a
  // refusal must leave the first lock's pointer intact.
  EXPECT_EQ(texture->LockRect(0, r, &rect, 0), InvalidCall) << "a level is locked once";
  const std::uint32_t white = 0xFFFFFFFFu;
  std::memcpy(r.bits, &white, 4);  // texel (2, 1)
  ASSERT_EQ(texture->UnlockRect(0), S_OK);
  EXPECT_EQ(texture->UnlockRect(0), InvalidCall);
  // A right edge of 5 is one texel beyond the width.
  const Rect outside{2, 2, 5, 3};
  EXPECT_EQ(texture->LockRect(0, r, &outside, 0), InvalidCall);
  DrawTextured(texture.get());
  // Texel (2, 1) covers screen x 32..47 and rows 16..31.
  EXPECT_EQ(Pixel(40, 20), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(40, 40), 0xFF000000u);
  EXPECT_EQ(Pixel(20, 20), 0xFF000000u);
}

TEST_F(TextureTest, RenderTargetTextureIsDrawnIntoAndSampled) {
  std::unique_ptr<Texture> target;
  ASSERT_EQ(device->CreateTexture(32, 32, 1, usage::RenderTarget, fmt::A8R8G8B8, Pool::Default, target),
            S_OK);
  Surface* level = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &level), S_OK);
  Surface* back = nullptr;
  // The back buffer and the automatic depth surface are fetched before the switch, because both
  // have to be put back afterwards.
  device->GetBackBuffer(0, 0, &back);
  std::unique_ptr<Surface> depth;
  ASSERT_EQ(device->CreateDepthStencilSurface(32, 32, fmt::D16, MultiSampleNone, 0, false, depth), S_OK);
  Surface* autoDepth = nullptr;
  device->GetDepthStencilSurface(&autoDepth);

  ASSERT_EQ(device->SetRenderTarget(0, level), S_OK);
  ASSERT_EQ(device->SetDepthStencilSurface(depth.get()), S_OK);
  Viewport v;
  device->GetViewport(v);
  EXPECT_EQ(v.width, 32u) << "a new target resets the viewport to cover it";
  ASSERT_EQ(device->Clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFFFFFF00u, 1.0f, 0), S_OK);
  device->SetTransform(TransformState::World, Identity());
  device->SetTransform(TransformState::View, Identity());
  // The projection must span 32 units to match the target, so the transforms and states are set
  // here by hand.
  device->SetTransform(TransformState::Projection, OrthoScreen(32, 32));
  device->SetRenderState(RenderState::Lighting, 0);
  device->SetRenderState(RenderState::CullMode, static_cast<std::uint32_t>(CullMode::None));
  ASSERT_EQ(DrawStrip(Rectangle(0, 16, 32, 32, 0xFF0000FFu)), S_OK);  // the upper half, blue

  // The texture is unbound as the target before it is sampled, and the full-size depth surface
  // returns along with the back buffer.
  ASSERT_EQ(device->SetRenderTarget(0, back), S_OK);
  ASSERT_EQ(device->SetDepthStencilSurface(autoDepth), S_OK);
  DrawTextured(target.get());
  EXPECT_EQ(Pixel(32, 8), 0xFF0000FFu) << "what was drawn at the top of the target shows at the top";
  EXPECT_EQ(Pixel(32, 56), 0xFFFFFF00u);

  // The level can be read back through a lock.
  LockedRect r;
  ASSERT_EQ(target->LockRect(0, r, nullptr, lock::ReadOnly), S_OK);
  std::uint32_t top = 0, bottom = 0;
  // Texels here take 4 bytes, so the offset 8 is texel x 2; row 2 lies in the blue upper half and
  // row 30 in the yellow lower half.
  std::memcpy(&top, static_cast<std::uint8_t*>(r.bits) + 2 * r.pitch + 8, 4);
  std::memcpy(&bottom, static_cast<std::uint8_t*>(r.bits) + 30 * r.pitch + 8, 4);
  ASSERT_EQ(target->UnlockRect(0), S_OK);
  EXPECT_EQ(top, 0xFF0000FFu);
  EXPECT_EQ(bottom, 0xFFFFFF00u);
}

TEST_F(TextureTest, ResourceRequestsOutsideTheLimitsAreRefused) {
  Caps caps;
  device->GetDeviceCaps(caps);
  std::unique_ptr<Texture> texture;
  // One texel beyond the reported maximum is refused, while exactly the maximum is accepted
  // further down, which pins the limit from both sides.
  EXPECT_EQ(device->CreateTexture(caps.maxTextureWidth + 1, 1, 1, 0, fmt::A8R8G8B8, Pool::Managed, texture),
            InvalidCall);
  EXPECT_EQ(device->CreateTexture(0, 4, 1, 0, fmt::A8R8G8B8, Pool::Managed, texture), InvalidCall);
  // The next three requests fail on the combination, not the size: a depth format in the managed
  // pool, a compressed render target, and a render target outside the default pool.
  EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, fmt::D16, Pool::Managed, texture), InvalidCall);
  EXPECT_EQ(device->CreateTexture(4, 4, 1, usage::RenderTarget, fmt::Dxt1, Pool::Default, texture),
            InvalidCall);
  EXPECT_EQ(device->CreateTexture(4, 4, 1, usage::RenderTarget, fmt::A8R8G8B8, Pool::Managed, texture),
            InvalidCall);
  EXPECT_EQ(device->CreateTexture(caps.maxTextureWidth, 1, 1, 0, fmt::A8R8G8B8, Pool::Managed, texture),
            S_OK);
  std::unique_ptr<VertexBuffer> vb;
  EXPECT_EQ(device->CreateVertexBuffer(0, 0, 0, Pool::Managed, vb), InvalidCall);
  std::unique_ptr<IndexBuffer> ib;
  EXPECT_EQ(device->CreateIndexBuffer(6, 0, fmt::A8R8G8B8, Pool::Managed, ib), InvalidCall);
  ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, Pool::Managed, vb), S_OK);
  void* data = nullptr;
  // Bytes 60 to 67 would run past the 64-byte buffer.
  EXPECT_EQ(vb->Lock(60, 8, &data, 0), InvalidCall);
  // An offset equal to the buffer's size is still accepted when the length is 0. The lock counts
  // as taken, so it needs one Unlock, and a second is refused.
  EXPECT_EQ(vb->Lock(64, 0, &data, 0), S_OK);
  EXPECT_EQ(vb->Unlock(), S_OK);
  EXPECT_EQ(vb->Unlock(), InvalidCall);
  std::unique_ptr<Texture> systemMemory;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, fmt::A8R8G8B8, Pool::SystemMem, systemMemory), S_OK);
  EXPECT_EQ(device->SetTexture(0, systemMemory.get()), InvalidCall) << "system-memory textures are not drawn";
}

TEST_F(TextureTest, PresentKeepsTheFrontBufferForScreenshots) {
  ASSERT_EQ(device->Clear(0, nullptr, clear::Target, 0xFF204060u, 1.0f, 0), S_OK);
  ASSERT_EQ(device->Present(), S_OK);
  // A front buffer of the device's own keeps the picture while the next frame is drawn; the window's
  // framebuffer holds it until the next frame draws.
  std::unique_ptr<Surface> shot;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(Size, Size, fmt::A8R8G8B8, Pool::Scratch, shot), S_OK);
  // When the device draws into the window, the next clear destroys the presented picture, so it
  // has to be read first and a later read gives NotAvailable. With a separate front buffer the
  // clear comes first, to prove that the picture survives it.
  if (device->DrawsIntoWindow()) {
    ASSERT_EQ(device->GetFrontBufferData(0, shot.get()), S_OK);
    ASSERT_EQ(device->Clear(0, nullptr, clear::Target, 0xFFFFFFFFu, 1.0f, 0), S_OK);
    // Drawn over: the picture is gone, and the device says so.
    std::unique_ptr<Surface> later;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(Size, Size, fmt::A8R8G8B8, Pool::Scratch, later), S_OK);
    EXPECT_EQ(device->GetFrontBufferData(0, later.get()), NotAvailable);
  } else {
    ASSERT_EQ(device->Clear(0, nullptr, clear::Target, 0xFFFFFFFFu, 1.0f, 0), S_OK);
    ASSERT_EQ(device->GetFrontBufferData(0, shot.get()), S_OK);
  }
  LockedRect r;
  ASSERT_EQ(shot->LockRect(r, nullptr, lock::ReadOnly), S_OK);
  std::uint32_t first = 0, last = 0;
  std::memcpy(&first, r.bits, 4);
  // The first and last texels are compared, so a picture that is shifted or cut short is noticed
  // at one of the corners.
  std::memcpy(&last, static_cast<std::uint8_t*>(r.bits) + (Size - 1) * r.pitch + (Size - 1) * 4, 4);
  shot->UnlockRect();
  EXPECT_EQ(first, 0xFF204060u) << "alpha reads as opaque";
  EXPECT_EQ(last, 0xFF204060u);

  std::unique_ptr<Surface> small, wrongFormat;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(8, 8, fmt::A8R8G8B8, Pool::Scratch, small), S_OK);
  // The destination must match the front buffer in size and format; nothing is scaled or converted
  // to fit.
  EXPECT_EQ(device->GetFrontBufferData(0, small.get()), InvalidCall);
  ASSERT_EQ(device->CreateOffscreenPlainSurface(Size, Size, fmt::R5G6B5, Pool::Scratch, wrongFormat), S_OK);
  EXPECT_EQ(device->GetFrontBufferData(0, wrongFormat.get()), InvalidCall);
}

// The front buffer's top-left pixel, as a screenshot reads it.
std::uint32_t FrontPixel(Device& device, unsigned size) {
  std::unique_ptr<Surface> shot;
  EXPECT_EQ(device.CreateOffscreenPlainSurface(size, size, fmt::A8R8G8B8, Pool::Scratch, shot), S_OK);
  // A failed read gives 0, which becomes opaque black once the callers set the alpha bits and so
  // matches none of the colours they expect.
  if (!shot || Failed(device.GetFrontBufferData(0, shot.get()))) return 0;
  LockedRect r;
  std::uint32_t pixel = 0;
  if (Succeeded(shot->LockRect(r, nullptr, lock::ReadOnly))) {
    std::memcpy(&pixel, r.bits, 4);
    shot->UnlockRect();
  }
  return pixel;
}

// Frame after frame, what is drawn goes to the back buffer (through every framebuffer that targets it,
// with or without depth) and what was presented stays the front buffer, for every swap effect.
TEST_F(TextureTest, EveryPresentShowsItsOwnFrameAndKeepsItAsTheFront) {
  for (const SwapEffect effect : {SwapEffect::Discard, SwapEffect::Flip, SwapEffect::Copy}) {
    PresentParameters p = params;
    p.swapEffect = effect;
    // Reset is accepted here because the test holds no default-pool object.
    ASSERT_EQ(device->Reset(p), S_OK);
    const std::uint32_t colours[] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u};
    // 0 stands for no frame presented yet with this swap effect, so the first pass skips the check
    // of the earlier picture.
    std::uint32_t presented = 0;
    for (const std::uint32_t colour : colours) {
      // The depth clear draws through the back buffer's framebuffer with depth, the read through the
      // one without.
      ASSERT_EQ(device->Clear(0, nullptr, clear::Target | clear::ZBuffer, colour, 1.0f, 0), S_OK);
      EXPECT_EQ(Pixel(3, 3), colour) << static_cast<int>(effect);
      // The new colour is already in the back buffer here, so a front buffer of its own must still
      // hold the previous frame. When drawing goes into the window, the clear has overwritten that
      // frame and there is nothing to compare.
      if (presented && !device->DrawsIntoWindow()) {
        EXPECT_EQ(FrontPixel(*device, Size) | 0xFF000000u, presented) << static_cast<int>(effect);
      }
      ASSERT_EQ(device->Present(), S_OK);
      EXPECT_EQ(FrontPixel(*device, Size) | 0xFF000000u, colour) << static_cast<int>(effect);
      // A copy swap leaves the back buffer as it was.
      if (effect == SwapEffect::Copy) {
        // A copy swap has to keep the back buffer's contents, so the device must not draw straight
        // into the window in this mode.
        EXPECT_FALSE(device->DrawsIntoWindow());
        EXPECT_EQ(Pixel(3, 3), colour);
      }
      presented = colour;
    }
  }
}

// Rectangles of render targets are copied both ways, scaled where the sizes differ; surfaces that are
// no render targets and rectangles outside them are refused.
// A render-target texture of the back buffer's size, its surface, and the back buffer.
struct Targets {
  // Owns the level that surface points to, so it must outlive any use of that pointer; back is
  // borrowed from the device.
  std::unique_ptr<Texture> texture;
  Surface* surface = nullptr;
  Surface* back = nullptr;
};

// Fills the caller's struct and returns nothing, because ASSERT needs a void function. A failed
// ASSERT leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as
// well.
void MakeTargets(Device& device, unsigned size, Targets& t) {
  ASSERT_EQ(device.CreateTexture(size, size, 1, usage::RenderTarget, fmt::X8R8G8B8, Pool::Default, t.texture),
            S_OK);
  ASSERT_EQ(t.texture->GetSurfaceLevel(0, &t.surface), S_OK);
  ASSERT_EQ(device.GetBackBuffer(0, 0, &t.back), S_OK);
}

TEST_F(TextureTest, StretchRectCopiesBetweenTheBackBufferAndRenderTargetTextures) {
  Targets t;
  ASSERT_NO_FATAL_FAILURE(MakeTargets(*device, Size, t));
  Surface* const kept = t.surface;
  Surface* const back = t.back;

  // The back buffer's left half red, right half blue, kept whole.
  const Rect left{0, 0, Size / 2, Size}, right{Size / 2, 0, Size, Size};
  ASSERT_EQ(device->Clear(1, &left, clear::Target, 0xFFFF0000u, 1.0f, 0), S_OK);
  ASSERT_EQ(device->Clear(1, &right, clear::Target, 0xFF0000FFu, 1.0f, 0), S_OK);
  // Null rectangles stand for the whole surface on either side.
  ASSERT_EQ(device->StretchRect(back, nullptr, kept, nullptr, TextureFilter::Point), S_OK);
  // Back to a cleared back buffer: whole, then the red half stretched over the top-left quarter.
  ASSERT_EQ(device->Clear(0, nullptr, clear::Target, 0xFF00FF00u, 1.0f, 0), S_OK);
  ASSERT_EQ(device->StretchRect(kept, nullptr, back, nullptr, TextureFilter::Point), S_OK);
  EXPECT_EQ(Pixel(2, 2), 0xFFFF0000u);
  EXPECT_EQ(Pixel(Size - 3, Size - 3), 0xFF0000FFu);
  ASSERT_EQ(device->Clear(0, nullptr, clear::Target, 0xFF00FF00u, 1.0f, 0), S_OK);
  const Rect quarter{0, 0, Size / 2, Size / 2};
  // The source is Size / 2 wide and Size high, the destination half that height, so the copy
  // shrinks by two vertically. The three pixels below sit just inside the quarter, just right of
  // it and just below it, where the green clear must remain.
  ASSERT_EQ(device->StretchRect(kept, &left, back, &quarter, TextureFilter::Point), S_OK);
  EXPECT_EQ(Pixel(Size / 2 - 2, 2), 0xFFFF0000u);
  EXPECT_EQ(Pixel(Size / 2 + 2, 2), 0xFF00FF00u);
  EXPECT_EQ(Pixel(2, Size / 2 + 2), 0xFF00FF00u);

  std::unique_ptr<Surface> plain;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(Size, Size, fmt::X8R8G8B8, Pool::SystemMem, plain), S_OK);
  const Rect outside{0, 0, Size + 1, Size};
  // Left equals right, so the rectangle has no width.
  const Rect empty{4, 4, 4, 8};
  EXPECT_EQ(device->StretchRect(plain.get(), nullptr, back, nullptr, TextureFilter::Point), InvalidCall);
  EXPECT_EQ(device->StretchRect(back, nullptr, plain.get(), nullptr, TextureFilter::Point), InvalidCall);
  // Source and destination may not be the same surface, even though it is a render target.
  EXPECT_EQ(device->StretchRect(back, nullptr, back, nullptr, TextureFilter::Point), InvalidCall);
  EXPECT_EQ(device->StretchRect(back, &outside, kept, nullptr, TextureFilter::Point), InvalidCall);
  EXPECT_EQ(device->StretchRect(back, nullptr, kept, &empty, TextureFilter::Point), InvalidCall);
}

// The back buffer counts as freshly cleared from a whole clear until anything is drawn, copied or
// presented into it, and only while it is the render target.
TEST_F(TextureTest, FreshlyClearedLastsUntilTheFirstWriteIntoTheBackBuffer) {
  ArgbColor colour = 0;
  ASSERT_EQ(device->Clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFF123456u, 1.0f, 0), S_OK);
  EXPECT_TRUE(device->IsFreshlyCleared(colour));
  EXPECT_EQ(colour, 0xFF123456u);
  Use2D();
  // A draw of 4 by 4 units is enough to end the freshly cleared state; how much it covers does not
  // matter.
  ASSERT_EQ(DrawStrip(Rectangle(0, 0, 4, 4, 0xFFFFFFFFu)), S_OK);
  EXPECT_FALSE(device->IsFreshlyCleared(colour)) << "after a draw";

  const Rect part{0, 0, 8, 8};
  // The draw has already ended the state, so this shows that clearing a part does not bring it
  // back.
  ASSERT_EQ(device->Clear(1, &part, clear::Target, 0xFF000000u, 1.0f, 0), S_OK);
  EXPECT_FALSE(device->IsFreshlyCleared(colour)) << "after a partial clear";
  ASSERT_EQ(device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0), S_OK);
  ASSERT_EQ(device->Present(), S_OK);
  EXPECT_FALSE(device->IsFreshlyCleared(colour)) << "after a present";

  Targets t;
  ASSERT_NO_FATAL_FAILURE(MakeTargets(*device, Size, t));
  Surface* const surface = t.surface;
  Surface* const back = t.back;
  ASSERT_EQ(device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0), S_OK);
  // Switching the target suspends the state without ending it: nothing is written to the back
  // buffer meanwhile, so it counts as freshly cleared again once it is back in place.
  ASSERT_EQ(device->SetRenderTarget(0, surface), S_OK);
  EXPECT_FALSE(device->IsFreshlyCleared(colour)) << "with a texture as the target";
  ASSERT_EQ(device->SetRenderTarget(0, back), S_OK);
  EXPECT_TRUE(device->IsFreshlyCleared(colour));
  ASSERT_EQ(device->StretchRect(surface, nullptr, back, nullptr, TextureFilter::Point), S_OK);
  EXPECT_FALSE(device->IsFreshlyCleared(colour)) << "after a copy into it";
}

TEST_F(TextureTest, PresentScalesIntoAWindowOfAnotherSize) {
  window->Resize(32, 24);
  // The events are pumped so that the new size is taken in before the next present.
  platform::window::PumpEvents(false);
  device->Clear(0, nullptr, clear::Target, 0xFF00FF00u, 1.0f, 0);
  EXPECT_EQ(device->Present(), S_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), DeviceNotReset) << "a resized window asks for a reset";
  EXPECT_EQ(device->Present(), S_OK) << "but presenting goes on, scaled";
  PresentParameters p = params;
  // Zero sizes ask Reset to use the window's own size. The parameters are passed by reference and
  // come back filled in, here with 32 and 24.
  p.backBufferWidth = p.backBufferHeight = 0;
  ASSERT_EQ(device->Reset(p), S_OK);
  EXPECT_EQ(p.backBufferWidth, 32u);
  EXPECT_EQ(p.backBufferHeight, 24u);
  EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
}

}  // namespace
}  // namespace gpu_test
