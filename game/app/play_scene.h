// The play scene: one mission flown. It builds the mission's world while loading, then each frame
// decides won or lost, pays the end-of-mission bonuses, places the camera and the listener, draws
// the ground, runs the world and draws the HUD; it also runs pause and "Really quit?".
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/frame/scene.h"
#include "engine/frame/screen_layout.h"
#include "game/app/landmark_view.h"
#include "game/world/engine_world_host.h"
#include "game/world/pilot.h"
#include "game/world/player_stores.h"

class EngineWorldRenderer;
class GameApp;
class World;
class WorldRenderer;

namespace play {
// Control ids (and indices) of the play scene's buttons, and its label.
inline constexpr int ContinueWonId = 0, YesId = 1, NoId = 2, ContinueLostId = 3;
inline constexpr int QuitLabel = 0;
// The escape key's action, numbered after the player's actions.
inline constexpr int EscapeAction = 10;
// The camera's view of the wreck, from where the helicopter went down.
inline constexpr int WreckCameraMode = 3;
}  // namespace play

enum class HudState { Flying = 0, Won = 1, Lost = 2 };

// Where a HUD item authored near a corner of the virtual screen goes: into the same corner of the
// real screen when the virtual screen keeps its shape beside bars (the item keeps its distance to
// the nearer edges), unchanged when the virtual screen is stretched over the whole screen.
struct HudPoint {
  float x = 0, y = 0;
};
HudPoint HudCorner(const ScreenLayout& layout, float x, float y);

struct Hud {
  HudState state = HudState::Flying;
  int armour = 100;
  bool paused = false;
  int ammoBonus = 0, missileBonus = 0, killBonus = 0, totalCredits = 0;
  std::array<int, MissileKindCount> missileCounts{};
};

// The world host of a flown mission: the player's stores and cheat switches are the game's, the
// screen effects are the play scene's fader and buttons.
class PlayHost final : public EngineWorldHost {
 public:
  explicit PlayHost(GameApp& game);
  // The world's clock: the application's, held still while the game is paused, so that no flight
  // time, lifetime or attack timer runs out during a pause.
  std::uint32_t Now() const override;
  // Once a frame, before the world runs: whether the game is paused this frame.
  void Hold(bool paused);
  void DamageFlash(int alpha) override;
  void StartEndOfFlightFade() override;
  void ShowButton(int id) override;

 private:
  GameApp& game_;
  bool held_ = false;
  std::uint32_t heldAt_ = 0;   // the application's clock when the pause began
  std::uint32_t heldFor_ = 0;  // milliseconds held so far
};

class PlayScene final : public Scene {
 public:
  explicit PlayScene(GameApp* game);
  ~PlayScene() override;

  HRESULT Initialize() override;
  HRESULT Restore() override;
  HRESULT Invalidate() override;
  HRESULT Render() override;
  bool Prepare() override;
  HRESULT Destroy() override;
  void OnAction(int action, int event) override;
  void OnCommand(int id) override;

  // The won/lost decision and the bonuses of a won mission (step one of the frame).
  void DecideOutcome();
  // Moves the landmarks that fell behind the helicopter at z ahead of it, marking each moved one.
  void RecycleLandmarks(float helicopterZ);
  void CountMissiles();

  World* GetWorld() const { return world_.get(); }
  const Hud& GetHud() const { return hud_; }
  const std::vector<Landmark>& Landmarks() const { return landmarks_; }
  int CameraMode() const { return cameraMode_; }
  bool QuitAsked() const { return quitAsked_; }

 private:
  void PlaceLandmark(Landmark& landmark, float z);
  // Sorts the landmarks on show into the opaque ones, nearest first, and the ones fading near the
  // view, farthest first, for the eye and the helicopter there.
  void SortLandmarks(const Vec3& eye, const Vec3& helicopter);
  void PlaceCamera();
  void DrawHud();
  void DrawTargetMarkers();
  void SetQuitDialog(bool shown);
  void DrawPauseNotice();
  void DrawLostNotice();
  void DrawPictureBars();

  GameApp* game_;
  std::unique_ptr<PlayHost> host_;
  std::unique_ptr<World> world_;
  // The world's drawing on the device; none when the application has no device.
  std::unique_ptr<EngineWorldRenderer> engineRenderer_;
  WorldRenderer* renderer_ = nullptr;
  std::vector<Landmark> landmarks_;
  std::vector<std::size_t> drawOrder_;   // opaque landmarks to draw this frame, nearest first
  std::vector<std::size_t> fadedOrder_;  // landmarks fading near the view, farthest first
  std::vector<float> opacity_;           // of each landmark this frame
  int drawnBefore_ = 0;                  // the renderer's count of drawn objects at the end of the last frame
  int cameraMode_ = 0;                   // play::WreckCameraMode once the helicopter is down
  Vec3 wreckAnchor_{};
  int music_ = -1;  // the mission's music in the stream table
  Hud hud_;
  bool quitAsked_ = false;  // "Really quit?" is on show
  bool lossShown_ = false;  // the loss picture has been started
  int font_ = -1;
  bool destroyed_ = false;
  // Flies timed demos: onto the enemies at full speed with the gun held.
  Pilot pilot_{PilotStyle{.steer = true, .fullSpeed = true, .missiles = false}};
  std::chrono::steady_clock::time_point lastFrame_{};
  double lastFrameCpu_ = 0;
};
