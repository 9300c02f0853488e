// A small program on the engine for the end-to-end tests: an application object with scripted
// scenes, run in a temporary run directory. Not shipped. Usage: frame_testapp <scenario> <caption>.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/frame/vyr.h"
#include "platform/gpu/device.h"
#include "platform/gpu/resources.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace gpu = platform::gpu;
namespace win = platform::window;

namespace {

bool FileExists(const char* name) {
  std::error_code error;
  return std::filesystem::exists(name, error);
}

void Touch(const char* name, const std::string& text = {}) {
  std::ofstream out(name, std::ios::trunc);
  out << text;
}

// The application of the test program: logs the calls the frame makes into it and records the
// loading progress the loading screen draws.
class TestApp : public VYR {
 public:
  HRESULT InitializeGame() override {
    Item("Test game initialised");
    return S_OK;
  }
  std::int32_t DrawLoadingScreen() override {
    {
      std::lock_guard guard(progressLock_);
      const double p = GetLoadingProgress();
      if (progress_.empty() || progress_.back() != p) progress_.push_back(p);
      ++loadingFrames_;
    }
    const std::int32_t result = VYR::DrawLoadingScreen();
    if (onLoadingFrame) onLoadingFrame();
    return result;
  }
  void OnDeviceLost(bool lost) override { ValueBool("Test app device lost: ", lost); }

  // Written when the program ends: the progress values the loading screen showed.
  void WriteProgress() {
    std::lock_guard guard(progressLock_);
    std::string text;
    for (double p : progress_) text += std::to_string(static_cast<int>(p)) + "\n";
    Touch("loading.txt", text);
  }

  std::function<void()> onLoadingFrame;

 private:
  std::mutex progressLock_;
  std::vector<double> progress_;
  int loadingFrames_ = 0;
};

// What a scripted scene does; every field has a harmless default.
struct Script {
  std::string name;
  int loadSteps = 0;          // device steps under the render lock, progress after each
  HRESULT initResult = S_OK;  // what Initialize returns
  std::uint32_t clearColour = 0xFF000000u;
  std::function<void(int frame)> onFrame;  // after each drawn frame (from PreRender)
  std::function<void(int step)> onStep;    // after each loading step, on the loader thread
  bool throwInInitialize = false;
};

// A scene that logs its operations, owns one default-pool vertex buffer (released by Invalidate,
// rebuilt by Restore) and draws a red square in the middle of the screen.
class ScriptedScene final : public Scene {
 public:
  ScriptedScene(TestApp* app, Script script) : Scene(app), app_(app), script_(std::move(script)) {}

  HRESULT Initialize() override {
    app_->Item(script_.name + " Initialize");
    if (script_.throwInInitialize) throw std::runtime_error("broken scene file");
    for (int step = 1; step <= script_.loadSteps; ++step) {
      {
        vyrLockGuard lock(*app_);
        if (step == 1 && Failed(MakeBuffer())) return E_FAIL;
        app_->SetLoadingProgress(100.0 * step / script_.loadSteps);
      }
      if (script_.onStep) script_.onStep(step);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    if (script_.loadSteps == 0 && script_.initResult == S_OK) {
      vyrLockGuard lock(*app_);
      if (Failed(MakeBuffer())) return E_FAIL;
    }
    app_->SetClearColour(script_.clearColour);
    app_->Item(script_.name + " loaded");
    return script_.initResult;
  }
  HRESULT Restore() override {
    app_->Item(script_.name + " Restore");
    return MakeBuffer();
  }
  HRESULT Invalidate() override {
    app_->Item(script_.name + " Invalidate");
    buffer_.reset();
    return S_OK;
  }
  HRESULT PreRender() override {
    if (script_.onFrame) script_.onFrame(frames_);
    ++frames_;
    return S_OK;
  }
  HRESULT Render() override {
    gpu::Device* d = app_->GetDevice();
    if (!buffer_) return S_OK;
    d->SetRenderState(gpu::RenderState::Lighting, 0);
    d->SetRenderState(gpu::RenderState::ZEnable, 0);
    d->SetTexture(0, nullptr);
    d->SetTextureStageState(0, gpu::TextureStageState::ColorOp,
                            static_cast<std::uint32_t>(gpu::TextureOp::SelectArg2));
    d->SetFvf(Fvf);
    d->SetStreamSource(0, buffer_.get(), 0, sizeof(Vertex));
    return d->DrawPrimitive(gpu::PrimitiveType::TriangleStrip, 0, 2);
  }
  HRESULT Destroy() override {
    app_->Item(script_.name + " Destroy");
    buffer_.reset();
    return S_OK;
  }

 private:
  struct Vertex {
    float x, y, z, rhw;
    std::uint32_t colour;
  };
  static constexpr std::uint32_t Fvf = gpu::fvf::Xyzrhw | gpu::fvf::Diffuse;

  // A red square covering the middle quarter of the screen, in pre-transformed screen pixels.
  HRESULT MakeBuffer() {
    gpu::Device* d = app_->GetDevice();
    if (!d) return E_FAIL;
    buffer_.reset();
    if (Failed(d->CreateVertexBuffer(4 * sizeof(Vertex), gpu::usage::WriteOnly, Fvf, gpu::Pool::Default,
                                     buffer_)))
      return E_FAIL;
    void* data = nullptr;
    if (Failed(buffer_->Lock(0, 0, &data, 0)) || !data) return E_FAIL;
    const float w = app_->GetWidth(), h = app_->GetHeight();
    const float l = w * 0.375f, r = w * 0.625f, t = h * 0.375f, b = h * 0.625f;
    const Vertex quad[4] = {{l, t, 0, 1, 0xFFFF0000u},
                            {r, t, 0, 1, 0xFFFF0000u},
                            {l, b, 0, 1, 0xFFFF0000u},
                            {r, b, 0, 1, 0xFFFF0000u}};
    std::memcpy(data, quad, sizeof(quad));
    buffer_->Unlock();
    return S_OK;
  }

  TestApp* app_;
  Script script_;
  std::unique_ptr<gpu::VertexBuffer> buffer_;
  int frames_ = 0;
};

std::unique_ptr<Scene> MakeScene(TestApp* app, Script script) {
  return std::make_unique<ScriptedScene>(app, std::move(script));
}

// Events as the window system would send them, through the real window layer.
void PushKey(TestApp* app, SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = SDL_GetWindowID(app->GetWindow()->Native());
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

void PushWindowEvent(TestApp* app, SDL_WindowEventID what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(app->GetWindow()->Native());
  event.window.event = static_cast<Uint8>(what);
  SDL_PushEvent(&event);
}

void PressPrintScreen(TestApp* app) {
  PushKey(app, SDL_SCANCODE_PRINTSCREEN);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string scenario = argc > 1 ? argv[1] : "quit";
  InitRecord record;
  record.caption = argc > 2 ? argv[2] : "Frame Test";
  record.logTitle = "Frame Test Log";
  record.cameraUpdate = false;

  auto app = std::make_unique<TestApp>();
  TestApp* a = app.get();
  if (Succeeded(app->Initialize(record))) {
    std::unique_ptr<Scene> first;
    const auto quitAfter = [a](int frames) {
      return [a, frames](int frame) {
        if (frame + 1 >= frames) a->RequestQuit();
      };
    };
    if (scenario == "quit") {
      first = MakeScene(a, {.name = "Quit Scene", .onFrame = quitAfter(5)});
    } else if (scenario == "switch") {
      Script c{.name = "Scene C", .loadSteps = 2, .onFrame = quitAfter(3)};
      Script b{.name = "Scene B", .loadSteps = 4, .onFrame = [a, c](int frame) {
                 if (frame == 2) a->SetNextScene(MakeScene(a, c));
               }};
      first = MakeScene(a, {.name = "Scene A", .onFrame = [a, b](int frame) {
                              if (frame == 2) a->SetNextScene(MakeScene(a, b));
                            }});
    } else if (scenario == "throwinit") {
      first = MakeScene(a, {.name = "Throwing Scene", .throwInInitialize = true});
    } else if (scenario == "replace") {
      // The next scene is named while the first is still loading: the first finishes loading,
      // is destroyed, and the second one loads and quits.
      std::atomic<bool> named{false};
      a->onLoadingFrame = [a, &named] {
        if (!named && a->GetLoadingProgress() >= 25.0) {
          named = true;
          a->SetNextScene(MakeScene(a, {.name = "Second Scene", .loadSteps = 1, .onFrame = [a](int frame) {
                                          if (frame == 2) a->RequestQuit();
                                        }}));
        }
      };
      app->MainLoop(MakeScene(a, {.name = "First Scene", .loadSteps = 4}));
      app->WriteProgress();
      app.reset();
      return 0;
    } else if (scenario == "failinit") {
      first = MakeScene(a, {.name = "Failing Scene", .loadSteps = 1, .initResult = E_FAIL});
    } else if (scenario == "reset") {
      first = MakeScene(a, {.name = "Reset Scene", .onFrame = [a](int frame) {
                              if (frame == 3) a->GetWindow()->Resize(800, 600);
                              if (frame == 8) a->RequestQuit();
                            }});
    } else if (scenario == "focus") {
      // A full-screen device loses its window's focus and gets it back 600 ms later.
      std::thread later;
      first = MakeScene(a, {.name = "Focus Scene", .onFrame = [a, &later](int frame) {
                              if (frame == 1) PushWindowEvent(a, SDL_WINDOWEVENT_FOCUS_GAINED);
                              if (frame == 3) {
                                PushWindowEvent(a, SDL_WINDOWEVENT_FOCUS_LOST);
                                later = std::thread([a] {
                                  std::this_thread::sleep_for(std::chrono::milliseconds(600));
                                  PushWindowEvent(a, SDL_WINDOWEVENT_FOCUS_GAINED);
                                });
                              }
                              if (frame == 8) a->RequestQuit();
                            }});
      app->MainLoop(std::move(first));
      if (later.joinable()) later.join();
      app.reset();
      return 0;
    } else if (scenario == "keys") {
      // Alt+Enter does nothing; Alt+F4 ends the loop.
      first = MakeScene(a, {.name = "Keys Scene", .onFrame = [a](int frame) {
                              if (frame == 2) PushKey(a, SDL_SCANCODE_RETURN, KMOD_LALT);
                              if (frame == 5) a->Item("Still running after Alt+Enter");
                              if (frame == 6) PushKey(a, SDL_SCANCODE_F4, KMOD_LALT);
                              if (frame == 200) a->Item("Alt+F4 was ignored");
                              if (frame == 400) a->RequestQuit();
                            }});
    } else if (scenario == "screenshot") {
      // One shot of the loading screen at half progress, one of the scene.
      std::atomic<bool> loadingShot{false};
      a->onLoadingFrame = [a, &loadingShot] {
        if (!loadingShot && a->GetLoadingProgress() >= 50.0) {
          loadingShot = true;
          PressPrintScreen(a);
        }
      };
      first = MakeScene(a, {.name = "Shot Scene",
                            .loadSteps = 2,
                            .clearColour = 0xFF2040C0u,
                            .onFrame =
                                [a](int frame) {
                                  if (frame == 3) PressPrintScreen(a);
                                  if (frame == 5) a->RequestQuit();
                                },
                            .onStep =
                                [](int step) {
                                  // Leave the main thread time to draw and shoot the half-way frame.
                                  if (step == 1) std::this_thread::sleep_for(std::chrono::milliseconds(400));
                                }});
      app->MainLoop(std::move(first));
      app->WriteProgress();
      app.reset();
      return 0;
    } else if (scenario == "wait") {
      // Runs until ./stop appears; says when it runs and when it was asked to come forward.
      first = MakeScene(a, {.name = "Waiting Scene", .onFrame = [a](int frame) {
                              if (frame == 1) Touch("running");
                              if (a->GetRaiseRequestCount() > 0 && !FileExists("raised")) Touch("raised");
                              if (FileExists("stop") || frame > 20000) a->RequestQuit();
                              std::this_thread::sleep_for(std::chrono::milliseconds(5));
                            }});
    }
    app->MainLoop(std::move(first));
  }
  app->WriteProgress();
  app.reset();
  return 0;
}
