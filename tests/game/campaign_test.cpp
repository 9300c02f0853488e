// The shipped campaign flown headless, mission after mission: a careful pilot (the game's pilot,
// steering onto the enemies at full speed with bought homing missiles) wins every mission in one to
// two and a half minutes and shoots most enemies down, while a pilot who only holds the trigger is
// shot down by the third mission at the latest. Prints each mission's length, kills and armour left
// for both pilots.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/game/campaign_flight.h"

namespace {

using campaign::Flight;
using campaign::Stores;

constexpr std::size_t MinMissions = 8;
constexpr double ShortestMission = 60, LongestMission = 150;
// The trigger-only pilot is down in one of the first this many missions.
constexpr std::size_t TriggerOnlyLostBy = 3;

class Campaign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const EpisodeLoadResult loaded =
        LoadEpisode(std::string(VYR_BUILD_RUN_DIR) + "/base/episode1.kep", episode_);
    ASSERT_FALSE(episode_.missions.empty()) << loaded.message;
    Stores careful, triggerOnly;
    for (std::size_t m = 0; m < episode_.missions.size(); ++m) {
      const auto seed = static_cast<std::uint32_t>(m + 1);
      campaign::BuyMissiles(careful);
      careful_.push_back(campaign::FlyMission(episode_.missions[m], careful, campaign::Careful, seed));
      triggerOnly_.push_back(
          campaign::FlyMission(episode_.missions[m], triggerOnly, campaign::TriggerOnly, seed));
    }
    std::printf("%-3s %-22s %8s | %-28s | %-28s\n", "#", "mission", "enemies", "careful pilot",
                "trigger-only pilot");
    for (std::size_t m = 0; m < episode_.missions.size(); ++m) {
      const Flight &c = careful_[m], &t = triggerOnly_[m];
      std::printf("%-3zu %-22s %8d | %-4s %6.1f s %3d down %3d arm | %-4s %6.1f s %3d down %3d arm\n", m + 1,
                  episode_.missions[m].name.c_str(), c.enemies, c.won ? "won" : "LOST", c.seconds, c.kills,
                  c.armour, t.won ? "won" : "lost", t.seconds, t.kills, t.armour);
    }
  }
  static void TearDownTestSuite() {
    episode_ = {};
    careful_.clear();
    triggerOnly_.clear();
  }

  static Episode episode_;
  static std::vector<Flight> careful_, triggerOnly_;
};

Episode Campaign::episode_;
std::vector<Flight> Campaign::careful_, Campaign::triggerOnly_;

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

TEST_F(Campaign, EngagingPaysBetterThanHoldingTheTrigger) {
  for (std::size_t m = 0; m < careful_.size(); ++m) {
    EXPECT_GT(careful_[m].earned, triggerOnly_[m].earned) << episode_.missions[m].name;
    EXPECT_GT(careful_[m].kills, triggerOnly_[m].kills) << episode_.missions[m].name;
  }
}

}  // namespace
