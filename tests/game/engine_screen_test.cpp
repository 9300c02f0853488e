// The game's screen on a started game (real GL device on llvmpipe, OpenAL null device, the staged
// base files): hover and click sounds of its buttons.
#include "game/engine_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "game/game_app.h"
#include "tests/game/staged_dir.h"

namespace {

TEST(EngineScreen, HoverSoundPlaysOnEnteringAButtonAndClickSoundOnClick) {
  game_test::StagedDir dir("korvathel_screen");
  GameApp game;
  InitRecord record;
  record.caption = "Korvathel Screen Test " + std::to_string(::getpid());
  record.cursorTexture = "./base/tex/TexPack.tex";
  record.sound = true;
  ASSERT_EQ(game.Initialize(record), S_OK);
  ASSERT_GT(game.MaxChannels(), 0u) << "no sound device";
  auto* screen = dynamic_cast<EngineScreen*>(&game.Screen());
  ASSERT_NE(screen, nullptr) << "a started game draws with the engine screen";

  screen->SetGuiSounds("./base/sfx/click.sfx", "./base/sfx/select.sfx");
  // One button under the cursor wherever it is, one far outside the screen.
  screen->AddButton(0, 0, 1280, 1024, 7, "./base/tex/ng1.tex", "./base/tex/ng2.tex");
  screen->AddButton(5000, 5000, 10, 10, 8, "./base/tex/qt1.tex", "./base/tex/qt2.tex");
  const int before = game.ChannelCount();
  screen->Begin2D();
  screen->DrawGui();
  EXPECT_EQ(game.ChannelCount(), before + 1);
  screen->DrawGui();
  EXPECT_EQ(game.ChannelCount(), before + 1) << "still over the same button";
  EXPECT_GT(screen->QuadsDrawn(), 0);
  screen->PlayClickSound();
  EXPECT_EQ(game.ChannelCount(), before + 2);

  screen->ShowButton(0, false);
  screen->DrawGui();
  screen->ShowButton(0, true);
  screen->DrawGui();
  EXPECT_EQ(game.ChannelCount(), before + 3) << "entered again after the button was hidden";

  screen->SetGuiEnabled(false);
  screen->DrawGui();
  screen->SetGuiEnabled(true);
  screen->SetGuiSounds(nullptr, nullptr);
  screen->DrawGui();
  screen->PlayClickSound();
  EXPECT_EQ(game.ChannelCount(), before + 3) << "no sounds set";
}

}  // namespace
