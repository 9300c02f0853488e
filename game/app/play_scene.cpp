// The play scene.
#include "game/app/play_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/frame/vyr.h"
#include "engine/input/pad_codes.h"
#include "game/app/game_screen.h"
#include "game/app/play_host.h"
#include "game/app/world_renderer.h"
#include "game/world/asset_names.h"
#include "game/world/world.h"

namespace {

constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr int MaxAmmunition = 4000;
constexpr int AmmunitionPerMission = 2000;
// The loss picture fades in over this many seconds once the wreck is down.
constexpr float LossFadeSeconds = 2.0f;

}  // namespace

PlayScene::PlayScene(VYR& engine, FlightServices& game)
    : Scene(&engine), engine_(engine), game_(game), quitDialog_(engine) {}

// Destroy may have run already; its destroyed_ flag turns this second call into a no-op.
PlayScene::~PlayScene() {
  Destroy();
}

RandomBetweenFn PlayScene::Random() {
  return [this](float low, float high) { return engine_.RandomBetween(low, high); };
}

std::string PlayScene::LoadingCaption() const {
  return game_.State().CurrentMission().name;
}

int PlayScene::Quantity(std::string_view name, int none) const {
  if (name == scene_quantity::Armour) return hud_.armour;
  if (name == scene_quantity::DrawnObjects) return engineRenderer_ ? engineRenderer_->DrawnObjects() : 0;
  if (name == scene_quantity::Kills) return world_ ? world_->enemies.Kills() : none;
  return none;
}

HRESULT PlayScene::Initialize() {
  VYR& e = engine_;
  GameState& state = game_.State();
  GameScreen& s = game_.Screen();
  auto step = [&e](double percent) {
    e.SetLoadingProgress(percent);
    e.Unlock();
    e.Lock();
  };
  vyrLockGuard lock(e);
  PlayerStores& stores = state.stores;
  game_.SetSceneName("play");
  // A mission flown: the next shop keeps the campaign, whatever the title menu began.
  game_.State().freshGame = false;
  e.SetShadeMode(2);
  state.paused = false;
  cameraMode_ = 0;
  stores.missiles.SortByKind();
  vyrGUI& gui = e;
  gui.SetEnabled(false);

  e.Bind(1, play::EscapeAction, 500);
  // The pad's default layout first, so a pad input the player bound to an action in the options
  // replaces the default binding of that input.
  for (const PadDefault& d : DefaultPadLayout) {
    e.Bind(d.code, d.action, PlayerActions[static_cast<std::size_t>(d.action)].repeatMs);
  }
  for (const PlayerActionInfo& a : PlayerActions) {
    e.Bind(state.settings.bindings[a.action], ActionNumber(a.action), a.repeatMs);
  }
  stores.ammunition = std::min(stores.ammunition + AmmunitionPerMission, MaxAmmunition);
  step(10);

  const Mission& m = state.CurrentMission();
  host_ = std::make_unique<PlayHost>(e, game_);
  if (e.GetDevice()) {
    engineRenderer_ = std::make_unique<EngineWorldRenderer>(e, state.settings.fogMode);
    engineRenderer_->LoadMission(m);
    renderer_ = engineRenderer_.get();
  }
  world_ = std::make_unique<World>(*host_, renderer_, m.altitude);
  step(30);
  world_->enemies.CreateEnemies(m.enemies);
  world_->helicopter.position = Vec3{0, 0, 0};
  step(60);
  step(70);

  music_ = m.music.empty() ? -1 : e.RegisterStream(m.music);
  landmarks_.Place(m.landmarkCount, m, Random());
  font_ = s.CreateFont("Verdana", 32.0f);
  s.FaderTexture(asset::DamagePicture);
  s.FaderClear();
  s.FaderDuration(0.1f);
  step(90);

  auto button = [&](float x, float y, float w, float h, int id, const char* normal, const char* hover) {
    gui.AddButton(x, y, w, h, id, e.LoadTexture(normal), e.LoadTexture(hover));
  };
  gui.Clear();
  button(900, 100, 300, 75, play::ContinueWonId, asset::ContinueButton, asset::ContinueButtonHover);
  gui.AddLabel(500, 500, White, "Really quit?");
  button(390, 400, 200, 50, play::YesId, asset::YesButton, asset::YesButtonHover);
  button(610, 400, 200, 50, play::NoId, asset::NoButton, asset::NoButtonHover);
  button(900, 100, 300, 75, play::ContinueLostId, asset::ContinueButton, asset::ContinueButtonHover);
  gui.HideAll();
  s.SetConsoleOverlay(false);

  e.SetListenerFactors(1.0f, 0.00001f, 0.00001f);

  e.SetLoadingProgress(100);
  game_.ApplyFog();
  e.SetLighting(true, 0xFFFFFFFFu);
  CountMissiles();
  if (game_.Autopilot()) state.cheats.godMode = true;
  return S_OK;
}

void PlayScene::RecycleLandmarks(float z) {
  landmarks_.Recycle(game_.State().CurrentMission(), z, Random());
}

HRESULT PlayScene::Restore() {
  game_.Screen().Restore();
  engine_.SetLighting(true, 0xFFFFFFFFu);
  game_.ApplyFog();
  return S_OK;
}

HRESULT PlayScene::Invalidate() {
  game_.Screen().Invalidate();
  return S_OK;
}

void PlayScene::CountMissiles() {
  hud_.missileCounts = game_.State().stores.missiles.CountByKind();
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
      GameScreen& s = game_.Screen();
      s.FaderTexture(asset::DamagePicture);
      s.FaderClear();
      s.FaderDuration(LossFadeSeconds);
      s.FaderFadeToColour();
    }
  } else if (world_->enemies.Count() == 0) {
    hud_.state = HudState::Won;
    if (h.EndFlight()) {
      PlayerStores& stores = game_.State().stores;
      hud_.ammoBonus = stores.ammunition * 10;
      hud_.missileBonus = static_cast<int>(stores.missiles.Count()) * 100;
      hud_.killBonus = static_cast<int>(std::trunc(world_->enemies.KillRatio() * 10000.0f));
      stores.credits += hud_.ammoBonus + hud_.missileBonus + hud_.killBonus;
      hud_.totalCredits = stores.credits;
      game_.Screen().FaderTexture(asset::WonPicture);
    }
  }
}

void PlayScene::PlaceCamera() {
  const Helicopter& h = world_->helicopter;
  const Vec3& p = h.position;
  const bool wreck = cameraMode_ == play::WreckCameraMode;
  engine_.SetVelocity(0, 0, wreck ? 0.0f : h.velocity.z);
  const CameraView view = FlightCamera(p, wreck, wreckAnchor_);
  engine_.SetView(view.eye, view.target, Vec3{0, 1, 0});
}

void PlayScene::PlaceListener() {
  const Helicopter& h = world_->helicopter;
  engine_.PlaceListener(h.position, h.velocity, Vec3{0, 0, -1}, Vec3{0, 1, 0});
}

// The sky, the ground, a landmark, every world object and the HUD drawn once in their flight states
// while the loading screen still shows, with nothing simulated: the first frames of flight and the
// first shot, missile and explosion then find everything built.
bool PlayScene::Prepare() {
  if (!engineRenderer_ || !world_) return false;
  PlaceCamera();
  const Vec3 at = world_->helicopter.position;
  engineRenderer_->DrawGround(at.z, static_cast<float>(game_.State().CurrentMission().altitude));
  engineRenderer_->SetWorldLighting();
  if (!landmarks_.Landmarks().empty()) {
    // Opaque, then fading as near the view.
    const Landmark& l = landmarks_.Landmarks().front();
    engineRenderer_->DrawLandmark(LandmarkOrigin(l), l.scale, l.rotation);
    engineRenderer_->DrawLandmark(LandmarkOrigin(l), l.scale, l.rotation, 0.5f);
  }
  engineRenderer_->DrawSky(engine_.GetPosition());
  engineRenderer_->Prewarm(at);
  game_.Screen().Begin2D();
  DrawHud();
  return true;
}

// Opaque scenery from near to far, so that what lies behind is hidden by the depth test before it is
// shaded: the landmarks nearest first, then the ground, then the sky in what they leave uncovered.
// The landmarks fading near the view follow, farthest first, blended over what lies behind them and
// hiding nothing of the world's objects, which come last. The landmarks are lit by the world's light,
// as everything in the world is.
void PlayScene::DrawScenery() {
  if (!engineRenderer_) return;
  const Vec3& helicopter = world_->helicopter.position;
  landmarks_.Sort(engineRenderer_->LandmarkBox(), engine_.GetPosition(), helicopter);
  engineRenderer_->SetWorldLighting();
  landmarks_.DrawOpaque(*engineRenderer_);
  engineRenderer_->DrawGround(helicopter.z, static_cast<float>(game_.State().CurrentMission().altitude));
  engineRenderer_->DrawSky(engine_.GetPosition());
  if (landmarks_.AnyFading()) engineRenderer_->SetWorldLighting();
  landmarks_.DrawFading(*engineRenderer_);
}

HRESULT PlayScene::Render() {
  game_.OnSceneFrame();
  if (!world_) return S_OK;
  GameState& state = game_.State();
  Helicopter& h = world_->helicopter;
  if (game_.Autopilot()) pilot_.Fly(*world_);

  DecideOutcome();
  // Only a running flight pauses: once it has ended (won, or the wreck down) the end screen stays as
  // it is through any pause key or suspension.
  if (h.ended && state.paused) state.paused = false;
  host_->Hold(state.paused);
  // A hit shakes the pad a little.
  if (h.armour < hud_.armour) engine_.Rumble(0.35f, 120);
  hud_.armour = std::max(0, h.armour);
  hud_.paused = state.paused;
  PlaceListener();

  if (h.armour < 1 && wreckAnchor_.x == 0 && wreckAnchor_.y == 0 && wreckAnchor_.z == 0) {
    cameraMode_ = play::WreckCameraMode;
    wreckAnchor_ = Vec3{h.position.x, h.position.y + 10.0f, h.position.z + 50.0f};
  }
  // The mission's music starts with the first frame and loops for as long as the mission is flown.
  if (music_ >= 0 && !engine_.IsStreamPlaying(music_) && Failed(engine_.PlayStream(music_))) music_ = -1;
  PlaceCamera();
  RecycleLandmarks(h.position.z);
  DrawScenery();
  world_->Frame(state.paused, cameraMode_);

  engine_.SetFlightScene(true);
  DrawOverlays();
  return S_OK;
}

void PlayScene::DrawHud() {
  const PlayerStores& stores = game_.State().stores;
  HudView view;
  view.layout = engine_.GetScreenLayout();
  view.font = font_;
  view.godMode = game_.State().cheats.godMode;
  view.ammunition = stores.ammunition;
  view.credits = stores.credits;
  view.selectedMissile = stores.missiles.Selected();
  ::DrawHud(game_.Screen(), hud_, view);
}

// The 2D pass over the world: the pictures' bars, the loss notice, the HUD, the target markers while
// flying, the pause notice, the GUI and the console.
void PlayScene::DrawOverlays() {
  GameScreen& s = game_.Screen();
  const GameState& state = game_.State();
  const Helicopter& h = world_->helicopter;
  const ScreenLayout& layout = engine_.GetScreenLayout();
  s.Begin2D();
  s.FaderUpdate();
  if ((hud_.state == HudState::Won || lossShown_) && s.faderAlpha > 0)
    DrawPictureBars(s, layout, s.faderAlpha);
  if (hud_.state == HudState::Lost && h.ended) DrawLostNotice(s, font_, state.stores.credits);
  DrawHud();
  if (!state.paused && h.armour > 0) {
    const MarkerView view{layout, engine_.GetWidth(), engine_.GetHeight(),
                          [this](const Vec3& p) { return engine_.Project(p); }};
    DrawTargetMarkers(s, view, world_->enemies.Enemies(), h.position.z);
  }
  // The dialog's buttons answer a pause with the dialog up.
  if (hud_.paused && !quitDialog_.Shown())
    DrawPauseNotice(s, font_, vyrDInput::GetInputName(state.settings.bindings[PlayerAction::Pause]).name);
  static_cast<vyrGUI&>(engine_).Draw();
  s.DrawConsole();
}

void PlayScene::OnAction(int action, int event) {
  if (!world_) return;
  if (DispatchFlightAction(action, event, world_->helicopter, game_.State(), hud_.state,
                           world_->enemies.Count() > 0, quitDialog_))
    CountMissiles();
}

void PlayScene::OnCommand(int id) {
  GameState& state = game_.State();
  switch (id) {
    case play::ContinueWonId:
      ++state.stores.mission;
      game_.StartScene(state.stores.mission == state.MissionCount() ? SceneKind::Victory : SceneKind::Shop);
      break;
    case play::YesId:
      game_.StartScene(SceneKind::Menu);
      break;
    case play::NoId:
      state.paused = false;
      if (world_) quitDialog_.Show(false, world_->helicopter.ended);
      break;
    case play::ContinueLostId:
      state.stores.credits /= 2;
      game_.StartScene(SceneKind::Shop);
      break;
    default:
      break;
  }
}

HRESULT PlayScene::Destroy() {
  if (destroyed_) return S_OK;
  destroyed_ = true;
  if (font_ >= 0) game_.Screen().ReleaseFont(font_);
  font_ = -1;
  landmarks_.Clear();
  world_.reset();
  renderer_ = nullptr;
  engineRenderer_.reset();
  host_.reset();
  return S_OK;
}
