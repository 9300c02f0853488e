// The game's screen on a started game (real GL device on llvmpipe, the staged base files): the
// scenes' fonts draw, go with the device objects before a reset and come back after it; the device
// refuses a reset while a font still holds its buffer; every scene, in each of its states, survives a
// reset and draws on, with the game's state kept.
#include "game/app/engine_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "game/app/game_app.h"
#include "game/app/menu_scene.h"
#include "game/app/play_scene.h"
#include "game/app/shop_scene.h"
#include "game/app/victory_scene.h"
#include "game/world/world.h"
#include "platform/gpu/device.h"
#include "tests/support/staged_dir.h"

namespace {

class StartedGame : public ::testing::Test {
 protected:
  void SetUp() override {
    InitRecord record;
    record.caption = "Korvathel Screen Test " + std::to_string(::getpid());
    record.cursorTexture = "./base/tex/TexPack.tex";
    record.sound = false;
    ASSERT_EQ(game_.Initialize(record), S_OK);
    screen_ = dynamic_cast<EngineScreen*>(&game_.Screen());
    ASSERT_NE(screen_, nullptr) << "a started game draws with the engine screen";
  }
  float Frame(int font, const std::string& text) {
    platform::gpu::Device* device = game_.GetDevice();
    device->BeginScene();
    screen_->Begin2D();
    const float right = screen_->DrawText(font, 100, 500, 0xFFFFFFFFu, text);
    device->EndScene();
    device->Present();
    return right;
  }

  // Makes the scene current and draws frames until its loader has finished.
  void Enter(std::unique_ptr<Scene> scene) {
    game_.SetNextScene(std::move(scene));
    ASSERT_TRUE(game_.SwitchScene());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!game_.IsSceneReady() && std::chrono::steady_clock::now() < end) {
      ASSERT_EQ(game_.RenderFrame(), S_OK);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(game_.IsSceneReady());
  }
  // A reset in the middle of the scene's frames: the frames before and after it draw.
  void ResetBetweenFrames(const char* what) {
    for (int k = 0; k < 3; ++k) ASSERT_EQ(game_.RenderFrame(), S_OK) << what;
    ASSERT_EQ(game_.ResetDevice(), S_OK) << what;
    for (int k = 0; k < 3; ++k) ASSERT_EQ(game_.RenderFrame(), S_OK) << what;
    EXPECT_EQ(game_.GetRunState(), RunState::Clean) << what;
  }

  game_test::StagedDir dir_{"korvathel_screen"};
  GameApp game_;
  EngineScreen* screen_ = nullptr;
};

TEST_F(StartedGame, FontsSurviveADeviceReset) {
  const int font = screen_->CreateFont("Impact", 40.0f);
  const int before = screen_->TextsDrawn();
  const float right = Frame(font, "Credits!");
  EXPECT_EQ(screen_->TextsDrawn(), before + 1);
  EXPECT_GT(right, 100.0f);

  screen_->Invalidate();
  ASSERT_EQ(game_.ResetDevice(), S_OK);
  screen_->Restore();
  EXPECT_EQ(Frame(font, "Credits!"), right) << "the font draws as before";
  EXPECT_EQ(screen_->TextsDrawn(), before + 2);
  EXPECT_EQ(game_.GetRunState(), RunState::Clean);
}

// What a scene that forgot its fonts would meet: the reset fails.
TEST_F(StartedGame, ResetIsRefusedWhileAFontHoldsItsBuffer) {
  const int font = screen_->CreateFont("Verdana", 25.0f);
  Frame(font, "Your Credits");
  EXPECT_LT(game_.ResetDevice(), 0);
  game_.SetRunState(RunState::Clean);
}

TEST_F(StartedGame, EverySceneSurvivesAResetInEachOfItsStates) {
  Enter(std::make_unique<MenuScene>(game_, game_));
  ResetBetweenFrames("title menu");
  auto* menu = dynamic_cast<MenuScene*>(game_.GetScene());
  ASSERT_NE(menu, nullptr);
  menu->OpenOptions();
  ResetBetweenFrames("options");
  vyrGUI& gui = game_;
  EXPECT_FALSE(gui.GetButton(menu::SaveButton)->hidden) << "the options stay open";
  menu->CloseOptions();

  Enter(std::make_unique<ShopScene>(game_, game_));
  game_.State().stores.credits = 123456;
  ResetBetweenFrames("shop");
  EXPECT_EQ(game_.State().stores.credits, 123456);
  ASSERT_NE(game_.Screen().FindText("Your Credits: $123,456"), nullptr) << "the shop draws its texts again";

  // The loading screen: a reset while the play scene loads.
  game_.State().stores.missiles = {0, 1};
  game_.SetNextScene(std::make_unique<PlayScene>(game_, game_));
  ASSERT_TRUE(game_.SwitchScene());
  ASSERT_EQ(game_.ResetDevice(), S_OK) << "loading";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!game_.IsSceneReady() && std::chrono::steady_clock::now() < end)
    ASSERT_EQ(game_.RenderFrame(), S_OK);
  ASSERT_TRUE(game_.IsSceneReady());
  auto* play = dynamic_cast<PlayScene*>(game_.GetScene());
  ASSERT_NE(play, nullptr);
  ResetBetweenFrames("flight");
  game_.State().paused = true;
  ResetBetweenFrames("paused");
  EXPECT_TRUE(game_.State().paused);
  ASSERT_NE(game_.Screen().FindText("Paused!"), nullptr);
  game_.State().paused = false;
  play->GetWorld()->helicopter.armour = 0;
  ResetBetweenFrames("lost");
  EXPECT_EQ(play->GetHud().state, HudState::Lost);
  ASSERT_NE(game_.Screen().FindText("Game Over!"), nullptr);
  EXPECT_EQ(game_.State().stores.missiles.Count(), 2u);

  game_.State().stores.mission = 0;
  Enter(std::make_unique<VictoryScene>(game_, game_));
  ResetBetweenFrames("victory");
  ASSERT_NE(game_.Screen().FindText("YOU WIN!"), nullptr);
}

TEST_F(StartedGame, WonMissionSurvivesAReset) {
  game_.State().episode.missions.resize(1);
  game_.State().episode.missions[0].enemies.clear();  // won on the first frame
  Enter(std::make_unique<PlayScene>(game_, game_));
  ResetBetweenFrames("won");
  auto* play = dynamic_cast<PlayScene*>(game_.GetScene());
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->GetHud().state, HudState::Won);
  ASSERT_NE(game_.Screen().FindText("You win!"), nullptr);
  vyrGUI& gui = game_;
  EXPECT_FALSE(gui.GetButton(play::ContinueWonId)->hidden);
}

}  // namespace
