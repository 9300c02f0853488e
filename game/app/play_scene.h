// The play scene: one mission flown. It builds the mission's world while loading, then keeps the
// frame's order and the flight's states (flying, won, lost; paused; "Really quit?"): decides won or
// lost and pays the end-of-mission bonuses, places the camera and the listener, draws the landmarks,
// the ground and the sky, runs the world and draws the HUD. The world's host (play_host.h), the HUD
// and its markers (hud.h), the landmarks (landmark_view.h) and the dialog and input (play_input.h)
// are their own; a timed demo is measured by the application around the scene's frame.
#pragma once

#include <memory>
#include <optional>

#include "engine/frame/scene.h"
#include "game/app/hud.h"
#include "game/app/landmark_view.h"
#include "game/app/play_input.h"
#include "game/app/scene_services.h"
#include "game/world/pilot.h"

class EngineWorldRenderer;
class PlayHost;
class VYR;
class World;
class WorldRenderer;

class PlayScene final : public Scene {
 public:
  PlayScene(VYR& engine, FlightServices& game);
  ~PlayScene() override;

  HRESULT Initialize() override;
  HRESULT Restore() override;
  HRESULT Invalidate() override;
  HRESULT Render() override;
  bool Prepare() override;
  HRESULT Destroy() override;
  void OnAction(int action, int event) override;
  void OnCommand(int id) override;
  // The mission's name while it loads.
  std::string LoadingCaption() const override;
  // The armour the HUD last showed, and the world objects drawn so far.
  int Quantity(std::string_view name, int none) const override;

  // The won/lost decision and the bonuses of a won mission (step one of the frame).
  void DecideOutcome();
  // Moves the landmarks that fell behind the helicopter at z ahead of it, marking each moved one.
  void RecycleLandmarks(float helicopterZ);
  void CountMissiles();

  World* GetWorld() const { return world_.get(); }
  const Hud& GetHud() const { return hud_; }
  const std::vector<Landmark>& Landmarks() const { return landmarks_.Landmarks(); }
  int CameraMode() const { return cameraMode_; }
  bool QuitAsked() const { return quitDialog_.Shown(); }

 private:
  void PlaceCamera();
  // The listener at the helicopter, moving with it, facing down the corridor.
  void PlaceListener();
  void DrawScenery();
  void DrawHud();
  void DrawOverlays();
  RandomBetweenFn Random();

  VYR& engine_;
  FlightServices& game_;
  std::unique_ptr<PlayHost> host_;
  std::unique_ptr<World> world_;
  // The world's drawing on the device; none when the application has no device.
  std::unique_ptr<EngineWorldRenderer> engineRenderer_;
  WorldRenderer* renderer_ = nullptr;
  LandmarkField landmarks_;
  int cameraMode_ = 0;  // play::WreckCameraMode once the helicopter is down
  Vec3 wreckAnchor_{};
  int music_ = -1;  // the mission's music in the stream table
  Hud hud_;
  QuitDialog quitDialog_;
  bool lossShown_ = false;  // the loss picture has been started
  int font_ = -1;
  bool destroyed_ = false;
  // Flies timed demos: onto the enemies at full speed with the gun held.
  Pilot pilot_{PilotStyle{.steer = true, .fullSpeed = true, .missiles = false}};
};
