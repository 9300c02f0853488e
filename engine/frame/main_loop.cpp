// The main loop, one frame with its device-loss handling, and the window procedure.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "engine/core/errors.h"
#include "engine/frame/instance_lock.h"
#include "engine/frame/vyr.h"
#include "platform/gpu/device.h"
#include "platform/gpu/gpu.h"
#include "platform/system/memory.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace gpu = platform::gpu;
namespace win = platform::window;

void VYR::MainLoop(std::unique_ptr<Scene> firstScene) {
  vyrLogGroup group(*this, "Main Loop");
  // The driver allocates and frees large vertex blocks with every draw; they are kept for reuse.
  if (!platform::KeepLargeBlocksForReuse()) Item("The allocator keeps its own settings for large blocks.");
  if (firstScene) SetNextScene(std::move(firstScene));
  if (!quit_) {
    AcquireAll();
    while (!quit_) {
      DispatchMessages();
      if (Failed(RenderFrame())) {
        Item("Abnormal render failure.");
        runState_ = RunState::Failed;
        quit_ = true;
      }
      vyrDSound::Update();
      if (!quit_ && switchPending_ && !SwitchScene()) {
        runState_ = RunState::Failed;
        quit_ = true;
      }
      if (!deviceLost_) {
        const double cap = FrameRateCap(flightScene_, maxFps_, refreshRate_);
        if (cap > 0.0) {
          pacer_.Wait(cap);
        } else {
          pacer_.Reset();
          std::this_thread::yield();
        }
      }
    }
  }
  Item("Frames drawn in part: " + std::to_string(partFrames_));
  group.End();
  vyrLog::Banner("Cleaning Up!");
}

void VYR::DispatchMessages() {
  win::Message message;
  while (win::PollMessage(message)) {
    if (message.window && message.window != window_) continue;
    HandleMessage(message);
  }
  // A second start of the program asked for this window.
  if (instanceLock_) {
    if (const std::size_t requests = instanceLock_->TakeRaiseRequests(); requests > 0) {
      raiseRequests_ += requests;
      if (window_) window_->Raise();
    }
  }
}

HRESULT VYR::RenderFrame() {
  if (!device_) return E_FAIL;

  if (deviceLost_) {
    keptFrame_ = false;
    // Full screen waits longer between tests. A window is tested too: a resized or minimised window
    // loses its device as well and needs a reset before drawing goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(fullScreen_ ? 250 : 16));
    const HRESULT level = device_->TestCooperativeLevel();
    if (level == gpu::DeviceLost) return S_OK;
    if (level == gpu::DeviceNotReset || (level == S_OK && resetWanted_)) {
      resetWanted_ = false;
      Item("Now Resetting!");
      vyrLockGuard renderLock(*this);
      return ResetDevice();
    }
    if (Failed(level)) return E_FAIL;
    deviceLost_ = false;
    if (fullScreen_) {
      OnDeviceLost(false);
      return S_OK;
    }
  }

  Lock();
  Scene* scene = currentScene_.get();
  const bool ready = sceneReady_.load();
  if (scene && ready && Failed(scene->PreRender())) {
    Item("PreRendering failed.");
    Unlock();
    return E_FAIL;
  }

  // A scene that tells which part of its frame changes has only that part cleared and drawn again
  // while the back buffer still holds its last frame whole. The console is drawn over the scene, so
  // frames with it open, and frames whose overlay lines changed, are drawn whole.
  VirtualRect changed;
  const FrameChange change = scene && ready && scenePrepared_ && runState_ != RunState::Failed
                                 ? scene->ChangeOfFrame(changed)
                                 : FrameChange::Untracked;
  // Only a scene that tells takes the console's text for its frame; for the others it is built as drawn.
  const std::uint64_t consoleLook = change != FrameChange::Untracked ? vyrConsole::BeginFrame() : 0;
  const bool partial =
      change == FrameChange::Part && keptFrame_ && !vyrConsole::IsOpen() && consoleLook == consoleLook_;
  consoleLook_ = consoleLook;
  const gpu::Rect part = partial ? PixelsOf(changed) : gpu::Rect{};
  const auto clearFrame = [this, partial, &part] {
    // A boxed 2D pass left the viewport on the virtual screen; the bars are cleared too.
    if (screenLayout_.keepAspect) vyrCamera::ResetViewport();
    device_->Clear(partial ? 1 : 0, partial ? &part : nullptr,
                   gpu::clear::ZBuffer | (clearTarget_ ? gpu::clear::Target : 0u), clearColour_, 1.0f, 0);
  };
  clearFrame();
  if (partial) {
    device_->SetScissorRect(part);
    device_->SetRenderState(gpu::RenderState::ScissorTestEnable, 1);
    ++partFrames_;
  }
  bool failed = false;
  device_->BeginScene();
  // A scene that has just finished loading draws its first frames' objects once, unseen.
  bool preparing = false;
  if (ready && scene && !deviceLost_ && !scenePrepared_ && runState_ != RunState::Failed) {
    scenePrepared_ = true;
    preparing = scene->Prepare();
    if (preparing) clearFrame();
  }
  if (!ready || preparing) {
    DrawLoadingScreen();
  } else if (scene && !deviceLost_) {
    if (runState_ == RunState::Failed) {
      failed = true;
    } else if (Failed(RenderScene(*scene))) {
      LogScene("Rendering failed on scene ", scene);
      runState_ = RunState::Failed;
      failed = true;
    }
  }
  device_->EndScene();
  if (partial) device_->SetRenderState(gpu::RenderState::ScissorTestEnable, 0);
  TakePendingScreenShot();

  // A frame the tracking scene drew is shown by a present that keeps it, where the device has one.
  HRESULT presented = gpu::NotAvailable;
  if (keepFrames_ && change != FrameChange::Untracked && !preparing && !failed && !deviceLost_)
    presented = device_->PresentKeepingBackBuffer();
  keptFrame_ = presented == S_OK;
  if (presented == gpu::NotAvailable) presented = device_->Present();
  if (Failed(presented)) {
    Unlock();
    deviceLost_ = true;
    OnDeviceLost(true);
    return S_OK;
  }
  Tick();
  if (!vyrConsole::IsOpen() && ready && PollDevices() == E_FAIL) {
    Item("DirectInput Device Error!");
    runState_ = RunState::Failed;
    quit_ = true;
    Unlock();
    return E_FAIL;
  }
  if (cameraUpdate_) UpdateListener();
  Unlock();
  return failed ? E_FAIL : S_OK;
}

gpu::Rect VYR::PixelsOf(const VirtualRect& part) const {
  const ScreenLayout& l = screenLayout_;
  const auto clampTo = [](float value, float high) {
    return static_cast<std::int32_t>(std::clamp(value, 0.0f, high));
  };
  // Outward to whole pixels; rows count from the top.
  gpu::Rect r;
  r.left = clampTo(std::floor(l.ToPixelX(part.left)), width_);
  r.right = clampTo(std::ceil(l.ToPixelX(part.right)), width_);
  r.top = clampTo(height_ - std::ceil(l.ToPixelY(part.top)), height_);
  r.bottom = clampTo(height_ - std::floor(l.ToPixelY(part.bottom)), height_);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

std::intptr_t VYR::HandleMessage(const win::Message& message) {
  switch (message.message) {
    case win::msg::Destroy:
    case win::msg::Close:
    case win::msg::Quit:
      quit_ = true;
      return 0;
    case win::msg::Move:
      if (window_) {
        const win::WindowRect rect = window_->GetRect();
        windowCenterX_ = static_cast<float>(rect.left + rect.right) * 0.5f;
        windowCenterY_ = static_cast<float>(rect.top + rect.bottom) * 0.5f;
      } else {
        windowCenterX_ = width_ * 0.5f;
        windowCenterY_ = height_ * 0.5f;
      }
      return DefaultWindowMessage(message.message, message.wParam, message.lParam);
    case win::msg::Size:
      // A window whose size changed wants its device reset before the next frame is drawn; the
      // frame's loss handling tests the device and resets it.
      if (!fullScreen_ && message.wParam != win::sizekind::Minimized) deviceLost_ = true;
      return DefaultWindowMessage(message.message, message.wParam, message.lParam);
    case win::msg::ActivateApp:
      if (message.wParam == 1) {
        AcquireAll();
      } else {
        deviceLost_ = true;
        OnDeviceLost(true);
      }
      return 0;
    case win::msg::KeyDown:
    case win::msg::Char: {
      const bool isCharacter = message.message == win::msg::Char;
      const auto code = static_cast<unsigned>(message.wParam);
      const bool consoleWasOpen = vyrConsole::IsOpen();
      if (!vyrConsole::OnKey(code, isCharacter)) vyrGUI::OnKey(code, isCharacter);
      // The key that closed the console (Escape, the activator, Return on "down") is the console's:
      // the scene's bindings do not see it when polling resumes.
      if (consoleWasOpen && !vyrConsole::IsOpen()) IgnoreHeldKeys();
      return 0;
    }
    case win::msg::LButtonUp:
      vyrGUI::OnClick();
      return 0;
    case win::msg::HotKey:
      switch (static_cast<int>(message.wParam)) {
        case hotkey::ScreenShot:
          ScreenShot();
          break;
        case hotkey::Paste: {
          const std::string text = win::GetClipboardText();
          if (vyrConsole::IsOpen()) {
            vyrConsole::Paste(text);
          } else {
            vyrGUI::Paste(text);
          }
          break;
        }
        case hotkey::Quit:
          quit_ = true;
          break;
        case hotkey::AltEnter:
          ToggleFullScreen();
          break;
        default:
          break;
      }
      return 0;
    default:
      return DefaultWindowMessage(message.message, message.wParam, message.lParam);
  }
}

void VYR::ToggleFullScreen() {
  if (!device_ || !window_) return;
  if (!fullScreen_) {
    const win::WindowRect rect = window_->GetRect();
    int width = 0, height = 0;
    window_->GetClientSize(width, height);
    const int border = ((rect.right - rect.left) - width) / 2;
    windowedX_ = rect.left + border;
    windowedY_ = rect.bottom - border - height;
    windowedClientWidth_ = width;
    windowedClientHeight_ = height;
  }
  fullScreen_ = !fullScreen_;
  if (!fullScreen_) {
    // Out of full screen before the reset, so the new back buffer takes the window's own size: the
    // window it had before, or one of 1024 x 768 (no larger than the desktop) in the desktop's middle.
    window_->SetFullScreen(false);
    window_->SetStyle(win::WindowStyle::Captioned);
    int width = windowedClientWidth_, height = windowedClientHeight_;
    int x = windowedX_, y = windowedY_;
    if (width <= 0 || height <= 0) {
      gpu::DisplayMode desktop;
      const bool known =
          gpu_ && Succeeded(gpu_->GetAdapterDisplayMode(adapter_, desktop)) && desktop.width > 0;
      width = known ? std::min(1024, static_cast<int>(desktop.width)) : 1024;
      height = known ? std::min(768, static_cast<int>(desktop.height)) : 768;
      x = known ? (static_cast<int>(desktop.width) - width) / 2 : 0;
      y = known ? (static_cast<int>(desktop.height) - height) / 2 : 0;
    }
    window_->Resize(width, height);
    window_->Move(x, y);
  }
  Item(fullScreen_ ? "Alt+Enter: full screen." : "Alt+Enter: window.");
  resetWanted_ = true;
  deviceLost_ = true;
}
