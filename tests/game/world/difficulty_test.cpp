// The difficulties in the world: Normal flies with the balanced numbers, Easy and Hard scale the
// damage enemy fire does, the enemies' hit points and the credits paid for hits and kills, and
// nothing else.
#include "game/world/difficulty.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/game/world/world_fixture.h"

namespace {

struct Case {
  Difficulty difficulty;
  int armourAfterBulletAndMissile;  // one enemy bullet (1 point) and one enemy missile (15)
  int armourAfterFourBullets;       // four bullets in four frames: fractions of a point add up
  int f16HitPoints, a10HitPoints, cruiserHitPoints;
  int creditsForOneHit, creditsForAKill;  // a gun hit, and the shot that brings an F-16 down
};

constexpr Case Cases[] = {
    {Difficulty::Easy, 92, 98, 70, 525, 3500, 7500, 7650},
    {Difficulty::Normal, 84, 96, 100, 750, 5000, 5000, 5100},
    {Difficulty::Hard, 76, 94, 140, 1050, 7000, 3750, 3825},
};

std::string Name(Difficulty d) {
  return std::string(DifficultyWord(d));
}

TEST(Difficulty, NormalKeepsTheBalancedNumbersWhileEasyAndHardScaleThem) {
  for (const Case& c : Cases) {
    {
      WorldFixture f;
      f.host.difficulty = c.difficulty;
      f.world.bullets.AddBullet({0, 0, -20}, {0, 0, 3000}, true);
      f.world.missiles.LaunchDumbfire({0.5f, 0, -2}, 300);
      f.world.helicopter.Update(true, false);
      EXPECT_EQ(f.world.helicopter.armour, c.armourAfterBulletAndMissile) << Name(c.difficulty);
      EXPECT_EQ(f.host.damageFlashes, (std::vector<int>{20, 50})) << "the same hits, only the damage differs";
    }
    {
      WorldFixture f;
      f.host.difficulty = c.difficulty;
      for (int i = 0; i < 4; ++i) {
        const Vec3& at = f.world.helicopter.position;
        f.world.bullets.AddBullet({at.x, at.y, at.z - 20}, {0, 0, 3000}, true);
        f.world.helicopter.Update(true, false);
        f.host.Advance();
      }
      EXPECT_EQ(f.world.helicopter.armour, c.armourAfterFourBullets) << Name(c.difficulty);
    }
    {
      WorldFixture f;
      f.host.difficulty = c.difficulty;
      EXPECT_EQ(f.world.enemies.CreateEnemy(EnemyF16, {0, 0, -3000})->hitPoints, c.f16HitPoints);
      EXPECT_EQ(f.world.enemies.CreateEnemy(EnemyA10, {0, 0, -3000})->hitPoints, c.a10HitPoints);
      EXPECT_EQ(f.world.enemies.CreateEnemy(EnemyCC, {0, 0, -3000})->hitPoints, c.cruiserHitPoints);
    }
    {
      WorldFixture f;
      f.host.difficulty = c.difficulty;
      Enemy* e = f.world.enemies.CreateEnemy(EnemyF16, {0, 0, -3000});
      f.world.bullets.AddBullet({0, 0, -2990}, {0, 0, -1000}, true);
      HitEnemies(f.host, f.world.enemies, f.world.bullets, f.world.missiles);
      EXPECT_EQ(f.host.stores.credits, c.creditsForOneHit) << Name(c.difficulty);
      // The last hit points go with one more hit, which pays the hit and the kill.
      e->hitPoints = 1;
      f.host.stores.credits = 0;
      f.world.bullets.AddBullet({0, 0, -2990}, {0, 0, -1000}, true);
      HitEnemies(f.host, f.world.enemies, f.world.bullets, f.world.missiles);
      EXPECT_EQ(f.host.stores.credits, c.creditsForAKill) << Name(c.difficulty);
      EXPECT_LT(e->hitPoints, 1);
    }
  }
}

TEST(Difficulty, GodModeTakesNoDamageAtAnyDifficulty) {
  for (const Case& c : Cases) {
    WorldFixture f;
    f.host.difficulty = c.difficulty;
    f.host.cheats.godMode = true;
    f.world.bullets.AddBullet({0, 0, -20}, {0, 0, 3000}, true);
    f.world.missiles.LaunchDumbfire({0.5f, 0, -2}, 300);
    f.world.helicopter.Update(true, false);
    EXPECT_EQ(f.world.helicopter.armour, 100) << Name(c.difficulty);
  }
}

TEST(Difficulty, WordsReadBackAndAnUnknownWordIsRefused) {
  for (const Case& c : Cases) EXPECT_EQ(DifficultyFromWord(DifficultyWord(c.difficulty)), c.difficulty);
  EXPECT_EQ(DifficultyCaption(Difficulty::Hard), "Hard");
  EXPECT_FALSE(DifficultyFromWord("Normal").has_value());
  EXPECT_FALSE(DifficultyFromWord("").has_value());
  EXPECT_FALSE(DifficultyFromWord("insane").has_value());
  EXPECT_EQ(ScalePercent(-3, 50), -2) << "halves round away from zero";
  EXPECT_EQ(ScalePercent(2147483647, 100), 2147483647);
}

}  // namespace
