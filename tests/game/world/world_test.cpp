// The world as the play scene steps it: frame order, pausing, and locks between missiles and enemies
// that may leave play in either order.
#include "game/world/world.h"

#include <gtest/gtest.h>

#include "tests/game/world/world_fixture.h"

namespace {

void Hit(WorldFixture& f) {
  HitEnemies(f.host, f.world.enemies, f.world.bullets, f.world.missiles);
}

// A homing missile locked on an F16 600 units ahead.
struct LockedPair {
  WorldFixture f;
  Enemy* enemy;
  MissileId missile;

  LockedPair() {
    f.host.cheats.godMode = true;
    enemy = f.world.enemies.CreateEnemy(EnemyF16, {40, 0, -600});
    f.world.missiles.LaunchHoming({0, 0, 0}, -400, 30);
    Hit(f);
    missile = f.world.missiles.Missiles()[0].id;
  }
  Missile* LockedMissile() { return f.world.missiles.Find(missile); }
  void UpdateEnemies() { f.world.enemies.Update({0, 0, 0}, f.world.bullets, f.world.missiles); }
};

TEST(WorldLocks, EnemyKilledFirstLeavesTheMissileFlyingFree) {
  LockedPair p;
  ASSERT_EQ(p.enemy->lockedBy, p.missile);
  ASSERT_EQ(p.LockedMissile()->target, p.enemy->id);
  p.enemy->hitPoints = 30;
  p.f.world.bullets.AddBullet({40, 0, -590}, {0, 0, -1000}, true);
  Hit(p.f);
  EXPECT_FALSE(p.enemy->locked);
  EXPECT_EQ(p.enemy->lockedBy, NoId);
  EXPECT_EQ(p.LockedMissile()->target, NoId);
  // The wreck strikes the ground and leaves the list; the missile flies on and bursts later.
  p.enemy->position.y = -1000;
  p.UpdateEnemies();
  p.UpdateEnemies();
  EXPECT_EQ(p.f.world.enemies.Count(), 0);
  for (int i = 0; i < 500; ++i) p.f.Step();
  EXPECT_TRUE(p.f.world.missiles.Missiles().empty());
}

TEST(WorldLocks, MissileGoneFirstClearsTheEnemysReference) {
  LockedPair p;
  p.LockedMissile()->endTime = p.f.host.Now();  // its flight time is up
  p.f.world.missiles.Update({0, 0, 0}, &p.f.world.enemies);
  ASSERT_EQ(p.LockedMissile(), nullptr);
  EXPECT_EQ(p.enemy->lockedBy, NoId);
  EXPECT_FALSE(p.enemy->locked) << "the marker leaves with its missile";
  // A new missile never takes the old one's id, so the enemy cannot release a stranger's lock.
  p.f.world.missiles.LaunchHoming({0, 0, 0}, -400, 30);
  EXPECT_NE(p.f.world.missiles.Missiles()[0].id, p.missile);
  p.enemy->hitPoints = 0;
  p.enemy->alive = false;
  p.UpdateEnemies();
  EXPECT_EQ(p.f.world.enemies.Count(), 0);
  p.f.world.missiles.Update({0, 0, 0}, &p.f.world.enemies);
  EXPECT_EQ(p.f.world.missiles.Missiles().size(), 1u);
}

TEST(WorldLocks, EnemyLeavingPlayReleasesTheMissileToLockAgain) {
  LockedPair p;
  p.enemy->position.z = 250;  // fell behind the helicopter
  p.UpdateEnemies();
  EXPECT_FALSE(p.enemy->alive);
  EXPECT_EQ(p.LockedMissile()->target, p.enemy->id) << "released only when the list lets go of it";
  p.UpdateEnemies();
  EXPECT_EQ(p.f.world.enemies.Count(), 0);
  EXPECT_EQ(p.LockedMissile()->target, NoId);

  Enemy* next = p.f.world.enemies.CreateEnemy(EnemyA10, {0, 0, -400});
  Hit(p.f);
  EXPECT_EQ(p.LockedMissile()->target, next->id);
}

TEST(WorldLocks, MissileStrikingItsTargetThenBothGoInTheSameFrame) {
  LockedPair p;
  Missile& m = *p.LockedMissile();
  m.position = {40, 0, -590};
  p.enemy->hitPoints = 150;
  Hit(p.f);  // strikes: 200 damage kills it, the missile is spent
  EXPECT_LE(p.enemy->hitPoints, 0);
  EXPECT_EQ(p.enemy->lockedBy, NoId) << "the marker leaves with the striking missile";
  EXPECT_FALSE(p.enemy->locked);
  p.enemy->position.y = -1000;
  p.f.Step();  // the enemy strikes the ground, the missile bursts
  p.f.Step();  // the enemy leaves the list
  EXPECT_EQ(p.f.world.enemies.Count(), 0);
  EXPECT_TRUE(p.f.world.missiles.Missiles().empty());
}

// Paused, nothing moves, hits or locks, and everything is still drawn where it stands.
TEST(WorldFrame, PausedWorldStandsStillTakesNoHitsAndStaysInView) {
  WorldFixture f;
  f.host.stores.ammunition = 10;
  Enemy* e = f.world.enemies.CreateEnemy(EnemyF16, {0, 0, -3000});
  Enemy* locked = f.world.enemies.CreateEnemy(EnemyA10, {30, 5, -600});
  f.world.helicopter.Fire(false);
  f.world.particles.AddSmoke({0, 0, -10}, 1, 0, false);
  f.world.particles.AddExplosion({0, 0, -50});
  f.world.missiles.LaunchHoming({0, 0, 0}, -400, 30);
  HitEnemies(f.host, f.world.enemies, f.world.bullets, f.world.missiles);
  ASSERT_EQ(f.world.missiles.Missiles()[0].target, locked->id);
  f.world.bullets.AddBullet({0, 0, -2990}, {0, 0, -1000}, true);
  const Vec3 enemyAt = e->position;
  const Vec3 missileAt = f.world.missiles.Missiles()[0].position;
  const float bulletZ = f.world.bullets.Bullets()[0].position.z;
  for (int i = 0; i < 10; ++i) {
    f.renderer.Clear();
    f.Step(true);
  }
  EXPECT_EQ(e->position.z, enemyAt.z);
  EXPECT_EQ(f.world.bullets.Bullets()[0].position.z, bulletZ);
  EXPECT_EQ(f.world.missiles.Missiles()[0].position.x, missileAt.x) << "a locked missile does not slide";
  EXPECT_EQ(f.world.missiles.Missiles()[0].position.y, missileAt.y);
  EXPECT_EQ(f.world.helicopter.position.z, 0);
  EXPECT_FLOAT_EQ(f.world.particles.Particles()[0].alpha, 255);
  EXPECT_EQ(f.host.stores.credits, 0) << "no hit is judged while paused";
  EXPECT_EQ(f.renderer.enemies.size(), 2u);
  EXPECT_EQ(f.renderer.missiles, 1);
  EXPECT_EQ(f.renderer.bullets.size(), 2u);
  EXPECT_EQ(f.renderer.subsets.size(), 4u) << "the helicopter's body, cabin and two rotors";
  EXPECT_EQ(f.renderer.smoke.size(), 1u);
  EXPECT_EQ(f.renderer.explosions.size(), 1u);
  f.Step();
  EXPECT_EQ(f.host.stores.credits, 5000);
  EXPECT_GT(e->position.z, enemyAt.z);
  EXPECT_LT(f.world.helicopter.position.z, 0);
}

TEST(WorldFrame, EnemiesStopOnceTheHelicopterIsDown) {
  WorldFixture f;
  Enemy* e = f.world.enemies.CreateEnemy(EnemyF16, {0, 0, -3000});
  f.world.helicopter.armour = 0;
  f.Step();
  EXPECT_EQ(e->position.z, -3000);
  EXPECT_TRUE(f.renderer.enemies.empty());
  EXPECT_LT(f.world.helicopter.position.y, 0) << "the wreck keeps falling";
}

TEST(WorldFrame, DrawsInThePlayFrameOrder) {
  WorldFixture f;
  f.world.enemies.CreateEnemy(EnemyF16, {0, 0, -3000});
  f.world.bullets.AddBullet({0, 0, -10}, {0, 0, -100}, true);
  f.Step();
  // Enemies (F16 clockwise), then counter-clockwise for the missiles, the bullets with culling off,
  // then the particles' own state.
  EXPECT_EQ(f.renderer.culling,
            (std::vector<Culling>{Culling::Clockwise, Culling::CounterClockwise, Culling::None}));
  EXPECT_EQ(f.renderer.particleBegins, 1);
  EXPECT_EQ(f.renderer.particleEnds, 1);
  EXPECT_EQ(f.renderer.subsets.size(), 4u);
}

TEST(WorldFrame, SameSeedSameWorld) {
  auto run = [](std::uint32_t seed) {
    WorldFixture f(seed);
    f.host.cheats.godMode = true;
    f.host.stores.ammunition = 500;
    f.host.stores.missiles = {3, 2, 1, 0};
    for (int i = 0; i < 20; ++i) f.world.enemies.CreateEnemy(i % 6, {i * 5.0f - 50, 0, -300.0f - 40 * i});
    for (int i = 0; i < 400; ++i) {
      if (i % 5 == 0) f.world.helicopter.Fire(false);
      if (i % 50 == 0) f.world.helicopter.Fire(true);
      f.Step();
      f.renderer.Clear();
    }
    return std::tuple(f.host.stores.credits, f.world.enemies.Kills(), f.world.enemies.Escapes(),
                      f.world.bullets.Bullets().size(), f.world.particles.Particles().size());
  };
  EXPECT_EQ(run(11), run(11));
  EXPECT_NE(run(11), run(12));
}

}  // namespace
