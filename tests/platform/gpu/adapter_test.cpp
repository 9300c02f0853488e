// The adapter layer's answers on this machine, checked against each other and against what devices
// can really be made with them.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/gpu_fixture.h"

namespace gpu_test {
namespace {

// Checks what the adapter layer says about modes, formats, capabilities and multisampling, mostly
// by creating devices from those answers and expecting success or refusal to agree. SetUp gives
// each test its own gpu object, window and desktop mode. Windowed() turns that mode into small
// baseline parameters, a test changes the fields it is about, and Make() creates a device and
// reports only the result. Tests that need the device itself, or the parameters as creation left
// them, call CreateDevice directly. Several expectations depend on the driver, so they are derived
// from other queries or from Software() instead of being fixed.
class AdapterTest : public ::testing::Test {
 protected:
  // The assertions are fatal on purpose: googletest skips the test body when SetUp fails fatally,
  // so the tests can use gpu, window and desktop without checking them again.
  void SetUp() override {
    gpu = Gpu::Create();
    ASSERT_NE(gpu, nullptr);
    platform::window::WindowDesc desc;
    desc.caption = "Testing Device";
    window = platform::window::Window::Create(desc);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(gpu->GetAdapterDisplayMode(0, desktop), S_OK);
  }

  // The back buffer takes the desktop's format because a windowed device is tied to it;
  // DeviceTypeChecksFollowTheDesktopAndTheModes expects a 16-bit back buffer on the 32-bit desktop
  // to be refused.
  PresentParameters Windowed() {
    PresentParameters p;
    p.windowed = true;
    p.backBufferWidth = 32;
    p.backBufferHeight = 32;
    p.backBufferFormat = desktop.format;
    p.deviceWindow = window.get();
    p.autoDepthStencilFormat = fmt::D16;
    return p;
  }

  // The parameters come by value, so anything creation writes into them is lost to the caller, and
  // one set can be reused across calls. The device is destroyed on return, so devices made through
  // here never overlap one another.
  HRESULT Make(PresentParameters p, DeviceType type = DeviceType::Hal,
               std::uint32_t flags = create::HardwareVertexProcessing) {
    std::unique_ptr<Device> device;
    return gpu->CreateDevice(0, type, window.get(), flags, p, device);
  }

  // Recognises Mesa's software rasterizers by name in the adapter description. The match is
  // case-sensitive, and any other description counts as hardware.
  bool Software() {
    AdapterIdentifier id;
    gpu->GetAdapterIdentifier(0, id);
    return std::strstr(id.description, "llvmpipe") || std::strstr(id.description, "softpipe");
  }

  // Members are destroyed in reverse order, so the window goes before the gpu object.
  std::unique_ptr<Gpu> gpu;
  std::unique_ptr<platform::window::Window> window;
  DisplayMode desktop;
};

TEST_F(AdapterTest, AdaptersAndTheDesktopModeAreDescribed) {
  ASSERT_GE(gpu->GetAdapterCount(), 1u);
  AdapterIdentifier id;
  ASSERT_EQ(gpu->GetAdapterIdentifier(0, id), S_OK);
  EXPECT_GT(std::strlen(id.description), 0u);
  EXPECT_NE(std::strstr(id.description, "display"), nullptr);
  // Valid adapter indices run from 0 to the count minus one, so the count itself is the first
  // index that must be refused.
  EXPECT_EQ(gpu->GetAdapterIdentifier(gpu->GetAdapterCount(), id), InvalidCall);
  EXPECT_GT(desktop.width, 0u);
  EXPECT_GT(desktop.height, 0u);
  // Later tests lean on this: the table of device type checks has 32-bit desktop results written
  // into it.
  EXPECT_EQ(desktop.format, fmt::X8R8G8B8);
}

TEST_F(AdapterTest, ModeListsAreSortedAndEnumerable) {
  for (Format format : {fmt::X8R8G8B8, fmt::R5G6B5, fmt::X1R5G5B5}) {
    const unsigned count = gpu->GetAdapterModeCount(0, format);
    // Starting from an all-zero mode lets the first entry pass the same ordering check as the
    // rest, since its width must be above zero.
    DisplayMode previous{};
    for (unsigned i = 0; i < count; ++i) {
      DisplayMode m;
      ASSERT_EQ(gpu->EnumAdapterModes(0, format, i, m), S_OK);
      EXPECT_EQ(m.format, format);
      EXPECT_GT(m.width, 0u);
      // The order is strict by width, then height, then refresh rate, so duplicates fail too:
      // 800x600 at 60 followed by 800x600 at 75 passes, while 800x600 at 60 listed twice does not.
      const bool ordered =
          m.width > previous.width || (m.width == previous.width && m.height > previous.height) ||
          (m.width == previous.width && m.height == previous.height && m.refreshRate > previous.refreshRate);
      EXPECT_TRUE(ordered) << i;
      previous = m;
    }
    DisplayMode m;
    // For a format with no modes the loop is skipped and this checks that index 0 is already
    // refused.
    EXPECT_EQ(gpu->EnumAdapterModes(0, format, count, m), InvalidCall);
  }
  EXPECT_GE(gpu->GetAdapterModeCount(0, fmt::X8R8G8B8), 1u) << "the desktop's own mode at least";
  EXPECT_EQ(gpu->GetAdapterModeCount(0, fmt::A8R8G8B8), 0u) << "not a display format";
}

TEST_F(AdapterTest, EveryListedModeMakesAFullScreenDevice) {
  const unsigned count = gpu->GetAdapterModeCount(0, fmt::X8R8G8B8);
  for (unsigned i = 0; i < count; ++i) {
    DisplayMode m;
    ASSERT_EQ(gpu->EnumAdapterModes(0, fmt::X8R8G8B8, i, m), S_OK);
    PresentParameters p;
    p.windowed = false;
    p.backBufferWidth = m.width;
    p.backBufferHeight = m.height;
    p.backBufferFormat = fmt::X8R8G8B8;
    p.fullScreenRefreshRate = m.refreshRate;
    p.deviceWindow = window.get();
    p.autoDepthStencilFormat = fmt::D16;
    EXPECT_EQ(Make(p), S_OK) << m.width << "x" << m.height << "@" << m.refreshRate;
    // A8R8G8B8 has no display modes of its own, but it is accepted as a back buffer over an
    // X8R8G8B8 mode of the same size and rate.
    p.backBufferFormat = fmt::A8R8G8B8;
    EXPECT_EQ(Make(p), S_OK) << "the alpha back buffer on the same mode";
  }
  PresentParameters odd;
  odd.windowed = false;
  odd.backBufferWidth = 123;
  odd.backBufferHeight = 45;
  odd.backBufferFormat = fmt::X8R8G8B8;
  odd.deviceWindow = window.get();
  EXPECT_EQ(Make(odd), InvalidCall) << "a size that is not a mode";
}

// Windowed rows must fit the desktop's format, while the 16-bit full-screen rows are expected to
// succeed exactly when the adapter lists a mode in that format. Only success or failure is
// compared, not which error code comes back.
TEST_F(AdapterTest, DeviceTypeChecksFollowTheDesktopAndTheModes) {
  struct Case {
    Format adapter, back;
    bool windowed;
    bool expected;
  } cases[] = {
      {fmt::X8R8G8B8, fmt::X8R8G8B8, true, true},
      {fmt::X8R8G8B8, fmt::A8R8G8B8, true, true},
      {fmt::X8R8G8B8, fmt::R5G6B5, true, false},
      {fmt::R5G6B5, fmt::R5G6B5, true, false},  // the desktop is 32-bit
      {fmt::R5G6B5, fmt::R5G6B5, false, gpu->GetAdapterModeCount(0, fmt::R5G6B5) > 0},
      {fmt::X1R5G5B5, fmt::A1R5G5B5, false, gpu->GetAdapterModeCount(0, fmt::X1R5G5B5) > 0},
      {fmt::X8R8G8B8, fmt::X8R8G8B8, false, true},
      {fmt::A8R8G8B8, fmt::A8R8G8B8, true, false},  // not a display format
  };
  for (const auto& c : cases)
    EXPECT_EQ(Succeeded(gpu->CheckDeviceType(0, DeviceType::Hal, c.adapter, c.back, c.windowed)), c.expected)
        << c.adapter << "/" << c.back << " windowed " << c.windowed;
}

TEST_F(AdapterTest, DeviceTypesAreOfferedAsTheDriverAllows) {
  Caps caps;
  ASSERT_EQ(gpu->GetDeviceCaps(0, DeviceType::Hal, caps), S_OK);
  EXPECT_EQ(gpu->GetDeviceCaps(0, DeviceType::Reference, caps), NotAvailable);
  // The software device type must be offered exactly when the adapter is itself a software
  // rasterizer, and only then is creating one tried below.
  EXPECT_EQ(Succeeded(gpu->GetDeviceCaps(0, DeviceType::Software, caps)), Software());
  EXPECT_EQ(Make(Windowed(), DeviceType::Reference), NotAvailable);
  if (Software()) {
    EXPECT_EQ(Make(Windowed(), DeviceType::Software), S_OK);
  }
}

TEST_F(AdapterTest, CapsDescribeWhatTheDeviceDoes) {
  Caps caps;
  ASSERT_EQ(gpu->GetDeviceCaps(0, DeviceType::Hal, caps), S_OK);
  EXPECT_EQ((caps.devCaps & devcaps::HwRasterization) != 0, !Software());
  EXPECT_EQ((caps.devCaps & devcaps::HwTransformAndLight) != 0, !Software());
  EXPECT_NE(caps.devCaps & devcaps::PureDevice, 0u);
  EXPECT_NE(caps.vertexProcessingCaps, 0u);
  // Neither restriction bit may be set; the 6 by 10 texture further down exercises both, being
  // neither square nor a power of two.
  EXPECT_EQ(caps.textureCaps & (texcaps::SquareOnly | texcaps::Pow2), 0u) << "any texture size works";
  EXPECT_NE(caps.textureCaps & texcaps::MipMap, 0u);
  EXPECT_NE(caps.textureCaps & texcaps::CubeMap, 0u);
  EXPECT_NE(caps.textureOpCaps & texopcaps::DotProduct3, 0u);
  EXPECT_GE(caps.maxTextureBlendStages, 3u);
  EXPECT_GT(caps.maxPointSize, 1.0f);
  EXPECT_EQ(caps.maxActiveLights, 8u);
  EXPECT_GE(caps.maxTextureWidth, 2048u);

  PresentParameters p = Windowed();
  std::unique_ptr<Device> device;
  // Created directly and kept, because the limits reported in caps are now tried on a live device.
  ASSERT_EQ(gpu->CreateDevice(0, DeviceType::Hal, window.get(),
                              create::HardwareVertexProcessing | create::PureDevice, p, device),
            S_OK);
  EXPECT_EQ(device->GetBehaviorFlags(), create::HardwareVertexProcessing | create::PureDevice);
  // Light indices start at 0, so with the 8 lights expected above, index 7 is the last accepted
  // and index 8 is refused.
  EXPECT_EQ(device->LightEnable(caps.maxActiveLights - 1, true), S_OK);
  EXPECT_EQ(device->LightEnable(caps.maxActiveLights, true), InvalidCall);
  std::unique_ptr<Texture> texture;
  // A height of 4 in a one-byte format tests the full reported width with little memory: 2048 by 4
  // takes 8192 bytes.
  EXPECT_EQ(device->CreateTexture(caps.maxTextureWidth, 4, 1, 0, fmt::L8, Pool::Managed, texture), S_OK);
  EXPECT_EQ(device->CreateTexture(6, 10, 1, 0, fmt::A8R8G8B8, Pool::Managed, texture), S_OK) << "non-square";
  EXPECT_GT(device->GetAvailableTextureMem(), 0u);
}

TEST_F(AdapterTest, AcceptedDepthFormatsMakeDevices) {
  int accepted = 0;
  for (Format depth : {fmt::D24FS8, fmt::D24X4S4, fmt::D24X8, fmt::D16}) {
    const bool ok = Succeeded(gpu->CheckDeviceFormat(0, DeviceType::Hal, desktop.format, usage::DepthStencil,
                                                     ResourceType::Surface, depth));
    // Which depth formats exist depends on the driver, so a refused one is skipped; the count
    // afterwards keeps the test from passing with none accepted.
    if (!ok) continue;
    ++accepted;
    PresentParameters p = Windowed();
    p.autoDepthStencilFormat = depth;
    EXPECT_EQ(Make(p), S_OK) << depth;
  }
  EXPECT_GE(accepted, 1);
  EXPECT_EQ(gpu->CheckDeviceFormat(0, DeviceType::Hal, desktop.format, usage::DepthStencil,
                                   ResourceType::Surface, fmt::A8R8G8B8),
            NotAvailable);
}

TEST_F(AdapterTest, TextureFormatChecksIncludeCompressedFormats) {
  for (Format f :
       {fmt::Dxt1, fmt::Dxt2, fmt::Dxt3, fmt::Dxt4, fmt::Dxt5, fmt::A8R8G8B8, fmt::A4R4G4B4, fmt::L8})
    EXPECT_EQ(gpu->CheckDeviceFormat(0, DeviceType::Hal, desktop.format, 0, ResourceType::Texture, f), S_OK)
        << f;
  // Being usable as a texture does not imply being usable as a render target: Dxt1 passes the
  // plain check above and must fail this one.
  EXPECT_EQ(gpu->CheckDeviceFormat(0, DeviceType::Hal, desktop.format, usage::RenderTarget,
                                   ResourceType::Texture, fmt::Dxt1),
            NotAvailable);
  EXPECT_EQ(gpu->CheckDeviceFormat(0, DeviceType::Hal, desktop.format, 0, ResourceType::Texture, 12345),
            NotAvailable);
}

TEST_F(AdapterTest, MultisampleAnswersMatchDevicesThatCanBeMade) {
  std::uint32_t levels = 0;
  ASSERT_EQ(
      gpu->CheckDeviceMultiSampleType(0, DeviceType::Hal, desktop.format, true, MultiSampleNone, &levels),
      S_OK);
  EXPECT_EQ(levels, 1u);
  // Counts the sample counts that both the colour format and D16 accept, for comparison with the
  // non-maskable quality levels after the loop.
  std::uint32_t counted = 0;
  for (MultiSampleType type = 2; type <= 16; ++type) {
    std::uint32_t colourLevels = 0, depthLevels = 0;
    const bool colour = Succeeded(
        gpu->CheckDeviceMultiSampleType(0, DeviceType::Hal, desktop.format, true, type, &colourLevels));
    const bool depth =
        Succeeded(gpu->CheckDeviceMultiSampleType(0, DeviceType::Hal, fmt::D16, true, type, &depthLevels));
    PresentParameters p = Windowed();
    p.multiSampleType = type;
    p.swapEffect = SwapEffect::Discard;
    // Windowed() asks for a D16 depth buffer, so a device is demanded only if both formats support
    // the count. If colour alone does, nothing is checked for that count.
    if (colour && depth) {
      ++counted;
      EXPECT_EQ(colourLevels, 1u);
      std::unique_ptr<Device> device;
      ASSERT_EQ(
          gpu->CreateDevice(0, DeviceType::Hal, window.get(), create::HardwareVertexProcessing, p, device),
          S_OK)
          << type;
      ASSERT_EQ(device->Clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFF0080FFu, 1.0f, 0), S_OK);
      Surface* back = nullptr;
      device->GetBackBuffer(0, 0, &back);
      std::unique_ptr<Surface> copy;
      // The copy has the back buffer's size and format, and lives in system memory so that it can
      // be locked and read.
      ASSERT_EQ(device->CreateOffscreenPlainSurface(32, 32, desktop.format, Pool::SystemMem, copy), S_OK);
      ASSERT_EQ(device->GetRenderTargetData(back, copy.get()), S_OK) << "resolved read-back";
      LockedRect r;
      copy->LockRect(r, nullptr, lock::ReadOnly);
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, r.bits, 4);
      copy->UnlockRect();
      // The X8 byte carries no defined value, so it is forced to FF before comparing: 0x000080FF
      // and 0xFF0080FF both pass.
      EXPECT_EQ(pixel | 0xFF000000u, 0xFF0080FFu);
      p.swapEffect = SwapEffect::Flip;
      EXPECT_EQ(Make(p), InvalidCall) << "multisampling needs the discard swap effect";
    } else if (!colour) {
      EXPECT_EQ(Make(p), InvalidCall) << type;
    }
  }
  const HRESULT nonMaskable = gpu->CheckDeviceMultiSampleType(0, DeviceType::Hal, desktop.format, true,
                                                              MultiSampleNonMaskable, &levels);
  if (counted == 0) {
    EXPECT_EQ(nonMaskable, NotAvailable);
  } else {
    ASSERT_EQ(nonMaskable, S_OK);
    EXPECT_EQ(levels, counted) << "one quality level per sample count";
    PresentParameters p = Windowed();
    p.multiSampleType = MultiSampleNonMaskable;
    // Quality is a zero-based index into the levels: if 2, 4 and 8 samples work, levels is 3,
    // quality 2 must succeed and quality 3 must be refused.
    p.multiSampleQuality = levels - 1;
    EXPECT_EQ(Make(p), S_OK);
    p.multiSampleQuality = levels;
    EXPECT_EQ(Make(p), InvalidCall);
  }
}

TEST_F(AdapterTest, CreationRefusesBadRequests) {
  EXPECT_EQ(Make(Windowed(), DeviceType::Hal, 0), InvalidCall) << "no vertex processing chosen";
  EXPECT_EQ(
      Make(Windowed(), DeviceType::Hal, create::HardwareVertexProcessing | create::SoftwareVertexProcessing),
      InvalidCall);
  // Exactly one vertex processing mode has to be chosen; the pure device flag is an addition to
  // the hardware mode, not a mode of its own.
  for (std::uint32_t flags : {create::SoftwareVertexProcessing, create::MixedVertexProcessing,
                              create::HardwareVertexProcessing | create::PureDevice})
    EXPECT_EQ(Make(Windowed(), DeviceType::Hal, flags), S_OK) << flags;
  PresentParameters p = Windowed();
  // Both the parameter and the window argument are null here, which leaves the device no window to
  // present to.
  p.deviceWindow = nullptr;
  std::unique_ptr<Device> device;
  EXPECT_EQ(gpu->CreateDevice(0, DeviceType::Hal, nullptr, create::HardwareVertexProcessing, p, device),
            InvalidCall);
  p = Windowed();
  p.autoDepthStencilFormat = fmt::A8R8G8B8;
  EXPECT_EQ(Make(p), InvalidCall);
  p = Windowed();
  p.backBufferWidth = p.backBufferHeight = 0;
  // 80 by 60 differs from the 32 by 32 of Windowed(), so the sizes read back can only have come
  // from the window.
  window->Resize(80, 60);
  // Make() would drop the filled-in size along with its copy of the parameters, so this call
  // passes p itself.
  ASSERT_EQ(gpu->CreateDevice(0, DeviceType::Hal, window.get(), create::HardwareVertexProcessing, p, device),
            S_OK);
  EXPECT_EQ(p.backBufferWidth, 80u) << "a zero size takes the window's";
  EXPECT_EQ(p.backBufferHeight, 60u);
}

}  // namespace
}  // namespace gpu_test
