// The world host of a flown mission: the engine's clock held still through a pause, the player's
// stores and cheat switches from the game's state, and the screen effects (damage flash, end-of-flight
// fade, the continue buttons) on the game's screen and the engine's GUI. The victory scene's firework
// runs on one too.
#pragma once

#include <cstdint>

#include "game/app/scene_services.h"
#include "game/world/engine_world_host.h"

class PlayHost final : public EngineWorldHost {
 public:
  PlayHost(VYR& engine, SceneServices& game);
  // The world's clock: the application's, held still while the game is paused, so that no flight
  // time, lifetime or attack timer runs out during a pause.
  std::uint32_t Now() const override;
  // Once a frame, before the world runs: whether the game is paused this frame.
  void Hold(bool paused);
  void DamageFlash(int alpha) override;
  void StartEndOfFlightFade() override;
  void ShowButton(int id) override;

 private:
  SceneServices& game_;
  bool held_ = false;
  std::uint32_t heldAt_ = 0;   // the application's clock when the pause began
  std::uint32_t heldFor_ = 0;  // milliseconds held so far
};
