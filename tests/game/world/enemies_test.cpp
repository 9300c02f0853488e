// Enemy kinds: bursts, salvos, intervals and ranges of their attacks, dying, leaving play, and the
// kill ratio.
#include "game/world/enemies.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/world/collision.h"
#include "game/episode/formations.h"
#include "tests/game/world/world_fixture.h"

namespace {

// What the enemies fired, frame by frame.
struct FireLog {
  std::vector<std::uint32_t> bulletTimes;
  std::vector<Bullet> bullets;
  std::vector<std::uint32_t> missileTimes;
  std::vector<Missile> missiles;
  // Runs parallel to bullets, one entry for each, so two bullets born in one frame share a
  // distance. It measures to the first enemy in the list, which is why the range tests put a
  // single enemy in the world.
  std::vector<float> distances;  // helicopter to enemy 0 before each bullet's frame
  // The highest missile id logged so far, kept across steps so that a missile still in flight is
  // not logged again.
  MissileId lastMissile = NoId;

  // Takes the time and the distance before the frame runs, because the frame moves both the clock
  // and the enemy. The copies are taken after it, so a logged missile may already have moved or
  // turned for one frame.
  void Step(WorldFixture& f) {
    const std::uint32_t now = f.host.Now();
    const auto& enemies = f.world.enemies.Enemies();
    const float distance =
        enemies.empty() ? -1 : PointDistance(enemies[0]->position, f.world.helicopter.position);
    f.Step();
    for (const Bullet& b : f.world.bullets.Bullets()) {
      // A spawn time equal to this frame's start picks the bullets born in it, so each is logged
      // once. Enemies stand ahead at negative z, so a positive z velocity means fire coming
      // towards the helicopter.
      if (b.spawnTime == now && b.velocity.z > 0 && b.visible) {
        bulletTimes.push_back(now);
        bullets.push_back(b);
        distances.push_back(distance);
      }
    }
    for (const Missile& m : f.world.missiles.Missiles()) {
      // Relies on ids that grow along the list: the mark rises inside the loop, so both missiles
      // of a pair are logged, but a lower id standing after a higher one would be missed.
      if (m.id > lastMissile) {
        missileTimes.push_back(now);
        missiles.push_back(m);
        lastMissile = m.id;
      }
    }
  }
  // The span counts from the current time, so successive calls carry on where the last one stopped
  // and the log keeps growing.
  void StepFor(WorldFixture& f, std::uint32_t milliseconds) {
    const std::uint32_t end = f.host.Now() + milliseconds;
    while (f.host.Now() < end) Step(f);
  }
};

// Gives one gap fewer than there are times: {0, 150, 300} becomes {150, 150}. Starting at 1 also
// keeps an empty or single-entry list from reading out of range.
std::vector<std::uint32_t> Gaps(const std::vector<std::uint32_t>& times) {
  std::vector<std::uint32_t> gaps;
  for (std::size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
  return gaps;
}

TEST(Enemies, KindsStartWithTheirTableValues) {
  struct KindCase {
    int kind;
    int hitPoints;
    float velocityZ, hitRadius, fireRange;
    int burst;
    bool onGround;
  };
  // A burst of -1 means the size is not checked here: an F16's depends on whether it is drawn as
  // special, which has a test of its own.
  const KindCase cases[] = {
      {EnemyF16, 100, 150, 15, 700, -1, false}, {EnemyA10, 750, 150, 25, 700, 1, false},
      {EnemyCC, 5000, 150, 4, 200, 5, false},   {EnemyT80, 500, 50, 15, 700, 20, true},
      {EnemyCRZ, 800, 200, 15, 700, 0, false},  {EnemyBOT, 20, 100, 15, 700, 1, true},
  };
  for (const KindCase& c : cases) {
    // The floor lies at -40 and the enemy is asked for at y 7, so the height it ends up with shows
    // whether its kind is put on the ground.
    WorldFixture f(1, -40);
    Enemy* e = f.world.enemies.CreateEnemy(c.kind, {5, 7, -900});
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, c.kind);
    EXPECT_EQ(e->hitPoints, c.hitPoints) << c.kind;
    EXPECT_FLOAT_EQ(e->velocity.z, c.velocityZ) << c.kind;
    EXPECT_FLOAT_EQ(e->hitRadius, c.hitRadius) << c.kind;
    EXPECT_FLOAT_EQ(e->fireRange, c.fireRange) << c.kind;
    if (c.burst >= 0) {
      EXPECT_EQ(e->burstSize, c.burst) << c.kind;
    }
    EXPECT_FLOAT_EQ(e->position.y, c.onGround ? -40.0f : 7.0f) << c.kind;
    EXPECT_EQ(e->killReward, 100);
    // Due at once: a new enemy may act in its first update if the range allows it.
    EXPECT_EQ(e->nextActionTime, f.host.Now());
    EXPECT_GE(e->spin, -1);
    EXPECT_LE(e->spin, 1);
  }
  WorldFixture f;
  EXPECT_FLOAT_EQ(f.world.enemies.CreateEnemy(EnemyCC, {})->pitch, -0.2f);
}

TEST(Enemies, EveryFormationBecomesEnemiesAtItsMembers) {
  for (const Formation& formation : Formations()) {
    WorldFixture f(1, -40);
    // Spreads the kinds over the formations by id, so that flying kinds, which keep their height,
    // and ground kinds, which are set on the floor, can both turn up.
    const int kind = formation.id % EnemyKindCount;
    std::vector<EnemyPlacement> placements;
    const UniformSource uniform = [&](float low, float high) { return f.host.RandomBetween(low, high); };
    ASSERT_TRUE(AddFormation(formation.id, kind, 10, 5, -2000, uniform, placements));
    // The random formation takes its size from a constant instead of its member list. For the same
    // reason the enemies are compared with the placements made here, not with the formation's
    // members.
    const std::size_t expected =
        formation.id == RandomFormationId ? RandomFormationSize : formation.members.size();
    ASSERT_EQ(placements.size(), expected) << formation.editorText;
    f.world.enemies.CreateEnemies(placements);
    const auto& enemies = f.world.enemies.Enemies();
    ASSERT_EQ(enemies.size(), expected) << formation.editorText;
    const bool ground = kind == EnemyT80 || kind == EnemyBOT;
    for (std::size_t i = 0; i < expected; ++i) {
      EXPECT_EQ(enemies[i]->kind, kind);
      EXPECT_FLOAT_EQ(enemies[i]->position.x, placements[i].x) << formation.editorText << " " << i;
      EXPECT_FLOAT_EQ(enemies[i]->position.y, ground ? -40.0f : placements[i].y) << formation.editorText;
      EXPECT_FLOAT_EQ(enemies[i]->position.z, placements[i].z) << formation.editorText << " " << i;
    }
  }
}

TEST(Enemies, PlacementsOfUnknownKindsAreSkipped) {
  WorldFixture f;
  // Kinds 0 and 5 are valid, 7 and -1 lie outside on either side. The x of 4 checked below proves
  // that the second survivor is the fourth placement, with the order kept and no gap left.
  const std::vector<EnemyPlacement> placements = {
      {0, 1, 0, -100}, {7, 2, 0, -200}, {-1, 3, 0, -300}, {5, 4, 0, -400}};
  f.world.enemies.CreateEnemies(placements);
  ASSERT_EQ(f.world.enemies.Count(), 2);
  EXPECT_EQ(f.world.enemies.Enemies()[0]->kind, EnemyF16);
  EXPECT_EQ(f.world.enemies.Enemies()[1]->kind, EnemyBOT);
  EXPECT_FLOAT_EQ(f.world.enemies.Enemies()[1]->position.x, 4);
}

TEST(Enemies, UnknownKindsCreateNothing) {
  WorldFixture f;
  EXPECT_EQ(f.world.enemies.CreateEnemy(6, {}), nullptr);
  EXPECT_EQ(f.world.enemies.CreateEnemy(-1, {}), nullptr);
  EXPECT_EQ(f.world.enemies.Count(), 0);
}

TEST(Enemies, AboutOneF16InTwentyOneIsSpecial) {
  WorldFixture f;
  int special = 0;
  for (int i = 0; i < 2100; ++i) {
    Enemy* e = f.world.enemies.CreateEnemy(EnemyF16, {0, 0, -5000});
    if (e->special) {
      ++special;
      EXPECT_EQ(e->burstSize, 1);
      EXPECT_EQ(e->shotInterval, 500u);
    } else {
      EXPECT_EQ(e->burstSize, 3);
      EXPECT_EQ(e->shotInterval, 150u);
    }
  }
  // 2100 draws at 1 in 21 give 100 on average with a standard deviation of about 9.8, so the
  // bounds lie some four deviations out.
  EXPECT_GT(special, 60);
  EXPECT_LT(special, 140);
}

// A world whose only enemy is one F16 of the wanted sort, 600 units ahead.
std::unique_ptr<WorldFixture> WorldWithF16(bool special) {
  // Whether an F16 is special is drawn when it is created, so this tries seed after seed in a
  // fresh world until the draw fits. It returns null if none of the 999 seeds does, which callers
  // must check.
  for (std::uint32_t seed = 1; seed < 1000; ++seed) {
    auto f = std::make_unique<WorldFixture>(seed);
    f->host.cheats.godMode = true;
    // About 601 units away is inside the F16's fire range of 700, so the attack can start at once.
    // The x of 30 gives it a side to break away to.
    if (f->world.enemies.CreateEnemy(EnemyF16, {30, 0, -600})->special == special) return f;
  }
  return nullptr;
}

TEST(Enemies, NormalF16FiresThreeBullets150MsApartThenBreaksAway) {
  auto f = WorldWithF16(false);
  ASSERT_TRUE(f);
  FireLog log;
  // The burst itself spans only 300 ms; the rest of the time shows that no fourth bullet follows
  // and lets the break-away build up.
  log.StepFor(*f, 1500);
  ASSERT_EQ(log.bulletTimes.size(), 3u);
  EXPECT_EQ(Gaps(log.bulletTimes), (std::vector<std::uint32_t>{150, 150}));
  EXPECT_TRUE(log.missiles.empty());
  for (const Bullet& b : log.bullets) {
    EXPECT_FLOAT_EQ(b.velocity.z, 700);
    EXPECT_LE(std::fabs(b.velocity.x), 2.0f);
  }
  const Enemy& e = *f->world.enemies.Enemies()[0];
  // A time of 0 is what the F16 is left with once its burst is spent.
  EXPECT_EQ(e.nextActionTime, 0u);
  EXPECT_GT(e.velocity.y, 0);
  EXPECT_GT(e.velocity.x, 0) << "breaks away to its own side";
  EXPECT_GT(e.roll, 0);
  // The climb may pass 30 by one frame's step, hence the small allowance.
  EXPECT_LE(e.velocity.y, 30 + 0.155f + 1e-4f);
}

TEST(Enemies, SpecialF16FiresOneDumbfireMissileThenBreaksAway) {
  auto f = WorldWithF16(true);
  ASSERT_TRUE(f);
  FireLog log;
  log.StepFor(*f, 400);
  // This reference is read again after the next 1100 ms, so the F16 must still be in play then:
  // closing 250 units a second from 600, it is about 225 ahead.
  const Enemy& e = *f->world.enemies.Enemies()[0];
  EXPECT_EQ(e.velocity.y, 0.0f) << "still waiting out its 500 ms";
  log.StepFor(*f, 1100);
  EXPECT_TRUE(log.bulletTimes.empty());
  ASSERT_EQ(log.missiles.size(), 1u);
  EXPECT_FALSE(log.missiles[0].homing);
  EXPECT_TRUE(log.missiles[0].bursts);
  EXPECT_FLOAT_EQ(log.missiles[0].velocity.z, 300);
  EXPECT_GT(e.velocity.y, 0);
}

TEST(Enemies, F16OutOfFireRangeHoldsFire) {
  WorldFixture f;
  f.world.enemies.CreateEnemy(EnemyF16, {0, 0, -1500});
  FireLog log;
  log.StepFor(f, 2000);  // closes at 250 units a second: still 1000 away
  EXPECT_TRUE(log.bulletTimes.empty());
  EXPECT_TRUE(log.missiles.empty());
  EXPECT_FALSE(f.world.enemies.Enemies()[0]->inRange);
  // Another 100 ms brings it to about 975 units. That is still beyond its fire range of 700, so
  // inRange is a wider limit than the one for firing.
  log.StepFor(f, 100);
  EXPECT_TRUE(f.world.enemies.Enemies()[0]->inRange);
}

TEST(Enemies, A10FiresOneSalvoOfFourThenClimbs) {
  WorldFixture f;
  Enemy* a10 = f.world.enemies.CreateEnemy(EnemyA10, {10, 5, -500});
  // Only the enemies are updated, not the missiles, so the launch positions can be compared
  // exactly: 5 and 12 units to either side of the A10's x of 10, and 20 in front of it.
  f.world.enemies.Update({0, 0, 0}, f.world.bullets, f.world.missiles);
  const auto& m = f.world.missiles.Missiles();
  ASSERT_EQ(m.size(), 4u);
  const float xs[] = {5, -2, 15, 22};
  const bool homing[] = {true, false, true, false};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(m[i].position.x, xs[i]) << i;
    EXPECT_FLOAT_EQ(m[i].position.y, 5) << i;
    EXPECT_FLOAT_EQ(m[i].position.z, -480) << i;
    EXPECT_FLOAT_EQ(m[i].velocity.z, 300) << i;
    EXPECT_EQ(m[i].homing, homing[i]) << i;
    if (homing[i]) {
      EXPECT_FLOAT_EQ(m[i].turnRate, 0.5f);
    }
  }
  // Nothing moves or removes the missiles in this loop, so a count that stays at four proves no
  // later launch.
  for (int i = 0; i < 300; ++i) {
    f.host.Advance();
    f.world.enemies.Update({0, 0, 0}, f.world.bullets, f.world.missiles);
  }
  EXPECT_EQ(f.world.missiles.Missiles().size(), 4u) << "never a second salvo";
  EXPECT_GT(a10->velocity.y, 50);
  EXPECT_NEAR(a10->pitch, 0.25f, 0.003f);
}

TEST(Enemies, BossHoldsTwoHundredAheadAndSlidesAcross) {
  WorldFixture f;
  f.host.cheats.godMode = true;
  Enemy* boss = f.world.enemies.CreateEnemy(EnemyCC, {20, 0, -150});
  const float dt = f.host.FrameTime();
  for (int i = 0; i < 50; ++i) {
    // The helicopter advances 2 units a frame, so the boss has to be placed anew from it each
    // time.
    const Vec3 helicopter{0, 0, -2.0f * i};
    f.world.enemies.Update(helicopter, f.world.bullets, f.world.missiles);
    // The boss is set 200 ahead and then still moves by its own 150 units a second in the same
    // update. It starts only 150 ahead, so the check at i = 0 shows that the distance is taken at
    // once, not approached.
    EXPECT_NEAR(boss->position.z, helicopter.z - 200 + 150 * dt, 1e-3f) << i;
    f.host.Advance();
  }
  EXPECT_LT(boss->velocity.x, 0) << "slides towards the helicopter";
  EXPECT_LT(boss->roll, 0);
  EXPECT_GE(boss->roll, -1 - 0.015f);
}

TEST(Enemies, BossBoxesOutThreeMissilePairsThenPauses) {
  WorldFixture f;
  f.host.cheats.godMode = true;
  f.world.enemies.CreateEnemy(EnemyCC, {0, 0, -150});
  FireLog log;
  // Three pairs span 600 ms and the pause lasts at most 10010 ms, so 12 seconds leave room for the
  // fourth pair, the eight missiles required below.
  log.StepFor(f, 12000);
  ASSERT_GE(log.missiles.size(), 8u);
  for (std::size_t i = 0; i + 1 < log.missiles.size(); i += 2) {
    EXPECT_EQ(log.missileTimes[i], log.missileTimes[i + 1]) << "missiles leave in pairs";
    EXPECT_NEAR(log.missiles[i].position.x - log.missiles[i + 1].position.x, -4, 0.1f) << "already steering";
    EXPECT_TRUE(log.missiles[i].homing);
    EXPECT_FLOAT_EQ(log.missiles[i].turnRate, 0.75f);
  }
  std::vector<std::uint32_t> pairs;
  for (std::size_t i = 0; i < log.missiles.size(); i += 2) pairs.push_back(log.missileTimes[i]);
  const auto gaps = Gaps(pairs);
  EXPECT_EQ(gaps[0], 300u);
  EXPECT_EQ(gaps[1], 300u);
  EXPECT_GE(gaps[2], 5000u);
  EXPECT_LE(gaps[2], 10010u);
  if (gaps.size() > 3) {
    EXPECT_EQ(gaps[3], 300u);
  }

  // The gun: bursts of five, 140 ms apart, a second's pause between bursts.
  const auto bulletGaps = Gaps(log.bulletTimes);
  // Six gaps need seven bullets: a full burst of five, the pause, and two bullets of the next
  // burst.
  ASSERT_GE(bulletGaps.size(), 6u);
  EXPECT_EQ(std::vector<std::uint32_t>(bulletGaps.begin(), bulletGaps.begin() + 6),
            (std::vector<std::uint32_t>{140, 140, 140, 140, 1000, 140}));
  EXPECT_FLOAT_EQ(log.bullets[0].velocity.z, 500);
  EXPECT_FLOAT_EQ(log.bullets[0].velocity.x, 0);
}

TEST(Enemies, TankFiresNineteenBullets20MsApartThenPauses) {
  WorldFixture f(1, -10);
  f.host.cheats.godMode = true;
  f.world.enemies.CreateEnemy(EnemyT80, {0, 0, -380});
  FireLog log;
  log.StepFor(f, 1500);
  // Twenty bullets are the fewest that show the pause: 19 in the first burst give gaps 0 to 17,
  // and the first of the next burst gives gap 18. That takes 18 * 20 + 1020 = 1380 ms of the 1500.
  ASSERT_GE(log.bulletTimes.size(), 20u);
  const auto gaps = Gaps(log.bulletTimes);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(gaps[i], 20u) << i;
  EXPECT_EQ(gaps[18], 1020u) << "the twentieth count fires nothing and waits a second";
  for (const Bullet& b : log.bullets) {
    EXPECT_FLOAT_EQ(b.velocity.z, 600);
    EXPECT_FLOAT_EQ(b.velocity.y, 5);
    // The sideways spread is drawn in whole units.
    EXPECT_EQ(b.velocity.x, std::floor(b.velocity.x));
    EXPECT_LE(std::fabs(b.velocity.x), 30);
  }
}

TEST(Enemies, TankNeverFiresBeyond400Units) {
  WorldFixture f(1, -10);
  f.host.cheats.godMode = true;
  f.world.enemies.CreateEnemy(EnemyT80, {0, 0, -800});
  FireLog log;
  // Tank and helicopter close at 150 units a second, so 400 is reached after about 2.7 seconds and
  // over a second of firing remains.
  log.StepFor(f, 4000);
  ASSERT_FALSE(log.distances.empty());
  for (float d : log.distances) EXPECT_LT(d, 400);
  EXPECT_GT(log.distances.front(), 398) << "opens fire as soon as it is in range";
}

TEST(Enemies, GunBoatLaunchesAHomingMissileEvery1250Ms) {
  WorldFixture f(1, -10);
  f.host.cheats.godMode = true;
  f.world.enemies.CreateEnemy(EnemyBOT, {0, 0, -1600});
  FireLog log;
  // 2.9 seconds bring the boat from 1600 to about 1020 units. Three launches then need 2500 ms,
  // which fits in the 4000 that follow.
  log.StepFor(f, 2900);  // closing at 200 units a second: just outside 1000
  EXPECT_TRUE(log.missiles.empty());
  log.StepFor(f, 4000);
  ASSERT_GE(log.missiles.size(), 3u);
  for (std::uint32_t gap : Gaps(log.missileTimes)) EXPECT_EQ(gap, 1250u);
  for (const Missile& m : log.missiles) {
    EXPECT_TRUE(m.homing);
    EXPECT_FLOAT_EQ(m.turnRate, 1.0f);
    EXPECT_FLOAT_EQ(m.velocity.z, 300);
  }
}

TEST(Enemies, CruiseMissileBurstsIntoFiveMissilesWithinThreeUnits) {
  WorldFixture f;
  // The distance is sqrt(0.5² + 2.9²), about 2.94, just inside the three units.
  Enemy* crz = f.world.enemies.CreateEnemy(EnemyCRZ, {0, 0.5f, -2.9f});
  f.world.enemies.Update({0, 0, 0}, f.world.bullets, f.world.missiles);
  // Bursting uses up the cruise missile itself, so it is treated as shot down in the same update.
  EXPECT_EQ(crz->hitPoints, 0);
  EXPECT_TRUE(crz->inRange);
  const auto& m = f.world.missiles.Missiles();
  ASSERT_EQ(m.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(m[i].position.x, i - 2.0f);
    EXPECT_FLOAT_EQ(m[i].velocity.z, 100);
    EXPECT_FALSE(m[i].homing);
  }
  EXPECT_LT(crz->velocity.y, 0) << "starts falling at once";
  EXPECT_EQ(f.ExplosionParticles(), 1);
}

TEST(Enemies, CruiseMissileTrailsSmokeWithinRange) {
  WorldFixture f;
  Enemy* crz = f.world.enemies.CreateEnemy(EnemyCRZ, {0, 0, -1200});
  f.world.enemies.Update({0, 0, 0}, f.world.bullets, f.world.missiles);
  EXPECT_TRUE(f.world.particles.Particles().empty());
  EXPECT_FALSE(crz->inRange);
  // Moved by hand to cross into range without flying there; the smoke is then expected 20 units
  // behind this spot, at -520.
  crz->position.z = -500;
  f.host.Advance();
  f.world.enemies.Update({0, 0, 0}, f.world.bullets, f.world.missiles);
  ASSERT_EQ(f.world.particles.Particles().size(), 1u);
  const Particle& p = f.world.particles.Particles()[0];
  EXPECT_FLOAT_EQ(p.position.z, -520);
  EXPECT_TRUE(p.fire);
  EXPECT_EQ(p.texture, SmokeTexture);
  EXPECT_TRUE(crz->inRange);
}

TEST(Enemies, KillRatioCountsGroundStrikesAgainstEscapes) {
  WorldFixture f(1, -100);
  // With neither kills nor escapes the ratio is 0, not a division by zero.
  EXPECT_EQ(f.world.enemies.KillRatio(), 0.0f);
  // These three start below the floor at -100 and so strike the ground in the first update; the
  // fourth is 250 units behind the helicopter and escapes. The ratio is 3 / (3 + 1) = 0.75.
  for (int i = 0; i < 3; ++i) f.world.enemies.CreateEnemy(EnemyF16, {0, -150, -3000.0f - i});
  f.world.enemies.CreateEnemy(EnemyF16, {0, 0, 250});
  f.world.enemies.Update({0, 0, 0}, f.world.bullets, f.world.missiles);
  EXPECT_EQ(f.world.enemies.Kills(), 3);
  EXPECT_EQ(f.world.enemies.Escapes(), 1);
  EXPECT_FLOAT_EQ(f.world.enemies.KillRatio(), 0.75f);
  EXPECT_EQ(f.host.Plays("./base/sfx/ghit.sfx"), 3);
  EXPECT_EQ(f.ExplosionParticles(), 3);
  // Enemies out of play stay in the list until the following update, so code that runs in between
  // still meets them.
  EXPECT_EQ(f.world.enemies.Count(), 4) << "taken out at the next update";
  f.world.enemies.Update({0, 0, 0}, f.world.bullets, f.world.missiles);
  EXPECT_EQ(f.world.enemies.Count(), 0);
}

TEST(Enemies, GroundUnitsNeverCountAsKillsAndWrecksNotAsEscapes) {
  WorldFixture f(1, -100);
  f.world.enemies.CreateEnemy(EnemyT80, {0, 0, 300});
  Enemy* wreck = f.world.enemies.CreateEnemy(EnemyBOT, {0, 0, 300});
  // With no hit points left it is a wreck when it falls behind, so only the intact tank is counted
  // as an escape.
  wreck->hitPoints = 0;
  f.world.enemies.Update({0, 0, 0}, f.world.bullets, f.world.missiles);
  EXPECT_EQ(f.world.enemies.Kills(), 0);
  EXPECT_EQ(f.world.enemies.Escapes(), 1);
}

TEST(Enemies, DestroyedGroundUnitBurnsElevenTimesThenLeavesPlay) {
  WorldFixture f(5, -10);
  Enemy* tank = f.world.enemies.CreateEnemy(EnemyT80, {3, 0, -500});
  tank->hitPoints = 0;
  for (int i = 0; i < 200; ++i) {
    f.world.enemies.Update({0, 0, 0}, f.world.bullets, f.world.missiles);
    f.host.Advance();
  }
  const auto& p = f.world.particles.Particles();
  // The particles are never updated here, so none expire and the list holds every fire lit in the
  // 200 updates.
  ASSERT_EQ(p.size(), 11u);
  for (int i = 0; i < 11; ++i) {
    // The fires run from z -509 to -499, one unit further each time.
    EXPECT_FLOAT_EQ(p[i].position.z, -500 - 9 + i) << "the fire creeps along the wreck";
    EXPECT_EQ(p[i].position.x, std::floor(p[i].position.x));
    EXPECT_LE(std::fabs(p[i].position.x - 3), 2);
  }
  EXPECT_EQ(tank->position.z, 0.0f);
  EXPECT_TRUE(tank->alive) << "stays until the helicopter is 200 units past the start";
  // The burnt-out wreck was set to z 0, so a helicopter at -200 has it 200 units behind and lets
  // it go, counted neither as a kill nor as an escape.
  f.world.enemies.Update({0, 0, -200}, f.world.bullets, f.world.missiles);
  EXPECT_FALSE(tank->alive);
  EXPECT_EQ(f.world.enemies.Escapes() + f.world.enemies.Kills(), 0);
}

TEST(Enemies, DrawsOnlyVisibleEnemiesWithTheirCulling) {
  WorldFixture f;
  f.world.enemies.CreateEnemy(EnemyF16, {0, 0, -3000});
  f.world.enemies.CreateEnemy(EnemyA10, {0, 0, -3000});
  // Update returns how many enemies were drawn, and the renderer records their kinds in the order
  // they were created.
  EXPECT_EQ(f.world.enemies.Update({0, 0, 0}, f.world.bullets, f.world.missiles), 2);
  EXPECT_EQ(f.renderer.enemies, (std::vector<int>{EnemyF16, EnemyA10}));
  EXPECT_EQ(f.renderer.culling, (std::vector<Culling>{Culling::Clockwise, Culling::CounterClockwise}));
  f.renderer.visible = false;
  EXPECT_EQ(f.world.enemies.Update({0, 0, 0}, f.world.bullets, f.world.missiles), 0);
}

TEST(Enemies, DyingF16SpinsFallsAndSmokes) {
  // The floor is far below, so the fall is not cut short by a ground strike.
  WorldFixture f(1, -1000);
  Enemy* e = f.world.enemies.CreateEnemy(EnemyF16, {0, 0, -3000});
  e->hitPoints = 0;
  // Spin is random between -1 and 1 at creation; fixing it makes the roll predictable, and a
  // negative spin rolls the F16 to the positive side.
  e->spin = -1;
  for (int i = 0; i < 100; ++i) {
    f.world.enemies.Update({0, 0, 0}, f.world.bullets, f.world.missiles);
    f.host.Advance();
  }
  // Over the 100 updates this averages 0.03 of roll, -0.01 of pitch and -2 of vertical speed per
  // update, with one puff of smoke each.
  EXPECT_NEAR(e->roll, 3, 1e-3f);
  EXPECT_NEAR(e->pitch, -1, 1e-3f);
  EXPECT_NEAR(e->velocity.y, -200, 1e-3f);
  EXPECT_EQ(f.world.particles.Particles().size(), 100u);
  EXPECT_FLOAT_EQ(f.world.particles.Particles()[0].position.z, -3020);
}

}  // namespace
