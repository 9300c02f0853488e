// The display: the set-up of window and device from the settings file, the presentation parameters,
// the default render states and the render-state helpers, the device reset, and screenshots.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "engine/frame/bitmap.h"
#include "engine/frame/vyr.h"
#include "engine/graphics/fader.h"
#include "platform/gfx/image.h"
#include "platform/gpu/device.h"
#include "platform/gpu/gpu.h"
#include "platform/gpu/resources.h"
#include "platform/system/atomic_file.h"
#include "platform/window/window.h"

namespace gfx = platform::gfx;
namespace gpu = platform::gpu;

namespace {

constexpr const char* SettingsSection = "VYR";
constexpr const char* WindowClassName = "VYRMainWindow";

// A missing window is logged as handle 0.
std::int64_t WindowNumber(const platform::window::Window* window) {
  return window ? static_cast<std::int64_t>(window->Id()) : 0;
}

}  // namespace

// ---- Set-up ----

// Opens the display the settings file describes, one step after the other, each logging into the
// set-up's group: the settings, the adapter layer and the window, the device, and the services that
// draw and read input through it.
HRESULT VYR::DisplaySetup(void* instance, const std::string& caption) {
  vyrLogGroup group(*this, "DirectX Initialization");
  instance_ = instance;
  // Comes first because the adapter, the mode index and the full-screen flag read here decide the
  // window's size, style and display in the next step.
  ReadDisplaySettings();
  if (!OpenAdapterAndWindow(caption)) return E_FAIL;
  // A failed start leaves neither a device nor the adapter layer behind.
  const auto abandon = [this] {
    // The device goes before the adapter layer that created it.
    device_.reset();
    gpu_.reset();
    return E_FAIL;
  };
  if (!CreateDisplayDevice()) return abandon();
  try {
    if (Failed(StartDeviceServices())) return E_FAIL;
  } catch (...) {
    Item("Exeception caught creating texture pool, Camera or DInput interface.");
    return abandon();
  }
  return S_OK;
}

void VYR::ReadDisplaySettings() {
  adapter_ = static_cast<unsigned>(ReadInt(SettingsSection, "Adapter", 0));
  deviceType_ = static_cast<gpu::DeviceType>(ReadInt(SettingsSection, "Device", 1));
  adapterFormat_ = static_cast<gpu::Format>(ReadInt(SettingsSection, "Format", 0));
  backBufferFormat_ = static_cast<gpu::Format>(ReadInt(SettingsSection, "BackBuffer", 0));
  fullScreen_ = ReadBool(SettingsSection, "FullScreen", false);
  // -1 stands for the last mode the adapter lists. ChosenMode and BuildPresentParameters turn it
  // into an index: with 12 modes it becomes 11.
  modeIndex_ = ReadInt(SettingsSection, "Resolution", -1);
  wantPure_ = ReadBool(SettingsSection, "HasPure", false);
  useAA_ = ReadBool(SettingsSection, "UseAA", false);
  samples_ = ReadInt(SettingsSection, "Samples", 0);
  quality1_ = ReadInt(SettingsSection, "Quality1", 0);
  showFps_ = ReadBool(SettingsSection, "ShowFPS", false);
  keepAspect_ = ReadInt(SettingsSection, "KeepAspect", 1) != 0;
  ClampFrameRateCap(ReadInt(SettingsSection, "MaxFPS", 0));
  // "KeepFrames=0" draws every frame whole, for a driver that shows kept frames wrongly.
  keepFrames_ = ReadInt(SettingsSection, "KeepFrames", 1) != 0;
  ChooseFilters(ReadInt(SettingsSection, "Filter", 0));

  // Two 16-bit formats are ruled out by name; any other value of the setting, 0 included, counts
  // as 32-bit.
  format32_ = adapterFormat_ != gpu::fmt::R5G6B5 && adapterFormat_ != gpu::fmt::X1R5G5B5;
  ValueBool("32-Bit Format: ", format32_);
}

// Settings 1 and 2 differ in the mip filter alone, and a value outside 0 to 3 acts like 0. The
// choice is just stored here, since no device exists yet; SetDefaultFilters sends it to a sampler
// later.
void VYR::ChooseFilters(int filterSetting) {
  switch (filterSetting) {
    case 0:
      minFilter_ = magFilter_ = mipFilter_ = 1;
      break;
    case 1:
      minFilter_ = magFilter_ = 2, mipFilter_ = 1;
      break;
    case 2:
      minFilter_ = magFilter_ = mipFilter_ = 2;
      break;
    case 3:
      minFilter_ = magFilter_ = mipFilter_ = 3;
      break;
    default:
      minFilter_ = magFilter_ = mipFilter_ = 1;
      break;
  }
}

// The adapter layer, with the settings this machine cannot honour replaced, and the window (unless
// one was given), centred on the desktop and shown. False when either is missing.
bool VYR::OpenAdapterAndWindow(const std::string& caption) {
  // The adapter layer answers the desktop size the new window is centred on.
  gpu_ = gpu::Gpu::Create();
  // Has to run before the window is made, because the window is sized and placed from settings
  // that this step may replace.
  FallBackToAvailableDisplay();
  // A window that was supplied beforehand is used as it stands: it is not resized, moved or shown
  // here.
  if (!window_) {
    window_ = MakeD3DWindow(instance_, caption, fullScreen_);
    if (!window_) {
      Item("Failed to create a suitable DirectX window.");
      return false;
    }
    // Half the desktop minus half the window, in whole pixels: a 640 x 480 window on a 1920 x 1080
    // desktop goes to 960 - 320 = 640 and 540 - 240 = 300. If the desktop size cannot be read, the
    // window stays where it was created.
    gpu::DisplayMode desktop;
    if (gpu_ && Succeeded(gpu_->GetAdapterDisplayMode(adapter_, desktop))) {
      const platform::window::WindowRect rect = window_->GetRect();
      const int w = rect.right - rect.left;
      const int h = rect.bottom - rect.top;
      window_->Move(static_cast<int>(desktop.width) / 2 - w / 2,
                    static_cast<int>(desktop.height) / 2 - h / 2);
    }
    window_->Show();
  }
  // Tested after the window step, so a missing adapter layer still leaves a window behind. The
  // window code therefore checks gpu_ for null before each use.
  if (!gpu_) {
    Item("Failed creating DirectX 9.0a Interface.");
    return false;
  }
  return true;
}

// Returns a plain pointer to a window that ownedWindow_ keeps alive, or null when creation failed.
// The caller stores it in window_, and the device is later created on it, so ownedWindow_ must not
// be replaced while either is in use.
platform::window::Window* VYR::MakeD3DWindow(void* /*instance*/, const std::string& caption,
                                             bool fullScreen) {
  vyrLogGroup group(*this, "MakeD3DWindow()");
  ValueText("Window Caption ", caption);
  // Windows of this platform need no class registration; the name is kept for the log.
  ValueText("Successfully registered the class ", WindowClassName);

  platform::window::WindowDesc desc;
  desc.caption = caption;
  desc.x = 0;
  desc.y = 0;
  // Starting sizes. The full-screen one is not the rendering resolution, which
  // BuildPresentParameters takes from the display mode; the windowed one holds when none of the
  // sources below gives a size.
  desc.width = fullScreen ? 800 : 640;
  desc.height = fullScreen ? 600 : 480;
  // A window opens at the chosen resolution, no larger than the desktop: the window size the
  // configuration tool saved, else the size of the chosen mode.
  if (!fullScreen) {
    gpu::DisplayMode mode, desktop;
    const int savedWidth = ReadInt(SettingsSection, "WindowWidth", 0);
    const int savedHeight = ReadInt(SettingsSection, "WindowHeight", 0);
    // A size already asked for through windowedWidth_ and windowedHeight_ wins over the saved one,
    // and the saved one over the mode. Both numbers of a pair must be positive; a width without a
    // height is passed over.
    if (windowedWidth_ > 0 && windowedHeight_ > 0) {
      desc.width = static_cast<int>(windowedWidth_);
      desc.height = static_cast<int>(windowedHeight_);
    } else if (savedWidth > 0 && savedHeight > 0) {
      desc.width = savedWidth;
      desc.height = savedHeight;
    } else if (ChosenMode(mode)) {
      desc.width = static_cast<int>(mode.width);
      desc.height = static_cast<int>(mode.height);
    }
    // Width and height are limited separately, so the proportions may change: a saved 2560 x 1000
    // on a 1920 x 1080 desktop opens as 1920 x 1000.
    if (gpu_ && Succeeded(gpu_->GetAdapterDisplayMode(adapter_, desktop)) && desktop.width > 0) {
      desc.width = std::min(desc.width, static_cast<int>(desktop.width));
      desc.height = std::min(desc.height, static_cast<int>(desktop.height));
    }
  }
  desc.style = fullScreen ? platform::window::WindowStyle::Plain : platform::window::WindowStyle::Captioned;
  // Created hidden so that OpenAdapterAndWindow can centre it before the player sees it.
  desc.visible = false;
  desc.display = static_cast<int>(adapter_);
  ownedWindow_ = platform::window::Window::Create(desc);
  if (ownedWindow_) {
    Value64("Created window successfully with handle ", WindowNumber(ownedWindow_.get()));
    platform::window::ShowCursor(false);
    SetWindowIcon(*ownedWindow_);
  } else {
    Item("<font color=\"red\">Failed to CreateWindow().</font>");
  }
  return ownedWindow_.get();
}

// Looks up the mode for sizing the window and leaves modeIndex_ as it is; BuildPresentParameters
// is the one that stores the resolved index. False means no adapter layer, no modes, or an index
// the adapter rejects.
bool VYR::ChosenMode(gpu::DisplayMode& mode) {
  if (!gpu_) return false;
  int index = modeIndex_;
  if (index == -1) index = static_cast<int>(gpu_->GetAdapterModeCount(adapter_, adapterFormat_)) - 1;
  // With no modes the index is 0 - 1 = -1. Testing the sign first keeps a negative number from
  // being cast to a huge unsigned index.
  return index >= 0 &&
         Succeeded(gpu_->EnumAdapterModes(adapter_, adapterFormat_, static_cast<unsigned>(index), mode));
}

// The icon is optional: resource 0 means none was asked for, and each failure is logged and leaves
// the window usable.
void VYR::SetWindowIcon(platform::window::Window& window) {
  if (iconResource_ == 0) return;
  std::vector<std::uint8_t> bytes;
  gfx::DecodedImage image;
  // The order of the tests matters: the image is examined after decoding succeeded, and faces[0]
  // is touched after faces is known not to be empty.
  if (!GetResourceImage(iconResource_, bytes) || Failed(gfx::DecodeImage(bytes, image)) ||
      image.faces.empty() || image.faces[0].empty()) {
    ValueInt("No picture for the window icon, resource ", iconResource_);
    return;
  }
  const gfx::Image& picture = image.faces[0][0];
  if (!window.SetIcon(picture.pixels.data(), static_cast<int>(picture.width),
                      static_cast<int>(picture.height))) {
    Item("The window manager took no window icon.");
  }
}

// The device on the window, made from the adapter's capabilities and the presentation parameters.
// False, with the run marked failed, when there is none.
bool VYR::CreateDisplayDevice() {
  // Cleared first so that a failed query cannot leave capabilities of an earlier device behind.
  // The failure is logged and the set-up goes on with the cleared record.
  caps_ = gpu::Caps{};
  Item(Succeeded(gpu_->GetDeviceCaps(adapter_, deviceType_, caps_)) ? "Retrieved caps."
                                                                    : "Failed getting caps.");

  // Besides the parameters for CreateDevice, this call sets width_, height_ and screenLayout_,
  // which StartDeviceServices needs for the input and cursor areas.
  presentParams_ = BuildPresentParameters(true);

  Value64("Creating a device on window ", WindowNumber(window_));
  const bool hardwareVertices = caps_.vertexProcessingCaps != 0;
  behaviorFlags_ =
      hardwareVertices ? gpu::create::HardwareVertexProcessing : gpu::create::SoftwareVertexProcessing;
  // Direct3D allows a pure device together with hardware vertex processing, so the wish is dropped
  // when vertices are processed in software.
  if (wantPure_ && hardwareVertices) behaviorFlags_ |= gpu::create::PureDevice;

  const HRESULT created =
      gpu_->CreateDevice(adapter_, deviceType_, window_, behaviorFlags_, presentParams_, device_);
  // The pointer is tested as well as the result, so a call that reports success without handing
  // over a device still counts as a failure.
  if (ReportDirect3D(created) || !device_) {
    Item("<font color=\"red\">Device creation failed!</font>");
    runState_ = RunState::Failed;
    return false;
  }
  Item("<b>Created a device!</b>");

  // Bump mapping needs both the DOT3 operation and three blend stages; an adapter with the
  // operation but two stages gets false.
  dot3_ = (caps_.textureOpCaps & gpu::texopcaps::DotProduct3) != 0 && caps_.maxTextureBlendStages >= 3;
  Item(dot3_ ? "DOT3 Bump mapping available" : "No DOT3 bump mapping available.");
  return true;
}

// What draws and reads input through the new device: the texture pool, the default states and
// filters, input and the handlers that route it, the camera. May throw; the set-up reports it.
HRESULT VYR::StartDeviceServices() {
  vyrTexPool::Attach(this);
  if (Failed(SetDefaultRenderStates())) return E_FAIL;
  // SetDefaultRenderStates has just put the stored filters on sampler 0; this passes the
  // magnification filter on separately.
  SetSamplerFilter(static_cast<int>(magFilter_));
  // A failure here is logged but does not end the set-up, so the program can run without input.
  if (ReportDirectInput(vyrDInput::Initialize(this, static_cast<int>(width_), static_cast<int>(height_)))) {
    Item("Attempting to continue. ALT+F4 will emergency quit.");
  }
  // Relies on screenLayout_, which BuildPresentParameters filled in while the device was being
  // created.
  KeepCursorOnScreen();
  // Bound input goes to the current scene; a left click goes to the GUI first.
  SetActionHandler([this](int actionId, int event) {
    // The scene is looked up at each event, so the handler follows a change of scene without being
    // set again. Actions that arrive with no scene, or before sceneReady_ is set, are dropped.
    if (Scene* scene = currentScene_.get(); scene && sceneReady_) scene->OnAction(actionId, event);
  });
  // A press a control takes is a click; its release is swallowed while the cursor is over a control.
  SetLeftButtonHandler([this](bool down) { return down ? vyrGUI::OnClick() : vyrGUI::IsOverControl(); });
  vyrCamera::Attach(this);
  SetView(Vec3{0.0f, 0.0f, -1.0f}, Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.0f, 1.0f, 0.0f});
  Tick();
  return S_OK;
}

void VYR::KeepCursorOnScreen() {
  // The cursor stays on the virtual screen, never in the bars beside it.
  const ScreenLayout& l = screenLayout_;
  // The area is given by two opposite corners: with left 100 and a width of 800, x runs from 100
  // to 900.
  SetCursorArea(l.left, l.bottom, l.left + l.Width(), l.bottom + l.Height());
}

// ---- Presentation parameters ----

namespace {

// Keeps each format next to its log line, so the line written always matches the format chosen.
struct DepthChoice {
  gpu::Format format;
  const char* line;
};

// Tried in this order; the first format the adapter accepts as a depth buffer is used.
constexpr DepthChoice DepthTable[] = {
    {gpu::fmt::D24FS8, "ZBuffer Format: 32-bit (24-bit depth, 8-bit stencil)"},
    {gpu::fmt::D24X4S4, "ZBuffer Format: 32-bit (24-bit depth, 4-bit stencil)"},
    {gpu::fmt::D24X8, "ZBuffer Format: 32-Bit (24-bit depth)"},
    {gpu::fmt::D16, "ZBuffer Format: 16-bit"},
};

// Presentation parameters with every field zero, as a failed build hands back.
gpu::PresentParameters ZeroParameters() {
  // These assignments override the record's own defaults; the fields not named keep the values
  // they are constructed with.
  gpu::PresentParameters p;
  p.backBufferCount = 0;
  p.swapEffect = static_cast<gpu::SwapEffect>(0);
  p.windowed = false;
  p.enableAutoDepthStencil = false;
  p.autoDepthStencilFormat = gpu::fmt::Unknown;
  return p;
}

}  // namespace

// More than a builder: it resolves modeIndex_, settles the anti-aliasing settings and updates the
// screen size, the virtual screen layout, the refresh rate and the window centre.
// CreateDisplayDevice calls it for a new device and ResetDevice before each reset, which is how a
// changed window size reaches the engine. On failure it marks the run failed and returns zeroed
// parameters.
gpu::PresentParameters VYR::BuildPresentParameters(bool writeToLog) {
  gpu::DisplayMode desktop;
  gpu::DisplayMode mode;
  if (!gpu_) {
    runState_ = RunState::Failed;
    Item("Failed to enumerate adapter modes!");
    return ZeroParameters();
  }
  gpu_->GetAdapterDisplayMode(adapter_, desktop);
  // The resolved index is stored, so later resets ask for the same entry of the mode list.
  if (modeIndex_ == -1)
    modeIndex_ = static_cast<int>(gpu_->GetAdapterModeCount(adapter_, adapterFormat_)) - 1;
  // A valid mode is required for a window too, although the window's back buffer takes its size
  // and format from elsewhere.
  if (modeIndex_ < 0 ||
      Failed(gpu_->EnumAdapterModes(adapter_, adapterFormat_, static_cast<unsigned>(modeIndex_), mode))) {
    runState_ = RunState::Failed;
    Item("Failed to enumerate adapter modes!");
    return ZeroParameters();
  }

  gpu::PresentParameters p;
  // A window renders at its drawable's pixel size (a fixed size when one was asked for).
  const bool sized = !fullScreen_ && windowedWidth_ > 0 && windowedHeight_ > 0;
  // The desktop size is the fallback for when there is no window to ask.
  int drawableWidth = static_cast<int>(desktop.width), drawableHeight = static_cast<int>(desktop.height);
  if (!fullScreen_ && !sized && window_) window_->GetDrawableSize(drawableWidth, drawableHeight);
  // Full screen takes the mode's size, a window the fixed size if one is set, else its drawable.
  // The lower bound of 1 keeps a drawable of 0 x 0 from asking for an empty back buffer: it
  // becomes 1 x 1.
  p.backBufferWidth = fullScreen_ ? mode.width
                      : sized     ? windowedWidth_
                                  : static_cast<std::uint32_t>(std::max(1, drawableWidth));
  p.backBufferHeight = fullScreen_ ? mode.height
                       : sized     ? windowedHeight_
                                   : static_cast<std::uint32_t>(std::max(1, drawableHeight));
  // A window has to match the desktop's format, so the BackBuffer setting takes effect in full
  // screen alone.
  p.backBufferFormat = fullScreen_ ? backBufferFormat_ : desktop.format;
  p.backBufferCount = 1;
  p.deviceWindow = window_;
  p.windowed = !fullScreen_;
  p.enableAutoDepthStencil = true;
  // The back buffer goes straight into the window where it fits: one full-screen copy fewer a frame.
  p.flags = gpu::present::FlagDrawIntoWindow;
  // Direct3D expects a refresh rate of 0 for a windowed device. The desktop's real rate is kept in
  // refreshRate_ below.
  p.fullScreenRefreshRate = fullScreen_ ? mode.refreshRate : 0u;
  p.presentationInterval =
      immediatePresentation_ ? gpu::present::IntervalImmediate : gpu::present::IntervalDefault;

  // Set before the layout is fitted, which works from these two values. ScreenShot also takes its
  // surface size from them.
  width_ = static_cast<float>(p.backBufferWidth);
  height_ = static_cast<float>(p.backBufferHeight);
  screenLayout_ = FitVirtualScreen(width_, height_, keepAspect_);
  refreshRate_ = fullScreen_ ? mode.refreshRate : desktop.refreshRate;
  // In full screen the centre is half the mode's size, 512 and 384 for 1024 x 768. For a window it
  // is the middle of its rectangle: edges at 640 and 1280 give 960.
  if (fullScreen_) {
    windowCenterX_ = static_cast<float>(mode.width) * 0.5f;
    windowCenterY_ = static_cast<float>(mode.height) * 0.5f;
  } else if (window_) {
    const platform::window::WindowRect rect = window_->GetRect();
    windowCenterX_ = static_cast<float>(rect.left + rect.right) * 0.5f;
    windowCenterY_ = static_cast<float>(rect.top + rect.bottom) * 0.5f;
  }

  // Stays Unknown, with the matching log line, when the adapter accepts none of the formats in the
  // table.
  p.autoDepthStencilFormat = gpu::fmt::Unknown;
  const char* depthLine = "Zbuffer Format: Unknown";
  for (const DepthChoice& choice : DepthTable) {
    if (gpu_->CheckDeviceFormat(adapter_, deviceType_, adapterFormat_, gpu::usage::DepthStencil,
                                gpu::ResourceType::Surface, choice.format) == S_OK) {
      p.autoDepthStencilFormat = choice.format;
      depthLine = choice.line;
      break;
    }
  }
  Item(depthLine);

  // Has to come after the size and formats in p are set and before the next three lines, which
  // read the anti-aliasing settings it may change.
  FallBackToAvailableAntiAliasing(p);
  p.multiSampleType = useAA_ ? static_cast<gpu::MultiSampleType>(samples_) : gpu::MultiSampleNone;
  // The setting counts quality levels from 1 and the device from 0, so a setting of 3 is passed as
  // 2. The log below prints the setting's own number.
  p.multiSampleQuality = useAA_ ? static_cast<std::uint32_t>(quality1_ - 1) : 0u;
  // Direct3D accepts multisampling with the Discard swap effect alone, so a window with
  // anti-aliasing cannot use Flip.
  p.swapEffect = (fullScreen_ || useAA_) ? gpu::SwapEffect::Discard : gpu::SwapEffect::Flip;

  if (writeToLog) {
    vyrLogGroup group(*this, "Presentation Parameters");
    Value64("Window: ", WindowNumber(p.deviceWindow));
    ValueBool("Windowed: ", p.windowed);
    ValueInt("SwapEffect: ", static_cast<std::int32_t>(p.swapEffect));
    ValueBool("EnableAutoDepthStencil: ", p.enableAutoDepthStencil);
    ValueInt("AutoDepthStencilFormat: ", static_cast<std::int32_t>(p.autoDepthStencilFormat));
    ValueInt("BackBufferFormat: ", static_cast<std::int32_t>(p.backBufferFormat));
    ValueInt("BackBufferCount: ", static_cast<std::int32_t>(p.backBufferCount));
    ValueInt("BackBufferWidth: ", static_cast<std::int32_t>(p.backBufferWidth));
    ValueInt("BackBufferHeight: ", static_cast<std::int32_t>(p.backBufferHeight));
    ValueInt("FullScreen_RefreshRateInHz: ", static_cast<std::int32_t>(p.fullScreenRefreshRate));
    ValueInt("PresentationInterval: ", static_cast<std::int32_t>(p.presentationInterval));
    if (useAA_) {
      ValueInt("MultiSampleType: ", static_cast<std::int32_t>(p.multiSampleType));
      ValueUnsigned("MultiSampleQuality: ", static_cast<std::uint32_t>(quality1_));
    } else {
      Item("No anti-aliasing.");
    }
  }
  return p;
}

// ---- Render states ----

namespace {

// The three setters here turn a missing device into E_FAIL, so the helpers built on them can be
// called before a device exists.
HRESULT SetState(gpu::Device* device, gpu::RenderState state, std::uint32_t value) {
  return device ? device->SetRenderState(state, value) : E_FAIL;
}
HRESULT SetStage(gpu::Device* device, unsigned stage, gpu::TextureStageState state, std::uint32_t value) {
  return device ? device->SetTextureStageState(stage, state, value) : E_FAIL;
}
HRESULT SetSampler(gpu::Device* device, unsigned sampler, gpu::SamplerState state, std::uint32_t value) {
  return device ? device->SetSamplerState(sampler, state, value) : E_FAIL;
}
// The first failure of a sequence of calls.
HRESULT FirstFailure(std::initializer_list<HRESULT> results) {
  // The caller's braced list is evaluated in full, left to right, before this loop runs. A failure
  // early in the list therefore does not keep the later states from being sent; it just decides
  // the result.
  for (HRESULT r : results) {
    if (Failed(r)) return r;
  }
  return S_OK;
}

}  // namespace

// Unlike FirstFailure, the chain of || stops at the first failure, and the states after it are not
// sent. The order counts: SetModulateStage switches the texture transform of stage 0 off, so
// SetTextureTransform has to follow it. SetLighting gets the remembered values, so a later call
// brings back the last lighting chosen.
HRESULT VYR::SetDefaultRenderStates() {
  gpu::Device* d = device_.get();
  const auto failed = [](HRESULT r) { return Failed(r); };
  if (failed(SetState(d, gpu::RenderState::ZEnable, 1)) ||
      failed(SetState(d, gpu::RenderState::ZWriteEnable, 1)) || failed(SetColourStage(0, 0)) ||
      failed(SetModulateStage(0)) || failed(SetAlphaBlend(true)) || failed(SetSpecular(true)) ||
      failed(SetTextureTransform(gpu::ttf::Count2)) || failed(UseVertexShader(nullptr)) ||
      failed(SetShadeMode(static_cast<std::uint32_t>(gpu::ShadeMode::Gouraud))) || failed(SetDither(false)) ||
      failed(SetDefaultFilters(0)) || failed(SetMipLevel(0, 0.0f, 0)) ||
      failed(SetLighting(lighting_, ambient_)) ||
      failed(SetState(d, gpu::RenderState::MultiSampleAntialias, useAA_ ? 1u : 0u))) {
    return E_FAIL;
  }
  return S_OK;
}

// Depth, blending and rasterisation.

HRESULT VYR::SetDepth(bool on) {
  // Testing and writing are switched together, so SetDepth(true) also ends an earlier
  // SetDepthWrite(false).
  gpu::Device* d = device_.get();
  return FirstFailure({SetState(d, gpu::RenderState::ZEnable, on ? 1u : 0u),
                       SetState(d, gpu::RenderState::ZWriteEnable, on ? 1u : 0u)});
}

// The blend factors are sent whether blending goes on or off, so each call also undoes
// SetAdditiveBlend.
HRESULT VYR::SetAlphaBlend(bool on) {
  gpu::Device* d = device_.get();
  return FirstFailure(
      {SetState(d, gpu::RenderState::AlphaBlendEnable, on ? 1u : 0u),
       SetState(d, gpu::RenderState::SrcBlend, static_cast<std::uint32_t>(gpu::Blend::SrcAlpha)),
       SetState(d, gpu::RenderState::DestBlend, static_cast<std::uint32_t>(gpu::Blend::InvSrcAlpha))});
}

HRESULT VYR::SetCullMode(std::uint32_t mode) {
  return SetState(device_.get(), gpu::RenderState::CullMode, mode);
}
HRESULT VYR::SetFillMode(std::uint32_t mode) {
  return SetState(device_.get(), gpu::RenderState::FillMode, mode);
}
HRESULT VYR::SetShadeMode(std::uint32_t mode) {
  return SetState(device_.get(), gpu::RenderState::ShadeMode, mode);
}
HRESULT VYR::SetDither(bool on) {
  return SetState(device_.get(), gpu::RenderState::DitherEnable, on ? 1u : 0u);
}

// Fog and lighting.

HRESULT VYR::SetFog(bool on, std::uint32_t colour, float start, float end, float density,
                    std::uint32_t tableMode) {
  // Switching off sends a single state; colour, distances and mode stay in the device unused.
  gpu::Device* d = device_.get();
  if (!on) return SetState(d, gpu::RenderState::FogEnable, 0);
  // Render states are 32-bit integers, so the floats travel as their bit patterns: 1.0f is sent as
  // 0x3F800000, not as the number 1.
  return FirstFailure({SetState(d, gpu::RenderState::FogEnable, 1),
                       SetState(d, gpu::RenderState::FogColor, colour),
                       SetState(d, gpu::RenderState::FogStart, gpu::FloatBits(start)),
                       SetState(d, gpu::RenderState::FogEnd, gpu::FloatBits(end)),
                       SetState(d, gpu::RenderState::FogDensity, gpu::FloatBits(density)),
                       SetState(d, gpu::RenderState::FogTableMode, tableMode)});
}

// Takes the table mode before the distances, where SetFog takes it last. Range fog is switched on
// when asked for; with range false the device's range setting stays as it was.
HRESULT VYR::SetFogEx(bool on, std::uint32_t colour, std::uint32_t tableMode, float start, float end,
                      float density, bool range) {
  const HRESULT hr = SetFog(on, colour, start, end, density, tableMode);
  if (Failed(hr) || !on || !range) return hr;
  return SetState(device_.get(), gpu::RenderState::RangeFogEnable, 1);
}

// Leaves the depth test alone, so transparent geometry can be hidden by what is in front of it
// without hiding what is drawn later.
HRESULT VYR::SetDepthWrite(bool on) {
  return SetState(device_.get(), gpu::RenderState::ZWriteEnable, on ? 1u : 0u);
}

// Changes the device state without recording it in lighting_, so SetDefaultRenderStates returns to
// what SetLighting last chose.
HRESULT VYR::SetLightingEnabled(bool on) {
  return SetState(device_.get(), gpu::RenderState::Lighting, on ? 1u : 0u);
}

// Changes the destination factor alone and counts on SetAlphaBlend for the rest. With a source of
// 200 at alpha 0.5 over 100, additive blending gives 100 + 100 = 200 and ordinary blending 100 +
// 50 = 150.
HRESULT VYR::SetAdditiveBlend(bool on) {
  return SetState(device_.get(), gpu::RenderState::DestBlend,
                  static_cast<std::uint32_t>(on ? gpu::Blend::One : gpu::Blend::InvSrcAlpha));
}

bool VYR::GetViewport(gpu::Viewport& out) const {
  return device_ && Succeeded(device_->GetViewport(out));
}

HRESULT VYR::SetViewport(const gpu::Viewport& viewport) {
  return device_ ? device_->SetViewport(viewport) : E_FAIL;
}

// The vertices are read from the caller's memory, three for each triangle with none shared: 2
// triangles with a stride of 24 need 2 x 3 x 24 = 144 bytes.
HRESULT VYR::DrawTriangles(const void* vertices, std::uint32_t triangles, std::uint32_t stride) {
  return device_ ? device_->DrawPrimitiveUp(gpu::PrimitiveType::TriangleList, triangles, vertices, stride)
                 : E_FAIL;
}

// Table fog is set to None so that the fog computed at the vertices is the one used. Range fog is
// switched off last, which clears what an earlier SetFogEx may have left on.
HRESULT VYR::SetVertexFog(std::uint32_t colour, float start, float end, float density) {
  gpu::Device* d = device_.get();
  return FirstFailure(
      {SetFog(true, colour, start, end, density, static_cast<std::uint32_t>(gpu::FogMode::None)),
       SetState(d, gpu::RenderState::FogVertexMode, static_cast<std::uint32_t>(gpu::FogMode::Linear)),
       SetState(d, gpu::RenderState::RangeFogEnable, 0)});
}

// The choice is stored before the device is tried, so one made without a device fails here but
// still takes effect at the next SetDefaultRenderStates. The ambient colour is sent just when
// lighting goes on.
HRESULT VYR::SetLighting(bool on, std::uint32_t ambient) {
  lighting_ = on;
  ambient_ = ambient;
  gpu::Device* d = device_.get();
  if (on && Failed(SetState(d, gpu::RenderState::Ambient, ambient))) return E_FAIL;
  return SetState(d, gpu::RenderState::Lighting, on ? 1u : 0u);
}

HRESULT VYR::SetSpecular(bool on) {
  return SetState(device_.get(), gpu::RenderState::SpecularEnable, on ? 1u : 0u);
}
HRESULT VYR::PlaceLight(unsigned index, const gpu::Light& light) {
  return device_ ? device_->SetLight(index, light) : E_FAIL;
}
HRESULT VYR::EnableLight(unsigned index, bool on) {
  return device_ ? device_->LightEnable(index, on) : E_FAIL;
}

// Texture stages and samplers.

HRESULT VYR::SetColourStage(int kind, unsigned stage) {
  // Any kind other than 2 or 3 gives the plain product. Texture 0.5 times diffuse 0.6 is 0.3; kind
  // 2 doubles it to 0.6, and kind 3 gives 1.2, which is limited to 1. The alpha operation of the
  // stage is not touched.
  gpu::TextureOp op = gpu::TextureOp::Modulate;
  if (kind == 2) op = gpu::TextureOp::Modulate2x;
  if (kind == 3) op = gpu::TextureOp::Modulate4x;
  gpu::Device* d = device_.get();
  return FirstFailure({SetStage(d, stage, gpu::TextureStageState::ColorOp, static_cast<std::uint32_t>(op)),
                       SetStage(d, stage, gpu::TextureStageState::ColorArg1, gpu::ta::Texture),
                       SetStage(d, stage, gpu::TextureStageState::ColorArg2, gpu::ta::Diffuse)});
}

// Sets up colour and alpha alike, and also points the stage at the first set of texture
// coordinates and disables its texture transform. A transform wanted on stage 0 must be set after
// this call.
HRESULT VYR::SetModulateStage(unsigned stage) {
  gpu::Device* d = device_.get();
  const auto modulate = static_cast<std::uint32_t>(gpu::TextureOp::Modulate);
  return FirstFailure({SetStage(d, stage, gpu::TextureStageState::ColorOp, modulate),
                       SetStage(d, stage, gpu::TextureStageState::ColorArg1, gpu::ta::Texture),
                       SetStage(d, stage, gpu::TextureStageState::ColorArg2, gpu::ta::Diffuse),
                       SetStage(d, stage, gpu::TextureStageState::AlphaOp, modulate),
                       SetStage(d, stage, gpu::TextureStageState::AlphaArg1, gpu::ta::Texture),
                       SetStage(d, stage, gpu::TextureStageState::AlphaArg2, gpu::ta::Diffuse),
                       SetStage(d, stage, gpu::TextureStageState::TexCoordIndex, 0),
                       SetStage(d, stage, gpu::TextureStageState::TextureTransformFlags, gpu::ttf::Disable)});
}

HRESULT VYR::SetTextureTransform(std::uint32_t flags) {
  return SetStage(device_.get(), 0, gpu::TextureStageState::TextureTransformFlags, flags);
}

// Acts on sampler 0 and leaves its mip filter alone; SetDefaultFilters brings back all three
// filters from the settings.
HRESULT VYR::SetFilter(std::uint32_t filter) {
  gpu::Device* d = device_.get();
  return FirstFailure({SetSampler(d, 0, gpu::SamplerState::MinFilter, filter),
                       SetSampler(d, 0, gpu::SamplerState::MagFilter, filter)});
}

HRESULT VYR::SetDefaultFilters(unsigned sampler) {
  gpu::Device* d = device_.get();
  return FirstFailure({SetSampler(d, sampler, gpu::SamplerState::MinFilter, minFilter_),
                       SetSampler(d, sampler, gpu::SamplerState::MagFilter, magFilter_),
                       SetSampler(d, sampler, gpu::SamplerState::MipFilter, mipFilter_)});
}

// The level names the largest mip that may be used: 0 allows the full texture, while 2 limits a
// 256-pixel texture to its 64-pixel level and smaller.
HRESULT VYR::SetMipLevel(unsigned sampler, float bias, std::uint32_t level) {
  gpu::Device* d = device_.get();
  return FirstFailure({SetSampler(d, sampler, gpu::SamplerState::MaxMipLevel, level),
                       SetSampler(d, sampler, gpu::SamplerState::MipMapLodBias, gpu::FloatBits(bias))});
}

// Off means wrapping, so the earlier mode is not remembered. Both directions of sampler 0 change
// together.
HRESULT VYR::SetClamp(bool on) {
  const auto mode = static_cast<std::uint32_t>(on ? gpu::TextureAddress::Clamp : gpu::TextureAddress::Wrap);
  gpu::Device* d = device_.get();
  return FirstFailure({SetSampler(d, 0, gpu::SamplerState::AddressU, mode),
                       SetSampler(d, 0, gpu::SamplerState::AddressV, mode)});
}

// Reads the stored caps_, so the answer can change after ResetDevice has queried the device again.
int VYR::MipFilterCode() const {
  return (caps_.textureCaps & gpu::texcaps::MipMap) != 0 ? 7 : 1;
}

// Vertex input.

HRESULT VYR::UseVertexShader(gpu::VertexShader* shader) {
  return device_ ? device_->SetVertexShader(shader) : E_FAIL;
}
HRESULT VYR::SetVertexFormat(std::uint32_t format) {
  return device_ ? device_->SetFvf(format) : E_FAIL;
}

// ---- Reset ----

HRESULT VYR::ResetDevice() {
  // Without a device there is nothing to reset, which counts as success.
  if (!device_) return S_OK;
  keptFrame_ = false;
  const auto start = std::chrono::steady_clock::now();
  // Direct3D refuses a reset while resources that live in device memory are still held, so they
  // are released first. RestoreAll brings them back once the reset has succeeded.
  if (Failed(InvalidateAll())) return E_FAIL;
  presentParams_ = BuildPresentParameters(false);
  const HRESULT hr = device_->Reset(presentParams_);
  // A device that is still lost is not an error. The return comes before RestoreAll, so the
  // resources stay released until a later reset gets through.
  if (hr == gpu::DeviceLost) return S_OK;
  if (hr != S_OK) {
    if (ReportDirect3D(hr)) {
      Item("<font color=\"red\">Failed to reset the device!</font>");
      runState_ = RunState::Failed;
    }
    return hr;
  }
  caps_ = gpu::Caps{};
  device_->GetDeviceCaps(caps_);
  // Comes after the size, layout and capabilities have been renewed, so whatever is rebuilt here
  // can rely on the new values.
  if (Failed(RestoreAll())) return E_FAIL;
  Itemf("Device reset in %.1f ms at %.0f x %.0f.",
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
        static_cast<double>(width_), static_cast<double>(height_));
  return S_OK;
}

// ---- Screenshot ----

namespace {

std::string ScreenShotName() {
  std::error_code error;
  // Picks the first free name: with Shot.bmp and Shot0.bmp present it is Shot1.bmp. When all names
  // up to Shot512.bmp are taken, that last one is returned and its file is replaced. The error
  // argument makes a failed check read as "not there" instead of throwing.
  if (!std::filesystem::exists("./Shot.bmp", error)) return "./Shot.bmp";
  char name[32];
  for (int n = 0; n <= 512; ++n) {
    std::snprintf(name, sizeof(name), "./Shot%d.bmp", n);
    if (!std::filesystem::exists(name, error)) return name;
  }
  return "./Shot512.bmp";
}

}  // namespace

bool VYR::ScreenShot() {
  if (!device_) return false;
  // Held until the function returns, so the capture and the writing of the file both happen under
  // the lock.
  vyrLockGuard renderLock(*this);
  const auto width = static_cast<std::uint32_t>(width_);
  const auto height = static_cast<std::uint32_t>(height_);

  // The format puts blue, green, red and alpha bytes in memory in that order, which is what
  // EncodeBitmap24 reads.
  std::unique_ptr<gpu::Surface> surface;
  const HRESULT created =
      device_->CreateOffscreenPlainSurface(width, height, gpu::fmt::A8R8G8B8, gpu::Pool::Scratch, surface);
  if (ReportDirect3D(created) || !surface) {
    Item("Failed to create an image surface.");
    return false;
  }
  const HRESULT grabbed = device_->GetFrontBufferData(0, surface.get());
  // A device that draws straight into the window has no front buffer to read, so the shot is left
  // to TakePendingScreenShot. Here true means that the request was accepted, not that a file
  // exists.
  if (grabbed == gpu::NotAvailable && device_->DrawsIntoWindow()) {
    screenShotPending_ = true;
    return true;
  }
  if (Failed(grabbed)) {
    Item("Failed to grab the front buffer.");
    return false;
  }
  return WriteScreenShot(*surface);
}

void VYR::TakePendingScreenShot() {
  if (!screenShotPending_ || !device_) return;
  // Cleared before the attempt, so a shot that fails is logged once and not tried again at each
  // call.
  screenShotPending_ = false;
  gpu::Surface* back = nullptr;
  std::unique_ptr<gpu::Surface> surface;
  gpu::SurfaceDesc desc;
  if (Succeeded(device_->GetBackBuffer(0, 0, &back)) && back) back->GetDesc(desc);
  // GetRenderTargetData copies into a system-memory surface of the same size and format, so the
  // new one is made from the back buffer's description. That description is read after back is
  // known not to be null, because || stops at the first true test.
  if (!back ||
      Failed(device_->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, gpu::Pool::SystemMem,
                                                  surface)) ||
      !surface || Failed(device_->GetRenderTargetData(back, surface.get()))) {
    Item("Failed to grab the back buffer.");
    return;
  }
  WriteScreenShot(*surface);
}

bool VYR::WriteScreenShot(gpu::Surface& surface) {
  // The size comes from the surface and not from width_ and height_, so both callers get a file
  // that fits the pixels they captured.
  gpu::SurfaceDesc desc;
  surface.GetDesc(desc);
  const std::uint32_t width = desc.width, height = desc.height;
  gpu::LockedRect locked;
  if (Failed(surface.LockRect(locked, nullptr, gpu::lock::ReadOnly)) || !locked.bits) {
    Item("<font color=\"red\">ScreenShot() Failed:</font> Failed to lock rectangle.");
    return false;
  }
  std::vector<std::uint8_t> file;
  // Running out of memory leaves the vector empty, the same result as an image too large for the
  // format. Catching it here lets the surface be unlocked before the failure is reported.
  try {
    file = EncodeBitmap24(static_cast<const std::uint8_t*>(locked.bits), locked.pitch, width, height);
  } catch (const std::bad_alloc&) {
  }
  // The pixels have been copied by now, so a failed unlock is logged and the file is still
  // written.
  if (Failed(surface.UnlockRect())) Item("Could not unlock rectangle.");
  if (file.empty()) {
    Item("ScreenShot(): <font color=\"red\">Could not allocate memory for bitmap bits.</font>");
    return false;
  }

  const std::string name = ScreenShotName();
  // A view of the encoded bytes without a copy; the vector must stay unchanged until the file is
  // written.
  const std::span<const char> bytes(reinterpret_cast<const char*>(file.data()), file.size());
  if (!platform::WriteFileAtomically(name, bytes)) {
    Item("<font color=\"red\">ScreenShot() Failed:</font> Could not create the bitmap file.");
    return false;
  }
  ValueText("Wrote screenshot to file: ", name);
  Printf(0xFFFFFFFFu, "Wrote screenshot: %s", name.c_str());
  return true;
}
