// Scene switching: destroying the old scene, the loader thread that initialises the new one, the
// loading screen drawn meanwhile, and the invalidate/restore passes around a device reset.
#include <chrono>
#include <exception>
#include <thread>

#include "engine/frame/vyr.h"
#include "engine/graphics/fader.h"
#include "engine/graphics/text.h"
#include "platform/gfx/math.h"
#include "platform/gpu/device.h"
#include "platform/gpu/resources.h"

namespace gpu = platform::gpu;

int VYR::SetNextScene(std::unique_ptr<Scene> scene) {
  loadingProgress_ = 0.0;
  sceneReady_ = false;
  nextScene_ = std::move(scene);
  switchPending_ = true;
  return 1;
}

bool VYR::SwitchScene() {
  switchPending_ = false;
  if (currentScene_) {
    // The loader may still be initialising the scene (a scene can be replaced while it loads). When
    // it finishes now it marks the old scene ready; the new one is not.
    sceneLoader_.Join();
    sceneReady_ = false;
    try {
      if (device_) device_->EvictManagedResources();
      StopAll();
      vyrGUI::Clear();
      vyrTexPool::Invalidate();
      ClearBindings();
      Scene* scene = currentScene_.get();
      const HRESULT destroyed = scene->Destroy();
      LogScene(Succeeded(destroyed) ? "Destroyed scene " : "Failed destroying scene ", scene);
      currentScene_.reset();
      if (Failed(destroyed)) {
        quit_ = true;
        runState_ = RunState::Failed;
        return false;
      }
    } catch (const std::exception& e) {
      CaughtFailure("Exception caught while destroying the scene.", &e);
      currentScene_.reset();
      quit_ = true;
      return false;
    } catch (...) {
      CaughtFailure("Generic exception caught while destroying the scene.", nullptr);
      currentScene_.reset();
      quit_ = true;
      return false;
    }
  }

  currentScene_ = std::move(nextScene_);
  scenePrepared_ = false;
  keptFrame_ = false;
  // The new scene and its loading screen start boxed; a flight scene says so itself.
  SetFlightScene(false);
  if (currentScene_) {
    SetLoadingCaption(currentScene_->LoadingCaption());
    OnSceneStart();
    sceneLoader_.SetProcedure(&VYR::SceneLoader, this);
    sceneLoader_.Start();
  }
  return true;
}

// Runs the current scene's Initialize on its own thread, with the device's second context current,
// so that the main thread keeps drawing the loading screen. The scene takes the render lock around
// each of its device steps; the loader takes it only to publish that the scene is ready.
unsigned VYR::SceneLoader(void* application) {
  auto* app = static_cast<VYR*>(application);
  Scene* scene = app->currentScene_.get();
  if (!scene) return 0;
  bool worker = false;
  if (app->device_) {
    vyrLockGuard lock(*app);
    worker = Succeeded(app->device_->BeginWorkerThread());
  }
  const auto endWorker = [&] {
    if (worker) {
      vyrLockGuard lock(*app);
      app->device_->EndWorkerThread();
    }
  };

  HRESULT result = E_FAIL;
  try {
    result = scene->Initialize();
  } catch (const std::exception& e) {
    app->Exception(e);
  } catch (...) {
  }
  if (Failed(result)) {
    app->LogScene("Failed initializing scene ", scene);
    HRESULT destroyed = E_FAIL;
    try {
      destroyed = scene->Destroy();
    } catch (...) {
    }
    if (Failed(destroyed)) app->LogScene("Failed destroying scene ", scene);
    app->runState_ = RunState::Failed;
    app->quit_ = true;
    endWorker();
    return 0;
  }

  // Lets the last loading-screen frames finish before the scene is drawn.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  app->Lock();
  app->sceneReady_ = true;
  if (worker) app->device_->EndWorkerThread();
  app->Unlock();
  return 0;
}

namespace {

// A w x h quad centred on the origin, as a four-vertex strip.
void BuildQuad(QuadVertex (&quad)[4], float w, float h, std::uint32_t colour) {
  const float x = w * 0.5f, y = h * 0.5f;
  quad[0] = {-x, y, 0, 0, 0, -1, colour, 0, 0};
  quad[1] = {x, y, 0, 0, 0, -1, colour, 1, 0};
  quad[2] = {-x, -y, 0, 0, 0, -1, colour, 0, 1};
  quad[3] = {x, -y, 0, 0, 0, -1, colour, 1, 1};
}

}  // namespace

// The progress bar along the bottom edge of the screen: a white background bar 25 pixels high and
// the red progress bar, 20 pixels high, growing from its left end; above them, centred, the caption
// when there is one. The loading screen sets up its own screen space and restores the states it
// changes, so it shows whatever a loading scene left behind and leaves the scene's states as they were.
std::int32_t VYR::DrawLoadingScreen() {
  vyrTexPool::SetTexture(-1, 0);
  vyrCamera::Begin2D();
  gpu::Device* d = device_.get();
  if (d) {
    struct SavedState {
      gpu::RenderState state;
      std::uint32_t value;
    };
    SavedState saved[] = {{gpu::RenderState::ZEnable, 0},   {gpu::RenderState::Lighting, 0},
                          {gpu::RenderState::CullMode, 0},  {gpu::RenderState::AlphaBlendEnable, 0},
                          {gpu::RenderState::FogEnable, 0}, {gpu::RenderState::AlphaTestEnable, 0}};
    for (SavedState& s : saved) d->GetRenderState(s.state, s.value);
    std::uint32_t colourOp = 0, alphaOp = 0, fvf = 0;
    d->GetTextureStageState(0, gpu::TextureStageState::ColorOp, colourOp);
    d->GetTextureStageState(0, gpu::TextureStageState::AlphaOp, alphaOp);
    d->GetFvf(fvf);
    Matrix view, projection, world;
    d->GetTransform(gpu::TransformState::View, view);
    d->GetTransform(gpu::TransformState::Projection, projection);
    d->GetTransform(gpu::TransformState::World, world);

    d->SetTexture(0, nullptr);
    d->SetRenderState(gpu::RenderState::ZEnable, 0);
    d->SetRenderState(gpu::RenderState::Lighting, 0);
    d->SetRenderState(gpu::RenderState::CullMode, static_cast<std::uint32_t>(gpu::CullMode::None));
    d->SetRenderState(gpu::RenderState::AlphaBlendEnable, 0);
    d->SetRenderState(gpu::RenderState::FogEnable, 0);
    d->SetRenderState(gpu::RenderState::AlphaTestEnable, 0);
    d->SetTextureStageState(0, gpu::TextureStageState::ColorOp,
                            static_cast<std::uint32_t>(gpu::TextureOp::SelectArg2));
    d->SetTextureStageState(0, gpu::TextureStageState::AlphaOp,
                            static_cast<std::uint32_t>(gpu::TextureOp::SelectArg2));
    d->SetTransform(gpu::TransformState::View, Matrix{});
    d->SetTransform(gpu::TransformState::Projection,
                    platform::gfx::MatrixOrthoOffCenterLH(0.0f, width_, 0.0f, height_, 0.0f, 1.0f));
    d->SetFvf(gpu::fvf::QuadVertex);

    const float progressWidth = static_cast<float>(loadingProgress_.load()) * 0.01f * width_;
    QuadVertex background[4], progress[4];
    BuildQuad(background, width_, 25.0f, 0xFFFFFFFFu);
    BuildQuad(progress, progressWidth, 20.0f, 0xFF990000u);
    d->SetTransform(gpu::TransformState::World, platform::gfx::MatrixTranslation(width_ * 0.5f, 12.5f, 0.0f));
    d->DrawPrimitiveUp(gpu::PrimitiveType::TriangleStrip, 2, background, sizeof(QuadVertex));
    if (progressWidth > 0.0f) {
      d->SetTransform(gpu::TransformState::World,
                      platform::gfx::MatrixTranslation(progressWidth * 0.5f, 12.5f, 0.0f));
      d->DrawPrimitiveUp(gpu::PrimitiveType::TriangleStrip, 2, progress, sizeof(QuadVertex));
    }

    for (const SavedState& s : saved) d->SetRenderState(s.state, s.value);
    d->SetTextureStageState(0, gpu::TextureStageState::ColorOp, colourOp);
    d->SetTextureStageState(0, gpu::TextureStageState::AlphaOp, alphaOp);
    d->SetFvf(fvf);
    d->SetTransform(gpu::TransformState::View, view);
    d->SetTransform(gpu::TransformState::Projection, projection);
    d->SetTransform(gpu::TransformState::World, world);
  }
  if (d && !loadingCaption_.empty()) {
    if (!loadingFont_) {
      loadingFont_ = std::make_unique<TextRenderer>(this);
      if (!loadingFont_->CreateFont("Verdana", 44.0f, false, false, false)) loadingFont_.reset();
    }
    if (loadingFont_) {
      // Centred on the virtual screen, a little below the middle.
      const TextRect size = loadingFont_->Measure(0, 0, loadingCaption_);
      const float x = 640.0f - static_cast<float>(size.right - size.left) * 0.5f;
      loadingFont_->Draw(x, 480.0f, 0xFFF0F0F0u, loadingCaption_);
    }
  }
  vyrConsole::Draw();
  return 0;
}

HRESULT VYR::InvalidateAll() {
  try {
    if (fader_) fader_->Invalidate();
    if (loadingFont_) loadingFont_->Invalidate();
    vyrTexPool::Invalidate();
    vyrConsole::Invalidate();
    vyrGUI::Invalidate();
    if (currentScene_ && Failed(currentScene_->Invalidate())) {
      LogScene("Failed invalidating scene ", currentScene_.get());
      runState_ = RunState::Failed;
      return E_FAIL;
    }
    Item("Objects Invalidated...");
    return S_OK;
  } catch (const std::exception& e) {
    return CaughtFailure("Exception caught during invalidation.", &e);
  } catch (...) {
    return CaughtFailure("Exception caught while invalidating.", nullptr);
  }
}

HRESULT VYR::RestoreAll() {
  try {
    vyrCamera::RefreshScreenSize();
    if (Failed(SetDefaultRenderStates())) return E_FAIL;
    vyrConsole::Layout();
    if (fader_) fader_->Restore();
    if (loadingFont_) loadingFont_->Restore();
    vyrGUI::Restore();
    if (currentScene_ && Failed(currentScene_->Restore())) {
      LogScene("Failed reinitializing scene ", currentScene_.get());
      runState_ = RunState::Failed;
      return E_FAIL;
    }
    vyrDInput::SetBackBufferSize(static_cast<int>(width_), static_cast<int>(height_));
    KeepCursorOnScreen();
    AcquireAll();
    Item("Objects reinitialized...");
    return S_OK;
  } catch (const std::exception& e) {
    return CaughtFailure("Exception caught during reinitialization.", &e);
  } catch (...) {
    return CaughtFailure("Exception caught while reinitializating.", nullptr);
  }
}
