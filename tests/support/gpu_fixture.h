// A real device on the headless GL driver, and helpers that draw a few vertices and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gpu/device.h"
#include "platform/gpu/gpu.h"
#include "platform/window/window.h"

namespace gpu_test {

using namespace platform::gpu;

// Quad vertex: position, normal, ARGB colour, uv (36 bytes).
struct QuadVertex {
  float x, y, z;
  float nx, ny, nz;
  std::uint32_t colour;
  float u, v;
};

// Pre-transformed coloured vertex: screen position, reciprocal w, colour.
struct ScreenVertex {
  float x, y, z, rhw;
  std::uint32_t colour;
};

inline Matrix Identity() {
  return Matrix{};
}

inline Matrix OrthoScreen(float width, float height) {
  // Screen-space x 0..width to the right, y 0..height upwards, z 0..1.
  Matrix m;
  m.m[0][0] = 2.0f / width;
  m.m[1][1] = 2.0f / height;
  m.m[2][2] = 1.0f;
  m.m[3][0] = -1.0f;
  m.m[3][1] = -1.0f;
  return m;
}

inline Matrix PerspectiveLH(float fovY, float aspect, float zn, float zf) {
  const float yScale = 1.0f / std::tan(fovY / 2), xScale = yScale / aspect;
  Matrix m;
  m.m[0][0] = xScale;
  m.m[1][1] = yScale;
  m.m[2][2] = zf / (zf - zn);
  m.m[2][3] = 1.0f;
  m.m[3][2] = -zn * zf / (zf - zn);
  m.m[3][3] = 0.0f;
  return m;
}

inline Matrix Translation(float x, float y, float z) {
  Matrix m;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// A window of the given size and a windowed device on it: 32-bit back buffer, 24-bit depth with
// stencil, immediate presentation. Fails the current test when either cannot be made.
inline void CreateWindowedDevice(unsigned width, unsigned height, const char* caption,
                                 std::unique_ptr<platform::window::Window>& window, std::unique_ptr<Gpu>& gpu,
                                 std::unique_ptr<Device>& device, PresentParameters& params) {
  platform::window::WindowDesc desc;
  desc.caption = caption;
  desc.width = static_cast<int>(width);
  desc.height = static_cast<int>(height);
  window = platform::window::Window::Create(desc);
  ASSERT_NE(window, nullptr) << platform::window::LastError();
  gpu = Gpu::Create();
  ASSERT_NE(gpu, nullptr);
  params = PresentParameters{};
  params.backBufferWidth = width;
  params.backBufferHeight = height;
  params.backBufferFormat = fmt::X8R8G8B8;
  params.windowed = true;
  params.deviceWindow = window.get();
  params.enableAutoDepthStencil = true;
  params.autoDepthStencilFormat = fmt::D24S8;
  params.presentationInterval = present::IntervalImmediate;
  // The suite runs once with the device's own back buffer and once drawing straight into the window.
  if (const char* into = std::getenv("VYR_TEST_DRAW_INTO_WINDOW"); into && *into == '1')
    params.flags |= present::FlagDrawIntoWindow;
  ASSERT_EQ(gpu->CreateDevice(0, DeviceType::Hal, window.get(), create::HardwareVertexProcessing, params, device),
            S_OK);
  ASSERT_NE(device, nullptr);
}

// The back buffer read back, row by row from the top, as the device stores its pixels.
inline std::vector<std::uint32_t> ReadBackBufferPixels(Device& device, unsigned* width = nullptr,
                                                       unsigned* height = nullptr) {
  std::vector<std::uint32_t> pixels;
  Surface* back = nullptr;
  EXPECT_EQ(device.GetBackBuffer(0, 0, &back), S_OK);
  if (!back) return pixels;
  SurfaceDesc d;
  back->GetDesc(d);
  std::unique_ptr<Surface> copy;
  EXPECT_EQ(device.CreateOffscreenPlainSurface(d.width, d.height, d.format, Pool::SystemMem, copy), S_OK);
  if (!copy) return pixels;
  EXPECT_EQ(device.GetRenderTargetData(back, copy.get()), S_OK);
  LockedRect r;
  EXPECT_EQ(copy->LockRect(r, nullptr, lock::ReadOnly), S_OK);
  pixels.resize(std::size_t(d.width) * d.height);
  for (unsigned y = 0; y < d.height; ++y) {
    std::memcpy(pixels.data() + std::size_t(y) * d.width, static_cast<const std::uint8_t*>(r.bits) + std::size_t(y) * r.pitch,
                std::size_t(d.width) * 4);
  }
  copy->UnlockRect();
  if (width) *width = d.width;
  if (height) *height = d.height;
  return pixels;
}

class GpuTest : public ::testing::Test {
 protected:
  static constexpr unsigned Size = 64;

  void SetUp() override { CreateWindowedDevice(Size, Size, "gpu test", window, gpu, device, params); }

  void TearDown() override {
    device.reset();
    gpu.reset();
    window.reset();
  }

  // The back buffer's pixel as ARGB with alpha forced to 0xFF.
  std::uint32_t Pixel(unsigned x, unsigned y) {
    unsigned width = 0;
    const std::vector<std::uint32_t> pixels = ReadBackBufferPixels(*device, &width);
    const std::size_t at = std::size_t(y) * width + x;
    return (at < pixels.size() ? pixels[at] : 0u) | 0xFF000000u;
  }

  // Screen-space drawing: identity world and view, orthographic projection of the back buffer.
  void Use2D() {
    device->SetTransform(TransformState::World, Identity());
    device->SetTransform(TransformState::View, Identity());
    device->SetTransform(TransformState::Projection, OrthoScreen(Size, Size));
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetRenderState(RenderState::CullMode, static_cast<std::uint32_t>(CullMode::None));
  }

  // An axis-aligned rectangle in screen-space units (y up) as a two-triangle strip.
  static std::vector<QuadVertex> Rectangle(float left, float bottom, float right, float top,
                                           std::uint32_t colour, float z = 0.5f) {
    return {{left, top, z, 0, 0, -1, colour, 0, 0},
            {right, top, z, 0, 0, -1, colour, 1, 0},
            {left, bottom, z, 0, 0, -1, colour, 0, 1},
            {right, bottom, z, 0, 0, -1, colour, 1, 1}};
  }

  HRESULT DrawStrip(const std::vector<QuadVertex>& vertices) {
    device->SetFvf(fvf::QuadVertex);
    return device->DrawPrimitiveUp(PrimitiveType::TriangleStrip,
                                   static_cast<std::uint32_t>(vertices.size() - 2), vertices.data(),
                                   sizeof(QuadVertex));
  }

  // A 32-bit texture whose texel (x, y) is colourAt(x, y); row 0 is the top of the image.
  template <typename ColourAt>
  std::unique_ptr<Texture> MakeTexture(unsigned width, unsigned height, ColourAt colourAt,
                                       Pool pool = Pool::Managed) {
    std::unique_ptr<Texture> texture;
    EXPECT_EQ(device->CreateTexture(width, height, 1, 0, fmt::A8R8G8B8, pool, texture), S_OK);
    if (!texture) return nullptr;
    LockedRect r;
    EXPECT_EQ(texture->LockRect(0, r, nullptr, 0), S_OK);
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x) {
        const std::uint32_t c = colourAt(x, y);
        std::memcpy(static_cast<std::uint8_t*>(r.bits) + std::size_t(y) * r.pitch + x * 4, &c, 4);
      }
    EXPECT_EQ(texture->UnlockRect(0), S_OK);
    return texture;
  }

  std::unique_ptr<Texture> SolidTexture(std::uint32_t argb, Pool pool = Pool::Managed) {
    return MakeTexture(
        4, 4, [argb](unsigned, unsigned) { return argb; }, pool);
  }

  void StageOps(TextureOp colourOp, std::uint32_t arg1 = ta::Texture, std::uint32_t arg2 = ta::Diffuse) {
    device->SetTextureStageState(0, TextureStageState::ColorOp, static_cast<std::uint32_t>(colourOp));
    device->SetTextureStageState(0, TextureStageState::ColorArg1, arg1);
    device->SetTextureStageState(0, TextureStageState::ColorArg2, arg2);
  }

  std::unique_ptr<platform::window::Window> window;
  std::unique_ptr<Gpu> gpu;
  std::unique_ptr<Device> device;
  PresentParameters params;
};

// Channel distance between two ARGB colours (largest of the three colour channels).
inline int ColourDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    worst = std::max(worst, d < 0 ? -d : d);
  }
  return worst;
}

}  // namespace gpu_test
