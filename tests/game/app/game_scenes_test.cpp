// The game's scenes and application object on their own: the rules of the title menu, the shop, the
// play scene and the cheat commands, with the controls read back from the engine's GUI and the texts
// from the screen's record. The scenes run without a display here; the process tests play them
// through the real window and input.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/app/game_app.h"
#include "game/app/game_screen.h"
#include "game/app/menu_scene.h"
#include "game/app/play_host.h"
#include "game/app/play_scene.h"
#include "game/app/shop_scene.h"
#include "game/app/victory_scene.h"
#include "game/world/world.h"

namespace {

// The fixture builds a new application object for each test, so nothing carries over between
// tests, though cases looped inside one test share it. Each scene takes app_ twice, once for each
// of the two roles it needs, and tests drive it by calling Initialize, OnCommand, OnAction and
// Render directly.
class Game : public ::testing::Test {
 protected:
  Game() {
    auto screen = std::make_unique<GameScreen>();
    // The raw pointer has to be taken before the move, which leaves the local unique_ptr null. The
    // application owns the screen from then on, so screen_ is good for as long as app_ keeps that
    // screen.
    screen_ = screen.get();
    app_.SetScreen(std::move(screen));
    for (int i = 0; i < 3; ++i) {
      Mission m;
      m.name = "Mission " + std::to_string(i);
      m.altitude = -10;
      // Mission 0 keeps an empty enemy list, so a play scene on it is won at its first frame.
      // Missions 1 and 2 get one enemy each, which keeps the flight going for the tests that need
      // to stay in the air.
      if (i > 0) m.enemies.push_back(EnemyPlacement{0, 0, 0, -3000});
      app_.State().episode.missions.push_back(m);
    }
  }
  // dynamic_cast of a null pointer gives null, so a null result means either that no scene is
  // waiting or that it is of another class. Tests that must tell these apart compare GetNextScene
  // with nullptr themselves.
  template <typename S>
  S* NextSceneAs() {
    return dynamic_cast<S*>(app_.GetNextScene());
  }
  // A button that does not exist counts as not shown. An expectation of false therefore says
  // little unless the test also checks that the button was created, for instance through
  // ButtonCount.
  bool ButtonShown(int index) {
    const GuiButton* b = gui().GetButton(index);
    return b && !b->hidden;
  }
  bool LabelShown(int index) {
    const GuiLabel* l = gui().GetLabel(index);
    return l && !l->hidden;
  }
  // The empty string stands both for a missing label and for a label without text.
  std::string LabelText(int index) {
    const GuiLabel* l = gui().GetLabel(index);
    return l ? l->text : "";
  }
  vyrGUI& gui() { return app_; }
  // This is a reference into the application's state, so values set here before a scene's
  // Initialize are the ones the scene starts from, and what the scene changes can be read back the
  // same way.
  PlayerStores& stores() { return app_.State().stores; }
  GameApp app_;
  GameScreen* screen_;
};

TEST_F(Game, TitleMenuStartsANewGame) {
  // The stores start with leftovers that differ from a new game's values; with the defaults in
  // place, a menu that reset nothing would pass as well.
  stores().credits = 5;
  stores().mission = 2;
  stores().quantityChoice = 2;
  stores().missiles = {1, 2};
  MenuScene menu(app_, app_);
  ASSERT_EQ(menu.Initialize(), S_OK);
  EXPECT_EQ(stores().credits, NewGameCredits);
  EXPECT_EQ(stores().mission, 0);
  EXPECT_EQ(stores().quantityChoice, 0);
  EXPECT_TRUE(stores().missiles.Empty());
  // The title view: three buttons (continue stays hidden without a kept campaign), no labels, no radio
  // buttons.
  ASSERT_EQ(gui().ButtonCount(), 16);
  for (int b = 0; b < gui().ButtonCount(); ++b) EXPECT_EQ(ButtonShown(b), b < 3) << b;
  for (int l = 0; l <= menu::LastLabel; ++l) EXPECT_FALSE(LabelShown(l));
  // The loop above would also pass if the labels had never been made, so the count is what gives
  // it meaning.
  EXPECT_EQ(gui().LabelCount(), menu::LastLabel + 1);
  ASSERT_EQ(gui().SliderCount(), 2);
  EXPECT_TRUE(gui().GetSlider(menu::MusicSlider)->disabled);
  EXPECT_TRUE(gui().GetSlider(menu::EffectsSlider)->disabled);
  // A button's index and its command id are separate numbers: with 16 buttons the index stays
  // below 16, while this one sends id 29. ButtonShown takes an index and OnCommand an id.
  EXPECT_EQ(gui().GetButton(menu::FirstBindingButton + 9)->id, 29);
  EXPECT_EQ(gui().RadioButtonCount(), 6) << "the fog modes and the difficulties";
  for (int r = 0; r < gui().RadioButtonCount(); ++r) EXPECT_TRUE(gui().GetRadioButton(r)->hidden) << r;
  EXPECT_TRUE(gui().GetImage(menu::BackdropImage)->hidden);
  EXPECT_FALSE(gui().GetImage(menu::PictureImage)->hidden);
  EXPECT_TRUE(gui().IsEnabled());
  EXPECT_EQ(screen_->faderTexture, "./base/tex/title.tex");
  menu.Destroy();
  // Destroying a scene twice must be harmless, so the second call is part of the test.
  menu.Destroy();
}

TEST_F(Game, OptionsShowNineRowsAndSaveOnlyWhenAsked) {
  MenuScene menu(app_, app_);
  ASSERT_EQ(menu.Initialize(), S_OK);
  menu.OnCommand(menu::OptionsId);
  int rows = 0;
  // Each shown row adds 1 and each hidden one 0, so the sum is the number of visible binding
  // buttons. The action without a row is checked by itself below, as a count of nine would not say
  // which one is absent.
  for (int k = 0; k < PlayerActionCount; ++k) rows += ButtonShown(menu::FirstBindingButton + k);
  EXPECT_EQ(rows, 9);
  EXPECT_FALSE(ButtonShown(menu::FirstBindingButton + ActionNumber(menu::UnlistedAction)));
  EXPECT_EQ(LabelText(menu::FirstKeyLabel + 0), "W");
  EXPECT_EQ(gui().GetSelectedRadio(menu::FogGroup), PixelFog);

  // A reserved key and no key change nothing; a free key becomes pending.
  menu.SetPending(PlayerAction::SpeedUp, 87);  // F11
  menu.SetPending(PlayerAction::SpeedUp, INPUT_NONE);
  EXPECT_EQ(menu.PendingBindings()[PlayerAction::SpeedUp], 17);
  menu.SetPending(PlayerAction::SpeedUp, 16);  // Q
  EXPECT_EQ(LabelText(menu::FirstKeyLabel + 0), "Q");
  // Cancel drops the edit: the pending bindings are held apart from the saved settings, so the
  // saved key is still 17 although the label already read Q.
  menu.OnCommand(menu::CancelId);
  EXPECT_EQ(app_.State().settings.bindings[PlayerAction::SpeedUp], 17);

  menu.OnCommand(menu::OptionsId);
  EXPECT_EQ(menu.PendingBindings()[PlayerAction::SpeedUp], 17);  // unsaved edits are forgotten
  menu.SetPending(PlayerAction::SpeedUp, 16);
  // Selecting the radio button changes the GUI alone; Save is the step after which the setting is
  // expected to hold the new fog mode.
  gui().SelectRadio(menu::FogGroup, VertexFog);
  menu.OnCommand(menu::SaveId);
  EXPECT_EQ(app_.State().settings.bindings[PlayerAction::SpeedUp], 16);
  EXPECT_EQ(app_.State().settings.fogMode, VertexFog);
  // Saving also returns to the title view, so the buttons of the two views must have changed
  // places.
  EXPECT_TRUE(ButtonShown(menu::NewGameButton));
  EXPECT_FALSE(ButtonShown(menu::SaveButton));
}

TEST_F(Game, MenuButtonsLeadToShopAndQuit) {
  MenuScene menu(app_, app_);
  ASSERT_EQ(menu.Initialize(), S_OK);
  menu.OnCommand(menu::NewGameId);
  EXPECT_NE(NextSceneAs<ShopScene>(), nullptr);
  menu.OnCommand(menu::QuitId);
  EXPECT_TRUE(app_.IsQuitRequested());
}

TEST_F(Game, ShopSellsUntilTheCreditsRunOut) {
  // The money is exactly enough for one order: ten homing missiles at 20,000 each make 200,000 and
  // leave 0. The second order, a single missile at 7,500, must then be refused and leave both the
  // credits and the count alone.
  stores().credits = 200000;
  ShopScene shop(app_, app_);
  ASSERT_EQ(shop.Initialize(), S_OK);
  EXPECT_EQ(shop.SelectedKind(), 0);
  EXPECT_EQ(shop.Description().substr(0, 16), "Dumbfire Missile");
  shop.OnCommand(5);  // homing
  // The radio index is a choice and not an amount: index 0 buys one missile and index 1 buys ten.
  gui().SelectRadio(shop::QuantityGroup, 1);
  shop.OnCommand(shop::PurchaseId);
  EXPECT_EQ(stores().credits, 0);
  EXPECT_EQ(stores().missiles.Count(), 10u);
  shop.OnCommand(4);
  gui().SelectRadio(shop::QuantityGroup, 0);
  shop.OnCommand(shop::PurchaseId);
  EXPECT_EQ(stores().credits, 0);
  EXPECT_EQ(stores().missiles.Count(), 10u);
  shop.Render();
  ASSERT_NE(screen_->FindText("Your Credits: $0\nMissiles: 10"), nullptr);
}

TEST_F(Game, ShopButtonsSellTheirKinds) {
  // Buttons and missile kinds do not run in the same order: button 6 sells kind 3 and button 7
  // sells kind 2. Code that derived the kind by subtracting 4 from the button would pass the first
  // two rows and fail the others.
  const struct {
    int button, kind, price;
  } cases[] = {{4, 0, 7500}, {5, 1, 20000}, {6, 3, 25000}, {7, 2, 50000}};
  for (const auto& c : cases) {
    stores().credits = 100000;
    // With the store emptied for each case, the one missile in it afterwards is the one just
    // bought, so Selected gives its kind.
    stores().missiles.Clear();
    ShopScene shop(app_, app_);
    ASSERT_EQ(shop.Initialize(), S_OK);
    shop.OnCommand(c.button);
    shop.OnCommand(shop::PurchaseId);
    ASSERT_EQ(stores().missiles.Count(), 1u) << c.button;
    EXPECT_EQ(stores().missiles.Selected(), c.kind);
    EXPECT_EQ(stores().credits, 100000 - c.price);
  }
}

TEST_F(Game, UnlimitedCreditsStillNeedTheMoneyButKeepIt) {
  // The cheat skips the deduction but not the price check. With 40,000 credits the 50,000 missile
  // is refused, while the 20,000 one is sold and the credits stay at 40,000.
  app_.State().cheats.unlimitedCredits = true;
  stores().credits = 40000;
  ShopScene shop(app_, app_);
  ASSERT_EQ(shop.Initialize(), S_OK);
  shop.OnCommand(7);
  shop.OnCommand(shop::PurchaseId);  // 50,000 is more than there is
  EXPECT_TRUE(stores().missiles.Empty());
  shop.OnCommand(5);
  shop.OnCommand(shop::PurchaseId);
  EXPECT_EQ(stores().missiles.Count(), 1u);
  EXPECT_EQ(stores().credits, 40000);
}

TEST_F(Game, ShopRemembersTheQuantityAndEscapeGoesToTheMenu) {
  ShopScene shop(app_, app_);
  ASSERT_EQ(shop.Initialize(), S_OK);
  gui().SelectRadio(shop::QuantityGroup, 2);
  // Starting the mission is the step that writes the selected quantity into the stores, from where
  // a later shop can restore it.
  shop.OnCommand(shop::GoId);
  EXPECT_EQ(stores().quantityChoice, 2);
  EXPECT_NE(NextSceneAs<PlayScene>(), nullptr);
  ShopScene again(app_, app_);
  ASSERT_EQ(again.Initialize(), S_OK);
  EXPECT_EQ(gui().GetSelectedRadio(shop::QuantityGroup), 2);
}

// Escape in the shop asks first: the title menu starts a new game. No, or Escape again, closes the
// question and the shop goes on as it was; Yes leaves.
TEST_F(Game, ShopAsksBeforeEscapeLeavesForTheTitleMenu) {
  const struct {
    const char* name;
    bool closeWithEscape;
  } cases[] = {{"no", false}, {"escape", true}};
  for (const auto& c : cases) {
    stores().credits = 123000;
    stores().mission = 2;
    stores().missiles = {1, 1};
    ShopScene shop(app_, app_);
    ASSERT_EQ(shop.Initialize(), S_OK);
    // The previous case ended with Yes and left a menu scene waiting, which would break the null
    // checks of the next case.
    app_.SetNextScene(nullptr);
    // One held key arrives as a press, repeats and a release. Only the press may count: if the
    // repeat toggled the question too, it would close again at once.
    shop.OnAction(0, INPUT_PRESSED);
    shop.OnAction(0, INPUT_REPEAT);
    shop.OnAction(0, INPUT_RELEASED);
    EXPECT_EQ(app_.GetNextScene(), nullptr) << c.name;
    EXPECT_TRUE(shop.QuitAsked()) << c.name;
    EXPECT_TRUE(LabelShown(shop::QuitLabel));
    EXPECT_EQ(LabelText(shop::QuitLabel), "Really quit?");
    EXPECT_TRUE(ButtonShown(shop::YesIndex));
    EXPECT_TRUE(ButtonShown(shop::NoIndex));
    if (c.closeWithEscape) {
      shop.OnAction(0, INPUT_PRESSED);
    } else {
      shop.OnCommand(shop::NoId);
    }
    EXPECT_FALSE(shop.QuitAsked()) << c.name;
    EXPECT_FALSE(LabelShown(shop::QuitLabel));
    EXPECT_FALSE(ButtonShown(shop::YesIndex));
    EXPECT_EQ(app_.GetNextScene(), nullptr);
    EXPECT_EQ(stores().credits, 123000);
    EXPECT_EQ(stores().missiles.Count(), 2u);
    EXPECT_EQ(stores().mission, 2);
    // The question is opened a second time, which also shows that closing it did not use it up,
    // and Yes now leads to the menu.
    shop.OnAction(0, INPUT_PRESSED);
    shop.OnCommand(shop::YesId);
    EXPECT_NE(NextSceneAs<MenuScene>(), nullptr) << c.name;
  }
}

TEST_F(Game, ShopAfterTheLastMissionOffersTheLastMission) {
  // Index 3 is one past the last of the three missions, the value that winning mission 2 leaves
  // behind. The shop has to bring it back to 2 so that it names a mission that exists.
  stores().mission = 3;
  ShopScene shop(app_, app_);
  ASSERT_EQ(shop.Initialize(), S_OK);
  EXPECT_EQ(stores().mission, 2);
}

TEST_F(Game, MissionWithoutEnemiesIsWonAtOnceWithTheBonuses) {
  stores().mission = 0;
  // Initialize adds 2000 rounds, so 300 become 2300. The win then pays 10 for each round left,
  // 23,000, and 100 for each of the three missiles, 300. With the 1000 already there the total is
  // 24,300.
  stores().ammunition = 300;
  stores().missiles = {0, 0, 1};
  stores().credits = 1000;
  PlayScene play(app_, app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  EXPECT_EQ(stores().ammunition, 2300);
  play.Render();
  EXPECT_EQ(play.GetHud().state, HudState::Won);
  EXPECT_EQ(play.GetHud().ammoBonus, 23000);
  EXPECT_EQ(play.GetHud().missileBonus, 300);
  EXPECT_EQ(play.GetHud().killBonus, 0);
  EXPECT_EQ(stores().credits, 1000 + 23000 + 300);
  // The won state lasts for many frames, so a second frame must not pay the bonuses again.
  play.Render();
  EXPECT_EQ(stores().credits, 1000 + 23000 + 300);  // paid once
  EXPECT_TRUE(ButtonShown(play::ContinueWonId));
  ASSERT_NE(screen_->FindText("Total Credits: $24300"), nullptr);
}

TEST_F(Game, AmmunitionIsCappedAtMissionStart) {
  // The 2000 rounds added at the start would make 5000, and the cap brings that down to 4000.
  stores().ammunition = 3000;
  PlayScene play(app_, app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  EXPECT_EQ(stores().ammunition, 4000);
}

TEST_F(Game, ContinueButtonsLeadOnOrBack) {
  // Winning moves to the next mission and keeps the credits; after the last mission the index
  // becomes 3 and the victory scene follows. Losing repeats the mission for half the credits,
  // rounded down: 75,001 leaves 37,500.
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
    stores().mission = c.mission;
    stores().credits = c.credits;
    PlayScene play(app_, app_);
    ASSERT_EQ(play.Initialize(), S_OK);
    // The command is sent without a frame being rendered first, so this tests what the buttons do
    // and not when they appear.
    play.OnCommand(c.command);
    EXPECT_EQ(stores().mission, c.nextMission);
    EXPECT_EQ(stores().credits, c.nextCredits);
    EXPECT_EQ(NextSceneAs<VictoryScene>() != nullptr, c.victory);
    EXPECT_EQ(NextSceneAs<ShopScene>() != nullptr, !c.victory);
  }
}

TEST_F(Game, EscapeWhileFlyingAsksReallyQuit) {
  // Mission 1 has an enemy, so the flight is not yet won and Escape has something to interrupt.
  stores().mission = 1;
  PlayScene play(app_, app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  play.OnAction(play::EscapeAction, INPUT_PRESSED);
  EXPECT_TRUE(app_.State().paused);
  EXPECT_TRUE(LabelShown(play::QuitLabel));
  EXPECT_TRUE(ButtonShown(play::YesId));
  EXPECT_TRUE(gui().IsEnabled());
  // No has to undo everything that Escape did: the pause ends and the buttons go, or the player
  // would be left in a halted flight.
  play.OnCommand(play::NoId);
  EXPECT_FALSE(app_.State().paused);
  EXPECT_FALSE(ButtonShown(play::YesId));
  play.OnAction(play::EscapeAction, INPUT_PRESSED);
  play.OnCommand(play::YesId);
  EXPECT_NE(NextSceneAs<MenuScene>(), nullptr);
}

TEST_F(Game, EscapeAfterTheWinOnlyClearsPause) {
  PlayScene play(app_, app_);  // mission 0 has no enemies
  ASSERT_EQ(play.Initialize(), S_OK);
  app_.State().paused = true;
  // On this mission the same key takes another path than in flight: it ends the pause and does not
  // open the question.
  play.OnAction(play::EscapeAction, INPUT_PRESSED);
  EXPECT_FALSE(app_.State().paused);
  EXPECT_FALSE(LabelShown(play::QuitLabel));
}

// A mission flown to the ground: the wreck lies at the mission's altitude, so it lands at the first
// frame and the continue button shows.
class LostMission : public Game {
 protected:
  // The ASSERT macros return from the function they stand in, which is why this helper returns
  // void. A failure in here ends the helper but not the test that called it.
  void LoseInFlight(PlayScene& play) {
    stores().mission = 1;
    ASSERT_EQ(play.Initialize(), S_OK);
    Helicopter& h = play.GetWorld()->helicopter;
    h.armour = 0;
    // This is the altitude the fixture gives to its missions and must be changed together with it.
    h.position.y = -10;
    play.Render();
    play.Render();
    ASSERT_TRUE(h.ended);
    ASSERT_EQ(play.GetHud().state, HudState::Lost);
    ASSERT_TRUE(ButtonShown(play::ContinueLostId));
    ASSERT_TRUE(gui().IsEnabled());
  }
};

// "Really quit?" over a lost mission, closed with No or with Escape, leaves the continue button
// working: the GUI that takes its click stays enabled.
TEST_F(LostMission, ContinueWorksAfterReallyQuitIsClosed) {
  const struct {
    const char* name;
    bool closeWithEscape;
  } cases[] = {{"no", false}, {"escape", true}};
  for (const auto& c : cases) {
    PlayScene play(app_, app_);
    LoseInFlight(play);
    play.OnAction(play::EscapeAction, INPUT_PRESSED);
    ASSERT_TRUE(LabelShown(play::QuitLabel)) << c.name;
    EXPECT_TRUE(ButtonShown(play::ContinueLostId));
    if (c.closeWithEscape) {
      play.OnAction(play::EscapeAction, INPUT_PRESSED);
    } else {
      play.OnCommand(play::NoId);
    }
    // The checks come after another frame, because the scene could also hide buttons or switch the
    // GUI off while rendering.
    play.Render();
    EXPECT_FALSE(LabelShown(play::QuitLabel)) << c.name;
    EXPECT_FALSE(ButtonShown(play::YesId)) << c.name;
    EXPECT_TRUE(ButtonShown(play::ContinueLostId)) << c.name;
    EXPECT_TRUE(gui().IsEnabled()) << c.name << ": the continue button takes clicks";
    EXPECT_FALSE(app_.State().paused) << c.name;
  }
}

// Once the wreck is down the fader brings up the loss picture, and the screen says what continuing
// does before the player presses it.
TEST_F(LostMission, LossPictureAndTheCostOfContinuing) {
  // The odd amount shows the rounding: 37,500 is kept and 37,501 is paid. The text on the screen
  // and the later deduction must agree on which half gets the odd credit.
  stores().credits = 75001;
  PlayScene play(app_, app_);
  LoseInFlight(play);
  EXPECT_EQ(screen_->faderTexture, "./base/tex/damage.tex");
  EXPECT_TRUE(screen_->faderFadingIn);
  EXPECT_FLOAT_EQ(screen_->faderDuration, 2.0f);
  play.Render();
  EXPECT_NE(screen_->FindText("Game Over!"), nullptr);
  EXPECT_NE(screen_->FindText("Continue flies this mission again"), nullptr);
  EXPECT_NE(screen_->FindText("and costs half your credits: $37,501."), nullptr);
  play.OnCommand(play::ContinueLostId);
  EXPECT_EQ(stores().credits, 37500);
}

// A won mission stays won: enemy fire still in flight and Self Destruct do nothing to it.
TEST_F(Game, WonMissionStaysWon) {
  stores().credits = 1000;
  stores().ammunition = 0;
  PlayScene play(app_, app_);  // mission 0 has no enemies
  ASSERT_EQ(play.Initialize(), S_OK);
  play.Render();
  ASSERT_EQ(play.GetHud().state, HudState::Won);
  // The sum is taken after the win has paid its bonuses, so a second payment or a loss penalty
  // during the loop would show as a difference.
  const int credits = stores().credits;
  World& w = *play.GetWorld();
  // Thirty presses of Self Destruct at 5 armour each would take 150, more than the full 100. If
  // they counted after the win, the helicopter would be destroyed well before the loop ends.
  for (int i = 0; i < 30; ++i) {
    w.bullets.AddBullet({0, 0, -1}, {0, 0, 1000}, true);
    w.missiles.LaunchDumbfire({0, 0, -1}, 300);
    play.OnAction(ActionNumber(PlayerAction::SelfDestruct), INPUT_PRESSED);
    play.Render();
  }
  EXPECT_EQ(w.helicopter.armour, 100);
  EXPECT_EQ(play.GetHud().state, HudState::Won);
  EXPECT_EQ(stores().credits, credits);
  EXPECT_NE(screen_->FindText("You win!"), nullptr);
  EXPECT_EQ(screen_->FindText("Game Over!"), nullptr);
  EXPECT_TRUE(ButtonShown(play::ContinueWonId));
  EXPECT_FALSE(ButtonShown(play::ContinueLostId));
}

// The won screen through the desktop's events: a suspension (focus loss, minimising), the pause key
// and a device reset leave "You win!" and the bonus list as they were, with no "Paused!".
TEST_F(Game, WonScreenSurvivesSuspensionPauseAndReset) {
  PlayScene play(app_, app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  play.Render();
  ASSERT_EQ(play.GetHud().state, HudState::Won);
  // The lambda captures by reference, so each call looks at the screen as it is at that moment. It
  // uses EXPECT so that one wrong item does not hide the others, and the argument names the event
  // in the failure message.
  auto expectTheWonScreen = [&](const char* after) {
    EXPECT_FALSE(app_.State().paused) << after;
    EXPECT_EQ(screen_->FindText("Paused!"), nullptr) << after;
    EXPECT_NE(screen_->FindText("You win!"), nullptr) << after;
    EXPECT_NE(screen_->FindText("Ammo Bonus: $"), nullptr) << after;
    EXPECT_NE(screen_->FindText("Total Credits: $"), nullptr) << after;
    EXPECT_TRUE(ButtonShown(play::ContinueWonId)) << after;
    EXPECT_TRUE(gui().IsEnabled()) << after;
  };
  // Elsewhere this call sets the pause flag and leaves it set. Over a won mission the flag must be
  // clear again after the next frame.
  app_.OnDeviceLost(true);
  play.Render();
  expectTheWonScreen("a suspension");
  play.OnAction(ActionNumber(PlayerAction::Pause), INPUT_PRESSED);
  play.Render();
  expectTheWonScreen("the pause key");
  app_.OnDeviceLost(true);
  // Invalidate and Restore stand between losing the device and getting it back, the order of a
  // real reset. The won state has to come through both.
  play.Invalidate();
  play.Restore();
  app_.OnDeviceLost(false);
  play.Render();
  expectTheWonScreen("a device reset");
}

// Paused, by the key or by a suspension, the HUD stays on show and the screen says which key
// resumes.
TEST_F(Game, PauseKeepsTheHudAndNamesTheKeyThatResumes) {
  for (const bool suspended : {false, true}) {
    stores().mission = 1;
    PlayScene play(app_, app_);
    ASSERT_EQ(play.Initialize(), S_OK);
    play.Render();
    if (suspended) {
      // No OnDeviceLost(false) follows in this case, so the pause key by itself has to bring the
      // game back after a suspension too.
      app_.OnDeviceLost(true);
    } else {
      play.OnAction(ActionNumber(PlayerAction::Pause), INPUT_PRESSED);
    }
    play.Render();
    EXPECT_NE(screen_->FindText("Paused!"), nullptr) << suspended;
    EXPECT_NE(screen_->FindText("Press P to resume"), nullptr) << suspended;
    EXPECT_NE(screen_->FindText("Ammo: "), nullptr) << suspended;
    EXPECT_NE(screen_->FindText("Credits: $"), nullptr) << suspended;
    play.OnAction(ActionNumber(PlayerAction::Pause), INPUT_PRESSED);
    play.Render();
    EXPECT_EQ(screen_->FindText("Paused!"), nullptr) << suspended;
  }
}

// The world's clock stands still while the game is paused: a missile's flight time does not run out
// during a pause.
TEST_F(Game, PauseHoldsTheWorldsClock) {
  stores().mission = 1;
  stores().missiles = {0};
  PlayScene play(app_, app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  play.Render();
  play.OnAction(ActionNumber(PlayerAction::FireMissile), INPUT_PRESSED);
  ASSERT_EQ(play.GetWorld()->missiles.Missiles().size(), 1u);
  play.OnAction(ActionNumber(PlayerAction::Pause), INPUT_PRESSED);
  play.Render();
  // The time is read after a paused frame, so it is the value at which the world's clock must
  // stay.
  const std::uint32_t before = play.GetWorld()->host.Now();
  // Ten seconds of game time pass on the application's clock.
  app_.SetTimeScale(1e6);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  app_.Tick();
  // The scale goes back to normal and one more tick runs before the world resumes, so that the
  // frames after the pause are not measured at the huge scale.
  app_.SetTimeScale(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  app_.Tick();
  // This guards the test itself: if the application's clock had hardly moved, a world clock that
  // stood still would prove nothing.
  ASSERT_GT(app_.GetMilliseconds(), before + 4000);
  play.Render();
  EXPECT_EQ(play.GetWorld()->host.Now(), before);
  play.OnAction(ActionNumber(PlayerAction::Pause), INPUT_PRESSED);
  play.Render();
  // After the pause the world goes on from where it stopped. Had it caught up with the
  // application's clock, it would be more than 4000 milliseconds ahead, and the missile's time
  // could have run out.
  EXPECT_LT(play.GetWorld()->host.Now(), before + 1000);
  EXPECT_EQ(play.GetWorld()->missiles.Missiles().size(), 1u) << "still in flight";
}

TEST_F(Game, SelfDestructWorksWhilePausedAndInGodMode) {
  stores().mission = 1;
  app_.State().cheats.godMode = true;
  PlayScene play(app_, app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  app_.State().paused = true;
  play.OnAction(ActionNumber(PlayerAction::SelfDestruct), INPUT_PRESSED);
  // The repeat must not count: armour goes from 100 to 95 through the single press, so holding the
  // key does not drain it.
  play.OnAction(ActionNumber(PlayerAction::SelfDestruct), INPUT_REPEAT);
  EXPECT_EQ(play.GetWorld()->helicopter.armour, 95);
}

TEST_F(Game, MissileSelectMovesTheSelectedKindToTheBack) {
  // The selected kind is the one at the front, and all missiles of that kind in the leading run go
  // to the back together. From 0, 0, 1, 3 both zeros move, which gives 1, 3, 0, 0. With a single
  // kind the order looks the same as before.
  const struct {
    OwnedMissiles before;
    std::deque<int> after;
  } cases[] = {
      {{0, 0, 1, 3}, {1, 3, 0, 0}},
      {{1, 3, 0, 0}, {3, 0, 0, 1}},
      {{2, 2, 2}, {2, 2, 2}},
      {{3}, {3}},
  };
  stores().mission = 1;
  PlayScene play(app_, app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  for (const auto& c : cases) {
    stores().missiles = c.before;
    play.OnAction(ActionNumber(PlayerAction::SelectMissile), INPUT_PRESSED);
    EXPECT_EQ(stores().missiles.Kinds(), c.after);
  }
}

TEST_F(Game, LandmarksBehindReappearAhead) {
  app_.State().episode.missions[1].landmarkCount = 5;
  app_.State().episode.missions[1].landmarkMinScale = 1;
  app_.State().episode.missions[1].landmarkMaxScale = 2;
  stores().mission = 1;
  PlayScene play(app_, app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  ASSERT_EQ(play.Landmarks().size(), 5u);
  // Initialize scatters the landmarks over the 1000 units ahead, at the mission's altitude and
  // with a scale between its two limits.
  for (const Landmark& l : play.Landmarks()) {
    EXPECT_GE(l.z, -1000.0f);
    EXPECT_LE(l.z, 0.0f);
    EXPECT_EQ(l.y, -10.0f);
    EXPECT_GE(l.scale, 1.0f);
    EXPECT_LE(l.scale, 2.0f);
  }
  // A landmark left behind is set 1000 units ahead of the given position: -1100 minus 1000 gives
  // -2100, whatever its old place was.
  play.RecycleLandmarks(-1100.0f);  // every landmark is now at least 20 behind
  for (const Landmark& l : play.Landmarks()) {
    EXPECT_EQ(l.z, -2100.0f);
    EXPECT_TRUE(l.moved) << "a landmark moved ahead is not drawn in the frame it moved";
  }
  // From -1110 the landmarks at -2100 are still 990 ahead, so none moves again, and this call
  // clears the moved flag so that they can be drawn.
  play.RecycleLandmarks(-1110.0f);
  for (const Landmark& l : play.Landmarks()) {
    EXPECT_EQ(l.z, -2100.0f);
    EXPECT_FALSE(l.moved);
  }
}

TEST_F(Game, CameraMovesWithTheHelicopterUntilTheWreckView) {
  stores().mission = 1;
  PlayScene play(app_, app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  ASSERT_EQ(play.Render(), S_OK);  // the helicopter's first move sets its velocity
  ASSERT_EQ(play.Render(), S_OK);
  const float forward = play.GetWorld()->helicopter.velocity.z;
  // A positive speed is required first; if the helicopter stood still, the comparison with the
  // camera and the later check for zero would both hold without testing anything.
  EXPECT_GT(forward, 0.0f);
  EXPECT_EQ(app_.GetVelocity().z, forward);
  EXPECT_EQ(app_.GetVelocity().x, 0.0f);
  play.GetWorld()->helicopter.armour = 0;
  ASSERT_EQ(play.Render(), S_OK);
  EXPECT_EQ(play.CameraMode(), play::WreckCameraMode);
  EXPECT_EQ(app_.GetVelocity().z, 0.0f);
}

TEST_F(Game, MissionMusicIsRegisteredAsAStream) {
  app_.State().episode.missions[1].music = "./base/music/Theme.ogg";
  stores().mission = 1;
  PlayScene play(app_, app_);
  ASSERT_EQ(play.Initialize(), S_OK);
  ASSERT_EQ(app_.StreamCount(), 1);
  // Registering a stream again returns the index it already has. The 0 here shows that the play
  // scene registered this file first and that paths are matched without regard to upper and lower
  // case.
  EXPECT_EQ(app_.RegisterStream("./base/music/theme.ogg"), 0);
  // Without a sound device it cannot play; the flight goes on in silence.
  EXPECT_EQ(play.Render(), S_OK);
  EXPECT_EQ(play.Render(), S_OK);
  EXPECT_FALSE(app_.IsStreamPlaying(0));
}

TEST_F(Game, CheatTogglesAndJumps) {
  stores().credits = 100;
  app_.OnConsoleCommand(2);
  EXPECT_EQ(stores().credits, 100 + UnlimitedCreditsBonus);
  EXPECT_TRUE(app_.State().cheats.unlimitedCredits);
  // Switching the cheat on pays the bonus, and switching it off neither takes it back nor pays
  // again.
  app_.OnConsoleCommand(2);
  EXPECT_EQ(stores().credits, 100 + UnlimitedCreditsBonus);
  EXPECT_FALSE(app_.State().cheats.unlimitedCredits);
  app_.OnConsoleCommand(0);
  app_.OnConsoleCommand(1);
  EXPECT_TRUE(app_.State().cheats.godMode);
  EXPECT_TRUE(app_.State().cheats.unlimitedAmmunition);
  // The number selects a command within its own handler: 0 is god mode in the plain one, a mission
  // jump in the integer one and the time scale in the float one. A mission index outside the list
  // must leave the next scene unset.
  app_.OnConsoleCommandInt(0, 7, 0, 0);  // no such mission
  EXPECT_EQ(app_.GetNextScene(), nullptr);
  app_.OnConsoleCommandInt(0, 2, 0, 0);
  EXPECT_EQ(stores().mission, 2);
  EXPECT_NE(NextSceneAs<PlayScene>(), nullptr);
  app_.OnConsoleCommandFloat(0, 2.5, 0, 0);
  EXPECT_FLOAT_EQ(app_.GetTimeScale(), 2.5f);
}

TEST_F(Game, SuspensionPausesAndResumingKeepsThePause) {
  app_.OnDeviceLost(true);
  EXPECT_TRUE(app_.State().paused);
  // Getting the device back does not resume the game by itself; the player has to end the pause.
  app_.OnDeviceLost(false);
  EXPECT_TRUE(app_.State().paused);
}

TEST_F(Game, VictoryShowsTheScoreAndReturnsToTheMenu) {
  stores().credits = 123456;
  VictoryScene victory(app_, app_);
  ASSERT_EQ(victory.Initialize(), S_OK);
  victory.Render();
  ASSERT_NE(screen_->FindText("Congratulations, you've won and your score is $123456."), nullptr);
  // Action 1 must be ignored, so that a key other than the one for action 0 does not end the
  // victory screen.
  victory.OnAction(1, INPUT_PRESSED);
  EXPECT_EQ(NextSceneAs<MenuScene>(), nullptr);
  victory.OnAction(0, INPUT_PRESSED);
  EXPECT_NE(NextSceneAs<MenuScene>(), nullptr);
}

}  // namespace

namespace {

// Every kind of scene comes from the one table, as the scene of its class, and only the play scene
// names a mission for the loading screen and keeps an armour for the state line.
TEST_F(Game, SceneTableBuildsEachKindAndOnlyFlightReportsItsMissionAndArmour) {
  stores().mission = 1;
  struct Case {
    SceneKind kind;
    const char* name;
    // The check is a plain function pointer, which works because the lambdas in the table capture
    // nothing.
    bool (*isKind)(Scene*);
    bool flight;
  };
  const Case cases[] = {
      {SceneKind::Menu, "menu", [](Scene* s) { return dynamic_cast<MenuScene*>(s) != nullptr; }, false},
      {SceneKind::Shop, "shop", [](Scene* s) { return dynamic_cast<ShopScene*>(s) != nullptr; }, false},
      {SceneKind::Play, "play", [](Scene* s) { return dynamic_cast<PlayScene*>(s) != nullptr; }, true},
      {SceneKind::Victory, "victory", [](Scene* s) { return dynamic_cast<VictoryScene*>(s) != nullptr; },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app_.StartScene(c.kind);
    Scene* scene = app_.GetNextScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(c.isKind(scene));
    // The caption equals the name the fixture gives to the mission at index 1, which counts from
    // zero.
    EXPECT_EQ(scene->LoadingCaption(), c.flight ? "Mission 1" : "");
    if (!c.flight) {
      // The second argument is what a scene returns for a quantity it does not keep, so getting -1
      // back means that it reports no armour.
      EXPECT_EQ(scene->Quantity(scene_quantity::Armour, -1), -1);
    }
  }
  // The play scene's armour is the one its HUD showed last.
  PlayScene flight(app_, app_);
  ASSERT_EQ(flight.Initialize(), S_OK);
  flight.GetWorld()->helicopter.armour = 37;
  // The frame carries the armour from the world to the HUD, which Quantity then reports; 37
  // differs from the full 100, so an old value would be noticed.
  flight.Render();
  EXPECT_EQ(flight.GetHud().armour, 37);
  EXPECT_EQ(flight.Quantity(scene_quantity::Armour, -1), 37);
}

}  // namespace
