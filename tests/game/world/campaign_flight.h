// One mission of an episode flown headless by the game's pilot, with the stores carried from mission
// to mission as the game carries them: ammunition topped up by 2,000 to at most 4,000, the won
// mission's bonuses, half the credits after a loss. Shared by the campaign test and its table.
#pragma once

#include <algorithm>
#include <cmath>
#include <set>

#include "game/episode/episode.h"
#include "game/world/difficulty.h"
#include "game/world/headless_host.h"
#include "game/world/pilot.h"
#include "game/world/player_stores.h"
#include "game/world/world.h"

namespace campaign {

inline constexpr int HomingKind = 1;
inline constexpr int HomingPrice = 20000;
inline constexpr int FragPrice = 50000;
inline constexpr double FrameMs = 20;
inline constexpr double MissionLimitMs = 10 * 60 * 1000;

// The careful pilot steers onto the enemies, flies fast and fires the missiles it bought; the
// trigger-only pilot only holds the trigger; the random strafer holds it and slides about at random.
inline constexpr PilotStyle Careful{.steer = true, .fullSpeed = true, .missiles = true};
inline constexpr PilotStyle TriggerOnly{.steer = false, .fullSpeed = false, .missiles = false};
inline constexpr PilotStyle RandomStrafer{
    .steer = false, .fullSpeed = false, .missiles = false, .randomStrafe = true};
// The idle pilot touches nothing: the helicopter flies the middle of the corridor at its slowest.
inline constexpr PilotStyle Idle{.steer = false, .fullSpeed = false, .missiles = false, .trigger = false};

// The player's stores, starting as a new game's.
struct Stores : PlayerStores {
  Stores() { credits = 200000; }
};

struct Flight {
  bool won = false;
  double seconds = 0;  // from take-off to the win or the loss
  int earned = 0;      // credits paid during the flight and by the win
  int armour = 0;
  int kills = 0;  // enemies shot down
  int enemies = 0;
  int takeoffCredits = 0;
  int takeoffMissiles = 0;  // owned missiles at take-off
  int missilesLeft = 0;     // and at the end
};

// One mission from start to win or loss, as the play scene decides it, at a difficulty.
inline Flight FlyMission(const Mission& mission, Stores& stores, const PilotStyle& style, std::uint32_t seed,
                         Difficulty difficulty = Difficulty::Normal) {
  HeadlessHost host(seed, FrameMs);
  host.difficulty = difficulty;
  PlayerStores& carried = host.stores;
  carried = stores;
  carried.ammunition = std::min(stores.ammunition + 2000, 4000);
  const int takeoffCredits = carried.credits;
  const double takeoff = host.Clock();
  World world(host, nullptr, mission.altitude);
  world.enemies.CreateEnemies(mission.enemies);
  Pilot pilot(style, seed);
  Flight flight;
  flight.takeoffCredits = takeoffCredits;
  flight.takeoffMissiles = static_cast<int>(carried.missiles.Count());
  flight.enemies = world.enemies.Count();
  std::set<EnemyId> downed;
  while (host.Clock() - takeoff < MissionLimitMs) {
    pilot.Fly(world);
    world.Frame(false);
    host.Advance();
    for (const auto& e : world.enemies.Enemies()) {
      if (e->hitPoints < 1) downed.insert(e->id);
    }
    if (world.helicopter.armour < 1) break;
    if (world.enemies.Count() == 0) {
      flight.won = true;
      carried.credits += carried.ammunition * 10 + static_cast<int>(carried.missiles.Count()) * 100 +
                         static_cast<int>(std::trunc(world.enemies.KillRatio() * 10000.0f));
      break;
    }
  }
  flight.seconds = (host.Clock() - takeoff) / 1000.0;
  flight.armour = world.helicopter.armour;
  flight.kills = static_cast<int>(downed.size());
  flight.missilesLeft = static_cast<int>(carried.missiles.Count());
  flight.earned = carried.credits - takeoffCredits;
  static_cast<PlayerStores&>(stores) = carried;
  if (!flight.won) stores.credits /= 2;
  return flight;
}

// Before every mission the careful pilot spends all its credits on homing missiles.
inline void BuyMissiles(Stores& stores) {
  const int count = stores.credits / HomingPrice;
  stores.credits -= count * HomingPrice;
  stores.missiles.Add(HomingKind, count);
}

}  // namespace campaign
