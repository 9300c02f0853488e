// The owned missiles: counted by kind, fired from the front, rotated by the missile select and
// grouped by kind at take-off.
#include "game/world/player_stores.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>

namespace {

// Exercises the owned missiles as a queue of kind numbers that double as indices into the counts,
// Dumbfire 0, Homing 1, Frag 2 and Swarm 3, and compares whole queues so that order and duplicates
// both matter.
TEST(OwnedMissiles, CountsEachKindAndPassesOverUnknownKinds) {
  const struct {
    OwnedMissiles missiles;
    std::array<int, MissileKindCount> counts;
  } cases[] = {
      {{}, {0, 0, 0, 0}},
      {{SwarmMissile, DumbfireMissile, SwarmMissile, FragMissile}, {1, 0, 1, 2}},
      {{HomingMissile, -1, 4, 99, HomingMissile}, {0, 2, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.missiles.CountByKind(), c.counts);
  }
}

TEST(OwnedMissiles, TheFrontIsSelectedAndSpentFirst) {
  OwnedMissiles m;
  EXPECT_EQ(m.Selected(), -1);
  m.RemoveSelected();  // nothing to spend
  EXPECT_TRUE(m.Empty());

  m.Add(FragMissile, 2);
  // A zero or negative number adds nothing, so of the three Homing calls only the last grows the
  // queue.
  m.Add(HomingMissile, 0);
  m.Add(HomingMissile, -3);
  m.Add(HomingMissile, 1);
  EXPECT_EQ(m.Kinds(), (std::deque<int>{FragMissile, FragMissile, HomingMissile}));
  EXPECT_EQ(m.Selected(), FragMissile);
  m.RemoveSelected();
  m.RemoveSelected();
  EXPECT_EQ(m.Selected(), HomingMissile);
  EXPECT_EQ(m.Count(), 1u);
}

TEST(OwnedMissiles, TakeOffGroupsTheKindsInOrder) {
  OwnedMissiles m{SwarmMissile, DumbfireMissile, HomingMissile, DumbfireMissile, SwarmMissile};
  m.SortByKind();
  EXPECT_EQ(m.Kinds(), (std::deque<int>{0, 0, 1, 3, 3}));
  // The whole leading group moves to the back, not just one missile: both 0s go behind the 3s.
  m.SelectNextKind();
  EXPECT_EQ(m.Kinds(), (std::deque<int>{1, 3, 3, 0, 0}));
}

}  // namespace
