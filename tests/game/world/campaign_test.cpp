// The shipped campaign flown headless, mission after mission: a careful pilot (the game's pilot,
// steering onto the enemies at full speed, firing the gun as the held fire key repeats and the homing
// missiles it spends all its credits on before every mission) wins every mission in one to two and a
// half minutes, shoots most enemies down and loses more armour as the campaign goes on; a pilot who
// only holds the trigger is shot down by the third mission at the latest, and one who holds it while
// strafing at random loses at least half the missions. Enemy fire reaches a pilot who touches nothing
// from the first mission on.
// The careful pilot enters every shop with enough for a real loadout but not for everything: at
// least what a new game starts with, at most the price of twenty frag missiles, and it fires what
// it bought.
// Prints each mission's length, kills and armour left for the three pilots, and the careful pilot's
// credits in the shop and at take-off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/app/player_actions.h"
#include "tests/game/world/campaign_flight.h"

namespace {

using campaign::Flight;
using campaign::Stores;

constexpr std::size_t MinMissions = 8;
constexpr double ShortestMission = 60, LongestMission = 150;
// The trigger-only pilot is down in one of the first this many missions.
constexpr std::size_t TriggerOnlyLostBy = 3;
// How closely the careful pilot's armour lost follows the mission order (Spearman's rank correlation,
// 1 for a loss that rises with every mission).
constexpr double RisingLoss = 0.8;
// In the first mission a pilot who touches nothing loses at least this much armour, and one who only
// holds the trigger (and so sinks what lies straight ahead) at least the second.
constexpr int IdleArmourLost = 10, TriggerOnlyArmourLost = 3;
// Credits in every shop: at least a new game's, at most a modest loadout (twenty frag missiles, or
// fifty homing ones).
constexpr int FewestShopCredits = 200000, MostShopCredits = 20 * campaign::FragPrice;
// The careful pilot fires at least this share of the missiles it takes off with.
constexpr double MissilesFired = 0.9;

// Spearman's rank correlation of the values with their order (ties share their mean rank).
double RankCorrelationWithOrder(const std::vector<int>& values) {
  const std::size_t n = values.size();
  std::vector<double> rank(n);
  for (std::size_t i = 0; i < n; ++i) {
    double below = 0, equal = 0;
    for (std::size_t j = 0; j < n; ++j) {
      below += values[j] < values[i];
      equal += values[j] == values[i];
    }
    rank[i] = below + (equal + 1) / 2;
  }
  const double mean = (n + 1) / 2.0;
  double sxy = 0, sxx = 0, syy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i + 1) - mean, y = rank[i] - mean;
    sxy += x * y;
    sxx += x * x;
    syy += y * y;
  }
  return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
}

class Campaign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const EpisodeLoadResult loaded =
        LoadEpisode(std::string(VYR_BUILD_RUN_DIR) + "/base/episode1.kep", episode_);
    ASSERT_FALSE(episode_.missions.empty()) << loaded.message;
    Stores careful, triggerOnly, randomStrafer;
    Stores idle;
    idle_ = campaign::FlyMission(episode_.missions[0], idle, campaign::Idle, 1);
    for (std::size_t m = 0; m < episode_.missions.size(); ++m) {
      const auto seed = static_cast<std::uint32_t>(m + 1);
      shopCredits_.push_back(careful.credits);
      campaign::BuyMissiles(careful);
      careful_.push_back(campaign::FlyMission(episode_.missions[m], careful, campaign::Careful, seed));
      triggerOnly_.push_back(
          campaign::FlyMission(episode_.missions[m], triggerOnly, campaign::TriggerOnly, seed));
      randomStrafer_.push_back(
          campaign::FlyMission(episode_.missions[m], randomStrafer, campaign::RandomStrafer, seed));
    }
    std::printf("%-3s %-16s %3s | %-47s | %-28s | %-28s\n", "#", "mission", "en.",
                "careful pilot (credits in the shop, at take-off)", "trigger-only pilot",
                "random-strafing pilot");
    const auto row = [](const Flight& f) {
      char text[64];
      std::snprintf(text, sizeof text, "%-4s %5.1f s %3d down %4d arm", f.won ? "won" : "lost", f.seconds,
                    f.kills, f.armour);
      return std::string(text);
    };
    for (std::size_t m = 0; m < episode_.missions.size(); ++m) {
      const Flight &c = careful_[m], &t = triggerOnly_[m], &r = randomStrafer_[m];
      std::printf("%-3zu %-16s %3d | %s %8d %8d | %s | %s\n", m + 1, episode_.missions[m].name.c_str(),
                  c.enemies, row(c).c_str(), shopCredits_[m], c.takeoffCredits, row(t).c_str(),
                  row(r).c_str());
    }
    std::printf("idle pilot in %s: %s\n", episode_.missions[0].name.c_str(), row(idle_).c_str());
  }
  static void TearDownTestSuite() {
    episode_ = {};
    careful_.clear();
    triggerOnly_.clear();
    randomStrafer_.clear();
    shopCredits_.clear();
  }

  static Episode episode_;
  static std::vector<Flight> careful_, triggerOnly_, randomStrafer_;
  static Flight idle_;
  static std::vector<int> shopCredits_;
};

Episode Campaign::episode_;
std::vector<Flight> Campaign::careful_, Campaign::triggerOnly_, Campaign::randomStrafer_;
Flight Campaign::idle_;
std::vector<int> Campaign::shopCredits_;

TEST_F(Campaign, HasAtLeastEightMissionsEachWithItsOwnScenery) {
  ASSERT_GE(episode_.missions.size(), MinMissions);
  for (std::size_t a = 0; a < episode_.missions.size(); ++a) {
    const Mission& m = episode_.missions[a];
    EXPECT_FALSE(m.music.empty()) << m.name << " has no music";
    for (std::size_t b = 0; b < a; ++b) {
      const Mission& o = episode_.missions[b];
      EXPECT_NE(m.floorTexture, o.floorTexture) << m.name << " and " << o.name;
      EXPECT_NE(m.skyTexture, o.skyTexture) << m.name << " and " << o.name;
      EXPECT_NE(m.chopperSkin, o.chopperSkin) << m.name << " and " << o.name;
      EXPECT_NE(m.landmarkModel, o.landmarkModel) << m.name << " and " << o.name;
      EXPECT_NE(m.music, o.music) << m.name << " and " << o.name;
      EXPECT_FALSE(m.fogColor == o.fogColor && m.fogDensity == o.fogDensity) << m.name << " and " << o.name;
    }
  }
}

TEST_F(Campaign, CarefulPilotWinsEveryMissionInOneToTwoAndAHalfMinutes) {
  for (std::size_t m = 0; m < careful_.size(); ++m) {
    const Flight& f = careful_[m];
    const std::string name = episode_.missions[m].name;
    EXPECT_TRUE(f.won) << name << " lost by a careful pilot";
    EXPECT_GE(f.seconds, ShortestMission) << name;
    EXPECT_LE(f.seconds, LongestMission) << name;
    EXPECT_GT(f.kills * 2, f.enemies) << name << ": most enemies should fall to a careful pilot";
  }
}

TEST_F(Campaign, PilotWhoOnlyHoldsTheTriggerIsShotDownEarly) {
  bool lost = false;
  for (std::size_t m = 0; m < TriggerOnlyLostBy && m < triggerOnly_.size(); ++m)
    lost = lost || !triggerOnly_[m].won;
  EXPECT_TRUE(lost) << "a pilot who only holds the trigger survives the first " << TriggerOnlyLostBy
                    << " missions";
}

TEST_F(Campaign, EnemyFireReachesAnIdlePilotInTheFirstMission) {
  ASSERT_FALSE(triggerOnly_.empty());
  EXPECT_LE(idle_.armour, 100 - IdleArmourLost) << "a pilot who touches nothing";
  EXPECT_LE(triggerOnly_[0].armour, 100 - TriggerOnlyArmourLost) << "a pilot who only holds the trigger";
}

TEST_F(Campaign, PilotWhoStrafesAtRandomLosesAtLeastHalfTheMissions) {
  std::size_t lost = 0;
  for (const Flight& f : randomStrafer_) lost += !f.won;
  EXPECT_GE(lost * 2, randomStrafer_.size()) << "lost " << lost << " of " << randomStrafer_.size();
}

TEST_F(Campaign, TheCarefulPilotLosesMoreArmourAsTheCampaignGoesOn) {
  std::vector<int> lost;
  for (const Flight& f : careful_) lost.push_back(100 - f.armour);
  ASSERT_GE(lost.size(), MinMissions);
  EXPECT_GE(RankCorrelationWithOrder(lost), RisingLoss);
  // The last missions cost clearly more than the first ones.
  const std::size_t quarter = lost.size() / 4;
  int first = 0, last = 0;
  for (std::size_t m = 0; m < quarter; ++m) {
    first += lost[m];
    last += lost[lost.size() - 1 - m];
  }
  EXPECT_GT(last, first + 20 * static_cast<int>(quarter));
}

TEST_F(Campaign, CarefulPilotsCreditsInEveryShopBuyALoadoutNotEverything) {
  ASSERT_EQ(shopCredits_.size(), careful_.size());
  for (std::size_t m = 0; m < shopCredits_.size(); ++m) {
    const std::string name = episode_.missions[m].name;
    EXPECT_GE(shopCredits_[m], FewestShopCredits) << "in the shop before " << name;
    EXPECT_LE(shopCredits_[m], MostShopCredits) << "in the shop before " << name;
    const Flight& f = careful_[m];
    EXPECT_LE(f.missilesLeft, (1 - MissilesFired) * f.takeoffMissiles)
        << name << ": " << f.missilesLeft << " of " << f.takeoffMissiles << " missiles left unfired";
  }
}

TEST(CampaignMeasure, RankCorrelationFollowsTheOrder) {
  EXPECT_DOUBLE_EQ(RankCorrelationWithOrder({1, 2, 3, 4}), 1.0);
  EXPECT_DOUBLE_EQ(RankCorrelationWithOrder({4, 3, 2, 1}), -1.0);
  EXPECT_NEAR(RankCorrelationWithOrder({1, 3, 2, 4}), 0.8, 1e-9);
  EXPECT_DOUBLE_EQ(RankCorrelationWithOrder({5, 5, 5}), 0.0);
}

TEST_F(Campaign, EngagingPaysBetterThanHoldingTheTrigger) {
  for (std::size_t m = 0; m < careful_.size(); ++m) {
    EXPECT_GT(careful_[m].earned, triggerOnly_[m].earned) << episode_.missions[m].name;
    EXPECT_GT(careful_[m].kills, triggerOnly_[m].kills) << episode_.missions[m].name;
  }
}

// Holding the trigger, the pilot fires no faster than a held fire key repeats, and no slower.
TEST(CampaignPilot, FiresTheGunAsAHeldFireKeyRepeats) {
  const std::uint32_t repeatMs = PlayerActions[ActionNumber(PlayerAction::FireGun)].repeatMs;
  ASSERT_GT(repeatMs, campaign::FrameMs);
  HeadlessHost host(1, campaign::FrameMs);
  host.stores.ammunition = 4000;
  World world(host, nullptr, -5);
  Pilot pilot(campaign::TriggerOnly, 1);
  std::vector<std::uint32_t> shots;
  while (host.Clock() < 5000) {
    const int before = host.stores.ammunition;
    pilot.Fly(world);
    if (host.stores.ammunition < before) shots.push_back(host.Now());
    world.Frame(false);
    host.Advance();
  }
  ASSERT_GE(shots.size(), 20u);
  for (std::size_t i = 1; i < shots.size(); ++i) {
    const std::uint32_t gap = shots[i] - shots[i - 1];
    EXPECT_GE(gap, repeatMs) << "shot " << i;
    EXPECT_LT(gap, repeatMs + campaign::FrameMs) << "shot " << i;
  }
}

}  // namespace

namespace {

// The whole campaign at each difficulty for each of the game's pilots: missions won, the armour left
// after each flight summed over the campaign, and the credits at the end.
struct CampaignResult {
  int won = 0, armour = 0, credits = 0;
};

CampaignResult FlyCampaign(const Episode& episode, const PilotStyle& style, bool buys, Difficulty d) {
  CampaignResult result;
  Stores stores;
  for (std::size_t m = 0; m < episode.missions.size(); ++m) {
    if (buys) campaign::BuyMissiles(stores);
    const Flight f =
        campaign::FlyMission(episode.missions[m], stores, style, static_cast<std::uint32_t>(m + 1), d);
    result.won += f.won;
    result.armour += std::max(f.armour, 0);
  }
  result.credits = stores.credits;
  return result;
}

TEST(CampaignDifficulty, EasyIsKinderAndHardHarderForEveryPilot) {
  Episode episode;
  const EpisodeLoadResult loaded =
      LoadEpisode(std::string(VYR_BUILD_RUN_DIR) + "/base/episode1.kep", episode);
  ASSERT_FALSE(episode.missions.empty()) << loaded.message;
  struct PilotRow {
    const char* name;
    PilotStyle style;
    bool buys;
  };
  const PilotRow pilots[] = {{"careful", campaign::Careful, true},
                             {"trigger-only", campaign::TriggerOnly, false},
                             {"random strafer", campaign::RandomStrafer, false}};
  constexpr Difficulty Order[] = {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard};
  std::printf("%-15s | %-28s | %-28s | %-28s\n", "pilot", "easy (won, armour, credits)",
              "normal (won, armour, credits)", "hard (won, armour, credits)");
  for (const PilotRow& p : pilots) {
    CampaignResult r[3];
    for (int i = 0; i < 3; ++i) r[i] = FlyCampaign(episode, p.style, p.buys, Order[i]);
    std::printf("%-15s | %2d/%zu %4d %12d       | %2d/%zu %4d %12d       | %2d/%zu %4d %12d\n", p.name,
                r[0].won, episode.missions.size(), r[0].armour, r[0].credits, r[1].won,
                episode.missions.size(), r[1].armour, r[1].credits, r[2].won, episode.missions.size(),
                r[2].armour, r[2].credits);
    // Each step up costs missions or armour, and pays less.
    for (int i = 0; i + 1 < 3; ++i) {
      const std::string step = std::string(p.name) + ", " + std::string(DifficultyWord(Order[i])) + " to " +
                               std::string(DifficultyWord(Order[i + 1]));
      EXPECT_GE(r[i].won, r[i + 1].won) << step;
      EXPECT_TRUE(r[i].won > r[i + 1].won || r[i].armour > r[i + 1].armour) << step;
      // The careful pilot lives on what the enemies pay.
      if (p.buys) EXPECT_GT(r[i].credits, r[i + 1].credits) << step;
    }
    if (p.buys) {
      EXPECT_EQ(r[0].won, static_cast<int>(episode.missions.size()))
          << "a careful pilot wins every mission on easy";
      EXPECT_EQ(r[1].won, static_cast<int>(episode.missions.size())) << "and on normal";
    }
  }
}

}  // namespace
