// An application object started on the real GL device (off-screen) in a working folder of its own,
// with helpers to write image fixtures, draw in 2D and read pixels of the back buffer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame/vyr.h"
#include "platform/gpu/device.h"
#include "tests/support/file_io.h"
#include "tests/support/gpu_fixture.h"
#include "tests/support/temp_dir.h"

namespace graphics_test {

namespace gpu = platform::gpu;

inline std::string TestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "_" + info->name();
}

using test_support::WorkingDir;

// Writes a fixture file, making its folder first.
inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
  test_support::WriteFile(path, bytes);
}

// A 24-bit BMP file of ARGB pixels given top row first.
inline std::vector<std::uint8_t> Bmp(int width, int height, const std::vector<std::uint32_t>& argb) {
  const int rowBytes = (width * 3 + 3) & ~3;
  const std::uint32_t dataSize = static_cast<std::uint32_t>(rowBytes * height);
  std::vector<std::uint8_t> out(54 + dataSize, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<std::uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  out[26] = 1;
  out[28] = 24;
  put32(34, dataSize);
  for (int y = 0; y < height; ++y) {
    const int fileRow = height - 1 - y;  // bottom-up
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = argb[static_cast<std::size_t>(y * width + x)];
      std::uint8_t* px = out.data() + 54 + fileRow * rowBytes + x * 3;
      px[0] = static_cast<std::uint8_t>(p);
      px[1] = static_cast<std::uint8_t>(p >> 8);
      px[2] = static_cast<std::uint8_t>(p >> 16);
    }
  }
  return out;
}

inline std::vector<std::uint8_t> SolidBmp(std::uint32_t argb, int size = 8) {
  return Bmp(size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size * size), argb));
}

// Largest channel difference of two ARGB colours, alpha ignored.
inline int Distance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    worst = std::max(worst,
                     std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return worst;
}

// The back buffer read back, rows from the top.
struct Frame {
  unsigned width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(unsigned x, unsigned y) const { return pixels[std::size_t(y) * width + x] | 0xFF000000u; }
  // (x, y) with y counted from the bottom edge, as the 2D projection counts.
  std::uint32_t AtUp(unsigned x, unsigned yUp) const { return At(x, height - 1 - yUp); }
};

// The device's back buffer read back.
inline Frame ReadBackBuffer(gpu::Device* device) {
  Frame f;
  f.pixels = gpu_test::ReadBackBufferPixels(*device, &f.width, &f.height);
  return f;
}

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = std::make_unique<WorkingDir>(TestName());
    work_->Write("vyr.cfg", "[VYR]\nIsSetup=1\nFormat=22\nBackBuffer=22\nKeepAspect=0\n");
    app_ = std::make_unique<VYR>();
    InitRecord record;
    record.caption = "VYR Graphics " + TestName() + " " + std::to_string(::getpid());
    record.sound = false;
    const HRESULT result = app_->Initialize(record);
    ASSERT_EQ(result, S_OK);
    device_ = app_->GetDevice();
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override {
    app_.reset();
    work_.reset();
  }

  // Screen-space drawing of vertex colours (times the texture), no blending.
  void Begin2DFrame(std::uint32_t clear = 0xFF000000u) {
    app_->Begin2D();
    app_->ResetWorld();
    device_->SetRenderState(gpu::RenderState::AlphaBlendEnable, 0);
    device_->SetRenderState(gpu::RenderState::CullMode, static_cast<std::uint32_t>(gpu::CullMode::None));
    device_->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, clear, 1, 0);
    ASSERT_EQ(device_->BeginScene(), S_OK);
  }
  void EndFrame() { device_->EndScene(); }

  Frame ReadFrame() { return ReadBackBuffer(device_); }

  std::unique_ptr<WorkingDir> work_;
  std::unique_ptr<VYR> app_;
  gpu::Device* device_ = nullptr;
};

}  // namespace graphics_test
