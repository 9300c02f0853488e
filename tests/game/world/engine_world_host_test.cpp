// The world on the application object's clock, generators and sound table.
#include "game/world/engine_world_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/frame/vyr.h"
#include "game/world/world.h"

namespace {

// The engine host without the play scene's screen effects, on stores of its own.
class PlainStoresHost final : public EngineWorldHost {
 public:
  // The base is constructed before stores_ and cheats_, so it is handed references to members
  // whose lifetime has not begun. The ammunition is therefore set in the body, after both members
  // exist.
  explicit PlainStoresHost(VYR& app) : EngineWorldHost(app, stores_, cheats_) { stores_.ammunition = 100; }
  void DamageFlash(int) override {}
  void StartEndOfFlightFade() override {}
  void ShowButton(int) override {}

 private:
  PlayerStores stores_;
  CheatSwitches cheats_;
};

// The sleep lets real time pass between two ticks, so a clock that stays still must be held by the
// time scale and not by a loop that ran too quickly.
void TickAfterAMoment(VYR& app) {
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  app.Tick();
}

TEST(EngineWorldHost, TimeScaleOfZeroFreezesTheWorldAndARaisedOneRacesIt) {
  VYR app;
  PlainStoresHost host(app);
  World world(host, nullptr, -100);
  app.SetTimeScale(0);
  TickAfterAMoment(app);
  world.helicopter.Fire(false);
  ASSERT_EQ(world.bullets.Bullets().size(), 1u);
  const std::uint32_t fired = host.Now();
  const float startZ = world.bullets.Bullets()[0].position.z;
  for (int i = 0; i < 20; ++i) {
    TickAfterAMoment(app);
    world.Frame(false);
  }
  EXPECT_EQ(host.Now(), fired) << "the clock stands still";
  EXPECT_FLOAT_EQ(host.FrameTime(), 0.0001f);
  ASSERT_EQ(world.bullets.Bullets().size(), 1u);
  // A bullet flies at 1000 units a second, so the smallest frame time of 0.0001 s moves it 0.1
  // units; 20 frames make 2 units.
  EXPECT_NEAR(world.bullets.Bullets()[0].position.z, startZ - 20 * 0.1f, 1e-3f)
      << "a tenth of a unit a frame";

  // The rate cheat: a frame of a few real milliseconds now lasts seconds of game time.
  app.SetTimeScale(1e6);
  TickAfterAMoment(app);
  EXPECT_GT(host.Now(), fired + 900);
  // The frame time is above 0.9 s, so the bullet covers more than 900 units in the next world
  // frame and is dropped from the list.
  EXPECT_GT(host.FrameTime(), 0.9f);
  world.Frame(false);
  EXPECT_TRUE(world.bullets.Bullets().empty());
}

TEST(EngineWorldHost, RandomValuesComeFromTheEngineGenerators) {
  VYR app;
  PlainStoresHost host(app);
  // Both ends of RandomInt are inclusive: in 1000 draws from -1, 0 and 1, missing either end is
  // practically impossible.
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 1000; ++i) {
    const float r = host.RandomBetween(-2, 2);
    ASSERT_GE(r, -2);
    ASSERT_LE(r, 2);
    const int n = host.RandomInt(-1, 1);
    ASSERT_GE(n, -1);
    ASSERT_LE(n, 1);
    sawLow = sawLow || n == -1;
    sawHigh = sawHigh || n == 1;
  }
  EXPECT_TRUE(sawLow && sawHigh);
}

TEST(EngineWorldHost, WorldRunsSilentlyWithoutSound) {
  VYR app;
  PlainStoresHost host(app);
  app.SetTimeScale(1);
  World world(host, nullptr, -100);
  world.enemies.CreateEnemy(EnemyF16, {0, 0, -300});
  for (int i = 0; i < 50; ++i) {
    world.helicopter.Fire(false);
    TickAfterAMoment(app);
    world.Frame(false);
  }
  // One round is paid for each of the 50 shots out of the 100 that PlainStoresHost starts with.
  EXPECT_EQ(host.Stores().ammunition, 50);
  // Without sound, loading and playing still return normally, and -1 stands for no channel.
  EXPECT_EQ(host.PlaySound(host.LoadSound("./base/sfx/boom.sfx", false, 2), false), -1);
}

}  // namespace
