// The formation table: every formation's members, the random formation's bounds, lookups.
#include "game/episode/formations.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Stands in as the draw source for the fixed formations. A draw is recorded as a failure without
// ending the test, and 0 lets the call finish.
float NoRandom(float, float) {
  ADD_FAILURE() << "a fixed formation drew a random value";
  return 0.0f;
}

TEST(Formations, EveryFixedFormationPlacesItsMembersAroundThePoint) {
  struct Case {
    int id;
    const char* text;
    // Offsets in x and z from the given point, in the order AddFormation must append them. For
    // formation 5 at x 10, z -2000, the second member {-30, -60} lands at x -20, z -2060.
    std::vector<std::pair<float, float>> members;
  };
  const std::vector<Case> cases = {
      {1, "1 - Single", {{0, 0}}},
      {2, "2 - Double", {{-30, 0}, {30, 0}}},
      {3, "3 - Line of 3", {{0, 0}, {-30, 0}, {30, 0}}},
      {4, "5 - Line of 5", {{0, 0}, {-30, 0}, {30, 0}, {-60, 0}, {60, 0}}},
      {5, "3 - Triangle Fwd.", {{0, 0}, {-30, -60}, {30, -60}}},
      {6, "5 - V", {{0, 0}, {-30, -60}, {30, -60}, {-60, -120}, {60, -120}}},
      {7, "3 - Triangle Rev.", {{0, -60}, {-30, 0}, {30, 0}}},
      {8, "5 - A", {{0, -60}, {-30, 0}, {30, 0}, {-60, 60}, {60, 60}}},
      {9, "4 - Square", {{-30, 60}, {30, 60}, {-30, -60}, {30, -60}}},
      {10, "4 - Diamond", {{30, 0}, {-30, 0}, {0, 60}, {0, -60}}},
      {11, "3 - Queue", {{0, 0}, {0, -60}, {0, -120}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Formation* f = FindFormation(c.id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->editorText, c.text);
    // Comparing pointers shows that both lookups return the same table entry, not equal copies.
    EXPECT_EQ(FindFormationByText(c.text), f);

    std::vector<EnemyPlacement> out = {{9, 1, 2, 3}};  // placements already there are kept
    ASSERT_TRUE(AddFormation(c.id, 4, 10.0f, 7.0f, -2000.0f, NoRandom, out));
    // This has to stop the test on a mismatch, because the loop below indexes out by the expected
    // member count.
    ASSERT_EQ(out.size(), c.members.size() + 1);
    EXPECT_EQ(out[0], (EnemyPlacement{9, 1, 2, 3}));
    for (std::size_t i = 0; i < c.members.size(); ++i) {
      EXPECT_EQ(out[i + 1],
                (EnemyPlacement{4, 10.0f + c.members[i].first, 7.0f, -2000.0f + c.members[i].second}));
    }
  }
}

TEST(Formations, TableListsTwelveInEditorOrder) {
  const auto all = Formations();
  ASSERT_EQ(all.size(), 12u);
  // An id is the table index plus one, so the ids run from 1 to 12 without gaps.
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].id, static_cast<int>(i) + 1);
  EXPECT_EQ(all[11].editorText, "10 - Random Z");
}

TEST(Formations, LineOfFiveAtTenGivesTheFiveLateralPositions) {
  std::vector<EnemyPlacement> out;
  ASSERT_TRUE(AddFormation(4, 0, 10.0f, 0.0f, -2000.0f, NoRandom, out));
  std::vector<float> xs;
  for (const auto& p : out) {
    xs.push_back(p.x);
    EXPECT_EQ(p.z, -2000.0f);
  }
  // The offsets 0, -30, 30, -60 and 60 are added to 10. Whole numbers this small are exact in a
  // float, so plain equality holds.
  EXPECT_EQ(xs, (std::vector<float>{10, -20, 40, -50, 70}));
}

TEST(Formations, RandomFormationSpreadsTenMembersOverWidthAndDepth) {
  // The seed is fixed so that a failing run can be repeated.
  std::mt19937 generator(1234);
  int draws = 0;
  const UniformSource uniform = [&](float low, float high) {
    ++draws;
    return std::uniform_real_distribution<float>(low, high)(generator);
  };
  std::vector<EnemyPlacement> out;
  // Width 200 centred on 0, base z -3000, depth 1000; the entered height is not used.
  ASSERT_TRUE(AddFormation(12, 1, 200.0f, -3000.0f, 1000.0f, uniform, out));
  ASSERT_EQ(out.size(), 10u);
  // Ten members take two draws each, one for x and one for z.
  EXPECT_EQ(draws, 20);
  for (const auto& p : out) {
    EXPECT_EQ(p.type, 1);
    EXPECT_GE(p.x, -100.0f);
    EXPECT_LE(p.x, 100.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_GE(p.z, -3000.0f);
    EXPECT_LE(p.z, -2000.0f);
  }
  // The extremes of the draws land on the edges of the area.
  out.clear();
  // With each draw at its upper bound, x is 200 / 2 = 100 and z is -3000 + 1000 = -2000.
  ASSERT_TRUE(AddFormation(
      12, 1, 200.0f, -3000.0f, 1000.0f, [](float, float high) { return high; }, out));
  EXPECT_EQ(out[0], (EnemyPlacement{1, 100.0f, 0.0f, -2000.0f}));
}

TEST(Formations, UnknownIdAddsNothing) {
  // 0 and 13 lie just outside the valid ids.
  for (int id : {0, 13, -1}) {
    std::vector<EnemyPlacement> out;
    EXPECT_FALSE(AddFormation(id, 0, 0, 0, 0, NoRandom, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(FindFormation(id), nullptr);
  }
  EXPECT_EQ(FindFormationByText("6 - V"), nullptr);
  // The lookup by text ignores letter case, so this finds "5 - V".
  EXPECT_NE(FindFormationByText("5 - v"), nullptr);
}

}  // namespace
