// The game's scenes and application object on their own: the rules of the title menu, the shop, the
// play scene and the cheat commands, with the controls read back from the engine's GUI and the texts
// from the screen's record. The scenes run without a display here; the process tests play them
// through the real window and input.
#include <gtest/gtest.h>

#include "game/app/game_app.h"
#include "game/app/game_screen.h"
#include "game/app/menu_scene.h"
#include "game/app/play_scene.h"
#include "game/app/shop_scene.h"
#include "game/app/victory_scene.h"
#include "game/world/world.h"

namespace {

// Holds an application with three missions and no window. Scenes get a pointer to app_ and leave
// their results in it, so the tests read credits, missiles, controls and the requested next scene
// from there.
class Game : public ::testing::Test {
 protected:
  Game() {
    auto screen = std::make_unique<GameScreen>();
    // The raw pointer is taken before the move because the application owns the screen afterwards.
    // The tests use it to search the recorded texts.
    screen_ = screen.get();
    app_.SetScreen(std::move(screen));
    for (int i = 0; i < 3; ++i) {
      Mission m;
      m.name = "Mission " + std::to_string(i);
      m.altitude = -10;
      // Mission 0 stays without enemies so that a test can win it in one frame. Missions 1 and 2
      // have one enemy far ahead, which keeps the flight going.
      if (i > 0) m.enemies.push_back(EnemyPlacement{0, 0, 0, -3000});
      app_.episode.missions.push_back(m);
    }
  }
  // Null means either that no next scene was requested or that it is of another type, so a null
  // result alone does not tell the two apart.
  template <typename S>
  S* NextSceneAs() {
    return dynamic_cast<S*>(app_.GetNextScene());
  }
  // A button that does not exist counts as not shown, so a false result does not prove that the
  // control was created.
  bool ButtonShown(int index) {
    const GuiButton* b = gui().GetButton(index);
    return b && !b->hidden;
  }
  bool LabelShown(int index) {
    const GuiLabel* l = gui().GetLabel(index);
    return l && !l->hidden;
  }
  std::string LabelText(int index) {
    const GuiLabel* l = gui().GetLabel(index);
    return l ? l->text : "";
  }
  vyrGUI& gui() { return app_; }
  GameApp app_;
  GameScreen* screen_;
};

TEST_F(Game, TitleMenuStartsANewGame) {
  // These values differ from those of a new game, so the checks below fail if Initialize leaves
  // one of them alone.
  app_.credits = 5;
  app_.mission = 2;
  app_.quantityChoice = 2;
  app_.missiles = {1, 2};
  MenuScene menu(&app_);
  ASSERT_EQ(menu.Initialize(), S_OK);
  EXPECT_EQ(app_.credits, NewGameCredits);
  EXPECT_EQ(app_.mission, 0);
  EXPECT_EQ(app_.quantityChoice, 0);
  EXPECT_TRUE(app_.missiles.empty());
  // The title view: three buttons, no labels, no radio buttons.
  ASSERT_EQ(gui().ButtonCount(), 15);
  for (int b = 0; b < gui().ButtonCount(); ++b) EXPECT_EQ(ButtonShown(b), b < 3) << b;
  for (int l = 0; l <= menu::FogLabel; ++l) EXPECT_FALSE(LabelShown(l));
  EXPECT_EQ(gui().LabelCount(), 21);
  EXPECT_EQ(gui().GetButton(menu::FirstBindingButton + 9)->id, 29);
  EXPECT_EQ(gui().RadioButtonCount(), 3);
  EXPECT_TRUE(gui().GetRadioButton(0)->hidden);
  EXPECT_TRUE(gui().GetImage(menu::BackdropImage)->hidden);
  EXPECT_FALSE(gui().GetImage(menu::PictureImage)->hidden);
  EXPECT_TRUE(gui().IsEnabled());
  EXPECT_EQ(screen_->faderTexture, "./base/tex/title.tex");
  menu.Destroy();
  // The second call checks that destroying a scene twice does no harm.
  menu.Destroy();
}

TEST_F(Game, OptionsShowNineRowsAndSaveOnlyWhenAsked) {
  MenuScene menu(&app_);
  ASSERT_EQ(menu.Initialize(), S_OK);
  menu.OnCommand(menu::OptionsId);
  int rows = 0;
  // Each visible row adds 1. The row of ChangeViewAction is the one checked to be hidden.
  for (int k = 0; k < PlayerActionCount; ++k) rows += ButtonShown(menu::FirstBindingButton + k);
  EXPECT_EQ(rows, 9);
  EXPECT_FALSE(ButtonShown(menu::FirstBindingButton + menu::ChangeViewAction));
  EXPECT_EQ(LabelText(menu::FirstKeyLabel + 0), "W");
  EXPECT_EQ(gui().GetSelectedRadio(menu::FogGroup), PixelFog);

  // A reserved key and no key change nothing; a free key becomes pending.
  menu.SetPending(0, 87);  // F11
  menu.SetPending(0, INPUT_NONE);
  // 17 is the code of W, the current binding. Both refused calls must leave it pending.
  EXPECT_EQ(app_.pendingBindings[0].code, 17);
  menu.SetPending(0, 16);  // Q
  EXPECT_EQ(LabelText(menu::FirstKeyLabel + 0), "Q");
  menu.OnCommand(menu::CancelId);
  // The pending Q reached the label but not the bindings; those change with SaveId, as the second
  // half of the test shows.
  EXPECT_EQ(app_.bindings[0], 17);

  menu.OnCommand(menu::OptionsId);
  EXPECT_EQ(app_.pendingBindings[0].code, 17);  // unsaved edits are forgotten
  menu.SetPending(0, 16);
  gui().SelectRadio(menu::FogGroup, VertexFog);
  menu.OnCommand(menu::SaveId);
  EXPECT_EQ(app_.bindings[0], 16);
  EXPECT_EQ(app_.fogMode, VertexFog);
  // Saving also closes the options and brings the title view back.
  EXPECT_TRUE(ButtonShown(menu::NewGameButton));
  EXPECT_FALSE(ButtonShown(menu::SaveButton));
}

TEST_F(Game, MenuButtonsLeadToShopAndQuit) {
  MenuScene menu(&app_);
  ASSERT_EQ(menu.Initialize(), S_OK);
  menu.OnCommand(menu::NewGameId);
  EXPECT_NE(NextSceneAs<ShopScene>(), nullptr);
  // Quitting sets a request on the application instead of choosing another scene.
  menu.OnCommand(menu::QuitId);
  EXPECT_TRUE(app_.IsQuitRequested());
}

TEST_F(Game, ShopSellsUntilTheCreditsRunOut) {
  app_.credits = 200000;
  ShopScene shop(&app_);
  ASSERT_EQ(shop.Initialize(), S_OK);
  EXPECT_EQ(shop.SelectedKind(), 0);
  EXPECT_EQ(shop.Description().substr(0, 16), "Dumbfire Missile");
  shop.OnCommand(5);  // homing
  // Choice 1 buys ten: 10 x 20000 uses up the 200000 credits exactly, so a price equal to the
  // balance is accepted. The single missile tried next costs 7500 and must change neither credits
  // nor stock.
  gui().SelectRadio(shop::QuantityGroup, 1);
  shop.OnCommand(shop::PurchaseId);
  EXPECT_EQ(app_.credits, 0);
  EXPECT_EQ(app_.missiles.size(), 10u);
  shop.OnCommand(4);
  gui().SelectRadio(shop::QuantityGroup, 0);
  shop.OnCommand(shop::PurchaseId);
  EXPECT_EQ(app_.credits, 0);
  EXPECT_EQ(app_.missiles.size(), 10u);
  // The credit text is written while rendering, so it can be looked up only after this call.
  shop.Render();
  ASSERT_NE(screen_->FindText("Your Credits: $0\nMissiles: 10"), nullptr);
}

TEST_F(Game, ShopButtonsSellTheirKinds) {
  const struct {
    // Button order and kind numbers differ: button 6 sells kind 3 and button 7 sells kind 2.
    int button, kind, price;
  } cases[] = {{4, 0, 7500}, {5, 1, 20000}, {6, 3, 25000}, {7, 2, 50000}};
  for (const auto& c : cases) {
    app_.credits = 100000;
    app_.missiles.clear();
    ShopScene shop(&app_);
    ASSERT_EQ(shop.Initialize(), S_OK);
    shop.OnCommand(c.button);
    shop.OnCommand(shop::PurchaseId);
    ASSERT_EQ(app_.missiles.size(), 1u) << c.button;
    EXPECT_EQ(app_.missiles.front(), c.kind);
    EXPECT_EQ(app_.credits, 100000 - c.price);
  }
}

TEST_F(Game, UnlimitedCreditsStillNeedTheMoneyButKeepIt) {
  // The flag skips the deduction but not the price check. With 40000 credits the 50000 missile is
  // refused, while the 20000 one is added and the balance stays at 40000.
  app_.unlimitedCredits = 1;
  app_.credits = 40000;
  ShopScene shop(&app_);
  ASSERT_EQ(shop.Initialize(), S_OK);
  shop.OnCommand(7);
  shop.OnCommand(shop::PurchaseId);  // 50,000 is more than there is
  EXPECT_TRUE(app_.missiles.empty());
  shop.OnCommand(5);
  shop.OnCommand(shop::PurchaseId);
  EXPECT_EQ(app_.missiles.size(), 1u);
  EXPECT_EQ(app_.credits, 40000);
}

TEST_F(Game, ShopRemembersTheQuantityAndEscapeGoesToTheMenu) {
  ShopScene shop(&app_);
  ASSERT_EQ(shop.Initialize(), S_OK);
  gui().SelectRadio(shop::QuantityGroup, 2);
  shop.OnCommand(shop::GoId);
  // Leaving the shop stores the choice in the application, and the next shop selects its radio
  // button from there. That is how it outlives the scene.
  EXPECT_EQ(app_.quantityChoice, 2);
  EXPECT_NE(NextSceneAs<PlayScene>(), nullptr);
  ShopScene again(&app_);
  ASSERT_EQ(again.Initialize(), S_OK);
  EXPECT_EQ(gui().GetSelectedRadio(shop::QuantityGroup), 2);
  again.OnAction(0, INPUT_PRESSED);
  EXPECT_NE(NextSceneAs<MenuScene>(), nullptr);
}

TEST_F(Game, ShopAfterTheLastMissionOffersTheLastMission) {
  // 3 is one past the last index, the value that winning the last mission leaves behind.
  // Initialize brings it back to 2.
  app_.mission = 3;
  ShopScene shop(&app_);
  ASSERT_EQ(shop.Initialize(), S_OK);
  EXPECT_EQ(app_.mission, 2);
}

TEST_F(Game, MissionWithoutEnemiesIsWonAtOnceWithTheBonuses) {
  app_.mission = 0;
  app_.ammunition = 300;
  app_.missiles = {0, 0, 1};
  app_.credits = 1000;
  PlayScene play(&app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  // Starting the mission adds 2000 rounds to the 300 left. At 10 credits a round, the 2300 give
  // the bonus of 23000 checked below.
  EXPECT_EQ(app_.ammunition, 2300);
  play.Render();
  EXPECT_EQ(play.GetHud().state, HudState::Won);
  EXPECT_EQ(play.GetHud().ammoBonus, 23000);
  EXPECT_EQ(play.GetHud().missileBonus, 300);
  EXPECT_EQ(play.GetHud().killBonus, 0);
  EXPECT_EQ(app_.credits, 1000 + 23000 + 300);
  play.Render();
  EXPECT_EQ(app_.credits, 1000 + 23000 + 300);  // paid once
  EXPECT_TRUE(ButtonShown(play::ContinueWonId));
  ASSERT_NE(screen_->FindText("Total Credits: $24300"), nullptr);
}

TEST_F(Game, AmmunitionIsCappedAtMissionStart) {
  app_.ammunition = 3000;
  PlayScene play(&app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  // 3000 + 2000 would be 5000, so the limit of 4000 applies.
  EXPECT_EQ(app_.ammunition, 4000);
}

TEST_F(Game, ContinueButtonsLeadOnOrBack) {
  const struct {
    int mission, command, credits;
    int nextMission, nextCredits;
    bool victory;
  } cases[] = {
      {0, play::ContinueWonId, 100, 1, 100, false},
      {2, play::ContinueWonId, 100, 3, 100, true},
      {1, play::ContinueLostId, 75001, 1, 37500, false},
  };
  for (const auto& c : cases) {
    app_.mission = c.mission;
    app_.credits = c.credits;
    PlayScene play(&app_);
    ASSERT_EQ(play.Initialize(), S_OK);
    play.OnCommand(c.command);
    EXPECT_EQ(app_.mission, c.nextMission);
    EXPECT_EQ(app_.credits, c.nextCredits);
    EXPECT_EQ(NextSceneAs<VictoryScene>() != nullptr, c.victory);
    EXPECT_EQ(NextSceneAs<ShopScene>() != nullptr, !c.victory);
  }
}

TEST_F(Game, EscapeWhileFlyingAsksReallyQuit) {
  // The mission needs a living enemy, because Escape asks the question only while the flight is
  // undecided.
  app_.mission = 1;
  PlayScene play(&app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  play.OnAction(play::EscapeAction, INPUT_PRESSED);
  EXPECT_TRUE(app_.paused);
  EXPECT_TRUE(LabelShown(play::QuitLabel));
  EXPECT_TRUE(ButtonShown(play::YesId));
  EXPECT_TRUE(gui().IsEnabled());
  play.OnCommand(play::NoId);
  EXPECT_FALSE(app_.paused);
  EXPECT_FALSE(ButtonShown(play::YesId));
  play.OnAction(play::EscapeAction, INPUT_PRESSED);
  play.OnCommand(play::YesId);
  EXPECT_NE(NextSceneAs<MenuScene>(), nullptr);
}

TEST_F(Game, EscapeAfterTheWinOnlyClearsPause) {
  PlayScene play(&app_);  // mission 0 has no enemies
  ASSERT_EQ(play.Initialize(), S_OK);
  app_.paused = true;
  play.OnAction(play::EscapeAction, INPUT_PRESSED);
  EXPECT_FALSE(app_.paused);
  EXPECT_FALSE(LabelShown(play::QuitLabel));
}

TEST_F(Game, SelfDestructWorksWhilePausedAndInGodMode) {
  app_.mission = 1;
  app_.godMode = 1;
  PlayScene play(&app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  app_.paused = true;
  play.OnAction(5, INPUT_PRESSED);
  play.OnAction(5, INPUT_REPEAT);
  // The armour must show the loss from the press and the repeat, although pause and god mode are
  // both on.
  EXPECT_EQ(play.GetWorld()->helicopter.armour, 95);
}

TEST_F(Game, MissileSelectMovesTheSelectedKindToTheBack) {
  const struct {
    std::deque<int> before, after;
  } cases[] = {
      {{0, 0, 1, 3}, {1, 3, 0, 0}},
      {{1, 3, 0, 0}, {3, 0, 0, 1}},
      {{2, 2, 2}, {2, 2, 2}},
      {{3}, {3}},
  };
  app_.mission = 1;
  PlayScene play(&app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  for (const auto& c : cases) {
    app_.missiles = c.before;
    play.OnAction(7, INPUT_PRESSED);
    EXPECT_EQ(app_.missiles, c.after);
  }
}

TEST_F(Game, LandmarksBehindReappearAhead) {
  app_.episode.missions[1].landmarkCount = 5;
  app_.episode.missions[1].landmarkMinScale = 1;
  app_.episode.missions[1].landmarkMaxScale = 2;
  app_.mission = 1;
  PlayScene play(&app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  ASSERT_EQ(play.Landmarks().size(), 5u);
  for (const Landmark& l : play.Landmarks()) {
    EXPECT_GE(l.z, -1000.0f);
    EXPECT_LE(l.z, 0.0f);
    EXPECT_EQ(l.y, -10.0f);
    EXPECT_GE(l.scale, 1.0f);
    EXPECT_LE(l.scale, 2.0f);
  }
  // A recycled landmark is placed 1000 ahead of the given position, towards negative z: -1100 -
  // 1000 = -2100.
  play.RecycleLandmarks(-1100.0f);  // every landmark is now at least 20 behind
  for (const Landmark& l : play.Landmarks()) {
    EXPECT_EQ(l.z, -2100.0f);
    EXPECT_TRUE(l.moved) << "a landmark moved ahead is not drawn in the frame it moved";
  }
  // The landmarks are still ahead of -1110, so they stay in place, and this pass clears the moved
  // flag so that they are drawn again.
  play.RecycleLandmarks(-1110.0f);
  for (const Landmark& l : play.Landmarks()) {
    EXPECT_EQ(l.z, -2100.0f);
    EXPECT_FALSE(l.moved);
  }
}

TEST_F(Game, CameraMovesWithTheHelicopterUntilTheWreckView) {
  app_.mission = 1;
  PlayScene play(&app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  ASSERT_EQ(play.Render(), S_OK);  // the helicopter's first move sets its velocity
  ASSERT_EQ(play.Render(), S_OK);
  const float forward = play.GetWorld()->helicopter.velocity.z;
  EXPECT_GT(forward, 0.0f);
  EXPECT_EQ(app_.GetVelocity().z, forward);
  EXPECT_EQ(app_.GetVelocity().x, 0.0f);
  // Without armour the next frame switches to camera mode 3 and the camera stops, so its velocity
  // must fall to zero instead of keeping the last flight value.
  play.GetWorld()->helicopter.armour = 0;
  ASSERT_EQ(play.Render(), S_OK);
  EXPECT_EQ(app_.cameraMode, 3);
  EXPECT_EQ(app_.GetVelocity().z, 0.0f);
}

TEST_F(Game, MissionMusicIsRegisteredAsAStream) {
  app_.episode.missions[1].music = "./base/music/Theme.ogg";
  app_.mission = 1;
  PlayScene play(&app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  ASSERT_EQ(app_.StreamCount(), 1);
  // Registering the same path in other letter case returns the existing index 0, so names are
  // compared without regard to case and no second stream is made.
  EXPECT_EQ(app_.RegisterStream("./base/music/theme.ogg"), 0);
  // Without a sound device it cannot play; the flight goes on in silence.
  EXPECT_EQ(play.Render(), S_OK);
  EXPECT_EQ(play.Render(), S_OK);
  EXPECT_FALSE(app_.IsStreamPlaying(0));
}

TEST_F(Game, CheatTogglesAndJumps) {
  app_.credits = 100;
  app_.OnConsoleCommand(2);
  EXPECT_EQ(app_.credits, 100 + UnlimitedCreditsBonus);
  EXPECT_EQ(app_.unlimitedCredits, 1);
  // Switching the cheat off neither takes the bonus back nor pays it again.
  app_.OnConsoleCommand(2);
  EXPECT_EQ(app_.credits, 100 + UnlimitedCreditsBonus);
  EXPECT_EQ(app_.unlimitedCredits, 0);
  app_.OnConsoleCommand(0);
  app_.OnConsoleCommand(1);
  EXPECT_EQ(app_.godMode, 1);
  EXPECT_EQ(app_.unlimitedAmmo, 1);
  // Index 7 is beyond the three missions, so the jump must be ignored and no scene requested.
  app_.OnConsoleCommandInt(0, 7, 0, 0);  // no such mission
  EXPECT_EQ(app_.GetNextScene(), nullptr);
  app_.OnConsoleCommandInt(0, 2, 0, 0);
  EXPECT_EQ(app_.mission, 2);
  EXPECT_NE(NextSceneAs<PlayScene>(), nullptr);
  app_.OnConsoleCommandFloat(0, 2.5, 0, 0);
  EXPECT_FLOAT_EQ(app_.GetTimeScale(), 2.5f);
}

TEST_F(Game, SuspensionPausesAndResumingKeepsThePause) {
  app_.OnDeviceLost(true);
  EXPECT_TRUE(app_.paused);
  // Getting the device back does not clear the pause, so the flight does not start again by
  // itself.
  app_.OnDeviceLost(false);
  EXPECT_TRUE(app_.paused);
}

TEST_F(Game, VictoryShowsTheScoreAndReturnsToTheMenu) {
  app_.credits = 123456;
  VictoryScene victory(&app_);
  ASSERT_EQ(victory.Initialize(), S_OK);
  victory.Render();
  ASSERT_NE(screen_->FindText("Congratulations, you've won and your score is $123456."), nullptr);
  // Action 1 must not leave the scene; action 0 does.
  victory.OnAction(1, INPUT_PRESSED);
  EXPECT_EQ(NextSceneAs<MenuScene>(), nullptr);
  victory.OnAction(0, INPUT_PRESSED);
  EXPECT_NE(NextSceneAs<MenuScene>(), nullptr);
}

}  // namespace
