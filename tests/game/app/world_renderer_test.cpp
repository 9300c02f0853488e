// The world's drawing on a started game (real GL device on llvmpipe, the staged base files): smoke
// and explosion particles, gathered into one draw per run of one texture, land where their matrices
// and billboards put them, in their textures' colours, and nothing is drawn elsewhere; the victory
// scene's firework reaches the device; the play scene marks an enemy in range where it is seen.
#include "game/app/world_renderer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <optional>

#include "engine/graphics/mesh.h"
#include "engine/world/collision.h"
#include "game/app/game_app.h"
#include "game/app/game_screen.h"
#include "game/app/play_scene.h"
#include "game/app/victory_scene.h"
#include "game/episode/episode.h"
#include "game/world/asset_names.h"
#include "game/world/particles.h"
#include "game/world/world.h"
#include "platform/gfx/math.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/staged_dir.h"

namespace {

namespace gpu = platform::gpu;
namespace gfx = platform::gfx;

bool Lit(std::uint32_t argb) {
  return ((argb >> 16) & 0xFF) > 24 || ((argb >> 8) & 0xFF) > 24 || (argb & 0xFF) > 24;
}

// The start-up record of a test game without sound, its caption unique to this process.
InitRecord SilentRecord(const std::string& name) {
  InitRecord record;
  record.caption = "Korvathel " + name + " Test " + std::to_string(::getpid());
  record.sound = false;
  return record;
}

// A started test game without sound, in a staged folder of its own, and its device.
struct StartedGame {
  explicit StartedGame(const std::string& name) : dir("korvathel_" + name) {
    if (game.Initialize(SilentRecord(name)) == S_OK) device = game.GetDevice();
  }
  game_test::StagedDir dir;  // entered before the game starts, left after it ends
  GameApp game;
  gpu::Device* device = nullptr;
};

TEST(EngineWorldRenderer, ParticlesLandWhereTheirMatricesPutThem) {
  StartedGame started("particles");
  GameApp& game = started.game;
  gpu::Device* d = started.device;
  ASSERT_NE(d, nullptr);
  EngineWorldRenderer renderer(game, game.State().settings.fogMode);

  game.SetView(Vec3{0, 0, -40}, Vec3{0, 0, 0}, Vec3{0, 1, 0});
  game.ApplyView();
  d->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, 0xFF000000u, 1, 0);
  ASSERT_EQ(d->BeginScene(), S_OK);
  const int before = renderer.DrawnObjects();
  // Two fire puffs in a row (one draw), a smoke puff, then an explosion billboard.
  const Vec3 puffs[3] = {{-8, 0, 0}, {8, 0, 0}, {0, 8, 0}};
  const int textures[3] = {FireTexture, FireTexture, SmokeTexture};
  renderer.BeginParticles(false);
  for (int k = 0; k < 3; ++k) {
    renderer.DrawSmoke(textures[k], 0xFFFFFFFFu, gfx::MatrixTranslation(puffs[k].x, puffs[k].y, puffs[k].z));
  }
  const Vec3 blast{0, -12, 0};
  renderer.DrawExplosion(FirstExplosionTexture, 6, 0xFFFFFFFFu, 0, blast);
  renderer.EndParticles(false);
  d->EndScene();
  EXPECT_EQ(renderer.DrawnObjects(), before + 4);

  const graphics_test::Frame frame = graphics_test::ReadBackBuffer(d);
  ASSERT_GT(frame.width, 0u);
  auto pixelAt = [&](const Vec3& world) {
    const Vec3 s = game.Project(world);
    return frame.At(static_cast<unsigned>(s.x), static_cast<unsigned>(s.y));
  };
  for (const Vec3& p : puffs) EXPECT_TRUE(Lit(pixelAt(p))) << "no particle at " << p.x << ", " << p.y;
  // A puff of size 1 is five units across.
  for (const Vec3& p : puffs) {
    EXPECT_TRUE(Lit(pixelAt(Vec3{p.x + 1.2f, p.y, p.z})) && Lit(pixelAt(Vec3{p.x - 1.2f, p.y, p.z})))
        << "the puff at " << p.x << ", " << p.y << " is too small";
  }
  // The explosion sheet's frame is mostly filled around its centre: some lit pixel near it.
  const Vec3 centre = game.Project(blast);
  int lit = 0;
  for (int dy = -6; dy <= 6; dy += 3)
    for (int dx = -6; dx <= 6; dx += 3)
      lit += Lit(frame.At(static_cast<unsigned>(centre.x + dx), static_cast<unsigned>(centre.y + dy)));
  EXPECT_GT(lit, 0) << "no explosion at its billboard";
  // Between the particles and far from them nothing was drawn.
  for (const Vec3& empty : {Vec3{-8, 8, 0}, Vec3{-14, 4, 0}, Vec3{0, 0, 0}, Vec3{14, 14, 0}}) {
    EXPECT_FALSE(Lit(pixelAt(empty))) << "drawn at " << empty.x << ", " << empty.y;
  }
}

// Many large smoke puffs over the same pixels are the slowest frames: a pass whose puffs would cover
// more than its budget of screens leaves out the faintest until it fits, and keeps the explosions,
// while a pass within the budget draws everything (as above).
TEST(EngineWorldRenderer, SmokeOverTheWholeScreenIsHeldToItsBudget) {
  StartedGame started("smoke_budget");
  GameApp& game = started.game;
  gpu::Device* d = started.device;
  ASSERT_NE(d, nullptr);
  EngineWorldRenderer renderer(game, game.State().settings.fogMode);

  game.SetView(Vec3{0, 0, -40}, Vec3{0, 0, 0}, Vec3{0, 1, 0});
  game.ApplyView();
  d->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, 0xFF000000u, 1, 0);
  ASSERT_EQ(d->BeginScene(), S_OK);
  const int before = renderer.DrawnObjects();
  // Forty puffs, each 50 units across five to nine units before the eye: every one covers the screen.
  // The strongest is given first (farthest), the faint ones after it.
  constexpr int Puffs = 40;
  renderer.BeginParticles(false);
  for (int k = 0; k < Puffs; ++k) {
    const ArgbColor colour = k == 0 ? 0xFFFFFFFFu : 0x30FFFFFFu;
    renderer.DrawSmoke(SmokeTexture, colour,
                       gfx::MatrixScaling(10, 10, 1) * gfx::MatrixTranslation(0, 0, -31.0f - 0.1f * k));
  }
  renderer.DrawExplosion(FirstExplosionTexture, 6, 0xFFFFFFFFu, 0, Vec3{0, 0, 0});
  renderer.EndParticles(false);
  d->EndScene();

  const int smokeDrawn = renderer.DrawnObjects() - before - 1;
  EXPECT_GE(smokeDrawn, 1) << "the smoke is gone altogether";
  EXPECT_LE(smokeDrawn, static_cast<int>(std::ceil(EngineWorldRenderer::ParticleScreens)))
      << "each puff covers the whole screen: no more than the budget's screens of them are drawn";
  // What is kept still shows over the middle of the screen.
  const graphics_test::Frame frame = graphics_test::ReadBackBuffer(d);
  ASSERT_GT(frame.width, 0u);
  EXPECT_TRUE(Lit(frame.At(frame.width / 2, frame.height / 2)));
}

// A closed landmark is drawn without the faces it turns away from the camera (a mirrored one without
// the others), an open one with both sides; either way it looks as it does with every face drawn, but
// for the odd pixel at a seam. The model drawn with its front faces culled instead looks different,
// so the comparison would see the wrong side culled.
TEST(EngineWorldRenderer, LandmarksLookTheSameWithoutTheFacesTheyTurnAway) {
  StartedGame started("landmark_faces");
  GameApp& game = started.game;
  gpu::Device* d = started.device;
  ASSERT_NE(d, nullptr);
  struct Case {
    const char* model;
    float scale;
    gpu::CullMode expected;
  };
  for (const Case& c : {Case{"./base/mdl/pine.x", 1.0f, gpu::CullMode::Ccw},
                        Case{"./base/mdl/pine.x", -1.0f, gpu::CullMode::Cw},
                        Case{"./base/mdl/radar.x", 0.8f, gpu::CullMode::Ccw},
                        Case{"./base/mdl/palm.x", 1.0f, gpu::CullMode::None}}) {
    SCOPED_TRACE(std::string(c.model) + " at scale " + std::to_string(c.scale));
    Mission mission;
    mission.landmarkModel = c.model;
    EngineWorldRenderer renderer(game, game.State().settings.fogMode);
    renderer.LoadMission(mission);
    vyrMesh reference(&game);
    ASSERT_TRUE(reference.Load(c.model, asset::TexturePath));

    game.SetView(Vec3{30, 40, -70}, Vec3{0, 20, 0}, Vec3{0, 1, 0});
    game.ApplyView();
    const Vec3 at{0, 0, 0};
    const float turn = 0.7f;
    auto draw = [&](std::optional<gpu::CullMode> cull) {
      d->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, 0xFF000000u, 1, 0);
      EXPECT_EQ(d->BeginScene(), S_OK);
      renderer.SetWorldLighting();
      if (cull) {
        game.SetCullMode(static_cast<std::uint32_t>(*cull));
        game.SetWorld(gfx::MatrixScaling(c.scale, c.scale, c.scale) * gfx::MatrixRotationY(turn) *
                      gfx::MatrixTranslation(at.x, at.y, at.z));
        reference.Draw();
      } else {
        renderer.DrawLandmark(at, c.scale, turn);
        std::uint32_t mode = 0;
        d->GetRenderState(gpu::RenderState::CullMode, mode);
        EXPECT_EQ(mode, static_cast<std::uint32_t>(c.expected));
      }
      d->EndScene();
      return graphics_test::ReadBackBuffer(d);
    };
    const graphics_test::Frame drawn = draw(std::nullopt);
    const graphics_test::Frame everyFace = draw(gpu::CullMode::None);
    const gpu::CullMode front = c.expected == gpu::CullMode::Ccw ? gpu::CullMode::Cw : gpu::CullMode::Ccw;
    const graphics_test::Frame backOnly = draw(front);
    ASSERT_EQ(drawn.pixels.size(), everyFace.pixels.size());
    std::size_t shown = 0, changed = 0, changedBackOnly = 0;
    for (std::size_t i = 0; i < drawn.pixels.size(); ++i) {
      const std::uint32_t expected = everyFace.pixels[i] | 0xFF000000u;
      shown += Lit(expected);
      changed += (drawn.pixels[i] | 0xFF000000u) != expected;
      changedBackOnly += (backOnly.pixels[i] | 0xFF000000u) != expected;
    }
    ASSERT_GT(shown, 2000u) << "the landmark is not in view";
    EXPECT_LE(changed, shown / 200) << "the landmark looks different";
    if (c.expected != gpu::CullMode::None) {
      EXPECT_GT(changedBackOnly, shown / 5) << "the far side does not show";
    }
  }
}

// A mission whose landmark is not named, or names a model that does not load, draws no landmark, even
// after a mission that had one.
TEST(EngineWorldRenderer, AMissionWithoutItsLandmarkDrawsNone) {
  StartedGame started("no_landmark");
  ASSERT_NE(started.device, nullptr);
  EngineWorldRenderer renderer(started.game, started.game.State().settings.fogMode);
  struct Case {
    const char* model;
    int drawn;
  };
  for (const Case& c : {Case{"./base/mdl/pine.x", 1}, Case{"", 0}, Case{"./base/mdl/pine.x", 1},
                        Case{"./base/mdl/no_such_model.x", 0}}) {
    Mission mission;
    mission.landmarkModel = c.model;
    renderer.LoadMission(mission);
    const int before = renderer.DrawnObjects();
    renderer.DrawLandmark(Vec3{0, 0, 0}, 1.0f, 0.0f);
    EXPECT_EQ(renderer.DrawnObjects() - before, c.drawn) << "landmark '" << c.model << "'";
  }
}

// A tracer seen from above lies along z, 12 units long and 0.75 wide, brightest along its middle.
TEST(EngineWorldRenderer, TracerIsAStreakTwelveLongAlongItsFlight) {
  StartedGame started("tracer");
  GameApp& game = started.game;
  gpu::Device* d = started.device;
  ASSERT_NE(d, nullptr);
  EngineWorldRenderer renderer(game, game.State().settings.fogMode);
  game.SetView(Vec3{0, 30, 0}, Vec3{0, 0, 0}, Vec3{0, 0, 1});
  game.ApplyView();
  d->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, 0xFF000000u, 1, 0);
  ASSERT_EQ(d->BeginScene(), S_OK);
  renderer.SetLighting(false);
  renderer.SetCulling(Culling::None);
  // As the bullet list draws it: turned 90 degrees about y, then moved to the bullet.
  renderer.DrawBullet(true, gfx::MatrixRotationY(gfx::Pi / 2));
  d->EndScene();
  const graphics_test::Frame frame = graphics_test::ReadBackBuffer(d);
  auto lit = [&](float x, float z) {
    const Vec3 s = game.Project(Vec3{x, 0, z});
    return Lit(frame.At(static_cast<unsigned>(s.x), static_cast<unsigned>(s.y)));
  };
  for (float z : {-4.0f, -2.0f, 0.0f, 2.0f, 4.0f}) EXPECT_TRUE(lit(0, z)) << "no streak at z " << z;
  for (float x : {-1.5f, 1.5f}) EXPECT_FALSE(lit(x, 0)) << "the streak is wider than 0.75 at x " << x;
  for (float z : {-8.0f, 8.0f}) EXPECT_FALSE(lit(0, z)) << "the streak is longer than 12 at z " << z;
}

// A started game (no sound) whose clock moves 20 ms with every scene frame.
struct SteppedGame {
  SteppedGame() : game(std::string(DefaultEpisodePath), Options()) {
    started = game.Initialize(SilentRecord("Stepped")) == S_OK;
  }
  static GameOptions Options() {
    GameOptions options;
    options.fixedFrameMs = 20;
    return options;
  }
  GameApp game;
  bool started = false;
};

TEST(EngineWorldRenderer, VictoryFireworkIsDrawn) {
  game_test::StagedDir dir("korvathel_victory");
  SteppedGame stepped;
  ASSERT_TRUE(stepped.started);
  GameApp& game = stepped.game;
  VictoryScene scene(game, game);
  ASSERT_EQ(scene.Initialize(), S_OK);
  ASSERT_NE(scene.Renderer(), nullptr);
  for (int frame = 0; frame < 10; ++frame) {
    ASSERT_EQ(scene.Render(), S_OK);  // moves the fixed clock on
    game.Tick();
  }
  ASSERT_NE(scene.Particles(), nullptr);
  EXPECT_GE(scene.Particles()->Particles().size(), 9u) << "a burst every frame, each living a second";
  EXPECT_GE(scene.Renderer()->DrawnObjects(), 9 * 10 / 2) << "the bursts were not drawn";
}

TEST(EngineWorldRenderer, EnemyInRangeIsMarkedOverItsPicture) {
  game_test::StagedDir dir("korvathel_markers");
  SteppedGame stepped;
  ASSERT_TRUE(stepped.started);
  GameApp& game = stepped.game;
  GameScreen* screen = &game.Screen();
  ASSERT_NE(screen, nullptr);
  game.State().stores.mission = 0;  // the first mission opens with a lone fighter ahead
  PlayScene play(game, game);
  ASSERT_EQ(play.Initialize(), S_OK);
  ASSERT_GT(play.GetWorld()->enemies.Count(), 0);

  auto markers = [&] {
    std::vector<GameScreen::Quad> found;
    for (const GameScreen::Quad& q : screen->quads)
      if (q.texture == asset::InRangeMarker) found.push_back(q);
    return found;
  };
  int frame = 0;
  for (; frame < 600 && markers().empty(); ++frame) {
    ASSERT_EQ(play.Render(), S_OK);
    game.Tick();
  }
  const std::vector<GameScreen::Quad> shown = markers();
  ASSERT_EQ(shown.size(), 1u) << "no marker after " << frame << " frames";
  const Enemy* fighter = nullptr;
  for (const auto& e : play.GetWorld()->enemies.Enemies())
    if (e->inRange) fighter = e.get();
  ASSERT_NE(fighter, nullptr);
  EXPECT_LE(PointDistance(fighter->position, play.GetWorld()->helicopter.position), 1000.0f);
  // The marker sits on the fighter's projected point (1280 x 1024 layout, y up) and is square on
  // the screen: 50 units wide, its height scaled by the two axes' ratio.
  const Vec3 seen = game.Project(fighter->position);
  EXPECT_NEAR(shown[0].x, seen.x * 1280.0f / game.GetWidth(), 1.0f);
  EXPECT_NEAR(shown[0].y, (game.GetHeight() - seen.y) * 1024.0f / game.GetHeight(), 1.0f);
  EXPECT_FLOAT_EQ(shown[0].width, 50.0f);
  EXPECT_NEAR(shown[0].height * game.GetHeight() / 1024.0f, 50.0f * game.GetWidth() / 1280.0f, 0.01f);

  // Paused, no markers.
  game.State().paused = true;
  ASSERT_EQ(play.Render(), S_OK);
  EXPECT_TRUE(markers().empty());
}

}  // namespace
