// What the screens between the missions look like on a started game (real GL device on llvmpipe,
// OpenAL's null device, the staged base files): the victory is a celebration with a readable title,
// the title's credits line reads on its band below the buttons, the briefings stay inside their
// panel, the shop's credits are written like its prices, the loading screen names the mission, and
// the title, the shop and the victory each play a piece of their own. Pixels are read back from the
// device and probed for contrast as WCAG measures it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/graphics/gui.h"
#include "engine/graphics/text.h"
#include "game/app/game_app.h"
#include "game/app/game_screen.h"
#include "game/app/menu_scene.h"
#include "game/app/play_scene.h"
#include "game/app/shop_scene.h"
#include "game/app/victory_scene.h"
#include "game/episode/episode.h"
#include "game/world/asset_names.h"
#include "platform/gpu/device.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/staged_dir.h"

namespace {

namespace gpu = platform::gpu;

double Channel(std::uint32_t c) {
  const double v = c / 255.0;
  return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double Luminance(std::uint32_t argb) {
  return 0.2126 * Channel((argb >> 16) & 0xFF) + 0.7152 * Channel((argb >> 8) & 0xFF) +
         0.0722 * Channel(argb & 0xFF);
}
double Contrast(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

// A rectangle of the 1280 x 1024 virtual screen, y upward.
struct Box {
  float left, bottom, right, top;
  bool Overlaps(const Box& o) const {
    return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
  }
};

class ScreensLook : public ::testing::Test {
 protected:
  ScreensLook() : game_(std::string(DefaultEpisodePath), Options()) {}
  static GameOptions Options() {
    GameOptions options;
    options.fixedFrameMs = 20;
    return options;
  }
  void SetUp() override {
    InitRecord record;
    record.caption = "Korvathel Screens Test " + std::to_string(::getpid());
    record.cursorTexture = "./base/tex/TexPack.tex";
    record.music = true;
    ASSERT_EQ(game_.Initialize(record), S_OK);
    device_ = game_.GetDevice();
    ASSERT_NE(device_, nullptr);
  }

  // One frame of the scene drawn and read back before it is shown.
  graphics_test::Frame Draw(Scene& scene) {
    device_->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, 0xFF000000u, 1, 0);
    device_->BeginScene();
    EXPECT_EQ(scene.Render(), S_OK);
    device_->EndScene();
    game_.Tick();
    return graphics_test::ReadBackBuffer(device_);
  }
  // The pixels of a virtual-screen box.
  std::vector<std::uint32_t> Pixels(const graphics_test::Frame& f, const Box& b) {
    const ScreenLayout& l = game_.GetScreenLayout();
    std::vector<std::uint32_t> out;
    const int x0 = std::max(0, int(l.ToPixelX(b.left))),
              x1 = std::min(int(f.width) - 1, int(l.ToPixelX(b.right)));
    const int y0 = std::max(0, int(l.ToPixelY(b.bottom))),
              y1 = std::min(int(f.height) - 1, int(l.ToPixelY(b.top)));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) out.push_back(f.AtUp(unsigned(x), unsigned(y)));
    return out;
  }
  // The renderer of a drawn text's font: the console's, or one made here with the recorded face
  // and size.
  TextRenderer* Font(int font) {
    if (font == GameScreen::ConsoleFontHandle) return game_.vyrConsole::GetTextRenderer();
    const GameScreen::Font& f = game_.Screen().fonts.at(std::size_t(font));
    auto& made = fonts_[f.face + "/" + std::to_string(f.size)];
    if (!made) {
      made = std::make_unique<TextRenderer>(&game_);
      EXPECT_TRUE(made->CreateFont(f.face, f.size, false, false, false));
    }
    return made.get();
  }
  float Width(int font, const std::string& text) {
    const TextRect r = Font(font)->Measure(0, 0, text);
    return float(r.right - r.left);
  }
  // Drawing moves down by the glyph cell's height at each line break.
  float LineHeight(int font) {
    const TextRenderer* r = Font(font);
    return (r->GetGlyphs()[0].v1 - r->GetGlyphs()[0].v0) * float(r->GetTextureHeight());
  }
  // The box a drawn text covers, measured in its font.
  Box TextBox(const GameScreen::Text& t) {
    float width = 0;
    int lines = 0;
    std::istringstream in(t.text);
    for (std::string line; std::getline(in, line); ++lines) width = std::max(width, Width(t.font, line));
    return {t.x, t.y - std::max(1, lines) * LineHeight(t.font), t.x + width, t.y};
  }
  // A screen's piece: registered (registering it again finds it) and playing.
  void ExpectPlaying(const char* piece) {
    const int streams = game_.StreamCount();
    const int index = game_.RegisterStream(piece);
    EXPECT_EQ(game_.StreamCount(), streams) << piece << " was never registered";
    EXPECT_TRUE(game_.IsStreamPlaying(index)) << piece << " is not playing";
  }
  // The contrast of a text's colour with the median of the pixels of its box that are not of its
  // colour: what stands behind the letters.
  double ContrastBehind(const graphics_test::Frame& f, const GameScreen::Text& t,
                        double* coverage = nullptr) {
    const std::vector<std::uint32_t> pixels = Pixels(f, TextBox(t));
    std::vector<double> behind;
    for (std::uint32_t p : pixels) {
      if (!Near(p, t.colour, 40)) behind.push_back(Luminance(p));
    }
    if (coverage) *coverage = pixels.empty() ? 0 : 1.0 - double(behind.size()) / double(pixels.size());
    if (behind.empty()) return 0;
    std::nth_element(behind.begin(), behind.begin() + behind.size() / 2, behind.end());
    return Contrast(Luminance(t.colour), behind[behind.size() / 2]);
  }

  game_test::StagedDir dir_{"korvathel_screens"};
  GameApp game_;
  gpu::Device* device_ = nullptr;
  std::map<std::string, std::unique_ptr<TextRenderer>> fonts_;
};

TEST_F(ScreensLook, VictoryIsACelebrationWithAReadableTitleAndItsOwnMusic) {
  game_.State().stores.credits = 1234567;
  VictoryScene victory(game_, game_);
  ASSERT_EQ(victory.Initialize(), S_OK);
  EXPECT_EQ(game_.Screen().faderTexture, asset::VictoryPicture) << "the victory has its own picture";
  graphics_test::Frame frame;
  for (int k = 0; k < 40; ++k) frame = Draw(victory);  // the firework fills the sky

  const GameScreen::Text* title = game_.Screen().FindText("YOU WIN!");
  const GameScreen::Text* score = game_.Screen().FindText("Congratulations");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(score, nullptr);
  EXPECT_FLOAT_EQ(title->x, 500);
  EXPECT_FLOAT_EQ(title->y, 950);
  double coverage = 0;
  EXPECT_GE(ContrastBehind(frame, *title, &coverage), 4.5) << "the title does not stand out";
  EXPECT_GE(coverage, 0.1) << "the title is hardly drawn";
  EXPECT_GE(ContrastBehind(frame, *score), 4.5) << "the score line does not stand out";
  // The title is a title: larger type than the line below it.
  EXPECT_GE(TextBox(*title).top - TextBox(*title).bottom,
            1.2f * (TextBox(*score).top - TextBox(*score).bottom));

  // Most of the picture is not red: a celebration, not a damage flash.
  int reddish = 0, all = 0;
  for (std::uint32_t p : Pixels(frame, Box{0, 0, 1280, 1024})) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    reddish += r > 120 && r > 2 * g && r > 2 * b;
    ++all;
  }
  EXPECT_LT(reddish * 5, all) << "the victory is mostly red";

  ExpectPlaying(asset::VictoryMusic);
  fonts_.clear();
  victory.Destroy();
}

TEST_F(ScreensLook, TitleCreditsReadOnTheirBandAndPassBelowTheButtons) {
  MenuScene menu(game_, game_);
  ASSERT_EQ(menu.Initialize(), S_OK);
  // The first frames: the credits line has not yet come in from the right, so what its box shows is
  // what the letters will stand on.
  const graphics_test::Frame frame = Draw(menu);
  const GameScreen::Text* credits = game_.Screen().FindText("Korvathel (c)");
  ASSERT_NE(credits, nullptr);
  GameScreen::Text across = *credits;
  across.x = 0;
  const Box line = TextBox(across);
  // Every pixel the line will cross, all the way along the screen.
  const std::vector<std::uint32_t> behind = Pixels(frame, Box{0, line.bottom, 1280, line.top});
  ASSERT_FALSE(behind.empty());
  double worst = 1e9;
  for (std::uint32_t p : behind) worst = std::min(worst, Contrast(Luminance(credits->colour), Luminance(p)));
  EXPECT_GE(worst, 4.5) << "the credits line is hard to read where it passes";
  EXPECT_GE(line.bottom, 0.0f) << "the credits line runs off the foot of the screen";

  vyrGUI& gui = game_;
  for (int i = 0; i < gui.ButtonCount(); ++i) {
    const GuiButton* b = gui.GetButton(i);
    if (b->hidden) continue;
    EXPECT_FALSE(line.Overlaps(Box{b->x, b->y, b->x + b->width, b->y + b->height}))
        << "the credits line crosses button " << b->id;
  }
  ExpectPlaying(asset::TitleMusic);
  fonts_.clear();
  menu.Destroy();
}

// Every mission's briefing, in the fonts the shop really draws with, stays in its panel (50 to 1225
// across, 50 to 350 up) and clear of the go button in its lower right, and loses no word.
TEST_F(ScreensLook, EveryBriefingWrapsInsideItsPanel) {
  ASSERT_GE(game_.State().MissionCount(), 3);
  const Box panel{50, 50, 1225, 350};
  const Box go{1050, 50, 1250, 150};
  for (int mission = 0; mission < game_.State().MissionCount(); ++mission) {
    SCOPED_TRACE(game_.State().episode.missions[std::size_t(mission)].name);
    game_.State().stores.mission = mission;
    ShopScene shop(game_, game_);
    ASSERT_EQ(shop.Initialize(), S_OK);
    Draw(shop);
    const GameScreen::Text* details = nullptr;
    for (const GameScreen::Text& t : game_.Screen().texts) {
      if (t.x == 75 && t.y == 260) details = &t;
    }
    ASSERT_NE(details, nullptr);
    const float lineHeight = LineHeight(details->font);
    std::istringstream lines(details->text);
    std::string line, words;
    int k = 0;
    for (; std::getline(lines, line); ++k) {
      const float width = Width(details->font, line);
      const Box box{details->x, details->y - (k + 1) * lineHeight, details->x + width,
                    details->y - k * lineHeight};
      EXPECT_LE(box.right, panel.right) << "line " << k << " runs past the panel: " << line;
      EXPECT_GE(box.bottom, panel.bottom) << "line " << k << " runs below the panel: " << line;
      EXPECT_FALSE(box.Overlaps(go)) << "line " << k << " runs under the go button: " << line;
      words += (words.empty() ? "" : " ") + line;
    }
    std::string original = game_.State().episode.missions[std::size_t(mission)].details;
    std::replace(original.begin(), original.end(), '\n', ' ');
    while (!original.empty() && original.back() == ' ') original.pop_back();
    while (!words.empty() && words.back() == ' ') words.pop_back();
    EXPECT_EQ(words, original) << "words were lost or changed";
    fonts_.clear();
    shop.Destroy();
  }
}

TEST_F(ScreensLook, ShopPlaysItsOwnMusic) {
  ShopScene shop(game_, game_);
  ASSERT_EQ(shop.Initialize(), S_OK);
  Draw(shop);
  ExpectPlaying(asset::ShopMusic);
  shop.Destroy();
}

// While a mission loads, the loading screen shows the mission's name in light type above the bar;
// another scene loads without it.
TEST_F(ScreensLook, LoadingScreenNamesTheMission) {
  game_.State().stores.mission = 1;
  const std::string name = game_.State().CurrentMission().name;
  ASSERT_FALSE(name.empty());
  const auto loadingFrame = [&] {
    device_->Clear(0, nullptr, gpu::clear::Target | gpu::clear::ZBuffer, 0xFF000000u, 1, 0);
    device_->BeginScene();
    game_.DrawLoadingScreen();
    device_->EndScene();
    return graphics_test::ReadBackBuffer(device_);
  };
  const auto lightInTheMiddle = [&](const graphics_test::Frame& f) {
    int light = 0;
    for (std::uint32_t p : Pixels(f, Box{200, 300, 1080, 700})) light += Luminance(p) > 0.6;
    return light;
  };

  game_.SetNextScene(std::make_unique<PlayScene>(game_, game_));
  ASSERT_TRUE(game_.SwitchScene());
  const int named = lightInTheMiddle(loadingFrame());
  EXPECT_GT(named, 200) << "no name on the loading screen";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!game_.IsSceneReady() && std::chrono::steady_clock::now() < end)
    ASSERT_EQ(game_.RenderFrame(), S_OK);
  ASSERT_TRUE(game_.IsSceneReady());

  game_.SetNextScene(std::make_unique<MenuScene>(game_, game_));
  ASSERT_TRUE(game_.SwitchScene());
  EXPECT_EQ(lightInTheMiddle(loadingFrame()), 0);
  while (!game_.IsSceneReady() && std::chrono::steady_clock::now() < end)
    ASSERT_EQ(game_.RenderFrame(), S_OK);
}

TEST(ShopCredits, WithThousandsGroupsTheDigitsInThrees) {
  struct Case {
    int amount;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},           {999, "999"}, {1000, "1,000"}, {200000, "200,000"}, {1234567, "1,234,567"},
      {-45000, "-45,000"}};
  for (const Case& c : cases) EXPECT_EQ(WithThousands(c.amount), c.text) << c.amount;
}

// The shop's credits in the style of its prices, without a device.
TEST(ShopCredits, AreWrittenWithTheThousandsSeparatorOfThePrices) {
  GameApp game;
  auto screen = std::make_unique<GameScreen>();
  GameScreen* record = screen.get();
  game.SetScreen(std::move(screen));
  Mission m;
  m.name = "Mission";
  game.State().episode.missions.push_back(m);
  ShopScene shop(game, game);
  ASSERT_EQ(shop.Initialize(), S_OK);
  game.State().stores.credits = 200000;
  shop.Render();
  const GameScreen::Text* credits = record->FindText("Your Credits: ");
  ASSERT_NE(credits, nullptr);
  EXPECT_EQ(credits->text, "Your Credits: $200,000\nMissiles: 0");
  EXPECT_NE(std::string(MissileOffers[0].description).find("$7,500"), std::string::npos);
  shop.Destroy();
}

}  // namespace
