// DisplaySystem over the GPU layer: SDL's displays as adapters, the GL driver's answers as checks,
// and a real device in an SDL window as the trial.
#include <cstring>

#include "platform/gpu/device.h"
#include "platform/gpu/gpu.h"
#include "platform/window/window.h"
#include "tools/config/display_system.h"

namespace {

namespace gpu = platform::gpu;

// Answers the tool's display questions by passing each one to a single Gpu object and turning the
// result codes into plain yes or no. The trial is the part with state: OpenTestWindow fills
// window_, CreateTestDevice needs that window and hands back the raw result, and CloseTestWindow
// lets it go. CreateGpuDisplaySystem builds the object once the Gpu exists.
class GpuDisplaySystem final : public DisplaySystem {
 public:
  // The methods use gpu_ without checking it, so it must not be null; the factory below returns
  // before construction when it has none.
  explicit GpuDisplaySystem(std::unique_ptr<gpu::Gpu> gpu) : gpu_(std::move(gpu)) {}

  unsigned AdapterCount() override { return gpu_->GetAdapterCount(); }

  std::string AdapterDescription(unsigned adapter) override {
    gpu::AdapterIdentifier id;
    if (Failed(gpu_->GetAdapterIdentifier(adapter, id))) return {};
    // The length is bounded by the array, so a description that fills it without a terminator is
    // still read within its bounds.
    return std::string(id.description, strnlen(id.description, sizeof id.description));
  }

  unsigned ModeCount(unsigned adapter, gpu::Format format) override {
    return gpu_->GetAdapterModeCount(adapter, format);
  }

  bool Mode(unsigned adapter, gpu::Format format, unsigned index, gpu::DisplayMode& out) override {
    return Succeeded(gpu_->EnumAdapterModes(adapter, format, index, out));
  }

  bool DesktopMode(unsigned adapter, gpu::DisplayMode& out) override {
    return Succeeded(gpu_->GetAdapterDisplayMode(adapter, out));
  }

  bool CheckDeviceType(unsigned adapter, gpu::DeviceType type, gpu::Format adapterFormat,
                       gpu::Format backBufferFormat, bool windowed) override {
    return Succeeded(gpu_->CheckDeviceType(adapter, type, adapterFormat, backBufferFormat, windowed));
  }

  bool CheckTextureFormat(unsigned adapter, gpu::DeviceType type, gpu::Format adapterFormat,
                          gpu::Format textureFormat) override {
    return Succeeded(
        gpu_->CheckDeviceFormat(adapter, type, adapterFormat, 0, gpu::ResourceType::Texture, textureFormat));
  }

  bool CheckMultiSample(unsigned adapter, gpu::DeviceType type, gpu::Format format, bool windowed,
                        gpu::MultiSampleType kind, std::uint32_t& levels) override {
    // Cleared first, so a query that fails without writing a count reports 0 levels and not the
    // caller's old value.
    levels = 0;
    return Succeeded(gpu_->CheckDeviceMultiSampleType(adapter, type, format, windowed, kind, &levels));
  }

  bool GetCaps(unsigned adapter, gpu::DeviceType type, gpu::Caps& out) override {
    return Succeeded(gpu_->GetDeviceCaps(adapter, type, out));
  }

  bool OpenTestWindow(const std::string& caption) override {
    platform::window::WindowDesc desc;
    desc.caption = caption;
    desc.x = 0;
    desc.y = 0;
    desc.width = 640;
    desc.height = 480;
    desc.style = platform::window::WindowStyle::Plain;
    desc.visible = true;
    // A window still open from an earlier trial is destroyed by this assignment, after the new one
    // has been made.
    window_ = platform::window::Window::Create(desc);
    return window_ != nullptr;
  }

  HRESULT CreateTestDevice(unsigned adapter, gpu::DeviceType type, std::uint32_t behaviorFlags,
                           gpu::PresentParameters& params) override {
    // Without a successful OpenTestWindow there is nothing to make the device in, and the trial
    // counts as failed.
    if (!window_) return E_FAIL;
    // The caller's parameters keep this pointer without owning the window, so it must not be used
    // after CloseTestWindow.
    params.deviceWindow = window_.get();
    std::unique_ptr<gpu::Device> device;
    const HRESULT hr = gpu_->CreateDevice(adapter, type, window_.get(), behaviorFlags, params, device);
    // The device goes while its window still exists; the result code is what the trial is for.
    device.reset();
    return hr;
  }

  void CloseTestWindow() override { window_.reset(); }

 private:
  std::unique_ptr<gpu::Gpu> gpu_;
  // Declared after gpu_, so it is destroyed before it when the trial window is still open at the
  // end.
  std::unique_ptr<platform::window::Window> window_;
};

}  // namespace

std::unique_ptr<DisplaySystem> CreateGpuDisplaySystem() {
  std::unique_ptr<gpu::Gpu> gpu = gpu::Gpu::Create();
  if (!gpu) return nullptr;
  return std::make_unique<GpuDisplaySystem>(std::move(gpu));
}
