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
inline constexpr std::string_view Kills = "kills";         // enemies the play scene's flight shot down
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

// The kept campaign: the title menu offers and takes it up, the shop keeps it, the victory scene
// forgets it.
class CampaignServices : public virtual SceneServices {
 public:
  // Looks for the episode's kept campaign again: whether there is one to continue (a damaged one is
  // told in the log and ignored).
  virtual bool FindKeptCampaign() = 0;
  // Takes the campaign found up, with its stores and difficulty, into its shop; false when none.
  virtual bool ContinueKeptCampaign() = 0;
  // Keeps the campaign as it stands (not for a new game that has flown no mission yet): true when the
  // record now holds it.
  virtual bool KeepCampaign() = 0;
  // The campaign is won: its record goes.
  virtual void ForgetCampaign() = 0;

 protected:
  ~CampaignServices() = default;
};

// The shop's sounds of a purchase and of a purchase the credits do not cover; the shop keeps the
// campaign too.
class ShopServices : public virtual CampaignServices {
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
