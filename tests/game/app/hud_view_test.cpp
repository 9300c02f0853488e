// What the player reads in flight, probed in the pixels of a started game (real GL device on
// llvmpipe, the staged base files): every HUD text stands out from light and dark ground and sky, the
// armour bar fills its frame's window and nothing of it lies outside the frame, missile counts stand
// clear of their icons, and far enemies and tracers show as more than a speck.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/app/game_app.h"
#include "game/app/game_screen.h"
#include "game/app/hud.h"
#include "game/app/play_scene.h"
#include "game/app/world_renderer.h"
#include "game/episode/episode.h"
#include "platform/gfx/math.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/staged_dir.h"

namespace {

namespace gpu = platform::gpu;
namespace gfx = platform::gfx;

float Luma(std::uint32_t argb) {
  return (0.299f * static_cast<float>((argb >> 16) & 0xFF) + 0.587f * static_cast<float>((argb >> 8) & 0xFF) +
          0.114f * static_cast<float>(argb & 0xFF)) /
         255.0f;
}

struct StartedGame {
  explicit StartedGame(const std::string& name) : dir("korvathel_" + name) {
    InitRecord record;
    record.caption = "Korvathel " + name + " Test " + std::to_string(::getpid());
    record.sound = false;
    if (game.Initialize(record) == S_OK) device = game.GetDevice();
  }
  game_test::StagedDir dir;
  GameApp game;
  gpu::Device* device = nullptr;
};

// The HUD of `hud` drawn over a plain background.
graphics_test::Frame DrawHudOver(StartedGame& g, int font, const Hud& hud, std::uint32_t background) {
  GameScreen& screen = g.game.Screen();
  g.device->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, background, 1, 0);
  EXPECT_EQ(g.device->BeginScene(), S_OK);
  screen.Begin2D();
  HudView view;
  view.layout = g.game.GetScreenLayout();
  view.font = font;
  view.ammunition = 3550;
  view.credits = 215100;
  view.selectedMissile = 1;
  DrawHud(screen, hud, view);
  g.device->EndScene();
  return graphics_test::ReadBackBuffer(g.device);
}

TEST(HudView, EveryTextStandsOutFromLightAndDarkGroundAndSky) {
  StartedGame g("hud_contrast");
  ASSERT_NE(g.device, nullptr);
  GameScreen& screen = g.game.Screen();
  const int font = screen.CreateFont("Verdana", 32.0f);
  Hud flying;
  flying.missileCounts = {3, 12, 0, 1};
  Hud paused = flying;
  paused.paused = true;
  Hud won;
  won.state = HudState::Won;
  won.ammoBonus = 35500;
  won.totalCredits = 250600;
  Hud lost;
  lost.state = HudState::Lost;
  // Snow, overcast sky, sand, dusk, lava sky and night.
  const std::uint32_t backgrounds[] = {0xFFF4F6FA, 0xFF8A8E94, 0xFF6E7276, 0xFFD8C090,
                                       0xFF3A4650, 0xFF401810, 0xFF000000};
  const ScreenLayout& layout = g.game.GetScreenLayout();
  for (const Hud* hud : {&flying, &paused, &won, &lost}) {
    for (const std::uint32_t background : backgrounds) {
      const graphics_test::Frame frame = DrawHudOver(g, font, *hud, background);
      ASSERT_GT(frame.width, 0u);
      ASSERT_FALSE(screen.texts.empty());
      for (const GameScreen::Text& t : screen.texts) {
        SCOPED_TRACE(testing::Message() << "\"" << t.text << "\" over " << std::hex << background);
        const float size = t.font == GameScreen::ConsoleFontHandle ? 25.0f : 32.0f;
        const int left = static_cast<int>(layout.ToPixelX(t.x));
        const int top = static_cast<int>(frame.height) - static_cast<int>(layout.ToPixelY(t.y));
        const int width = static_cast<int>(static_cast<float>(t.text.size()) * size * 0.6f * layout.scaleX);
        const int height = static_cast<int>(size * 1.6f * layout.scaleY);
        int standOut = 0;
        for (int y = std::max(0, top); y < std::min<int>(frame.height, top + height); ++y)
          for (int x = std::max(0, left); x < std::min<int>(frame.width, left + width); ++x)
            standOut += std::fabs(Luma(frame.At(x, y)) - Luma(background)) >= 0.4f;
        // A stroke of every glyph at least.
        EXPECT_GE(standOut, static_cast<int>(t.text.size()) * 6);
      }
    }
  }
}

TEST(HudView, ArmourBarFillsItsFramesWindowAndNothingOfItLiesOutside) {
  StartedGame g("hud_armour");
  ASSERT_NE(g.device, nullptr);
  Hud hud;
  const auto bar = [&](int armour, auto&& isBar) {
    hud.armour = armour;
    const graphics_test::Frame frame = DrawHudOver(g, -1, hud, 0xFF000000u);
    struct Box {
      int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
      void Add(int x, int y) {
        minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x),
        maxY = std::max(maxY, y);
      }
    } frameBox, barBox;
    // The frame lies in the top-left corner; its picture is grey.
    for (unsigned y = 0; y < frame.height / 6; ++y) {
      for (unsigned x = 0; x < frame.width / 3; ++x) {
        const std::uint32_t p = frame.At(x, y);
        const int r = (p >> 16) & 0xFF, gr = (p >> 8) & 0xFF, b = p & 0xFF;
        if (isBar(r, gr, b)) barBox.Add(static_cast<int>(x), static_cast<int>(y));
        if (std::max({r, gr, b}) - std::min({r, gr, b}) < 24 && Luma(p) > 0.15f)
          frameBox.Add(static_cast<int>(x), static_cast<int>(y));
      }
    }
    // Along the frame's middle row, from its left edge: the frame, then at once the bar.
    const int row = (frameBox.minY + frameBox.maxY) / 2;
    const auto barAt = [&](int x) {
      const std::uint32_t p = frame.At(x, row);
      return isBar((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    int x = frameBox.minX;
    while (x < frameBox.maxX && !barAt(x) && Luma(frame.At(x, row)) > 0.1f) ++x;
    int gap = 0;
    while (x < frameBox.maxX && !barAt(x)) ++gap, ++x;
    return std::pair{frameBox, std::pair{barBox, gap}};
  };
  const auto green = [](int r, int g, int b) { return g > 150 && r < 90 && b < 90; };
  const auto [frameBox, full] = bar(100, green);
  const auto& [fullBox, fullGap] = full;
  ASSERT_GE(frameBox.maxX, 0) << "no frame";
  ASSERT_GE(fullBox.maxX, 0) << "no bar";
  EXPECT_GE(fullBox.minX, frameBox.minX);
  EXPECT_LE(fullBox.maxX, frameBox.maxX) << "the bar sticks out on the right";
  EXPECT_GE(fullBox.minY, frameBox.minY) << "the bar sticks out above";
  EXPECT_LE(fullBox.maxY, frameBox.maxY) << "the bar sticks out below";
  EXPECT_LE(fullGap, 1) << "a gap between the frame and the bar";
  // The bar fills most of the frame: the window is all but the frame's rim.
  EXPECT_GE(fullBox.maxX - fullBox.minX, (frameBox.maxX - frameBox.minX) * 9 / 10);
  // Half the armour: the bar starts at the same place and ends half way.
  const auto olive = [](int r, int g, int b) { return r > 90 && g > 90 && b < 60; };
  const auto [frameHalf, half] = bar(50, olive);
  const auto& [halfBox, halfGap] = half;
  ASSERT_GE(halfBox.maxX, 0) << "no bar at half armour";
  EXPECT_NEAR(halfBox.minX, fullBox.minX, 2);
  EXPECT_NEAR(halfBox.maxX - halfBox.minX, (fullBox.maxX - fullBox.minX) / 2, 4);
  EXPECT_LE(halfGap, 1);
}

// The counts beside their icons, on their middles, clear of the icons' quads.
TEST(HudView, MissileCountsStandBesideTheirIcons) {
  GameScreen screen;
  Hud hud;
  hud.missileCounts = {3, 12, 25, 1};
  HudView view;
  view.layout = FitVirtualScreen(1920, 1080, true);
  DrawHud(screen, hud, view);
  int counts = 0;
  for (const GameScreen::Text& t : screen.texts) {
    if (t.font != GameScreen::ConsoleFontHandle) continue;
    ++counts;
    const GameScreen::Quad* icon = nullptr;
    for (const GameScreen::Quad& q : screen.quads) {
      if (q.texture.find("1.tex") != std::string::npos || q.texture.find("2.tex") != std::string::npos) {
        if (std::fabs(q.y - t.y) < q.height * 0.5f) icon = &q;
      }
    }
    ASSERT_NE(icon, nullptr) << "no icon beside " << t.text;
    EXPECT_GE(t.x, icon->x + icon->width * 0.5f) << t.text << " overlaps its icon";
    // Its line (the console font's 25 points) lies within the icon's height.
    EXPECT_LE(t.y, icon->y + icon->height * 0.5f);
    EXPECT_GE(t.y - 25.0f, icon->y - icon->height * 0.5f);
    EXPECT_NE(t.outline, 0u) << t.text << " has no outline";
  }
  EXPECT_EQ(counts, 4);
}

// Seen from the flight camera in the mission's fog, a fighter 1,500 units ahead and a tracer 150
// units ahead cover more than a speck of pixels that stand out from the sky.
TEST(HudView, FarEnemiesAndTracersReadAsMoreThanASpeck) {
  StartedGame g("far_view");
  gpu::Device* d = g.device;
  ASSERT_NE(d, nullptr);
  EngineWorldRenderer renderer(g.game, g.game.State().settings.fogMode);
  const std::uint32_t sky = 0xFF8A8E94;
  const Vec3 eye{0, 10, 30};
  g.game.SetView(eye, Vec3{0, 0, -40}, Vec3{0, 1, 0});
  g.game.ApplyView();
  const auto standOut = [&](const Vec3& at, int radius) {
    const graphics_test::Frame frame = graphics_test::ReadBackBuffer(d);
    const Vec3 s = g.game.Project(at);
    int n = 0;
    for (int y = static_cast<int>(s.y) - radius; y <= static_cast<int>(s.y) + radius; ++y)
      for (int x = static_cast<int>(s.x) - radius; x <= static_cast<int>(s.x) + radius; ++x)
        if (x >= 0 && y >= 0 && x < static_cast<int>(frame.width) && y < static_cast<int>(frame.height))
          n += std::fabs(Luma(frame.At(x, y)) - Luma(sky)) >= 0.25f;
    return n;
  };
  const Vec3 fighter{0, 0, -1500};
  d->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, sky, 1, 0);
  ASSERT_EQ(d->BeginScene(), S_OK);
  renderer.SetWorldLighting();
  renderer.SetCulling(Culling::Clockwise);
  renderer.DrawEnemy(0, gfx::MatrixTranslation(fighter.x, fighter.y, fighter.z));
  d->EndScene();
  EXPECT_GE(standOut(fighter, 12), 10) << "the fighter is a speck";

  // The tracer as the bullets draw it: turned to lie along z, the flat quad near the middle.
  const Vec3 tracer{0, 0, -150};
  d->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, sky, 1, 0);
  ASSERT_EQ(d->BeginScene(), S_OK);
  renderer.SetLighting(false);
  renderer.SetCulling(Culling::None);
  renderer.DrawBullet(
      true, gfx::MatrixRotationY(1.5707963f) * gfx::MatrixTranslation(tracer.x, tracer.y, tracer.z));
  d->EndScene();
  EXPECT_GE(standOut(tracer, 12), 7) << "the tracer is a speck";
}

}  // namespace
