// What the application gives its scenes besides the engine: the state that outlives a scene, the
// game's screen, the frame hook of scripted runs and the switch to another scene. The shop and the
// play scene each add the few services only they use. Scenes are built by the scene table
// (scene_table.h) from a kind, so no scene names another scene's class.
#pragma once

#include <string_view>

#include "game/app/game_state.h"

class GameScreen;

enum class SceneKind { Menu, Shop, Play, Victory };

// The numbers a scene of the game keeps about itself (Scene::Quantity).
namespace scene_quantity {
inline constexpr std::string_view Armour = "armour";       // the armour the play scene last showed
inline constexpr std::string_view DrawnObjects = "drawn";  // world objects drawn since the scene began
}  // namespace scene_quantity

class SceneServices {
 public:
  virtual GameState& State() = 0;
  virtual const GameState& State() const = 0;
  virtual GameScreen& Screen() = 0;
  // Called by every scene at the start of its frame: plays the input script's events due now.
  virtual void OnSceneFrame() = 0;
  // Names the running scene in the state line.
  virtual void SetSceneName(const char* name) = 0;
  // The scene of that kind comes next, from the next frame on.
  virtual void StartScene(SceneKind kind) = 0;

 protected:
  ~SceneServices() = default;
};

// The shop's sounds of a purchase and of a purchase the credits do not cover.
class ShopServices : public virtual SceneServices {
 public:
  virtual void PlayBuySound() = 0;
  virtual void PlayOutSound() = 0;

 protected:
  ~ShopServices() = default;
};

// A flown mission's: the device fog of the mission in the player's fog mode, and whether the flight
// is a timed demo (flown on autopilot, unharmed).
class FlightServices : public virtual SceneServices {
 public:
  virtual void ApplyFog() = 0;
  virtual bool Autopilot() const = 0;

 protected:
  ~FlightServices() = default;
};
