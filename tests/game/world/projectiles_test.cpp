// Bullets and missiles: lifetimes, bursts, homing and locks, and what the player's hits pay.
#include "game/world/projectiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/world/enemies.h"
#include "tests/game/world/world_fixture.h"

namespace {

// Drives bullets and missiles against enemies, mostly one call at a time, so that lifetimes,
// damage, pay and locks can be checked at exact moments. The lists' Update calls move projectiles
// and drop those that are spent or out of time, while this helper judges strikes and makes, steers
// and releases locks. A struck projectile is only marked spent here and stays listed until its
// next Update. Locks are held by id on both sides, the missile naming its target and the enemy one
// of its lockers. The clock moves only through Advance or a whole Step.
void Hit(WorldFixture& f) {
  HitEnemies(f.host, f.world.enemies, f.world.bullets, f.world.missiles);
}

TEST(Bullets, LiveFor900MsAndTravelAbout900Units) {
  for (double scale : {1.0, 2.0}) {
    WorldFixture f;
    f.host.SetTimeScale(scale);
    f.world.bullets.FireBullet({0, 0, 0}, -1000, true);
    const std::uint32_t fired = f.host.Now();
    float lastZ = 0;
    for (;;) {
      // Updating before the check lets the loop stop on the frame that drops the bullet. The
      // assert below bounds its life from above and the check after the loop bounds it from below,
      // so both are needed to pin 900 ms.
      f.world.bullets.Update(0);
      if (f.world.bullets.Bullets().empty()) break;
      ASSERT_LE(f.host.Now(), fired + 900) << "gone once 900 ms have passed, scale " << scale;
      lastZ = f.world.bullets.Bullets()[0].position.z;
      f.host.Advance();
    }
    EXPECT_GE(f.host.Now(), fired + 900);
    // At 1000 units a second, 900 ms give 900 units at either scale. lastZ is read while the
    // bullet is still listed, so it may fall short by the final frame's travel.
    EXPECT_NEAR(lastZ, -900, 20.5) << scale;
  }
}

TEST(Bullets, DrawsTheFlatQuadNearTheMiddleAndSkipsInvisibleOnes) {
  struct DrawCase {
    float helicopterX;
    bool flat;
  };
  // The bullets lie at x 0, so these values are the sideways distance. The flat quad is used up to
  // and including 20 on both sides.
  for (const DrawCase c : {DrawCase{0, true}, DrawCase{20, true}, DrawCase{-20, true}, DrawCase{20.5f, false},
                           DrawCase{-45, false}}) {
    WorldFixture f;
    f.world.bullets.AddBullet({0, 0, -10}, {0, 0, -100}, true);
    f.world.bullets.AddBullet({0, 0, -10}, {0, 0, -100}, false);
    f.world.bullets.Update(c.helicopterX);
    // Two bullets were added but one draw is expected, which shows that the invisible one was
    // skipped.
    EXPECT_EQ(f.renderer.bullets, std::vector<bool>{c.flat}) << c.helicopterX;
    EXPECT_EQ(f.renderer.culling, std::vector<Culling>{Culling::None});
    // One 10 ms frame at -100 units a second moves it from -10 to -11.
    EXPECT_FLOAT_EQ(f.world.bullets.Bullets()[1].position.z, -11) << "invisible ones still fly";
  }
}

TEST(Missiles, EnemyHomingMissileSteersTowardsTheHelicopter) {
  WorldFixture f;
  // Enemy missiles fly towards +z, at the helicopter. The first two mirror each other in x and y
  // to check the sign of the steering, and the third is dead ahead and must not turn at all.
  f.world.missiles.LaunchHoming({-30, 10, -400}, 300, 0.5f);
  f.world.missiles.LaunchHoming({30, -10, -400}, 300, 0.5f);
  f.world.missiles.LaunchHoming({0, 0, -400}, 300, 0.5f);
  f.world.missiles.Update({0, 0, 0}, &f.world.enemies);
  const auto& m = f.world.missiles.Missiles();
  // The turn grows with the distance, here about 401.2. In a 10 ms frame at turn rate 0.5, x
  // changes by 0.01 * 401.2 * 0.5 = 2.006, and y by a tenth of that, 0.2006.
  const float d = std::sqrt(30.f * 30 + 10 * 10 + 400 * 400);
  EXPECT_NEAR(m[0].velocity.x, 0.01f * d * 0.5f, 1e-3f);
  EXPECT_NEAR(m[0].velocity.y, -0.01f * d * 0.5f * 0.1f, 1e-3f);
  EXPECT_NEAR(m[1].velocity.x, -0.01f * d * 0.5f, 1e-3f);
  EXPECT_NEAR(m[1].velocity.y, 0.01f * d * 0.5f * 0.1f, 1e-3f);
  EXPECT_EQ(m[2].velocity.x, 0.0f);
  EXPECT_EQ(m[2].velocity.y, 0.0f);
  EXPECT_EQ(f.world.particles.Particles().size(), 3u) << "a smoke trail puff each";
  EXPECT_EQ(f.renderer.missiles, 3);
}

TEST(Missiles, PlayerHomingMissileIsNotSteeredByTurnRate) {
  WorldFixture f;
  // The negative speed makes this a player's missile. Steered by the enemy formula, x would have
  // gained about 0.01 * 31.6 * 30 = 9.5.
  f.world.missiles.LaunchHoming({-30, 10, 0}, -400, 30);
  f.world.missiles.Update({0, 0, 0}, &f.world.enemies);
  EXPECT_EQ(f.world.missiles.Missiles()[0].velocity.x, 0.0f);
}

TEST(Missiles, DumbfireBurstsAfterFourSecondsIntoFiveInvisibleFragments) {
  WorldFixture f;
  f.host.stores.ammunition = 0;
  f.world.missiles.LaunchDumbfire({0, 0, 0}, -500);
  const std::uint32_t launched = f.host.Now();
  while (!f.world.missiles.Missiles().empty()) {
    f.world.missiles.Update({0, 0, 0}, &f.world.enemies);
    // The clock stays put once the missile has burst, so that the time compared below is the
    // moment of the burst itself.
    if (!f.world.missiles.Missiles().empty()) f.host.Advance();
  }
  EXPECT_EQ(f.host.Now(), launched + 4000);
  const auto& b = f.world.bullets.Bullets();
  ASSERT_EQ(b.size(), 5u);
  for (const Bullet& x : b) {
    EXPECT_FALSE(x.visible);
    EXPECT_FLOAT_EQ(x.velocity.z, b[0].velocity.z) << "one speed for the whole burst";
    EXPECT_GE(x.velocity.z, -1050);
    EXPECT_LE(x.velocity.z, -525);
    EXPECT_LE(std::fabs(x.velocity.x), 30);
    EXPECT_EQ(x.velocity.y, 0);
    // Four seconds at -500 units a second put the burst at -2000, where the fragments start.
    EXPECT_NEAR(x.position.z, -2000, 0.5);
  }
  EXPECT_EQ(f.ExplosionParticles(), 1);
  EXPECT_EQ(f.host.Plays("./base/sfx/mblast.sfx"), 1);

  // The fragments hit enemies like bullets.
  f.world.enemies.CreateEnemy(EnemyA10, {b[0].position.x, 0, b[0].position.z - 5});
  f.host.stores.credits = 0;
  Hit(f);
  // Each of the five fragments pays 5000 and takes 34 hit points. The enemy keeps 750 - 170 = 580,
  // so no kill bonus is mixed into the sum.
  EXPECT_EQ(f.host.stores.credits, 5 * 5000);
  EXPECT_EQ(f.world.enemies.Enemies()[0]->hitPoints, 750 - 5 * 34);
}

TEST(Missiles, FragBurstsAfter750MsIntoA150TracerBurst) {
  WorldFixture f;
  f.host.stores.missiles = {FragMissile};
  f.host.cheats.godMode = true;
  f.world.helicopter.Fire(true);
  // Steps 50 ms beyond the flight time, so the burst has happened by the end of the run.
  f.StepFor(800);
  std::size_t tracers = 0;
  for (const Bullet& b : f.world.bullets.Bullets()) tracers += b.visible ? 1 : 0;
  EXPECT_EQ(tracers, 150u);
  EXPECT_TRUE(f.world.missiles.Missiles().empty());
  // Points into the live particle list, so nothing may step the world between the search and the
  // last check.
  const Particle* blast = nullptr;
  for (const Particle& p : f.world.particles.Particles())
    if (p.explosion) blast = &p;
  ASSERT_NE(blast, nullptr);
  EXPECT_NEAR(blast->position.z, -300, 5);
}

TEST(Missiles, SwarmLaunchesTwentyFiveJitteringMissilesLivingOneToThreeSeconds) {
  WorldFixture f;
  // After the speed come the number of missiles and the largest sideways and vertical speeds,
  // which the loop below checks as 40 and 5 in either direction.
  f.world.missiles.LaunchSwarm({0, 0, 0}, -400, 25, 40, 5);
  const std::uint32_t now = f.host.Now();
  const auto& m = f.world.missiles.Missiles();
  ASSERT_EQ(m.size(), 25u);
  std::set<std::uint32_t> ends;
  for (const Missile& x : m) {
    EXPECT_GE(x.endTime, now + 1000);
    EXPECT_LE(x.endTime, now + 3000);
    EXPECT_LE(std::fabs(x.velocity.x), 40);
    EXPECT_LE(std::fabs(x.velocity.y), 5);
    EXPECT_TRUE(x.jitter);
    ends.insert(x.endTime);
  }
  // Random flight times may coincide, so the test asks for more than 15 distinct ones rather than
  // 25.
  EXPECT_GT(ends.size(), 15u) << "each draws its own flight time";
  // Copied before the update because m refers to the live list, and m[0] will show the changed
  // velocity afterwards.
  const float vx = m[0].velocity.x;
  f.world.missiles.Update({0, 0, 0}, &f.world.enemies);
  EXPECT_NE(m[0].velocity.x, vx);
  EXPECT_LE(std::fabs(m[0].velocity.x - vx), 20);
}

TEST(Missiles, BlastIsHeardOnlyMoreThan200UnitsAhead) {
  struct BlastCase {
    float z;
    bool heard;
  };
  // The helicopter is at the origin, so z is the distance ahead. Exactly 200 is still silent, and
  // so is a blast behind it.
  for (const BlastCase c : {BlastCase{-150, false}, BlastCase{-200, false}, BlastCase{-201, true},
                            BlastCase{-900, true}, BlastCase{50, false}}) {
    WorldFixture f;
    f.world.missiles.LaunchHoming({0, 0, c.z}, 300, 1);
    // The strike only makes the missile due. The Update that follows bursts it and removes it, and
    // the explosion appears whether or not the blast is heard.
    f.world.missiles.Strike(f.world.missiles.Missiles()[0]);
    f.world.missiles.Update({0, 0, 0}, &f.world.enemies);
    EXPECT_TRUE(f.world.missiles.Missiles().empty());
    EXPECT_EQ(f.host.Plays("./base/sfx/mblast.sfx"), c.heard ? 1 : 0) << c.z;
    EXPECT_EQ(f.ExplosionParticles(), 1);
  }
}

TEST(PlayerHits, ThreeBulletsKillAnF16Paying5000Then5000Then5100WithOneExplosion) {
  WorldFixture f;
  Enemy* f16 = f.world.enemies.CreateEnemy(EnemyF16, {0, 0, -2000});
  // The F16 starts with 100 hit points and a bullet takes 34, giving 66, 32 and -2. The third
  // bullet earns 100 more for the kill, and the fourth finds a downed enemy and earns nothing.
  const int paid[] = {5000, 5000, 5100, 0};
  const int left[] = {66, 32, -2, -2};
  for (int i = 0; i < 4; ++i) {
    f.world.bullets.AddBullet({0, 0, -1990}, {0, 0, -1000}, true);
    const int before = f.host.stores.credits;
    Hit(f);
    EXPECT_EQ(f.host.stores.credits - before, paid[i]) << "bullet " << i + 1;
    EXPECT_EQ(f16->hitPoints, left[i]) << "bullet " << i + 1;
    // Drops the bullet that was just spent, so the next round judges only its own bullet and the
    // final count holds just the fourth.
    f.world.bullets.Update(0);
    f.host.Advance();
  }
  EXPECT_EQ(f.ExplosionParticles(), 1);
  EXPECT_TRUE(f16->exploded);
  EXPECT_EQ(f.host.Plays("./base/sfx/hit.sfx"), 3);
  EXPECT_EQ(f.host.Plays("./base/sfx/ahit.sfx"), 1);
  EXPECT_EQ(f.world.bullets.Bullets().size(), 1u) << "the fourth bullet flies on";
}

TEST(PlayerHits, ProjectilesOnAnEnemyDownInTheSameFramePayNothing) {
  WorldFixture f;
  Enemy* f16 = f.world.enemies.CreateEnemy(EnemyF16, {0, 0, -2000});
  // Any one bullet kills from here: 30 - 34 = -4. Had the missile been judged first, its 200
  // damage would have left -170, so the check on -4 also fixes the order, bullets before missiles.
  f16->hitPoints = 30;
  for (int i = 0; i < 3; ++i) f.world.bullets.AddBullet({0, 0, -1990}, {0, 0, -1000}, true);
  f.world.missiles.LaunchHoming({0, 0, -1990}, -400, 30);
  Hit(f);
  EXPECT_EQ(f.host.stores.credits, 5000 + 100) << "only the killing bullet pays";
  EXPECT_EQ(f16->hitPoints, -4);
  EXPECT_EQ(f.host.Plays("./base/sfx/hit.sfx"), 1);
  EXPECT_EQ(f.host.Plays("./base/sfx/ahit.sfx"), 1);
  EXPECT_EQ(f.ExplosionParticles(), 1);
  int spent = 0;
  for (const Bullet& b : f.world.bullets.Bullets()) spent += b.spent ? 1 : 0;
  EXPECT_EQ(spent, 1) << "the other bullets fly on";
  EXPECT_FALSE(f.world.missiles.Missiles()[0].spent) << "the missile flies on";
}

TEST(PlayerHits, EnemyBulletsAndMissesPayNothing) {
  WorldFixture f;
  f.world.enemies.CreateEnemy(EnemyF16, {0, 0, -2000});
  f.world.bullets.AddBullet({0, 0, -2010}, {0, 0, 1000}, true);    // an enemy's, moving towards +z
  f.world.bullets.AddBullet({16, 0, -1990}, {0, 0, -1000}, true);  // passes just outside 15 units
  Hit(f);
  EXPECT_EQ(f.host.stores.credits, 0);
  EXPECT_EQ(f.world.enemies.Enemies()[0]->hitPoints, 100);
}

TEST(PlayerHits, MissileHitsPayAndKillsPayMore) {
  struct MissileCase {
    int kind;
    int damageMissile;  // player missile kind
    int credits, hitPoints;
    int explosions;
  };
  // A missile hit pays 20000 and a kill 7000 on top. The F16 loses 300 of its 100 hit points to
  // the dumbfire and ends at -200, while the A10 loses 200 of 750 and survives.
  const MissileCase cases[] = {
      {EnemyF16, DumbfireMissile, 27000, -200, 1},
      {EnemyA10, HomingMissile, 20000, 550, 0},
      {EnemyBOT, SwarmMissile, 27000, -30, 1},
  };
  for (const MissileCase& c : cases) {
    WorldFixture f;
    Enemy* e = f.world.enemies.CreateEnemy(c.kind, {0, 0, -1000});
    // Puts the enemy level with the missile, whatever height CreateEnemy gave it, so that only the
    // 10 units in z separate them.
    e->position.y = 0;
    const Vec3 at{0, 0, -990};
    switch (c.damageMissile) {
      case DumbfireMissile:
        f.world.missiles.LaunchDumbfire(at, -500);
        break;
      case HomingMissile:
        f.world.missiles.LaunchHoming(at, -400, 30);
        break;
      default:
        // A single missile without spread keeps the swarm case as exact as the other two.
        f.world.missiles.LaunchSwarm(at, -400, 1, 0, 0);
        break;
    }
    Hit(f);
    EXPECT_EQ(f.host.stores.credits, c.credits) << c.kind;
    EXPECT_EQ(e->hitPoints, c.hitPoints) << c.kind;
    EXPECT_EQ(f.ExplosionParticles(), c.explosions) << c.kind;
    const Missile& m = f.world.missiles.Missiles()[0];
    EXPECT_TRUE(m.spent);
    // Ending the flight now makes the next Update burst the missile, and clearing the target keeps
    // it from holding a lock until then.
    EXPECT_EQ(m.endTime, f.host.Now());
    EXPECT_EQ(m.target, NoId);
  }
}

TEST(PlayerHits, NothingHitsWhileThePlayIsPausedAndEachHitsOnceWhenItRuns) {
  WorldFixture f;
  f.host.stores.ammunition = 0;
  Enemy* a10 = f.world.enemies.CreateEnemy(EnemyA10, {0, 0, -3000});
  f.world.bullets.AddBullet({0, 0, -2990}, {0, 0, -1000}, true);
  f.world.missiles.LaunchHoming({0, 0, -2990}, -400, 30);
  // Paused steps still advance the clock, so these 50 ms would show a hit that depended on time
  // alone.
  for (int i = 0; i < 5; ++i) f.Step(true);
  EXPECT_EQ(f.host.stores.credits, 0);
  EXPECT_EQ(a10->hitPoints, 750);
  f.Step();
  // 5000 for the bullet and 20000 for the missile, paid once despite the six frames both spent
  // within reach.
  EXPECT_EQ(f.host.stores.credits, 25000);
  EXPECT_EQ(a10->hitPoints, 750 - 34 - 200);
  // Both lists are already empty after one running frame, so hits are judged before the
  // projectiles are updated.
  EXPECT_TRUE(f.world.missiles.Missiles().empty());
  EXPECT_TRUE(f.world.bullets.Bullets().empty());
}

TEST(HomingLock, LocksOnlyBetween10And900Units) {
  struct LockCase {
    Vec3 enemy;
    int kind;
    bool locks;
  };
  // The missile is at the origin. The last two enemies are beside it at the same z, which shows
  // that the range is a true distance and not just depth.
  const LockCase cases[] = {
      {{0, 0, -950}, EnemyF16, false}, {{0, 0, -901}, EnemyF16, false}, {{0, 0, -899}, EnemyF16, true},
      {{0, 0, -500}, EnemyF16, true},  {{8, 0, 0}, EnemyCC, false},     {{11, 0, 0}, EnemyCC, true},
  };
  for (const LockCase& c : cases) {
    WorldFixture f;
    Enemy* e = f.world.enemies.CreateEnemy(c.kind, c.enemy);
    // CreateEnemy may place the enemy elsewhere, and the cases at 899 and 901 need the exact spot.
    e->position = c.enemy;
    f.world.missiles.LaunchHoming({0, 0, 0}, -400, 30);
    Hit(f);
    const Missile& m = f.world.missiles.Missiles()[0];
    EXPECT_EQ(m.target == e->id, c.locks) << c.enemy.x << "," << c.enemy.z;
    EXPECT_EQ(e->locked, c.locks);
    // Both ends of the lock must agree: a missile with a target and an enemy that does not name it
    // would be a half-made lock.
    EXPECT_EQ(e->lockedBy == m.id, c.locks);
    if (c.locks) {
      EXPECT_EQ(e->lockCooldown, f.host.Now() + 750);
    }
  }
}

TEST(HomingLock, OneNewLockPerEnemyEvery750Ms) {
  WorldFixture f;
  Enemy* e = f.world.enemies.CreateEnemy(EnemyF16, {0, 0, -600});
  f.world.missiles.LaunchHoming({0, 0, 0}, -400, 30);
  Hit(f);
  const MissileId first = f.world.missiles.Missiles()[0].id;
  ASSERT_EQ(e->lockedBy, first);
  f.host.Advance();
  f.world.missiles.LaunchHoming({5, 0, 0}, -400, 30);
  // Covers 10 to 740 ms after the first lock. Without an Update the second missile stays in range
  // throughout, so only the cooldown can hold it back.
  for (int i = 0; i < 74; ++i) {
    Hit(f);
    ASSERT_EQ(f.world.missiles.Missiles()[1].target, NoId) << "cooling down, +" << (i + 1) * 10 << " ms";
    f.host.Advance();
  }
  Hit(f);  // 750 ms after the first lock: not yet past
  EXPECT_EQ(f.world.missiles.Missiles()[1].target, NoId);
  f.host.Advance();
  Hit(f);
  EXPECT_EQ(f.world.missiles.Missiles()[1].target, e->id);
  // The enemy names the newest missile locked on it, replacing the first.
  EXPECT_EQ(e->lockedBy, f.world.missiles.Missiles()[1].id);
}

TEST(HomingLock, LockedMissileSlidesTowardsItsTargetAndLetsGoOncePast) {
  WorldFixture f;
  Enemy* e = f.world.enemies.CreateEnemy(EnemyF16, {30, 4, -600});
  f.world.missiles.LaunchHoming({0, 0, 0}, -400, 30);
  Hit(f);  // locks
  Missile& m = f.world.missiles.Missiles()[0];
  Hit(f);  // steers
  // The slide is 0.4 on each axis in a 10 ms frame, although the offsets are 30 and 4. The call
  // that made the lock did not slide, or x would be 0.8.
  EXPECT_NEAR(m.position.x, 0.4f, 1e-5f);
  EXPECT_NEAR(m.position.y, 0.4f, 1e-5f);
  // Twenty units beyond the target and 0.1 short of it in x and y. A full slide would reach 30.3
  // and 4.3, so the checks below show that it is cut off at the target.
  m.position = {29.9f, 3.9f, -620};
  Hit(f);  // passed: the lock goes, the last slide still happens and stops at the target
  EXPECT_EQ(m.target, NoId);
  EXPECT_FLOAT_EQ(m.position.x, 30);
  EXPECT_FLOAT_EQ(m.position.y, 4);
  EXPECT_FALSE(e->locked) << "the HUD marker leaves with the missile";
  EXPECT_EQ(e->lockedBy, NoId);
}

// The marker shows while a missile in flight is locked on the enemy, and goes with the last of them,
// however each one leaves: bursting, striking or passing.
TEST(HomingLock, MarkerLeavesWithTheLastMissileLockedOnTheEnemy) {
  enum class Leaves { Bursts, Strikes, Passes };
  for (const Leaves how : {Leaves::Bursts, Leaves::Strikes, Leaves::Passes}) {
    WorldFixture f;
    f.host.cheats.godMode = true;
    Enemy* e = f.world.enemies.CreateEnemy(EnemyA10, {0, 0, -600});
    f.world.missiles.LaunchHoming({0, 0, 0}, -400, 30);
    Hit(f);
    const MissileId first = f.world.missiles.Missiles()[0].id;
    f.host.Advance();
    f.world.missiles.LaunchHoming({1, 0, 0}, -400, 30);
    f.world.missiles.Missiles()[1].position.z = -20;
    // The second missile can lock only once the 750 ms cooldown has passed. The limit of 80 frames
    // covers that and makes a lock that never comes fail the assert below rather than loop for
    // ever.
    for (int i = 0; i < 80 && f.world.missiles.Missiles()[1].target == NoId; ++i) {
      f.host.Advance();
      Hit(f);
    }
    const MissileId second = f.world.missiles.Missiles()[1].id;
    ASSERT_EQ(e->lockedBy, second);
    // Finds the missile by id each time, because a burst removes an entry and an index taken
    // earlier may no longer fit.
    auto leave = [&](MissileId id) {
      Missile* m = f.world.missiles.Find(id);
      ASSERT_NE(m, nullptr);
      switch (how) {
        case Leaves::Bursts:
          m->endTime = f.host.Now();
          f.world.missiles.Update({0, 0, 0}, &f.world.enemies);
          break;
        case Leaves::Strikes:
          // Within reach of the enemy. Two strikes of 200 leave the A10 350 of its 750 hit points,
          // so the marker cannot be going because the enemy died.
          m->position = {0, 0, -590};
          Hit(f);
          break;
        case Leaves::Passes:
          m->position = {0, 0, -620};
          Hit(f);
          break;
      }
    };
    // The newest locker goes first, so the enemy has to fall back to the older missile that still
    // targets it.
    leave(second);
    EXPECT_TRUE(e->locked) << "the first missile is still locked on it, case " << static_cast<int>(how);
    EXPECT_EQ(e->lockedBy, first);
    leave(first);
    EXPECT_FALSE(e->locked) << "case " << static_cast<int>(how);
    EXPECT_EQ(e->lockedBy, NoId);
  }
}

}  // namespace
