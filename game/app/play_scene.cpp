// The play scene.
#include "game/app/play_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/input/input.h"
#include "engine/input/pad_codes.h"
#include "game/app/game_app.h"
#include "game/app/game_screen.h"
#include "game/app/hud.h"
#include "game/app/menu_scene.h"
#include "game/app/shop_scene.h"
#include "game/app/victory_scene.h"
#include "game/app/world_renderer.h"
#include "game/world/asset_names.h"
#include "game/world/pilot.h"
#include "game/world/world.h"
#include "platform/audio/device.h"
#include "platform/gpu/device.h"
#include "platform/system/resource_usage.h"

namespace {

constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr int MaxAmmunition = 4000;
constexpr int AmmunitionPerMission = 2000;
constexpr float MarkerSize = 50.0f;
// The loss picture fades in over this many seconds once the wreck is down.
constexpr float LossFadeSeconds = 2.0f;

}  // namespace

HudPoint HudCorner(const ScreenLayout& layout, float x, float y) {
  const float mx = layout.MarginX(), my = layout.MarginY();
  return HudPoint{x < ScreenLayout::VirtualWidth * 0.5f ? x - mx : x + mx,
                  y < ScreenLayout::VirtualHeight * 0.5f ? y - my : y + my};
}

// ---- PlayHost ----

PlayHost::PlayHost(GameApp& game) : EngineWorldHost(game, game.Stores(), game.Cheats()), game_(game) {
  SetDifficulty(game.Settings().difficulty);
}
std::uint32_t PlayHost::Now() const {
  return (held_ ? heldAt_ : EngineWorldHost::Now()) - heldFor_;
}
void PlayHost::Hold(bool paused) {
  if (paused == held_) return;
  const std::uint32_t now = EngineWorldHost::Now();
  if (paused) {
    heldAt_ = now;
  } else {
    heldFor_ += now - heldAt_;
  }
  held_ = paused;
}
void PlayHost::DamageFlash(int alpha) {
  game_.Screen().FaderAlpha(static_cast<float>(alpha));
  game_.Screen().FaderFadeFromColour();
}
void PlayHost::StartEndOfFlightFade() {
  GameScreen& s = game_.Screen();
  s.FaderClear();
  s.FaderDuration(5.0f);
  s.FaderFadeToColour();
}
void PlayHost::ShowButton(int id) {
  vyrGUI& gui = game_;
  gui.SetEnabled(true);
  // The play scene's buttons sit at the index of their id.
  ::ShowButton(gui, id, true);
}

// ---- PlayScene ----

PlayScene::PlayScene(GameApp* game) : Scene(game), game_(game) {}

PlayScene::~PlayScene() {
  Destroy();
}

HRESULT PlayScene::Initialize() {
  GameApp& g = *game_;
  GameScreen& s = g.Screen();
  auto step = [&g](double percent) {
    g.SetLoadingProgress(percent);
    g.Unlock();
    g.Lock();
  };
  vyrLockGuard lock(g);
  PlayerStores& stores = g.Stores();
  g.SetSceneName("play");
  // A mission flown: the next shop keeps the campaign, whatever the title menu began.
  g.SetFreshGame(false);
  g.SetShadeMode(2);
  g.SetPaused(false);
  cameraMode_ = 0;
  stores.missiles.SortByKind();
  vyrGUI& gui = g;
  gui.SetEnabled(false);

  g.Bind(1, play::EscapeAction, 500);
  // The pad's default layout first, so a pad input the player bound to an action in the options
  // replaces the default binding of that input.
  for (const PadDefault& d : DefaultPadLayout) {
    g.Bind(d.code, d.action, PlayerActions[static_cast<std::size_t>(d.action)].repeatMs);
  }
  for (const PlayerActionInfo& a : PlayerActions) {
    g.Bind(g.Settings().bindings[a.action], ActionNumber(a.action), a.repeatMs);
  }
  stores.ammunition = std::min(stores.ammunition + AmmunitionPerMission, MaxAmmunition);
  step(10);

  const Mission& m = g.CurrentMission();
  host_ = std::make_unique<PlayHost>(g);
  if (g.GetDevice()) {
    engineRenderer_ = std::make_unique<EngineWorldRenderer>(g);
    engineRenderer_->LoadMission(m);
    renderer_ = engineRenderer_.get();
  }
  world_ = std::make_unique<World>(*host_, renderer_, m.altitude);
  step(30);
  world_->enemies.CreateEnemies(m.enemies);
  world_->helicopter.position = Vec3{0, 0, 0};
  step(60);
  step(70);

  music_ = m.music.empty() ? -1 : g.RegisterStream(m.music);
  landmarks_.assign(static_cast<std::size_t>(std::max(0, m.landmarkCount)), Landmark{});
  for (Landmark& l : landmarks_) PlaceLandmark(l, g.RandomBetween(-1000.0f, 0.0f));
  font_ = s.CreateFont("Verdana", 32.0f);
  s.FaderTexture(asset::DamagePicture);
  s.FaderClear();
  s.FaderDuration(0.1f);
  step(90);

  auto button = [&](float x, float y, float w, float h, int id, const char* normal, const char* hover) {
    gui.AddButton(x, y, w, h, id, g.LoadTexture(normal), g.LoadTexture(hover));
  };
  gui.Clear();
  button(900, 100, 300, 75, play::ContinueWonId, asset::ContinueButton, asset::ContinueButtonHover);
  gui.AddLabel(500, 500, White, "Really quit?");
  button(390, 400, 200, 50, play::YesId, asset::YesButton, asset::YesButtonHover);
  button(610, 400, 200, 50, play::NoId, asset::NoButton, asset::NoButtonHover);
  button(900, 100, 300, 75, play::ContinueLostId, asset::ContinueButton, asset::ContinueButtonHover);
  gui.HideAll();
  s.SetConsoleOverlay(false);

  if (platform::audio::Listener* listener = g.GetListener()) {
    using platform::audio::Apply;
    listener->SetDistanceFactor(1.0f, Apply::Immediate);
    listener->SetDopplerFactor(0.00001f, Apply::Immediate);
    listener->SetRolloffFactor(0.00001f, Apply::Immediate);
  }

  g.SetLoadingProgress(100);
  g.ApplyFog();
  g.SetLighting(true, 0xFFFFFFFFu);
  CountMissiles();
  if (g.Options().timedemo) g.Cheats().godMode = true;
  return S_OK;
}

void PlayScene::SortLandmarks(const Vec3& eye, const Vec3& helicopter) {
  drawOrder_.clear();
  fadedOrder_.clear();
  opacity_.assign(landmarks_.size(), 0.0f);
  const ModelBox box = engineRenderer_ ? engineRenderer_->LandmarkBox() : ModelBox{};
  for (std::size_t i = 0; i < landmarks_.size(); ++i) {
    // A landmark moved ahead this frame shows from the next one on.
    if (landmarks_[i].moved) continue;
    opacity_[i] = box.empty ? 1.0f : LandmarkOpacity(box, landmarks_[i], eye, helicopter);
    if (opacity_[i] >= 1.0f) {
      drawOrder_.push_back(i);
    } else if (opacity_[i] > 0.0f) {
      fadedOrder_.push_back(i);
    }
  }
  // The camera looks along -z.
  std::sort(drawOrder_.begin(), drawOrder_.end(),
            [this](std::size_t a, std::size_t b) { return landmarks_[a].z > landmarks_[b].z; });
  std::sort(fadedOrder_.begin(), fadedOrder_.end(),
            [this](std::size_t a, std::size_t b) { return landmarks_[a].z < landmarks_[b].z; });
}

void PlayScene::PlaceLandmark(Landmark& l, float z) {
  ::PlaceLandmark(l, game_->CurrentMission(), z,
                  [this](float low, float high) { return game_->RandomBetween(low, high); });
}

void PlayScene::RecycleLandmarks(float z) {
  ::RecycleLandmarks(landmarks_, game_->CurrentMission(), z,
                     [this](float low, float high) { return game_->RandomBetween(low, high); });
}

HRESULT PlayScene::Restore() {
  game_->Screen().Restore();
  game_->SetLighting(true, 0xFFFFFFFFu);
  game_->ApplyFog();
  return S_OK;
}

HRESULT PlayScene::Invalidate() {
  game_->Screen().Invalidate();
  return S_OK;
}

void PlayScene::CountMissiles() {
  hud_.missileCounts = game_->Stores().missiles.CountByKind();
}

void PlayScene::DecideOutcome() {
  Helicopter& h = world_->helicopter;
  // A won mission stays won, whatever happens to the helicopter afterwards.
  if (hud_.state == HudState::Won) return;
  if (h.armour < 1) {
    hud_.state = HudState::Lost;
    // The wreck is down: the loss picture comes up under "Game Over!" and the continue button.
    if (h.ended && !lossShown_) {
      lossShown_ = true;
      GameScreen& s = game_->Screen();
      s.FaderTexture(asset::DamagePicture);
      s.FaderClear();
      s.FaderDuration(LossFadeSeconds);
      s.FaderFadeToColour();
    }
  } else if (world_->enemies.Count() == 0) {
    hud_.state = HudState::Won;
    if (h.EndFlight()) {
      PlayerStores& stores = game_->Stores();
      hud_.ammoBonus = stores.ammunition * 10;
      hud_.missileBonus = static_cast<int>(stores.missiles.Count()) * 100;
      hud_.killBonus = static_cast<int>(std::trunc(world_->enemies.KillRatio() * 10000.0f));
      stores.credits += hud_.ammoBonus + hud_.missileBonus + hud_.killBonus;
      hud_.totalCredits = stores.credits;
      game_->Screen().FaderTexture(asset::WonPicture);
    }
  }
}

void PlayScene::PlaceCamera() {
  const Helicopter& h = world_->helicopter;
  const Vec3& p = h.position;
  const bool wreck = cameraMode_ == play::WreckCameraMode;
  game_->SetVelocity(0, 0, wreck ? 0.0f : h.velocity.z);
  const CameraView view = FlightCamera(p, wreck, wreckAnchor_);
  game_->SetView(view.eye, view.target, Vec3{0, 1, 0});
}

// The sky, the ground, a landmark, every world object and the HUD drawn once in their flight states
// while the loading screen still shows, with nothing simulated: the first frames of flight and the
// first shot, missile and explosion then find everything built.
bool PlayScene::Prepare() {
  if (!engineRenderer_ || !world_) return false;
  GameApp& g = *game_;
  PlaceCamera();
  const Vec3 at = world_->helicopter.position;
  engineRenderer_->DrawGround(at.z, static_cast<float>(g.CurrentMission().altitude));
  engineRenderer_->SetWorldLighting();
  if (!landmarks_.empty()) {
    // Opaque, then fading as near the view.
    const Landmark& l = landmarks_.front();
    engineRenderer_->DrawLandmark(LandmarkOrigin(l), l.scale, l.rotation);
    engineRenderer_->DrawLandmark(LandmarkOrigin(l), l.scale, l.rotation, 0.5f);
  }
  engineRenderer_->DrawSky(g.GetPosition());
  engineRenderer_->Prewarm(at);
  g.Screen().Begin2D();
  DrawHud();
  return true;
}

HRESULT PlayScene::Render() {
  // Timed demos measure every frame; a plain game reads no clocks for it.
  const bool measured = game_->Options().timedemo;
  const auto frameStart =
      measured ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  const double frameCpuStart = measured ? platform::ThreadCpuMilliseconds() : 0.0;
  GameApp& g = *game_;
  if (measured && g.Timedemo().sceneMs.empty() && g.GetDevice())
    g.Timedemo().programsAtStart = g.GetDevice()->GetProgramCount();
  g.OnSceneFrame();
  if (!world_) return S_OK;
  Helicopter& h = world_->helicopter;
  if (measured) pilot_.Fly(*world_);

  DecideOutcome();
  // Only a running flight pauses: once it has ended (won, or the wreck down) the end screen stays as
  // it is through any pause key or suspension.
  if (h.ended && g.Paused()) g.SetPaused(false);
  host_->Hold(g.Paused());
  // A hit shakes the pad a little.
  if (h.armour < hud_.armour) g.Rumble(0.35f, 120);
  hud_.armour = std::max(0, h.armour);
  hud_.paused = g.Paused();

  if (platform::audio::Listener* listener = g.GetListener()) {
    using platform::audio::Apply;
    listener->SetPosition(h.position, Apply::Deferred);
    listener->SetVelocity(h.velocity, Apply::Deferred);
    listener->SetOrientation(Vec3{0, 0, -1}, Vec3{0, 1, 0}, Apply::Deferred);
    listener->CommitDeferredSettings();
  }

  if (h.armour < 1 && wreckAnchor_.x == 0 && wreckAnchor_.y == 0 && wreckAnchor_.z == 0) {
    cameraMode_ = play::WreckCameraMode;
    wreckAnchor_ = Vec3{h.position.x, h.position.y + 10.0f, h.position.z + 50.0f};
  }
  // The mission's music starts with the first frame and loops for as long as the mission is flown.
  if (music_ >= 0 && !g.IsStreamPlaying(music_) && Failed(g.PlayStream(music_))) music_ = -1;
  PlaceCamera();
  RecycleLandmarks(h.position.z);
  if (engineRenderer_) {
    // Opaque scenery from near to far, so that what lies behind is hidden by the depth test before it is
    // shaded: the landmarks nearest first, then the ground, then the sky in what they leave uncovered.
    // The landmarks fading near the view follow, farthest first, blended over what lies behind them
    // and hiding nothing of the world's objects, which come last. The landmarks are lit by the world's
    // light, as everything in the world is.
    SortLandmarks(g.GetPosition(), h.position);
    engineRenderer_->SetWorldLighting();
    for (const std::size_t i : drawOrder_) {
      const Landmark& l = landmarks_[i];
      engineRenderer_->DrawLandmark(LandmarkOrigin(l), l.scale, l.rotation);
    }
    engineRenderer_->DrawGround(h.position.z, static_cast<float>(g.CurrentMission().altitude));
    engineRenderer_->DrawSky(g.GetPosition());
    if (!fadedOrder_.empty()) engineRenderer_->SetWorldLighting();
    for (const std::size_t i : fadedOrder_) {
      const Landmark& l = landmarks_[i];
      engineRenderer_->DrawLandmark(LandmarkOrigin(l), l.scale, l.rotation, opacity_[i]);
    }
  }
  world_->Frame(g.Paused(), cameraMode_);

  GameScreen& s = g.Screen();
  g.SetFlightScene(true);
  s.Begin2D();
  s.FaderUpdate();
  DrawPictureBars();
  DrawLostNotice();
  DrawHud();
  if (!g.Paused() && h.armour > 0) DrawTargetMarkers();
  DrawPauseNotice();
  static_cast<vyrGUI&>(g).Draw();
  s.DrawConsole();

  if (measured) {
    const auto now = std::chrono::steady_clock::now();
    auto& t = g.Timedemo();
    if (t.mission.empty()) t.mission = std::to_string(g.Stores().mission) + " " + g.CurrentMission().name;
    t.sceneMs.push_back(std::chrono::duration<double, std::milli>(now - frameStart).count());
    const int drawn = engineRenderer_ ? engineRenderer_->DrawnObjects() : 0;
    t.drawn.push_back(drawn - drawnBefore_);
    drawnBefore_ = drawn;
    if (lastFrame_ != std::chrono::steady_clock::time_point{}) {
      t.frameMs.push_back(std::chrono::duration<double, std::milli>(frameStart - lastFrame_).count());
      t.cpuMs.push_back(frameCpuStart - lastFrameCpu_);
    }
    lastFrame_ = frameStart;
    lastFrameCpu_ = frameCpuStart;
    if (g.GetDevice()) t.programsBuiltInFlight = g.GetDevice()->GetProgramCount() - t.programsAtStart;
    if (static_cast<int>(t.sceneMs.size()) >= g.Options().timedemoFrames) g.RequestQuit();
  }
  return S_OK;
}

void PlayScene::DrawHud() {
  GameApp& g = *game_;
  const PlayerStores& stores = g.Stores();
  HudView view;
  view.layout = g.GetScreenLayout();
  view.font = font_;
  view.godMode = g.Cheats().godMode;
  view.ammunition = stores.ammunition;
  view.credits = stores.credits;
  view.selectedMissile = stores.missiles.Selected();
  ::DrawHud(g.Screen(), hud_, view);
}

// A marker over every enemy ahead that is in range, and another over one a homing missile has
// locked on: at the enemy's projected point, 50 pixels square at the 1280-wide layout.
void PlayScene::DrawTargetMarkers() {
  GameApp& g = *game_;
  if (g.GetWidth() <= 0 || g.GetHeight() <= 0) return;
  GameScreen& s = g.Screen();
  const ScreenLayout& layout = g.GetScreenLayout();
  // Both sides scale with the horizontal factor, so the marker stays square.
  const float width = MarkerSize, height = MarkerSize * layout.scaleX / layout.scaleY;
  const float helicopterZ = world_->helicopter.position.z;
  for (const auto& e : world_->enemies.Enemies()) {
    if (e->hitPoints <= 0 || e->position.z >= helicopterZ || (!e->inRange && !e->locked)) continue;
    const Vec3 at = g.Project(e->position);
    // Projected points are pixels from the top-left corner of the whole back buffer.
    const float x = layout.ToVirtualX(at.x), y = layout.ToVirtualY(g.GetHeight() - at.y);
    if (e->inRange) s.DrawQuad(asset::InRangeMarker, x, y, width, height, White);
    if (e->locked) s.DrawQuad(asset::LockedMarker, x, y, width, height, White);
  }
}

// Under the HUD's "Paused!" over the frozen scene: the key that resumes.
void PlayScene::DrawPauseNotice() {
  if (!hud_.paused) return;
  GameApp& g = *game_;
  GameScreen& s = g.Screen();
  if (quitAsked_) return;  // the dialog's buttons answer
  const std::string key = vyrDInput::GetInputName(g.Settings().bindings[PlayerAction::Pause]).name;
  DrawHudText(s, font_, 400, 670, White,
              key.empty() ? "Press the pause key to resume" : "Press " + key + " to resume");
}

// Once the wreck is down: what continuing does, before the player presses it, on a dark backing
// that "Game Over!" shares.
void PlayScene::DrawLostNotice() {
  if (hud_.state != HudState::Lost || !world_->helicopter.ended) return;
  GameScreen& s = game_->Screen();
  s.DrawQuad(nullptr, 680, 660, 880, 300, 0xB0000000u);
  const int credits = game_->Stores().credits;
  char buffer[160];
  DrawHudText(s, font_, 300, 620, White, "Continue flies this mission again");
  std::snprintf(buffer, sizeof buffer, "and costs half your credits: $%s.",
                WithThousands(credits - credits / 2).c_str());
  DrawHudText(s, font_, 300, 570, White, buffer);
}

// The end-of-mission pictures keep the virtual screen's shape: beside them, bars fade in with the
// picture over the wider world, as every other picture has them.
void PlayScene::DrawPictureBars() {
  GameScreen& s = game_->Screen();
  const bool pictureUp = hud_.state == HudState::Won || lossShown_;
  if (!pictureUp || s.faderAlpha <= 0) return;
  const ScreenLayout& layout = game_->GetScreenLayout();
  const float mx = layout.MarginX(), my = layout.MarginY();
  if (mx <= 0 && my <= 0) return;
  const auto alpha = static_cast<std::uint32_t>(std::min(255.0f, s.faderAlpha));
  const std::uint32_t colour = alpha << 24;
  constexpr float W = ScreenLayout::VirtualWidth, H = ScreenLayout::VirtualHeight;
  // One unit to spare on every outer side.
  if (mx > 0) {
    s.DrawQuad(nullptr, -mx * 0.5f, H * 0.5f, mx + 2, H + 2 * my + 2, colour);
    s.DrawQuad(nullptr, W + mx * 0.5f, H * 0.5f, mx + 2, H + 2 * my + 2, colour);
  }
  if (my > 0) {
    s.DrawQuad(nullptr, W * 0.5f, -my * 0.5f, W + 2 * mx + 2, my + 2, colour);
    s.DrawQuad(nullptr, W * 0.5f, H + my * 0.5f, W + 2 * mx + 2, my + 2, colour);
  }
}

void PlayScene::SetQuitDialog(bool shown) {
  vyrGUI& gui = *game_;
  quitAsked_ = shown;
  // The continue buttons of an ended mission keep working under and after the dialog.
  gui.SetEnabled(shown || world_->helicopter.ended);
  ShowLabel(gui, play::QuitLabel, shown);
  ShowButton(gui, play::YesId, shown);
  ShowButton(gui, play::NoId, shown);
}

void PlayScene::OnAction(int action, int event) {
  if (!world_) return;
  GameApp& g = *game_;
  Helicopter& h = world_->helicopter;
  const bool pressed = event == INPUT_PRESSED;
  const bool paused = g.Paused();
  if (action == play::EscapeAction) {
    if (!pressed) return;
    if (world_->enemies.Count() > 0) {
      // The dialog pauses a running flight; over an ended one there is nothing to pause.
      SetQuitDialog(!quitAsked_);
      g.SetPaused(quitAsked_ && !h.ended);
    } else {
      g.SetPaused(false);
      if (quitAsked_) SetQuitDialog(false);
    }
    return;
  }
  if (action < 0 || action >= PlayerActionCount) return;
  switch (static_cast<PlayerAction>(action)) {
    case PlayerAction::SpeedUp:
      if (!paused) h.SpeedUp();
      break;
    case PlayerAction::StrafeLeft:
      if (!paused) h.StrafeLeft();
      break;
    case PlayerAction::SlowDown:
      if (!paused) h.SlowDown();
      break;
    case PlayerAction::StrafeRight:
      if (!paused) h.StrafeRight();
      break;
    case PlayerAction::ChangeView:
      // Flight offers no other view; the action keeps its binding and does nothing.
      break;
    case PlayerAction::SelfDestruct:
      // Not once the mission is won: a won mission stays won.
      if (pressed && hud_.state != HudState::Won) h.armour -= 5;
      break;
    case PlayerAction::Pause:
      if (pressed && !h.ended) g.SetPaused(!paused);
      break;
    case PlayerAction::SelectMissile:
      if (pressed && !paused) g.Stores().missiles.SelectNextKind();
      break;
    case PlayerAction::FireGun:
      if (!paused) h.Fire(false);
      break;
    case PlayerAction::FireMissile:
      if (pressed && !paused) {
        h.Fire(true);
        CountMissiles();
      }
      break;
  }
}

void PlayScene::OnCommand(int id) {
  GameApp& g = *game_;
  PlayerStores& stores = g.Stores();
  switch (id) {
    case play::ContinueWonId:
      ++stores.mission;
      if (stores.mission == g.MissionCount()) {
        g.SetNextScene(std::make_unique<VictoryScene>(game_));
      } else {
        g.SetNextScene(std::make_unique<ShopScene>(game_));
      }
      break;
    case play::YesId:
      g.SetNextScene(std::make_unique<MenuScene>(game_));
      break;
    case play::NoId:
      g.SetPaused(false);
      if (world_) SetQuitDialog(false);
      break;
    case play::ContinueLostId:
      stores.credits /= 2;
      g.SetNextScene(std::make_unique<ShopScene>(game_));
      break;
    default:
      break;
  }
}

HRESULT PlayScene::Destroy() {
  if (destroyed_) return S_OK;
  destroyed_ = true;
  if (font_ >= 0) game_->Screen().ReleaseFont(font_);
  font_ = -1;
  landmarks_.clear();
  world_.reset();
  renderer_ = nullptr;
  engineRenderer_.reset();
  host_.reset();
  return S_OK;
}
