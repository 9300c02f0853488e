// The state that outlives a scene: the episode being played, what the player carries from mission to
// mission (the mission reached among it), the player's choices the settings keep, the cheat switches,
// the pause and whether the game was started afresh. The application owns the one value; each scene is handed
// it with its services.
#pragma once

#include <cstdint>

#include "game/app/player_actions.h"
#include "game/episode/episode.h"
#include "game/world/difficulty.h"
#include "game/world/player_stores.h"

// What a new game starts with.
inline constexpr int NewGameCredits = 200000;

enum FogMode : std::int32_t { NoFog = 0, PixelFog = 1, VertexFog = 2 };

// The player's choices the settings file keeps: the action bindings, the fog mode and the difficulty.
struct PlayerSettings {
  ActionBindings bindings;
  int fogMode = PixelFog;
  Difficulty difficulty = Difficulty::Normal;
};

struct GameState {
  Episode episode;
  PlayerStores stores;
  PlayerSettings settings;
  CheatSwitches cheats;
  bool paused = false;
  // Started afresh by "New Game" and no mission flown since: its first shop keeps nothing, so the
  // kept campaign stays to continue.
  bool freshGame = false;

  int MissionCount() const { return static_cast<int>(episode.missions.size()); }
  // The mission reached; an empty mission when the stores point outside the episode.
  const Mission& CurrentMission() const {
    static const Mission none;
    if (stores.mission < 0 || stores.mission >= MissionCount()) return none;
    return episode.missions[static_cast<std::size_t>(stores.mission)];
  }
};
