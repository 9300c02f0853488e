// Smoke and explosion particles: lifetimes, fire frames, explosion frames and draw order.
#include "game/world/particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tests/game/world/world_fixture.h"

namespace {

// Particles whose z reaches the limit given to Update are removed. A limit this large keeps that
// rule out of the tests that look at something else.
constexpr float FarAway = 1e9f;

TEST(Particles, SmokeFadesOutIn1700MsThenGoes) {
  WorldFixture f;
  ParticleSystem& ps = f.world.particles;
  ps.AddSmoke({0, 0, -10}, 1.0f, SmokeTexture, false);
  const std::uint32_t added = f.host.Now();
  std::uint32_t lastSeen = 0;
  while (true) {
    // The emptiness check comes between the update and the clock, so lastSeen is the age at the
    // last update that the puff survived, and the loop ends exactly one 10 ms frame later.
    ps.Update(FarAway, false);
    if (ps.Particles().empty()) break;
    lastSeen = f.host.Now() - added;
    f.host.Advance();
    // This stops the loop if the smoke never goes away.
    ASSERT_LT(f.host.Now() - added, 3000u);
  }
  // Alpha falls from 255 by 150 a second and reaches zero at 1.7 s. Rounding in the repeated
  // subtraction decides whether the frame at 1700 ms still shows, so both outcomes are accepted.
  EXPECT_GE(lastSeen, 1690u);
  EXPECT_LE(lastSeen, 1700u);
  EXPECT_EQ(f.host.Now() - added, lastSeen + 10);
}

TEST(Particles, SmokeGrowsTurnsAndFades) {
  WorldFixture f;
  ParticleSystem& ps = f.world.particles;
  ps.AddSmoke({1, 2, -10}, 0.5f, DarkSmokeTexture, false);
  // A copy is needed, since the updates change the particle in place and its random rotation and
  // spin are compared afterwards.
  const Particle start = ps.Particles()[0];
  EXPECT_FLOAT_EQ(start.alpha, 255);
  EXPECT_GE(start.rotation, 0);
  EXPECT_LE(start.rotation, 3.5f);
  EXPECT_LE(std::fabs(start.spin), 1);
  for (int i = 0; i < 100; ++i) {
    ps.Update(FarAway, false);
    f.host.Advance();
  }
  const Particle& p = ps.Particles()[0];
  // After 100 frames of 10 ms, one second has passed: alpha is 255 - 150 = 105, the size has grown
  // by 0.75, and the rotation has gained one full spin value.
  EXPECT_NEAR(p.alpha, 105, 1e-3f);
  EXPECT_NEAR(p.size, 1.25f, 1e-4f);
  EXPECT_NEAR(p.rotation, start.rotation + start.spin, 1e-4f);
  const auto& last = f.renderer.smoke.back();
  EXPECT_EQ(last.texture, DarkSmokeTexture);
  EXPECT_EQ(last.colour, 0x69FFFFFFu);  // alpha 105
}

TEST(Particles, SmokeAtOrBeyondTheFarLimitGoesAtOnce) {
  WorldFixture f;
  ParticleSystem& ps = f.world.particles;
  // Flight goes towards negative z, so what is left behind has the larger z. A particle exactly at
  // the limit is removed before drawing; one at 49.9 stays.
  ps.AddSmoke({0, 0, 50}, 1, SmokeTexture, false);
  ps.AddSmoke({0, 0, 49.9f}, 1, SmokeTexture, false);
  ps.Update(50, false);
  ASSERT_EQ(ps.Particles().size(), 1u);
  EXPECT_FLOAT_EQ(ps.Particles()[0].position.z, 49.9f);
  EXPECT_EQ(f.renderer.smoke.size(), 1u);
}

TEST(Particles, FirePuffShowsFireOnlyOnItsFirstFrame) {
  WorldFixture f;
  ParticleSystem& ps = f.world.particles;
  ps.AddSmoke({0, 0, -10}, 1, DarkSmokeTexture, true);
  ps.AddSmoke({0, 0, -10}, 1, DarkSmokeTexture, false);
  ps.Update(FarAway, false);
  f.host.Advance();
  ps.Update(FarAway, false);
  ASSERT_EQ(f.renderer.smoke.size(), 4u);
  // Each update draws both puffs in the order they were added, so entries 0 and 2 are the fire
  // puff. Its first frame has a fixed alpha of 0x77, but the normal fade runs on underneath: the
  // second frame shows 252, the same as plain smoke.
  EXPECT_EQ(f.renderer.smoke[0].texture, FireTexture);
  EXPECT_EQ(f.renderer.smoke[0].colour, 0x77FFFFFFu);
  EXPECT_EQ(f.renderer.smoke[1].texture, DarkSmokeTexture);
  EXPECT_EQ(f.renderer.smoke[1].colour, 0xFDFFFFFFu);  // 253.5 after the first frame
  EXPECT_EQ(f.renderer.smoke[2].texture, DarkSmokeTexture);
  EXPECT_EQ(f.renderer.smoke[2].colour, 0xFCFFFFFFu);
}

TEST(Particles, FlatSmokeLiesInTheGroundPlane) {
  for (bool flat : {false, true}) {
    WorldFixture f;
    f.world.particles.AddSmoke({0, 0, -10}, 1, SmokeTexture, false);
    f.world.particles.Update(FarAway, flat);
    const Matrix& w = f.renderer.smoke.at(0).world;
    // The quad's x and y axes: upright quads keep z = 0, flat ones keep y = 0.
    const float off =
        flat ? std::fabs(w.m[0][1]) + std::fabs(w.m[1][1]) : std::fabs(w.m[0][2]) + std::fabs(w.m[1][2]);
    EXPECT_NEAR(off, 0, 1e-5f) << flat;
    // The fourth matrix row holds the position, which must be unaffected by laying the quad flat.
    EXPECT_FLOAT_EQ(w.m[3][2], -10);
  }
}

TEST(Particles, ExplosionPlaysSixteenFramesInOneSecond) {
  WorldFixture f(1, -100, 1);  // 1 ms frames
  ParticleSystem& ps = f.world.particles;
  ps.AddExplosion({3, 4, -50});
  // The reference is used only before the first update, because later updates remove the particle
  // it refers to.
  const Particle& p = ps.Particles()[0];
  EXPECT_TRUE(p.explosion);
  EXPECT_GE(p.texture, 3);
  EXPECT_LE(p.texture, 6);
  std::map<std::uint32_t, RecordingRenderer::ExplosionDraw> byAge;
  const std::uint32_t start = f.host.Now();
  for (int i = 0; i < 1005; ++i) {
    const std::size_t before = f.renderer.explosions.size();
    ps.Update(FarAway, false);
    // An age is stored only if this update drew something, so the size of the map counts the
    // milliseconds at which the explosion was visible.
    if (f.renderer.explosions.size() > before)
      byAge.emplace(f.host.Now() - start, f.renderer.explosions.back());
    f.host.Advance();
  }
  EXPECT_TRUE(ps.Particles().empty());
  ASSERT_EQ(byAge.size(), 1001u) << "shown from 0 to 1000 ms";
  struct FrameCase {
    std::uint32_t age;
    int frame;
    unsigned alpha;
  };
  // With 1 ms frames the picture changes every 63 ms, the first whole millisecond past 1000 / 16 =
  // 62.5. Hence age 500 shows frame 7, not 8, and 945 is the first to show 15. Alpha is 255 less a
  // quarter of the age, rounded down: at 63 ms, 255 - 15 = 240.
  const FrameCase cases[] = {{0, 0, 255},   {62, 0, 240},  {63, 1, 240}, {500, 7, 130},
                             {944, 14, 19}, {945, 15, 19}, {999, 15, 6}, {1000, 15, 5}};
  for (const FrameCase& c : cases) {
    EXPECT_EQ(byAge.at(c.age).frame, c.frame) << c.age;
    EXPECT_EQ(byAge.at(c.age).colour >> 24, c.alpha) << c.age;
    EXPECT_EQ(byAge.at(c.age).colour & 0xFFFFFF, 0xFFFFFFu);
  }
  EXPECT_FLOAT_EQ(byAge.at(0).position.x, 3);
}

TEST(Particles, ExplosionTexturesAreTheFirstThreeAlmostAlways) {
  WorldFixture f;
  int seen[7] = {};
  for (int i = 0; i < 3000; ++i) f.world.particles.AddExplosion({});
  for (const Particle& p : f.world.particles.Particles()) seen[p.texture]++;
  // Each of the three common textures is expected about 1000 times, so 800 leaves room for chance.
  // Texture 6 is rare and has no minimum; the sum shows that no other index is used.
  EXPECT_GT(seen[3], 800);
  EXPECT_GT(seen[4], 800);
  EXPECT_GT(seen[5], 800);
  EXPECT_EQ(seen[3] + seen[4] + seen[5] + seen[6], 3000);
}

TEST(Particles, SortsFarthestFirstOnlyWhenTheFrameRateIsAboveTen) {
  WorldFixture f;
  ParticleSystem& ps = f.world.particles;
  // The rate must be above 10, so exactly 10 leaves the list unsorted. The request stays pending
  // and is met by the first update that is fast enough.
  f.host.SetFrameRate(10);
  ps.AddSmoke({0, 0, -5}, 1, SmokeTexture, false);
  ps.AddSmoke({1, 0, -30}, 1, SmokeTexture, false);
  ps.AddExplosion({2, 0, -30});
  ps.AddSmoke({3, 0, -20}, 1, SmokeTexture, false);
  ps.Update(FarAway, false);
  EXPECT_TRUE(ps.SortPending());
  EXPECT_FLOAT_EQ(ps.Particles()[0].position.z, -5) << "left alone on a slow machine";
  f.host.SetFrameRate(10.5);
  ps.Update(FarAway, false);
  EXPECT_FALSE(ps.SortPending());
  // The smallest z is the farthest, so the depths become -30, -30, -20, -5. The smoke at x 1 was
  // added before the explosion at x 2 and stays ahead of it.
  const float xs[] = {1, 2, 3, 0};  // stable: equal depths keep their order
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ps.Particles()[i].position.x, xs[i]) << i;
  // Each of the two updates opens and closes particle drawing once, whether or not it sorted.
  EXPECT_EQ(f.renderer.particleBegins, 2);
  EXPECT_EQ(f.renderer.particleEnds, 2);
}

}  // namespace
