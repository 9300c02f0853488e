// The player's helicopter: gun costs, missile launches, movement limits, enemy hits, the end of the
// flight and the falling wreck.
#include "game/world/helicopter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/world/world_fixture.h"

namespace {

// One row gives the stores before firing, the number of trigger pulls and the stores afterwards.
// bulletsFired is also the expected number of shot sounds, so a refused shot must be silent.
struct GunCase {
  const char* name;
  int rounds, credits;
  bool unlimited;
  int shots;
  int roundsAfter, creditsAfter, bulletsFired;
};

TEST(Helicopter, GunUsesRoundsThenCreditsUnlessUnlimited) {
  // A paid shot takes a round if there is one, otherwise up to $50. With 120 credits, three shots
  // leave 70, 20 and 0: the last one fires for the remaining 20. Unlimited ammunition takes
  // nothing, but it still needs a round or some credit to be present.
  const GunCase cases[] = {
      {"rounds first", 3, 1000, false, 2, 1, 1000, 2},
      {"$50 a shot without rounds", 0, 120, false, 3, 0, 0, 3},
      {"last shot takes what is left", 0, 30, false, 1, 0, 0, 1},
      {"nothing to pay with", 0, 0, false, 2, 0, 0, 0},
      {"one round then credits", 1, 100, false, 3, 0, 0, 3},
      {"unlimited keeps rounds", 5, 10, true, 4, 5, 10, 4},
      {"unlimited keeps credits", 0, 100, true, 3, 0, 100, 3},
      {"unlimited still needs something", 0, 0, true, 1, 0, 0, 0},
  };
  for (const GunCase& c : cases) {
    // A fresh world for each row keeps the bullets and sounds of one case out of the counts of the
    // next.
    WorldFixture f;
    f.host.stores.ammunition = c.rounds;
    f.host.stores.credits = c.credits;
    f.host.cheats.unlimitedAmmunition = c.unlimited;
    for (int i = 0; i < c.shots; ++i) f.world.helicopter.Fire(false);
    EXPECT_EQ(f.host.stores.ammunition, c.roundsAfter) << c.name;
    EXPECT_EQ(f.host.stores.credits, c.creditsAfter) << c.name;
    EXPECT_EQ(static_cast<int>(f.world.bullets.Bullets().size()), c.bulletsFired) << c.name;
    EXPECT_EQ(f.host.Plays("./base/sfx/shoot.sfx"), c.bulletsFired) << c.name;
  }
}

TEST(Helicopter, GunFiresATracerAheadAndFlashes) {
  WorldFixture f;
  f.host.stores.ammunition = 10;
  f.world.helicopter.position = {7, 1, -40};
  f.world.helicopter.Fire(false);
  ASSERT_EQ(f.world.bullets.Bullets().size(), 1u);
  const Bullet& b = f.world.bullets.Bullets()[0];
  EXPECT_TRUE(b.visible);
  EXPECT_FLOAT_EQ(b.position.x, 7);
  // Ahead is towards negative z: the bullet starts 15 units in front of the helicopter at -40,
  // while the sound below is placed only 2 units in front, at -42.
  EXPECT_FLOAT_EQ(b.position.z, -55);
  EXPECT_FLOAT_EQ(b.velocity.z, -1000);
  // The sideways velocity is random, so only its bound of 2 units a second can be checked; the
  // muzzle flash angle likewise has only a range, from 0 to about pi.
  EXPECT_LE(std::fabs(b.velocity.x), 2.0f);
  EXPECT_EQ(f.world.helicopter.muzzleFlash.startTime, f.host.Now());
  EXPECT_GE(f.world.helicopter.muzzleFlash.angle, 0);
  EXPECT_LE(f.world.helicopter.muzzleFlash.angle, 3.1416f);
  const int shot = f.host.SoundHandle("./base/sfx/shoot.sfx");
  ASSERT_EQ(f.host.plays.size(), 1u);
  EXPECT_EQ(f.host.plays[0].sound, shot);
  EXPECT_FLOAT_EQ(f.host.plays[0].position.z, -42);
}

TEST(Helicopter, ShotCountWrapsAfterFive) {
  WorldFixture f;
  f.host.stores.ammunition = 100;
  // The fifth shot brings the count back to 0 instead of 5, so the values seen after firing run
  // from 0 to 4.
  const int expected[] = {1, 2, 3, 4, 0, 1, 2};
  for (int e : expected) {
    f.world.helicopter.Fire(false);
    EXPECT_EQ(f.world.helicopter.shotCount, e);
  }
}

TEST(Helicopter, MuzzleFlashShowsFor30Milliseconds) {
  WorldFixture f;
  f.host.stores.ammunition = 1;
  f.world.helicopter.Fire(false);
  const std::uint32_t fired = f.host.Now();
  int shownAt30 = 0;
  while (f.host.Now() <= fired + 50) {
    const std::size_t before = f.renderer.flashes.size();
    // The time is read before the step because Step also advances the clock; the drawing has to be
    // judged by the time at which it took place.
    const std::uint32_t now = f.host.Now();
    f.Step();
    const bool shown = f.renderer.flashes.size() > before;
    EXPECT_EQ(shown, now <= fired + 30) << "at +" << now - fired << " ms";
    shownAt30 += shown ? 1 : 0;
  }
  EXPECT_EQ(shownAt30, 4);  // +0, +10, +20, +30
  // An expired flash has its start time reset to 0, which marks that no flash is running.
  EXPECT_EQ(f.world.helicopter.muzzleFlash.startTime, 0u);
}

TEST(Helicopter, MissilesLeaveFromAlternateSides) {
  WorldFixture f;
  // The list holds one entry for each missile, so four launches empty it. Entries of the same kind
  // leave the launch side as the only thing that varies.
  f.host.stores.missiles = {0, 0, 0, 0};
  f.world.helicopter.position.x = 10;
  for (int i = 0; i < 4; ++i) f.world.helicopter.Fire(true);
  const auto& m = f.world.missiles.Missiles();
  ASSERT_EQ(m.size(), 4u);
  // Launch points lie 2 units either side of the helicopter's x of 10, starting with the positive
  // side.
  const float expected[] = {12, 8, 12, 8};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(m[i].position.x, expected[i]) << i;
  EXPECT_TRUE(f.host.stores.missiles.Empty());
  EXPECT_EQ(f.host.Plays("./base/sfx/rocket.sfx"), 4);
}

TEST(Helicopter, EachMissileKindLaunchesAsBought) {
  // One row lists what a single launch of a kind must create: how many missiles appear and the
  // settings that each of them carries.
  struct KindCase {
    int kind;
    std::size_t missiles;
    float velocityZ;
    bool homing, bursts, jitter;
    int fragments;
    int damage;
  };
  const KindCase cases[] = {
      {DumbfireMissile, 1, -500, false, true, false, 5, 300},
      {HomingMissile, 1, -400, true, false, false, 0, 200},
      {FragMissile, 1, -400, false, true, false, 150, 300},
      {SwarmMissile, 25, -400, false, false, true, 0, 50},
  };
  for (const KindCase& c : cases) {
    WorldFixture f;
    // The second entry, 1, is there to prove that a launch removes the front entry only and that
    // the next one then becomes the selected missile. A swarm also costs one entry, although it
    // releases 25 missiles.
    f.host.stores.missiles = {c.kind, 1};
    f.world.helicopter.Fire(true);
    const auto& m = f.world.missiles.Missiles();
    ASSERT_EQ(m.size(), c.missiles) << c.kind;
    for (const Missile& x : m) {
      EXPECT_FLOAT_EQ(x.velocity.z, c.velocityZ) << c.kind;
      EXPECT_EQ(x.homing, c.homing) << c.kind;
      EXPECT_EQ(x.bursts, c.bursts) << c.kind;
      EXPECT_EQ(x.jitter, c.jitter) << c.kind;
      EXPECT_EQ(x.fragmentCount, c.fragments) << c.kind;
      EXPECT_EQ(x.damage, c.damage) << c.kind;
    }
    if (c.kind == HomingMissile) {
      EXPECT_FLOAT_EQ(m[0].turnRate, 30);
    }
    if (c.kind == FragMissile) {
      EXPECT_FLOAT_EQ(m[0].fragmentSpreadX, 70);
      EXPECT_FLOAT_EQ(m[0].fragmentSpreadY, 40);
      EXPECT_TRUE(m[0].fragmentsVisible);
    }
    ASSERT_EQ(f.host.stores.missiles.Count(), 1u) << "only the front entry is used";
    EXPECT_EQ(f.host.stores.missiles.Selected(), 1);
  }
}

TEST(Helicopter, NoMissileWithoutStockAndUnlimitedKeepsTheList) {
  WorldFixture f;
  f.world.helicopter.Fire(true);
  EXPECT_TRUE(f.world.missiles.Missiles().empty());
  EXPECT_EQ(f.host.Plays("./base/sfx/rocket.sfx"), 0);

  // With the cheat on, a launch reads the front entry without removing it, so one entry serves
  // three launches. An empty list launches nothing and makes no sound.
  f.host.stores.missiles = {1};
  f.host.cheats.unlimitedAmmunition = true;
  for (int i = 0; i < 3; ++i) f.world.helicopter.Fire(true);
  EXPECT_EQ(f.world.missiles.Missiles().size(), 3u);
  EXPECT_EQ(f.host.stores.missiles.Count(), 1u);
}

TEST(Helicopter, SpeedStaysBetweenItsLimits) {
  WorldFixture f;
  Helicopter& h = f.world.helicopter;
  const float dt = f.host.FrameTime();
  for (int i = 0; i < 500; ++i) {
    h.SpeedUp();
    // The speed may pass 0.25 by at most one step of dt * 0.25. With a 10 ms frame that is 0.2525,
    // so the upper limit is not exact, while the lower one of 0.1 is.
    ASSERT_LE(h.speed, 0.25f + dt * 0.25f + 1e-6f);
  }
  EXPECT_GE(h.speed, 0.25f);
  for (int i = 0; i < 500; ++i) h.SlowDown();
  EXPECT_FLOAT_EQ(h.speed, 0.1f);
}

TEST(Helicopter, StrafeIsClampedToTheCorridor) {
  WorldFixture f(1, -100);
  Helicopter& h = f.world.helicopter;
  const float dt = f.host.FrameTime();
  float widest = 0;
  for (int i = 0; i < 400; ++i) {
    h.StrafeLeft();
    f.Step();
    // Strafe grows by dt * 2 a call, so it too may pass its limit by one step: 0.5 + 0.02 with 10
    // ms frames.
    ASSERT_LE(h.strafe, 0.5f + dt * 2 + 1e-6f);
    widest = std::max(widest, std::fabs(h.position.x));
    // A frame moves the helicopter by dt * strafe * 70, about 0.35 units at a strafe of 0.5. The
    // edge at 50 can be passed by one such move, and no further.
    ASSERT_LE(std::fabs(h.position.x), 50 + dt * std::fabs(h.strafe) * 70 + 1e-4f);
  }
  EXPECT_GT(widest, 50.0f) << "the last move may pass the edge by one frame";
  for (int i = 0; i < 400; ++i) {
    h.StrafeRight();
    f.Step();
    ASSERT_LE(std::fabs(h.position.x), 50 + dt * std::fabs(h.strafe) * 70 + 1e-4f);
  }
  // Strafing right ends beyond -50, so left is the positive x direction in this world. The 400
  // frames are enough to cross the whole corridor, which takes just under 300 at full strafe.
  EXPECT_LT(h.position.x, -50.0f);
}

TEST(Helicopter, StrafeLevelsOutWhenReleased) {
  WorldFixture f;
  Helicopter& h = f.world.helicopter;
  // Ten calls in one frame add 0.02 each, giving about 0.2, well above the checked 0.15, without
  // the levelling that happens in a step.
  for (int i = 0; i < 10; ++i) h.StrafeLeft();
  const float held = h.strafe;
  ASSERT_GT(held, 0.15f);
  f.Step();  // the strafe of this frame still counts
  EXPECT_FLOAT_EQ(h.strafe, held);
  f.Step();
  EXPECT_NEAR(h.strafe, held - 0.01f, 1e-6f);
  for (int i = 0; i < 100; ++i) f.Step();
  // Levelling at 0.01 a frame takes about 20 frames from 0.2. The comparison is exact because the
  // strafe must come to rest at zero and not swing around it.
  EXPECT_EQ(h.strafe, 0.0f);
}

TEST(Helicopter, FliesForwardAtSpeedTimesAThousand) {
  WorldFixture f;
  f.StepFor(1000);
  // The starting speed of 0.1 gives 100 units a second. The position falls towards negative z,
  // while velocity.z holds the positive value.
  EXPECT_NEAR(f.world.helicopter.position.z, -100, 0.01);
  EXPECT_FLOAT_EQ(f.world.helicopter.velocity.z, 100);
}

TEST(Helicopter, EnemyBulletsAndMissilesHitUnlessGodMode) {
  for (bool god : {false, true}) {
    WorldFixture f;
    f.host.cheats.godMode = god;
    // At 3000 units a second a 10 ms frame covers 30 units, from z -20 to 10, so the hit is found
    // along the path and not only at its end points.
    f.world.bullets.AddBullet({0, 0, -20}, {0, 0, 3000}, true);   // crosses the helicopter this frame
    f.world.bullets.AddBullet({0, 0, -20}, {0, 0, -3000}, true);  // the player's own: ignored
    f.world.missiles.LaunchDumbfire({0.5f, 0, -2}, 300);
    // Only the helicopter is updated here, not the whole world, so the spent bullet and the struck
    // missile remain in their lists to be inspected.
    f.world.helicopter.Update(true, false);
    // Both hits together cost 16 armour. God mode spares the armour alone: the sounds, the flashes
    // and the spent marks are the same in both runs.
    EXPECT_EQ(f.world.helicopter.armour, god ? 100 : 84) << god;
    EXPECT_EQ(f.host.Plays("./base/sfx/rico.sfx"), 1) << god;
    EXPECT_EQ(f.host.Plays("./base/sfx/boom.sfx"), 1) << god;
    EXPECT_EQ(f.host.damageFlashes, (std::vector<int>{20, 50})) << god;
    EXPECT_TRUE(f.world.bullets.Bullets()[0].spent);
    EXPECT_FALSE(f.world.bullets.Bullets()[1].spent);
    EXPECT_TRUE(f.world.missiles.Missiles()[0].spent);
    EXPECT_EQ(f.world.missiles.Missiles()[0].endTime, f.host.Now());
    // The struck missile bursts at its next update; the spent bullet is gone.
    f.world.missiles.Update(f.world.helicopter.position, &f.world.enemies);
    f.world.bullets.Update(0);
    EXPECT_TRUE(f.world.missiles.Missiles().empty());
    // Of the two bullets the spent one is removed, and the dumbfire missile's burst adds its five
    // fragments: 2 - 1 + 5 = 6.
    EXPECT_EQ(f.world.bullets.Bullets().size(), 6u) << "the player's bullet and five fragments";
  }
}

TEST(Helicopter, DrawsRotorsAndBodyAndLoopsTheRotorSound) {
  WorldFixture f;
  f.world.helicopter.Update(true, false);
  std::vector<int> drawn;
  for (const auto& s : f.renderer.subsets) drawn.push_back(s.subset);
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 4, 5}));
  EXPECT_NEAR(f.world.helicopter.mainRotorAngle, 0.5f, 1e-6f);
  ASSERT_EQ(f.host.Plays("./base/sfx/chopper.sfx"), 1);
  EXPECT_TRUE(f.host.plays[0].loop);
  // The first argument says whether the model is available. Without it the update still runs, and
  // it must not start a second rotor loop.
  f.world.helicopter.Update(false, false);
  EXPECT_EQ(f.renderer.subsets.size(), 4u) << "nothing drawn without the model";
  EXPECT_EQ(f.host.Plays("./base/sfx/chopper.sfx"), 1) << "the loop starts once";
}

TEST(Helicopter, GroundAtOrAboveTheFlightHeightEndsOnlyADyingFlight) {
  // The helicopter flies at height 0, so the two altitudes put the ground exactly level with it
  // and above it.
  for (const int altitude : {0, 5}) {
    WorldFixture f(1, altitude);
    Helicopter& h = f.world.helicopter;
    const float z = h.position.z;
    EXPECT_EQ(h.Update(true, false), 1234);
    EXPECT_FALSE(h.ended) << "a healthy helicopter flies on over ground at " << altitude;
    EXPECT_LT(h.position.z, z);
    EXPECT_TRUE(f.host.shownButtons.empty());

    // Zero armour turns the flight into a falling wreck, and only then does the ground check end
    // it.
    h.armour = 0;
    h.Update(true, false);
    EXPECT_TRUE(h.ended) << "a wreck at or below the ground lands";
    ASSERT_EQ(f.host.shownButtons, std::vector<int>{3});
    const float landed = h.position.z;
    // Controls are tried after the end to show that strafing and firing are ignored once ended is
    // set, not merely that the position is frozen.
    h.StrafeLeft();
    h.Fire(false);
    h.Update(true, false);
    EXPECT_FLOAT_EQ(h.position.z, landed) << "an ended flight stays put";
    EXPECT_EQ(h.strafe, 0.0f);
    EXPECT_TRUE(f.world.bullets.Bullets().empty());
    EXPECT_EQ(f.host.shownButtons.size(), 1u) << "the continue button is shown once";
  }
}

TEST(Helicopter, EndFlightAnswersTrueOnce) {
  WorldFixture f;
  // The return value tells the caller whether this call ended the flight. The fade and the button
  // belong to that first call, so a repeat must not trigger them again.
  EXPECT_TRUE(f.world.helicopter.EndFlight());
  EXPECT_FALSE(f.world.helicopter.EndFlight());
  EXPECT_EQ(f.host.endOfFlightFades, 1);
  EXPECT_EQ(f.host.shownButtons, std::vector<int>{0});
  f.renderer.Clear();
  f.world.helicopter.Update(true, false);
  EXPECT_TRUE(f.renderer.subsets.empty());
}

TEST(Helicopter, DyingWreckMakesAtMostFifteenExplosions) {
  // The ground lies at -2000, far below the 300 units fallen in 20 s, so the wreck never lands and
  // only the cap can stop the explosions.
  WorldFixture f(3, -2000);
  Helicopter& h = f.world.helicopter;
  h.armour = 0;
  std::vector<std::uint32_t> booms;
  for (int i = 0; i < 2000; ++i) {  // 20 s of falling
    const std::size_t before = f.host.plays.size();
    h.Update(true, false);
    // An update may start other sounds too, such as the rotor loop or the falling sound, so new
    // plays are filtered by file name before their times are kept.
    for (std::size_t p = before; p < f.host.plays.size(); ++p)
      if (f.host.sounds[f.host.plays[p].sound] == "./base/sfx/boom.sfx")
        booms.push_back(f.host.plays[p].time);
    f.host.Advance();
  }
  EXPECT_EQ(h.wreckExplosions, 15);
  // Even at the longest gap of 610 ms, 15 explosions take little more than 9 s. The remaining
  // seconds of the fall show that no sixteenth one follows.
  ASSERT_EQ(booms.size(), 15u);
  for (std::size_t i = 1; i < booms.size(); ++i) {
    EXPECT_GE(booms[i] - booms[i - 1], 400u) << i;
    EXPECT_LE(booms[i] - booms[i - 1], 610u) << i;
  }
  EXPECT_EQ(f.host.Plays("./base/sfx/down.sfx"), 1);
  EXPECT_EQ(f.host.stoppedChannels.size(), 1u);
  EXPECT_NEAR(h.position.y, -300, 0.5) << "falls 15 units a second";
  EXPECT_NEAR(h.yaw, 200, 0.1);
  EXPECT_NEAR(h.position.z, -1000, 0.1) << "half a unit a frame";
}

TEST(Helicopter, SmokesWhenDamagedAndBurnsBelowTen) {
  struct SmokeCase {
    int armour;
    bool smoke, fire;
    float size;
  };
  // The puff size is (80 - armour) / 100: armour 59 gives 0.21 and armour 1 gives 0.79. Smoke
  // starts below 60, and fire joins it below 10. The rows at 60, 59 and 9 sit at or next to those
  // borders.
  const SmokeCase cases[] = {{60, false, false, 0},
                             {59, true, false, 0.21f},
                             {30, true, false, 0.5f},
                             {9, true, true, 0.71f},
                             {1, true, true, 0.79f}};
  for (const SmokeCase& c : cases) {
    WorldFixture f;
    f.world.helicopter.armour = c.armour;
    f.world.helicopter.Update(true, false);
    const auto& p = f.world.particles.Particles();
    ASSERT_EQ(p.size(), c.smoke ? 1u : 0u) << c.armour;
    if (!c.smoke) continue;
    EXPECT_EQ(p[0].fire, c.fire) << c.armour;
    EXPECT_NEAR(p[0].size, c.size, 1e-5f) << c.armour;
    EXPECT_EQ(p[0].texture, DarkSmokeTexture);
    // The puff starts 2 units above the helicopter, which is at height 0 here.
    EXPECT_FLOAT_EQ(p[0].position.y, 2);
  }
}

}  // namespace
