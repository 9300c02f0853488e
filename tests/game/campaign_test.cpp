// The shipped campaign flown headless, mission after mission with the stores carried over as in the
// game (ammunition topped up by 2,000 to at most 4,000, the won mission's bonuses, half the credits
// after a loss): a careful pilot who steers onto the enemies, flies fast and spends half the money
// on homing missiles wins every mission and shoots most enemies down, and engaging them pays better
// than only holding the trigger.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "game/episode.h"
#include "game/headless_host.h"
#include "game/pilot.h"
#include "game/world.h"

namespace {

constexpr int HomingKind = 1;
constexpr int HomingPrice = 20000;
constexpr double FrameMs = 20;
constexpr double MissionLimitMs = 10 * 60 * 1000;

struct Stores {
  int credits = 200000;
  int ammunition = 0;
  std::deque<int> missiles;
};

struct Flight {
  bool won = false;
  int earned = 0;  // credits paid during the flight and by the win
  int armour = 0;
  int kills = 0;  // enemies shot down
  int enemies = 0;
};

// One mission from start to win or loss, as the play scene decides it.
Flight FlyMission(const Mission& mission, Stores& stores, const PilotStyle& style, std::uint32_t seed) {
  HeadlessHost host(seed, FrameMs);
  host.credits = stores.credits;
  host.ammunition = std::min(stores.ammunition + 2000, 4000);
  host.missiles = stores.missiles;
  const int takeoffCredits = host.credits;
  World world(host, nullptr, mission.altitude);
  world.enemies.CreateEnemies(mission.enemies);
  Pilot pilot(style);
  Flight flight;
  flight.enemies = world.enemies.Count();
  std::set<EnemyId> downed;
  while (host.Clock() < MissionLimitMs) {
    pilot.Fly(world);
    world.Frame(false);
    host.Advance();
    for (const auto& e : world.enemies.Enemies()) {
      if (e->hitPoints < 1) downed.insert(e->id);
    }
    if (world.helicopter.armour < 1) break;
    if (world.enemies.Count() == 0) {
      flight.won = true;
      host.credits += host.ammunition * 10 + static_cast<int>(host.missiles.size()) * 100 +
                      static_cast<int>(std::trunc(world.enemies.KillRatio() * 10000.0f));
      break;
    }
  }
  flight.armour = world.helicopter.armour;
  flight.kills = static_cast<int>(downed.size());
  flight.earned = host.credits - takeoffCredits;
  stores.credits = flight.won ? host.credits : host.credits / 2;
  stores.ammunition = host.ammunition;
  stores.missiles = host.missiles;
  return flight;
}

// Half the credits on homing missiles before every mission.
void BuyMissiles(Stores& stores) {
  const int count = stores.credits / 2 / HomingPrice;
  stores.credits -= count * HomingPrice;
  stores.missiles.insert(stores.missiles.end(), static_cast<std::size_t>(count), HomingKind);
}

class Campaign : public ::testing::Test {
 protected:
  void SetUp() override {
    const EpisodeLoadResult loaded = LoadEpisode(std::string(VYR_BUILD_RUN_DIR) + "/base/episode1.kep", episode_);
    ASSERT_FALSE(episode_.missions.empty()) << loaded.message;
  }
  Episode episode_;
};

TEST_F(Campaign, CarefulPilotWinsEveryMissionInTurn) {
  Stores stores;
  const PilotStyle careful{.steer = true, .fullSpeed = true, .missiles = true};
  for (std::size_t m = 0; m < episode_.missions.size(); ++m) {
    BuyMissiles(stores);
    const Flight f = FlyMission(episode_.missions[m], stores, careful, static_cast<std::uint32_t>(m + 1));
    std::printf("careful: mission %zu %s, armour %d, %d of %d killed, credits %d, missiles %zu\n", m,
                f.won ? "won" : "lost", f.armour, f.kills, f.enemies, stores.credits, stores.missiles.size());
    EXPECT_TRUE(f.won) << "mission " << m << " (" << episode_.missions[m].name << ") lost by a careful pilot";
    EXPECT_GT(f.kills * 2, f.enemies) << "mission " << m << ": most enemies should fall to a careful pilot";
  }
}

TEST_F(Campaign, EngagingPaysBetterThanHoldingTheTrigger) {
  Stores careful, triggerOnly;
  for (std::size_t m = 0; m < episode_.missions.size(); ++m) {
    const auto seed = static_cast<std::uint32_t>(m + 1);
    BuyMissiles(careful);
    const Flight c = FlyMission(episode_.missions[m], careful, {.steer = true, .fullSpeed = true, .missiles = true}, seed);
    const Flight t = FlyMission(episode_.missions[m], triggerOnly, {.steer = false, .fullSpeed = false, .missiles = false}, seed);
    std::printf("mission %zu: careful earned %d (%d down), trigger only earned %d (%d down, %s)\n", m, c.earned,
                c.kills, t.earned, t.kills, t.won ? "won" : "lost");
    EXPECT_GT(c.earned, t.earned) << "mission " << m;
    EXPECT_GT(c.kills, t.kills) << "mission " << m;
  }
}

}  // namespace
