// Reset rules and device loss driven by real window events.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "tests/support/gpu_fixture.h"

namespace gpu_test {
namespace {

// Takes devices through Reset and through device loss, and checks what each step lets the caller
// do next. The windowed tests use the shared fixture, while FullScreenTest builds a full-screen
// device and feeds it SDL window events. TestCooperativeLevel, Present and Reset together show the
// state: losing focus gives DeviceLost, regaining it gives DeviceNotReset, and a successful Reset
// brings back S_OK. Default-pool objects have to be released before a Reset is accepted, while
// managed textures may stay alive across it.
TEST_F(GpuTest, ResetIsRefusedWhileDefaultPoolObjectsLive) {
  auto managed = SolidTexture(0xFF3366CCu, Pool::Managed);
  struct Maker {
    const char* name;
    // A shared_ptr<void> made from a typed unique_ptr keeps that type's deleter, so one loop can
    // hold and release four unrelated kinds of object.
    std::function<std::shared_ptr<void>()> make;
  };
  const Maker makers[] = {
      {"vertex buffer",
       [&] {
         std::unique_ptr<VertexBuffer> vb;
         EXPECT_EQ(device->CreateVertexBuffer(64, usage::Dynamic, 0, Pool::Default, vb), S_OK);
         return std::shared_ptr<void>(std::move(vb));
       }},
      {"index buffer",
       [&] {
         std::unique_ptr<IndexBuffer> ib;
         EXPECT_EQ(device->CreateIndexBuffer(64, 0, fmt::Index16, Pool::Default, ib), S_OK);
         return std::shared_ptr<void>(std::move(ib));
       }},
      {"render-target texture",
       [&] {
         std::unique_ptr<Texture> t;
         EXPECT_EQ(device->CreateTexture(8, 8, 1, usage::RenderTarget, fmt::A8R8G8B8, Pool::Default, t),
                   S_OK);
         return std::shared_ptr<void>(std::move(t));
       }},
      {"depth surface",
       [&] {
         std::unique_ptr<Surface> s;
         EXPECT_EQ(device->CreateDepthStencilSurface(8, 8, fmt::D16, MultiSampleNone, 0, false, s), S_OK);
         return std::shared_ptr<void>(std::move(s));
       }},
  };
  for (const auto& maker : makers) {
    auto live = maker.make();
    // The managed texture is alive as well, so a count of 1 shows that it is not included.
    EXPECT_EQ(device->GetDefaultPoolResourceCount(), 1u) << maker.name;
    PresentParameters p = params;
    EXPECT_EQ(device->Reset(p), InvalidCall) << maker.name;
    EXPECT_EQ(device->TestCooperativeLevel(), DeviceNotReset) << maker.name;
    // The refused call has left the device waiting for a reset; the object must go before the same
    // parameters are accepted.
    live.reset();
    EXPECT_EQ(device->GetDefaultPoolResourceCount(), 0u);
    EXPECT_EQ(device->Reset(p), S_OK) << maker.name;
    EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
  }
  // The managed texture lived through all of it.
  Use2D();
  device->SetTexture(0, managed.get());
  device->Clear(0, nullptr, clear::Target, 0xFF000000u, 1.0f, 0);
  ASSERT_EQ(DrawStrip(Rectangle(0, 0, 64, 64, 0xFFFFFFFFu)), S_OK);
  EXPECT_EQ(Pixel(32, 32), 0xFF3366CCu);
}

TEST_F(GpuTest, ResetReturnsStatesToTheirDefaults) {
  auto texture = SolidTexture(0xFF00FF00u);
  device->SetRenderState(RenderState::Lighting, 0);
  device->SetRenderState(RenderState::CullMode, static_cast<std::uint32_t>(CullMode::None));
  device->SetTexture(0, texture.get());
  device->SetViewport(Viewport{0, 0, 8, 8, 0, 1});
  PresentParameters p = params;
  // The new size differs from the 8 by 8 viewport set above, so a viewport of 48 by 32 below must
  // come from the reset.
  p.backBufferWidth = 48;
  p.backBufferHeight = 32;
  ASSERT_EQ(device->Reset(p), S_OK);
  std::uint32_t value = 0;
  device->GetRenderState(RenderState::Lighting, value);
  EXPECT_EQ(value, 1u);
  device->GetRenderState(RenderState::CullMode, value);
  EXPECT_EQ(value, static_cast<std::uint32_t>(CullMode::Ccw));
  EXPECT_EQ(device->GetTexture(0), nullptr);
  Viewport v;
  device->GetViewport(v);
  EXPECT_EQ(v.width, 48u);
  EXPECT_EQ(v.height, 32u);
  Surface* back = nullptr;
  device->GetBackBuffer(0, 0, &back);
  SurfaceDesc d;
  back->GetDesc(d);
  EXPECT_EQ(d.width, 48u);
  EXPECT_EQ(d.height, 32u);
  // Clearing depth together with colour also exercises the depth buffer after the change of size;
  // (47, 31) is the last pixel of the new back buffer.
  EXPECT_EQ(device->Clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFF010203u, 1.0f, 0), S_OK);
  EXPECT_EQ(Pixel(47, 31), 0xFF010203u);
}

// A full-screen device in the desktop's mode.
class FullScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::window::WindowDesc desc;
    desc.caption = "full screen";
    desc.style = platform::window::WindowStyle::Plain;
    window = platform::window::Window::Create(desc);
    ASSERT_NE(window, nullptr);
    gpu = Gpu::Create();
    ASSERT_NE(gpu, nullptr);
    DisplayMode mode;
    ASSERT_EQ(gpu->GetAdapterDisplayMode(0, mode), S_OK);
    params.windowed = false;
    params.backBufferWidth = mode.width;
    params.backBufferHeight = mode.height;
    params.backBufferFormat = mode.format;
    params.fullScreenRefreshRate = mode.refreshRate;
    params.deviceWindow = window.get();
    params.autoDepthStencilFormat = fmt::D16;
    params.presentationInterval = present::IntervalImmediate;
    ASSERT_EQ(
        gpu->CreateDevice(0, DeviceType::Hal, window.get(), create::HardwareVertexProcessing, params, device),
        S_OK);
  }

  // Queues an event addressed to this window by its id and pumps it at once, so that the device's
  // state can be checked as soon as the call returns. SDL_PushEvent gives 1 when the event is
  // queued and 0 when a filter drops it.
  void Push(Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window->Id();
    e.window.event = kind;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    platform::window::PumpEvents(true);
    platform::window::DiscardMessages();
  }

  // Members are destroyed in reverse order, so the device goes first, then the Gpu, and last the
  // window that the device presents to.
  std::unique_ptr<platform::window::Window> window;
  std::unique_ptr<Gpu> gpu;
  std::unique_ptr<Device> device;
  PresentParameters params;
};

TEST_F(FullScreenTest, FocusLossLosesTheDeviceUntilItIsReset) {
  EXPECT_TRUE(window->IsFullScreen());
  Push(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
  EXPECT_EQ(device->Present(), S_OK);

  Push(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(device->TestCooperativeLevel(), DeviceLost);
  EXPECT_EQ(device->Present(), DeviceLost);
  PresentParameters p = params;
  EXPECT_EQ(device->Reset(p), DeviceLost) << "no reset while the loss lasts";

  Push(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(device->TestCooperativeLevel(), DeviceNotReset);
  EXPECT_EQ(device->Present(), DeviceLost) << "presenting waits for the reset";
  EXPECT_EQ(device->Reset(p), S_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
  EXPECT_EQ(device->Present(), S_OK);
}

TEST_F(FullScreenTest, MinimisingLosesTheDevice) {
  Push(SDL_WINDOWEVENT_FOCUS_GAINED);
  // No focus loss is pushed, so the minimise event alone must lose the device.
  Push(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_EQ(device->TestCooperativeLevel(), DeviceLost);
  Push(SDL_WINDOWEVENT_RESTORED);
  Push(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(device->TestCooperativeLevel(), DeviceNotReset);
}

TEST_F(FullScreenTest, ReleasingTheDeviceLeavesFullScreen) {
  EXPECT_TRUE(window->IsFullScreen());
  device.reset();
  EXPECT_FALSE(window->IsFullScreen());
}

// The event that makes a full-screen device lost must leave a windowed one working, with no reset
// needed.
TEST_F(GpuTest, WindowedDeviceSurvivesFocusLoss) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window->Id();
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  platform::window::PumpEvents(false);
  EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
  EXPECT_EQ(device->Present(), S_OK);
}

TEST_F(GpuTest, PresentFailsOnceTheWindowIsGone) {
  // The window goes before the device here, the reverse of the fixture above, so the device has to
  // notice that the window it was given no longer exists.
  window.reset();
  EXPECT_EQ(device->Present(), DeviceLost);
  EXPECT_EQ(device->TestCooperativeLevel(), DeviceLost);
  PresentParameters p = params;
  EXPECT_EQ(device->Reset(p), DeviceLost);
  device.reset();  // must not touch the window
}

}  // namespace
}  // namespace gpu_test
