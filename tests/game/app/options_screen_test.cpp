// The options view of the title menu on its own: where its controls sit on the 1280 x 1024 screen,
// a rebinding that waits while the frames go on, one input for one action, bindings read from the
// settings, the volumes, and what Save shows. Input comes from synthetic SDL events through the real
// input layer; the clock is driven by hand.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/input/pad_codes.h"
#include "game/app/game_app.h"
#include "game/app/game_screen.h"
#include "game/app/menu_scene.h"

namespace {

void Key(SDL_Scancode scancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = scancode;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void Button(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

class Options : public ::testing::Test {
 protected:
  Options() {
    auto screen = std::make_unique<GameScreen>();
    screen_ = screen.get();
    app_.SetScreen(std::move(screen));
    vyrPCount::Counter counter;
    counter.frequency = 1000;
    counter.now = [this] { return clockMs_; };
    static_cast<vyrPCount&>(app_) = vyrPCount(counter);
    app_.SetTimeScale(1.0);
  }
  void SetUp() override {
    ASSERT_EQ(app_.vyrDInput::Initialize(&app_, 1280, 1024), S_OK);
    app_.vyrGUI::Initialize(&app_, 5.0f, 32.0f, 32.0f, -1);  // the GUI measures on the app's screen
    ASSERT_EQ(menu_.Initialize(), S_OK);
    menu_.OnCommand(menu::OptionsId);
  }
  void TearDown() override {
    menu_.Destroy();
    app_.vyrDInput::Release();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // One frame: the scene draws (and looks for the rebinding's input), the clock moves on.
  void Frame(std::int64_t ms = 20) {
    menu_.PreRender();
    menu_.Render();
    clockMs_ += ms;
    app_.Tick();
  }
  vyrGUI& gui() { return app_; }
  std::string KeyName(PlayerAction a) { return gui().GetLabel(menu::FirstKeyLabel + ActionNumber(a))->text; }
  std::uint32_t KeyColour(PlayerAction a) {
    return gui().GetLabel(menu::FirstKeyLabel + ActionNumber(a))->colour;
  }
  const std::deque<ConsoleLine>& ConsoleLines() { return static_cast<vyrConsole&>(app_).GetLines(); }

  std::int64_t clockMs_ = 0;
  GameApp app_;
  GameScreen* screen_ = nullptr;
  MenuScene menu_{app_, app_};
};

constexpr float ScreenWidth = 1280, ScreenHeight = 1024;
// The bottom of the title picture's lettering ("ATTACK HELICOPTER" under the name).
constexpr float LetteringBottom = 745;
// The GUI's text is about 22 units high.
constexpr float TextHeight = 22;

}  // namespace

// The panel stays on the screen and below the title's lettering, the nine listed rows follow each
// other without a gap, each key name sits in the middle of its box, and nothing of the options
// overlaps the panel's edge or another control.
TEST_F(Options, LayoutFitsTheScreenAndListsTheRowsWithoutAGap) {
  const GuiImage& panel = *gui().GetImage(menu::BackdropImage);
  ASSERT_FALSE(panel.hidden);
  EXPECT_GE(panel.x, 0);
  EXPECT_LE(panel.x + panel.width, ScreenWidth) << "the panel is cut off at the right edge";
  EXPECT_LE(panel.y, LetteringBottom) << "the panel covers the title's lettering";
  EXPECT_LE(panel.y, ScreenHeight);
  const float panelBottom = panel.y - panel.height;
  EXPECT_GE(panelBottom, 0);
  // The award picture beside the panel, not under it.
  const GuiImage& award = *gui().GetImage(menu::PictureImage);
  EXPECT_LE(award.x + award.width, panel.x);

  std::vector<float> rowTops;
  for (const PlayerActionInfo& a : PlayerActions) {
    const int k = ActionNumber(a.action);
    const GuiButton& box = *gui().GetButton(menu::FirstBindingButton + k);
    const GuiLabel& key = *gui().GetLabel(menu::FirstKeyLabel + k);
    const GuiLabel& name = *gui().GetLabel(menu::FirstActionLabel + k);
    if (a.action == menu::UnlistedAction) {
      EXPECT_TRUE(box.hidden);
      EXPECT_TRUE(key.hidden);
      continue;
    }
    ASSERT_FALSE(box.hidden) << a.label;
    const float top = box.y + box.height;
    rowTops.push_back(top);
    // Inside the panel.
    EXPECT_GE(name.x, panel.x + 20) << a.label;
    EXPECT_LE(box.x + box.width, panel.x + panel.width - 20) << a.label;
    EXPECT_LE(top, panel.y - 20) << a.label;
    // The key name is inside its box, as far from the top as from the bottom (within 4 units).
    EXPECT_GT(key.x, box.x) << a.label;
    const float above = top - key.y;
    const float below = (key.y - TextHeight) - box.y;
    EXPECT_GE(above, 5) << a.label << ": the name sits on the box's top edge";
    EXPECT_NEAR(above, below, 4) << a.label;
    EXPECT_EQ(name.y, key.y) << a.label;
    // The action's name ends before its box begins ("Fire Machine Gun" is the longest, ~230 units).
    EXPECT_GE(box.x - name.x, 240) << a.label;
  }
  ASSERT_EQ(rowTops.size(), 9u);
  const float step = rowTops[0] - rowTops[1];
  EXPECT_GT(step, 48);
  for (std::size_t r = 1; r < rowTops.size(); ++r)
    EXPECT_FLOAT_EQ(rowTops[r - 1] - rowTops[r], step) << "a gap before row " << r;

  // The right column (fog and volumes) starts after the boxes and stays inside the panel.
  const GuiButton& box = *gui().GetButton(menu::FirstBindingButton);
  for (int l : {menu::FogLabel, menu::MusicLabel, menu::EffectsLabel}) {
    const GuiLabel& label = *gui().GetLabel(l);
    EXPECT_FALSE(label.hidden) << l;
    EXPECT_GT(label.x, box.x + box.width) << l;
    EXPECT_LE(label.y, panel.y - 20) << l;
  }
  for (int s : {menu::MusicSlider, menu::EffectsSlider}) {
    const GuiSlider& slider = *gui().GetSlider(s);
    EXPECT_FALSE(slider.disabled) << s;
    EXPECT_GT(slider.x, box.x + box.width) << s;
    EXPECT_LE(slider.x + slider.width + 15, panel.x + panel.width - 20) << s;
  }
  for (int r = 0; r < 3; ++r) {
    const GuiRadioButton& radio = *gui().GetRadioButton(r);
    EXPECT_FALSE(radio.hidden);
    EXPECT_GT(radio.x, box.x + box.width);
  }
  // Cancel and save at the bottom, inside the panel and below the last row.
  for (int b : {menu::CancelButton, menu::SaveButton}) {
    const GuiButton& button = *gui().GetButton(b);
    EXPECT_GE(button.y, panelBottom) << b;
    EXPECT_LT(button.y + button.height, rowTops.back() - step) << b;
  }
}

// The fog choice is kept in the log only: nothing about it appears over the title picture.
TEST_F(Options, SaveShowsNoFogNumberOnTheScreen) {
  gui().SelectRadio(menu::FogGroup, VertexFog);
  menu_.OnCommand(menu::SaveId);
  EXPECT_EQ(app_.State().settings.fogMode, VertexFog);
  for (const ConsoleLine& line : ConsoleLines())
    EXPECT_EQ(line.text.find("Fog"), std::string::npos) << line.text;
  Frame();
  EXPECT_EQ(screen_->FindText("Saved Fog"), nullptr);
  for (int l = 0; l < gui().LabelCount(); ++l)
    EXPECT_EQ(gui().GetLabel(l)->text.find("Fog Number"), std::string::npos) << l;
}

// A rebinding does not stop the game: the frames go on, the box says "press a key", and the input
// pressed meanwhile, even a tap shorter than a frame, becomes the binding.
TEST_F(Options, RebindingWaitsWhileTheFramesGoOn) {
  menu_.OnCommand(menu::FirstBindingId + ActionNumber(PlayerAction::Pause));
  ASSERT_TRUE(menu_.IsCapturing()) << "the rebinding returned only after its wait";
  EXPECT_EQ(KeyName(PlayerAction::Pause), menu::CapturePrompt);
  for (int f = 0; f < 10; ++f) Frame();
  EXPECT_TRUE(menu_.IsCapturing());
  EXPECT_EQ(KeyName(PlayerAction::Pause), menu::CapturePrompt) << "the prompt stays while it waits";
  EXPECT_FALSE(gui().GetLabel(menu::FirstKeyLabel + ActionNumber(PlayerAction::Pause))->hidden);
  Key(SDL_SCANCODE_G, true);
  Key(SDL_SCANCODE_G, false);
  Frame();
  EXPECT_FALSE(menu_.IsCapturing());
  EXPECT_EQ(menu_.PendingBindings()[PlayerAction::Pause], 34);
  EXPECT_EQ(KeyName(PlayerAction::Pause), "G");
}

// Nothing pressed for five seconds of the game's clock, or a reserved key: nothing changes.
TEST_F(Options, RebindingEndsAfterFiveSecondsOrOnAReservedKey) {
  struct Case {
    const char* name;
    SDL_Scancode key;  // SDL_SCANCODE_UNKNOWN: nothing pressed
  };
  for (const Case& c : {Case{"nothing", SDL_SCANCODE_UNKNOWN}, Case{"Escape", SDL_SCANCODE_ESCAPE},
                        Case{"F11", SDL_SCANCODE_F11}}) {
    menu_.OnCommand(menu::FirstBindingId + ActionNumber(PlayerAction::SpeedUp));
    ASSERT_TRUE(menu_.IsCapturing()) << c.name;
    if (c.key != SDL_SCANCODE_UNKNOWN) {
      Frame();
      Key(c.key, true);
      Frame();
      Key(c.key, false);
    } else {
      for (int f = 0; f < 249; ++f) Frame();  // 4980 ms
      EXPECT_TRUE(menu_.IsCapturing()) << c.name;
      Frame();
      Frame();
    }
    EXPECT_FALSE(menu_.IsCapturing()) << c.name;
    EXPECT_EQ(menu_.PendingBindings()[PlayerAction::SpeedUp], 17) << c.name;
    EXPECT_EQ(KeyName(PlayerAction::SpeedUp), "W") << c.name;
    Frame();
  }
}

// The click that answers a rebinding is the binding: neither its press nor its release reaches the
// controls under the cursor.
TEST_F(Options, TheClickThatAnswersARebindingClicksNothing) {
  std::vector<bool> offered;
  app_.SetLeftButtonHandler([&](bool down) {
    offered.push_back(down);
    return true;
  });
  menu_.OnCommand(menu::FirstBindingId + ActionNumber(PlayerAction::FireMissile));
  ASSERT_TRUE(menu_.IsCapturing());
  Frame();
  Button(SDL_BUTTON_MIDDLE, true);
  ASSERT_EQ(app_.PollDevices(), S_OK);  // a poll between two looks sees the press first
  Button(SDL_BUTTON_MIDDLE, false);
  Frame();
  EXPECT_FALSE(menu_.IsCapturing());
  EXPECT_EQ(menu_.PendingBindings()[PlayerAction::FireMissile], 258);

  menu_.OnCommand(menu::FirstBindingId + ActionNumber(PlayerAction::FireMissile));
  Button(SDL_BUTTON_LEFT, true);
  Frame();  // the look takes the press before any poll has seen it
  EXPECT_EQ(menu_.PendingBindings()[PlayerAction::FireMissile], 256);
  ASSERT_EQ(app_.PollDevices(), S_OK);
  Button(SDL_BUTTON_LEFT, false);
  ASSERT_EQ(app_.PollDevices(), S_OK);
  EXPECT_TRUE(offered.empty()) << "the answering click went to the controls";
  // The next click is an ordinary one again.
  Button(SDL_BUTTON_LEFT, true);
  Button(SDL_BUTTON_LEFT, false);
  ASSERT_EQ(app_.PollDevices(), S_OK);
  EXPECT_EQ(offered, (std::vector<bool>{true, false}));
  EXPECT_EQ(app_.State().settings.bindings[PlayerAction::FireMissile], 257) << "saved without Save";
}

// One input, one action: binding an input another action has swaps the two, and the options show
// which action changed and what it has now.
TEST_F(Options, AnInputTakenFromAnotherActionSwapsVisibly) {
  menu_.SetPending(PlayerAction::FireMissile, 17);  // W, Speed Up's
  EXPECT_EQ(menu_.PendingBindings()[PlayerAction::FireMissile], 17);
  EXPECT_EQ(menu_.PendingBindings()[PlayerAction::SpeedUp], 257);
  EXPECT_EQ(KeyName(PlayerAction::SpeedUp), "Right Button");
  EXPECT_EQ(KeyColour(PlayerAction::SpeedUp), menu::SwappedColour);
  EXPECT_EQ(KeyName(PlayerAction::FireMissile), "W");
  const GuiLabel& notice = *gui().GetLabel(menu::NoticeLabel);
  EXPECT_FALSE(notice.hidden);
  EXPECT_NE(notice.text.find("Speed Up"), std::string::npos) << notice.text;
  EXPECT_NE(notice.text.find("Right Button"), std::string::npos) << notice.text;
  // Change View is not listed but keeps an input of its own as well.
  menu_.SetPending(PlayerAction::StrafeLeft, 46);  // C, Change View's
  EXPECT_EQ(menu_.PendingBindings()[PlayerAction::ChangeView], 30);
  EXPECT_NE(notice.text.find("Change View"), std::string::npos) << notice.text;
  // The same input again changes nothing else.
  menu_.SetPending(PlayerAction::StrafeLeft, 46);
  menu_.OnCommand(menu::SaveId);
  std::set<int> codes;
  for (const PlayerActionInfo& a : PlayerActions) codes.insert(app_.State().settings.bindings[a.action]);
  EXPECT_EQ(codes.size(), static_cast<std::size_t>(PlayerActionCount)) << "two actions share an input";
  // Opened again: the notice and the colours are gone.
  menu_.OnCommand(menu::OptionsId);
  EXPECT_TRUE(gui().GetLabel(menu::NoticeLabel)->text.empty());
  EXPECT_NE(KeyColour(PlayerAction::SpeedUp), menu::SwappedColour);
}

// Codes read from the settings: reserved ones, ones outside every device and two actions sharing
// one fall back to the built-in bindings, with a line for the log; good ones are kept.
TEST(OptionsSettings, BindingsReadFromTheSettingsFallBackWhenUnusable) {
  struct Case {
    const char* name;
    std::vector<std::pair<PlayerAction, int>> read;  // beside the built-in bindings
    std::vector<std::pair<PlayerAction, int>> expected;
    std::size_t lines;
  };
  const int padA = PadButtonCode(platform::input::PadButton::South);
  const Case cases[] = {
      {"all good",
       {{PlayerAction::SpeedUp, 16}, {PlayerAction::FireGun, 320}, {PlayerAction::Pause, padA}},
       {{PlayerAction::SpeedUp, 16}, {PlayerAction::FireGun, 320}, {PlayerAction::Pause, padA}},
       0},
      {"Escape", {{PlayerAction::FireMissile, 1}}, {{PlayerAction::FireMissile, 257}}, 1},
      {"F11 and Mouse Up",
       {{PlayerAction::StrafeRight, 87}, {PlayerAction::SpeedUp, 266}},
       {{PlayerAction::StrafeRight, 32}, {PlayerAction::SpeedUp, 17}},
       2},
      {"out of range",
       {{PlayerAction::SlowDown, 999}, {PlayerAction::Pause, -5}, {PlayerAction::SpeedUp, 255}},
       {{PlayerAction::SlowDown, 31}, {PlayerAction::Pause, 25}, {PlayerAction::SpeedUp, 17}},
       3},
      {"shared",
       {{PlayerAction::FireMissile, 17}, {PlayerAction::SelectMissile, 16}},
       {{PlayerAction::FireMissile, 257}, {PlayerAction::SpeedUp, 17}, {PlayerAction::SelectMissile, 18}},
       1},
  };
  for (const Case& c : cases) {
    ActionBindings bindings;
    for (const auto& [action, code] : c.read) bindings[action] = code;
    const std::vector<std::string> lines = FixReadBindings(bindings);
    EXPECT_EQ(lines.size(), c.lines) << c.name;
    for (const auto& [action, code] : c.expected) EXPECT_EQ(bindings[action], code) << c.name;
    for (const std::string& line : lines) EXPECT_NE(line.find("ACTION"), std::string::npos) << line;
  }
}

// The volumes: the sliders show the game's volumes, a click moves one in steps of 5 up to 100,
// Save applies both and keeps them for the settings file, Cancel forgets them.
TEST_F(Options, VolumesAreSetWithTheSlidersAndAppliedBySave) {
  app_.SetMusicVolume(75);
  app_.SetEffectsVolume(100);
  menu_.OnCommand(menu::OptionsId);
  EXPECT_EQ(menu_.PendingMusicVolume(), 75);
  EXPECT_EQ(menu_.PendingEffectsVolume(), 100);
  Frame();
  EXPECT_EQ(gui().GetLabel(menu::MusicLabel)->text, "Music Volume: 75%");
  EXPECT_EQ(gui().GetLabel(menu::EffectsLabel)->text, "Effects Volume: 100%");
  struct Click {
    int slider;
    float at;  // of the slider's width
    int music, effects;
  };
  for (const Click& c :
       {Click{menu::MusicSlider, 0.0f, 0, 100}, Click{menu::MusicSlider, 0.41f, 40, 100},
        Click{menu::EffectsSlider, 0.6f, 40, 60}, Click{menu::EffectsSlider, 0.99f, 40, 100}}) {
    const GuiSlider& slider = *gui().GetSlider(c.slider);
    gui().SetCursorPosition(app_.ScaleX(slider.x + slider.width * c.at) + 0.5f, app_.ScaleY(slider.y - 10));
    ASSERT_TRUE(gui().OnClick());
    Frame();
    EXPECT_EQ(menu_.PendingMusicVolume(), c.music) << c.at;
    EXPECT_EQ(menu_.PendingEffectsVolume(), c.effects) << c.at;
  }
  EXPECT_EQ(gui().GetLabel(menu::MusicLabel)->text, "Music Volume: 40%");
  menu_.OnCommand(menu::CancelId);
  EXPECT_EQ(app_.GetMusicVolume(), 75);
  menu_.OnCommand(menu::OptionsId);
  EXPECT_EQ(menu_.PendingMusicVolume(), 75);
  menu_.SetPendingVolumes(30, 55);
  menu_.OnCommand(menu::SaveId);
  EXPECT_EQ(app_.GetMusicVolume(), 30);
  EXPECT_EQ(app_.GetEffectsVolume(), 55);
}
