// The loader thread's shared context, and the program cache keyed by fixed-function state.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/gpu_fixture.h"

namespace gpu_test {
namespace {

// The texture, vertex buffer and program are all made on the loader thread between
// BeginWorkerThread and EndWorkerThread, and the main thread then draws with them. Correct pixels
// show that the uploads crossed over, and an unchanged program count shows that the prebuilt
// program did too.
TEST_F(GpuTest, LoaderThreadUploadsAreSeenByTheMainContext) {
  std::unique_ptr<Texture> texture;
  std::unique_ptr<VertexBuffer> vb;
  HRESULT begin = E_FAIL;
  const auto quad = Rectangle(0, 0, 64, 64, 0xFFFFFFFFu);
  Use2D();  // the states the loader's program is built for
  std::thread loader([&] {
    begin = device->BeginWorkerThread();
    // An early return leaves the texture and the buffer null. The assertion on begin after the
    // join ends the test before either is used.
    if (Failed(begin)) return;
    texture = MakeTexture(2, 2, [](unsigned, unsigned) { return 0xFFC08040u; });
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(QuadVertex), usage::WriteOnly, fvf::QuadVertex,
                                         Pool::Managed, vb),
              S_OK);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), S_OK);
    std::memcpy(data, quad.data(), 4 * sizeof(QuadVertex));
    ASSERT_EQ(vb->Unlock(), S_OK);
    // The main thread sets the texture again before it draws, but not this vertex format.
    device->SetFvf(fvf::QuadVertex);
    device->SetTexture(0, texture.get());
    EXPECT_EQ(device->PrebuildProgram(fvf::QuadVertex), S_OK);
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), InvalidCall)
        << "drawing stays on the main thread";
    device->EndWorkerThread();
  });
  // The loader writes begin, texture and vb through captured references, so the main thread may
  // read them only after this join.
  loader.join();
  ASSERT_EQ(begin, S_OK);
  EXPECT_EQ(device->BeginWorkerThread(), InvalidCall) << "the main thread has its own context";

  device->SetTexture(0, texture.get());
  device->SetStreamSource(0, vb.get(), 0, sizeof(QuadVertex));
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  // Taken after the prebuild and before the first draw, so a program built by that draw would show
  // as a difference.
  const std::size_t programs = device->GetProgramCount();
  ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), S_OK);
  // All four texels have one colour and the quad is white, so neither filtering nor texture
  // coordinates can change the expected value.
  EXPECT_EQ(Pixel(32, 32), 0xFFC08040u);
  EXPECT_EQ(device->GetProgramCount(), programs) << "the loader already built this program";
}

// Each loader is joined before the next starts, so the two never hold the worker context together.
// The second round succeeds only if EndWorkerThread leaves the context free for another thread.
// The colour differs by round, so a picture left from round 0 would fail round 1.
TEST_F(GpuTest, TwoLoaderThreadsInTurnShareTheWorkerContext) {
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<Texture> texture;
    std::thread loader([&] {
      ASSERT_EQ(device->BeginWorkerThread(), S_OK) << round;
      texture = SolidTexture(round == 0 ? 0xFF112233u : 0xFF445566u);
      device->EndWorkerThread();
    });
    loader.join();
    Use2D();
    device->SetTexture(0, texture.get());
    device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(DrawStrip(Rectangle(0, 0, 64, 64, 0xFFFFFFFFu)), S_OK);
    EXPECT_EQ(Pixel(32, 32), round == 0 ? 0xFF112233u : 0xFF445566u);
  }
}

// The cache is watched through its size alone: the count may rise only when a draw or a prebuild
// meets a state combination it has no program for. Here it goes from first to first + 1 with
// linear fog, and to first + 2 with lighting.
TEST_F(GpuTest, ProgramsAreCachedByState) {
  Use2D();
  auto texture = SolidTexture(0xFF808080u);
  device->SetTexture(0, texture.get());
  const auto quad = Rectangle(0, 0, 64, 64, 0xFFFFFFFFu);
  ASSERT_EQ(DrawStrip(quad), S_OK);
  // Later checks are relative to this number, so programs built before it do not matter.
  const std::size_t first = device->GetProgramCount();
  EXPECT_GE(first, 1u);
  DrawStrip(quad);
  EXPECT_EQ(device->GetProgramCount(), first) << "same state, same program";

  auto other = SolidTexture(0xFF404040u);
  device->SetTexture(0, other.get());
  device->SetRenderState(RenderState::FogColor, 0xFF123456u);
  device->SetTransform(TransformState::World, Translation(1, 0, 0));
  DrawStrip(quad);
  EXPECT_EQ(device->GetProgramCount(), first) << "textures, values and matrices are not part of the key";

  device->SetRenderState(RenderState::FogEnable, 1);
  device->SetRenderState(RenderState::FogTableMode, static_cast<std::uint32_t>(FogMode::Linear));
  DrawStrip(quad);
  EXPECT_EQ(device->GetProgramCount(), first + 1);
  // The table mode is still Linear here, so returning to the first program already needs the key
  // to ignore the mode while fog is off. The step with Exp repeats this with another value.
  device->SetRenderState(RenderState::FogEnable, 0);
  DrawStrip(quad);
  EXPECT_EQ(device->GetProgramCount(), first + 1) << "back to the first program";

  device->SetRenderState(RenderState::FogTableMode, static_cast<std::uint32_t>(FogMode::Exp));
  DrawStrip(quad);
  EXPECT_EQ(device->GetProgramCount(), first + 1) << "fog modes do not matter while fog is off";

  device->SetRenderState(RenderState::Lighting, 1);
  // PrebuildProgram takes the vertex format as an argument and the rest from the device's current
  // state, so lighting must be switched on first. The draw after it then adds nothing.
  ASSERT_EQ(device->PrebuildProgram(fvf::QuadVertex), S_OK);
  EXPECT_EQ(device->GetProgramCount(), first + 2);
  DrawStrip(quad);
  EXPECT_EQ(device->GetProgramCount(), first + 2) << "the prebuilt program is used";
  EXPECT_EQ(device->PrebuildProgram(0x1), InvalidCall) << "a vertex format without a position";
}

TEST_F(GpuTest, StateGettersReturnWhatWasSet) {
  // Render states are 32-bit integers, so a float travels as its bit pattern. 12.5 has an exact
  // binary form, which makes the equality check below exact.
  EXPECT_EQ(device->SetRenderState(RenderState::FogStart, FloatBits(12.5f)), S_OK);
  std::uint32_t value = 0;
  ASSERT_EQ(device->GetRenderState(RenderState::FogStart, value), S_OK);
  EXPECT_EQ(BitsFloat(value), 12.5f);
  EXPECT_EQ(device->SetRenderState(static_cast<RenderState>(5000), 1), InvalidCall);
  EXPECT_EQ(device->SetTextureStageState(8, TextureStageState::ColorOp, 1), InvalidCall);
  EXPECT_EQ(device->SetSamplerState(0, SamplerState::MinFilter, 2), S_OK);
  ASSERT_EQ(device->GetSamplerState(0, SamplerState::MinFilter, value), S_OK);
  EXPECT_EQ(value, 2u);
  Matrix m = Translation(1, 2, 3);
  ASSERT_EQ(device->SetTransform(TransformState::Texture0, m), S_OK);
  Matrix back;
  ASSERT_EQ(device->GetTransform(TransformState::Texture0, back), S_OK);
  // The translation sits in the matrix's fourth row, so m[3][2] is its z part: 3 here, and 3 + 1 =
  // 4 after the multiply. Two translations give the same product either way round, so this does
  // not pin the order of multiplication.
  EXPECT_EQ(back.m[3][2], 3.0f);
  ASSERT_EQ(device->MultiplyTransform(TransformState::Texture0, Translation(0, 0, 1)), S_OK);
  device->GetTransform(TransformState::Texture0, back);
  EXPECT_EQ(back.m[3][2], 4.0f);
  EXPECT_EQ(device->SetTransform(static_cast<TransformState>(40), m), InvalidCall);
  Light bad;
  bad.type = static_cast<LightType>(7);
  EXPECT_EQ(device->SetLight(0, bad), InvalidCall);
  EXPECT_EQ(device->SetVertexShader(nullptr), S_OK);
  EXPECT_EQ(device->SetFvf(0x1), InvalidCall);
  EXPECT_EQ(device->BeginScene(), S_OK);
  // Scenes do not nest. The refused second call leaves the first scene open, so exactly one
  // EndScene succeeds and the next is refused.
  EXPECT_EQ(device->BeginScene(), InvalidCall);
  EXPECT_EQ(device->EndScene(), S_OK);
  EXPECT_EQ(device->EndScene(), InvalidCall);
  EXPECT_EQ(device->SetViewport(Viewport{0, 0, 65, 64, 0, 1}), InvalidCall) << "larger than the target";
}

}  // namespace
}  // namespace gpu_test
