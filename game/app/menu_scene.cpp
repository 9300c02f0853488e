// The title menu and the options view.
#include "game/app/menu_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/frame/vyr.h"
#include "engine/input/pad_codes.h"
#include "game/app/game_screen.h"
#include "game/world/asset_names.h"

namespace {

constexpr std::uint32_t Black = 0xFF000000u;
constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr const char* FogChoices[3] = {"No Fog", "Pixel Fog", "Vertex Fog"};
constexpr const char* SettingsSection = "VYR";

// The options view, in the 1280 x 1024 virtual screen with y upward: a panel centred below the title
// picture's lettering, the nine listed actions in rows without a gap, the fog choice and the two
// volumes in a column on the right, cancel and save at the bottom.
namespace layout {
constexpr float PanelLeft = 265, PanelTop = 740, PanelWidth = 970, PanelHeight = 660;
constexpr float FirstRowTop = 705, RowStep = 55, BoxHeight = 48, BoxWidth = 300;
constexpr float ActionX = 310, BoxX = 560, BoxTextInset = 14;
// Text of the GUI's font is about 22 units high: this puts it in the middle of its box.
constexpr float TextDrop = (BoxHeight - 22) / 2;
constexpr float ColumnX = 890;
constexpr float FogLabelY = 700, FogFirstY = 660, FogStep = 50;
constexpr float MusicLabelY = 490, MusicSliderY = 450, EffectsLabelY = 380, EffectsSliderY = 340;
// The difficulty below the volumes: its caption, then Easy, Normal and Hard in a column, closer
// together than the fog modes to stay above the save button.
constexpr float DifficultyLabelY = 300, DifficultyFirstY = 260, DifficultyStep = 35;
constexpr float SliderX = 905, SliderWidth = 260;
// The sliders click in steps of 5 from the left end of each step, so their range runs one step past
// 100 (only its very end reads above 100) and the whole last step means 100.
constexpr float SliderRange = 105;
constexpr int SliderSteps = 21;
constexpr float NoticeX = ActionX, NoticeY = 195;
}  // namespace layout

// Rows in the order they are listed: every action but the unlisted one.
int RowOf(int action) {
  const int unlisted = ActionNumber(menu::UnlistedAction);
  return action < unlisted ? action : action - 1;
}

float RowTop(int action) {
  return layout::FirstRowTop - layout::RowStep * static_cast<float>(RowOf(action));
}

// The credits line runs along the foot of the screen on a dark band that stops below the lowest
// button (the quit button's foot is at 50), in light type.
constexpr float CreditsBandTop = 48.0f;
constexpr float CreditsY = 46.0f;
constexpr float CreditsFontSize = 28.0f;
// What a frame of the idle menu changes: the band and the line on it. The line's glyphs reach above
// its top by part of their size, so the part runs a whole font size above it.
constexpr float CreditsPartTop = CreditsY + CreditsFontSize;
constexpr std::uint32_t CreditsBand = 0xD0000000u;
constexpr std::uint32_t CreditsColour = 0xFFFFE6B0u;

// Everything goes into one string because Render scrolls a single line. Each role ends with the
// separator, so the last one is also set apart from the closing sentence.
std::string BuildCreditsText() {
  struct Role {
    const char* role;
    const char* names;
  };
  static constexpr Role Roles[] = {
      {"Programming: ", "The Korvathel team"},
      {"2D Artwork: ", "The Korvathel asset generator"},
      {"3D Models: ", "The Korvathel asset generator"},
      {"Sound Effects: ", "The Korvathel asset generator"},
      {"Special Thanks: ", "Everyone who plays, mods and maintains the game"},
  };
  std::string text = "Korvathel (c) The Korvathel team";
  text += std::string(11, ' ') + "Credits! ";
  for (const Role& r : Roles) {
    text += r.role;
    text += r.names;
    text += "     --     ";
  }
  text += "Visit the Korvathel project pages for news and new episodes!";
  return text;
}

}  // namespace

MenuScene::MenuScene(VYR& engine, CampaignServices& game)
    : Scene(&engine), engine_(engine), game_(game), pending_(game.State().settings.bindings) {}

HRESULT MenuScene::Initialize() {
  vyrLockGuard lock(engine_);
  GameScreen& s = game_.Screen();
  vyrGUI& gui = engine_;
  PlayerStores& stores = game_.State().stores;
  game_.SetSceneName("menu");
  stores.quantityChoice = 0;
  stores.mission = 0;
  gui.SetEnabled(true);
  s.SetConsoleOverlay(true);
  stores.missiles.Clear();
  stores.credits = NewGameCredits;

  s.FaderDuration(1.0f);
  s.FaderOpaque();
  gui.SetSounds(asset::HoverSound, asset::SelectSound);
  gui.SetSoundsEnabled(true);

  // Small enough for the credits line to pass below the buttons.
  font_ = s.CreateFont("Impact", CreditsFontSize);
  creditsText_ = BuildCreditsText();
  music_.Register(engine_, asset::TitleMusic);

  gui.Clear();
  s.FaderTexture(asset::TitlePicture);
  s.FaderFadeToColour();
  gui.SetEnabled(true);

  auto button = [&](float x, float y, float w, float h, int id, const char* normal, const char* hover) {
    gui.AddButton(x, y, w, h, id, engine_.LoadTexture(normal), engine_.LoadTexture(hover));
  };
  button(490, 260, 320, 100, menu::NewGameId, asset::NewGameButton, asset::NewGameButtonHover);
  button(490, 155, 320, 100, menu::OptionsId, asset::OptionsButton, asset::OptionsButtonHover);
  button(490, 50, 320, 100, menu::QuitId, asset::QuitButton, asset::QuitButtonHover);
  gui.AddImage(50, 250, 200, 200, engine_.LoadTexture(asset::AwardPicture), White);
  button(600, 100, 200, 50, menu::CancelId, asset::CancelButton, asset::CancelButtonHover);
  button(850, 100, 200, 50, menu::SaveId, asset::SaveButton, asset::SaveButtonHover);
  for (int k = 0; k < PlayerActionCount; ++k) {
    button(layout::BoxX, RowTop(k) - layout::BoxHeight, layout::BoxWidth, layout::BoxHeight,
           menu::FirstBindingId + k, asset::OptionsBackdrop, asset::OptionsBackdrop);
  }
  for (int k = 0; k < PlayerActionCount; ++k)
    gui.AddLabel(layout::BoxX + layout::BoxTextInset, RowTop(k) - layout::TextDrop, Black, "");
  for (int k = 0; k < PlayerActionCount; ++k)
    gui.AddLabel(layout::ActionX, RowTop(k) - layout::TextDrop, Black, PlayerActions[k].label);
  gui.AddLabel(layout::ColumnX, layout::FogLabelY, Black, "Fog Control:");
  gui.AddLabel(layout::ColumnX, layout::MusicLabelY, Black, "");
  gui.AddLabel(layout::ColumnX, layout::EffectsLabelY, Black, "");
  gui.AddLabel(layout::NoticeX, layout::NoticeY, menu::SwappedColour, "");
  for (int i = 0; i < 3; ++i)
    gui.AddRadioButton(layout::ColumnX + 20, layout::FogFirstY - layout::FogStep * i, 30, 30, menu::FogGroup,
                       FogChoices[i]);
  gui.AddImage(layout::PanelLeft, layout::PanelTop, layout::PanelWidth, layout::PanelHeight,
               engine_.LoadTexture(asset::OptionsBackdrop), 0xE6FFFFFFu);
  gui.AddSlider(layout::SliderX, layout::MusicSliderY, layout::SliderWidth, 0, layout::SliderRange,
                layout::SliderSteps);
  gui.AddSlider(layout::SliderX, layout::EffectsSliderY, layout::SliderWidth, 0, layout::SliderRange,
                layout::SliderSteps);
  gui.AddLabel(layout::ColumnX, layout::DifficultyLabelY, Black, "Difficulty:");
  for (int i = 0; i < DifficultyCount; ++i) {
    gui.AddRadioButton(layout::ColumnX + 20, layout::DifficultyFirstY - layout::DifficultyStep * i, 30, 30,
                       menu::DifficultyGroup, std::string(DifficultyCaption(static_cast<Difficulty>(i))));
  }
  // Last of the buttons, so the others keep their places in the GUI's list.
  button(490, 365, 320, 100, menu::ContinueId, asset::ContinueButton, asset::ContinueButtonHover);
  canContinue_ = game_.FindKeptCampaign();

  CloseOptions();
  creditsX_ = engine_.GetWidth() + 500.0f;
  return S_OK;
}

HRESULT MenuScene::Restore() {
  game_.Screen().Restore();
  return S_OK;
}

HRESULT MenuScene::Invalidate() {
  game_.Screen().Invalidate();
  return S_OK;
}

HRESULT MenuScene::PreRender() {
  UpdateCapture();
  ShowVolumes();
  const GameScreen& s = game_.Screen();
  look_ = Look{static_cast<vyrGUI&>(engine_).PrepareFrame(), s.faderAlpha,
               s.faderFadingIn || s.faderFadingOut, s.faderTexture};
  return S_OK;
}

// The picture, the buttons and the options stay as they are while the player does nothing; the
// credits line moves on every frame, so its strip is all that changes.
FrameChange MenuScene::ChangeOfFrame(VirtualRect& part) {
  const bool same = lookKnown_ && !look_.fading && look_ == lastLook_;
  lastLook_ = look_;
  lookKnown_ = true;
  if (!same) return FrameChange::Whole;
  part = VirtualRect{0.0f, 0.0f, ScreenLayout::VirtualWidth, CreditsPartTop};
  return FrameChange::Part;
}

HRESULT MenuScene::Render() {
  game_.OnSceneFrame();
  GameScreen& s = game_.Screen();
  s.Begin2D();
  s.FaderUpdate();
  static_cast<vyrGUI&>(engine_).Draw();
  music_.KeepPlaying(engine_);
  s.DrawQuad(nullptr, 640.0f, CreditsBandTop * 0.5f, 1280.0f, CreditsBandTop, CreditsBand);
  const float right = s.DrawText(font_, creditsX_, CreditsY, CreditsColour, creditsText_);
  creditsX_ -= static_cast<float>(engine_.GetFrameTime()) * 200.0f;
  if (right < 0) {
    creditsX_ = engine_.GetWidth() + 500.0f;
  }
  s.DrawConsole();
  return S_OK;
}

HRESULT MenuScene::Destroy() {
  if (capturing_ >= 0) engine_.EndCapture();
  capturing_ = -1;
  if (font_ >= 0) game_.Screen().ReleaseFont(font_);
  font_ = -1;
  return S_OK;
}

void MenuScene::OnCommand(int id) {
  switch (id) {
    case menu::NewGameId:
      // A fresh start: the kept campaign stays until a mission of the new one is flown.
      game_.State().freshGame = true;
      game_.StartScene(SceneKind::Shop);
      break;
    case menu::ContinueId:
      game_.ContinueKeptCampaign();
      break;
    case menu::OptionsId:
      OpenOptions();
      break;
    case menu::QuitId:
      engine_.RequestQuit();
      break;
    case menu::CancelId:
      CloseOptions();
      break;
    case menu::SaveId:
      SaveOptions();
      break;
    default:
      if (id >= menu::FirstBindingId && id < menu::FirstBindingId + PlayerActionCount) {
        Rebind(static_cast<PlayerAction>(id - menu::FirstBindingId));
      }
      break;
  }
}

void MenuScene::OpenOptions() {
  vyrGUI& gui = engine_;
  ShowButton(gui, menu::ContinueButton, false);
  ShowButton(gui, menu::NewGameButton, false);
  ShowButton(gui, menu::OptionsButton, false);
  ShowButton(gui, menu::QuitButton, false);
  ShowButton(gui, menu::CancelButton, true);
  ShowButton(gui, menu::SaveButton, true);
  ShowImage(gui, menu::BackdropImage, true);
  for (const PlayerActionInfo& a : PlayerActions) {
    ShowButton(gui, menu::FirstBindingButton + ActionNumber(a.action), a.action != menu::UnlistedAction);
  }
  for (int i = 0; i < 3 + DifficultyCount; ++i) ShowRadioButton(gui, i, true);
  gui.SelectRadio(menu::DifficultyGroup,
                  menu::FirstDifficultyRadio + static_cast<int>(game_.State().settings.difficulty));
  ShowLabel(gui, menu::DifficultyLabel, true);
  pending_ = game_.State().settings.bindings;
  for (const PlayerActionInfo& a : PlayerActions) {
    const int k = ActionNumber(a.action);
    const bool shown = a.action != menu::UnlistedAction;
    ShowLabel(gui, menu::FirstKeyLabel + k, shown);
    ShowLabel(gui, menu::FirstActionLabel + k, shown);
    if (GuiLabel* label = gui.GetLabel(menu::FirstKeyLabel + k)) {
      label->text = vyrDInput::GetInputName(pending_[a.action]).name;
      if (const char* pad = PadCodeName(pending_[a.action])) label->text = pad;
      label->colour = Black;
    }
  }
  ShowLabel(gui, menu::FogLabel, true);
  gui.SelectRadio(menu::FogGroup, game_.State().settings.fogMode);
  if (GuiLabel* notice = gui.GetLabel(menu::NoticeLabel)) notice->text.clear();
  ShowLabel(gui, menu::NoticeLabel, true);
  ShowLabel(gui, menu::MusicLabel, true);
  ShowLabel(gui, menu::EffectsLabel, true);
  for (int slider : {menu::MusicSlider, menu::EffectsSlider}) {
    if (GuiSlider* s = gui.GetSlider(slider)) s->disabled = false;
  }
  SetPendingVolumes(engine_.GetMusicVolume(), engine_.GetEffectsVolume());
}

void MenuScene::CloseOptions() {
  vyrGUI& gui = engine_;
  if (capturing_ >= 0) engine_.EndCapture();
  capturing_ = -1;
  ShowButton(gui, menu::CancelButton, false);
  ShowButton(gui, menu::SaveButton, false);
  ShowImage(gui, menu::BackdropImage, false);
  for (int k = 0; k < PlayerActionCount; ++k) ShowButton(gui, menu::FirstBindingButton + k, false);
  for (int i = 0; i < 3 + DifficultyCount; ++i) ShowRadioButton(gui, i, false);
  for (int slider : {menu::MusicSlider, menu::EffectsSlider}) {
    if (GuiSlider* s = gui.GetSlider(slider)) s->disabled = true;
  }
  ShowButton(gui, menu::ContinueButton, canContinue_);
  ShowButton(gui, menu::NewGameButton, true);
  ShowButton(gui, menu::OptionsButton, true);
  ShowButton(gui, menu::QuitButton, true);
  for (int l = 0; l <= menu::LastLabel; ++l) ShowLabel(gui, l, false);
}

void MenuScene::SaveOptions() {
  PlayerSettings& settings = game_.State().settings;
  settings.bindings = pending_;
  // The radio buttons are the only ones of group 1, so the selected index is the fog mode.
  const int selected = static_cast<vyrGUI&>(engine_).GetSelectedRadio(menu::FogGroup);
  if (selected >= 0) settings.fogMode = selected;
  // The choice goes to the log, not over the title picture.
  engine_.Item("Saved Fog Number: " + std::to_string(settings.fogMode));
  const int difficulty =
      static_cast<vyrGUI&>(engine_).GetSelectedRadio(menu::DifficultyGroup) - menu::FirstDifficultyRadio;
  if (difficulty >= 0 && difficulty < DifficultyCount)
    settings.difficulty = static_cast<Difficulty>(difficulty);
  ShowVolumes();
  // A volume the player changed is applied now and kept for the settings file; one left alone is not
  // written, so the file keeps what it had.
  if (musicVolume_ != engine_.GetMusicVolume()) {
    engine_.SetMusicVolume(musicVolume_);
    engine_.SaveAtQuit(SettingsSection, "MVol", musicVolume_);
  }
  if (effectsVolume_ != engine_.GetEffectsVolume()) {
    engine_.SetEffectsVolume(effectsVolume_);
    engine_.SaveAtQuit(SettingsSection, "SVol", effectsVolume_);
  }
  CloseOptions();
}

void MenuScene::Rebind(PlayerAction action) {
  const int k = ActionNumber(action);
  if (capturing_ >= 0 || k < 0 || k >= PlayerActionCount) return;
  if (!engine_.BeginCapture()) return;
  capturing_ = k;
  captureStart_ = engine_.GetMilliseconds();
  vyrGUI& gui = engine_;
  if (GuiLabel* label = gui.GetLabel(menu::FirstKeyLabel + k)) {
    label->text = menu::CapturePrompt;
    label->colour = menu::PromptColour;
  }
  if (GuiLabel* notice = gui.GetLabel(menu::NoticeLabel)) notice->text.clear();
}

void MenuScene::UpdateCapture() {
  if (capturing_ < 0) return;
  bool failed = false;
  const int code = engine_.CaptureStep(&failed);
  if (code != INPUT_NONE) {
    FinishCapture(code);
  } else if (failed || engine_.GetMilliseconds() - captureStart_ >= vyrDInput::CaptureWaitMs) {
    FinishCapture(INPUT_NONE);
  }
}

void MenuScene::FinishCapture(int code) {
  const int k = capturing_;
  capturing_ = -1;
  engine_.EndCapture();
  const auto action = static_cast<PlayerAction>(k);
  // The box shows the binding again, the new one when the input could be taken.
  if (GuiLabel* label = static_cast<vyrGUI&>(engine_).GetLabel(menu::FirstKeyLabel + k)) {
    label->text = vyrDInput::GetInputName(pending_[action]).name;
    if (const char* pad = PadCodeName(pending_[action])) label->text = pad;
    label->colour = Black;
  }
  SetPending(action, code);
}

void MenuScene::SetPending(PlayerAction action, int code) {
  const int k = ActionNumber(action);
  if (k < 0 || k >= PlayerActionCount || code == INPUT_NONE) return;
  const InputName name = vyrDInput::GetInputName(code);
  if (name.reserved) return;
  vyrGUI& gui = engine_;
  auto nameOf = [](int c) {
    if (const char* pad = PadCodeName(c)) return std::string(pad);
    return vyrDInput::GetInputName(c).name;
  };
  const int old = pending_[action];
  GuiLabel* notice = gui.GetLabel(menu::NoticeLabel);
  if (notice) notice->text.clear();
  // One input, one action: the action that had it takes this one's old input.
  for (const PlayerActionInfo& other : PlayerActions) {
    if (other.action == action || pending_[other.action] != code) continue;
    pending_[other.action] = old;
    const int j = ActionNumber(other.action);
    if (GuiLabel* label = gui.GetLabel(menu::FirstKeyLabel + j)) {
      label->text = nameOf(old);
      label->colour = menu::SwappedColour;
    }
    if (notice) {
      notice->text = nameOf(code) + " was " + other.label + "'s: " + other.label + " now has " + nameOf(old);
    }
  }
  pending_[action] = code;
  if (GuiLabel* label = gui.GetLabel(menu::FirstKeyLabel + k)) {
    label->text = nameOf(code);
    label->colour = Black;
  }
}

void MenuScene::SetPendingVolumes(int music, int effects) {
  musicVolume_ = std::clamp(music, 0, 100);
  effectsVolume_ = std::clamp(effects, 0, 100);
  sliderOffsets_[0] = sliderOffsets_[1] = -1.0f;
  ShowVolumes();
}

void MenuScene::SyncSlider(int index, int& volume) {
  GuiSlider* slider = static_cast<vyrGUI&>(engine_).GetSlider(index);
  if (!slider) return;
  float& last = sliderOffsets_[index];
  // A click moved the thumb: the volume follows it.
  if (last >= 0.0f && slider->thumbOffset != last) {
    volume = std::clamp(static_cast<int>(std::lround(slider->value)), 0, 100);
  }
  // The thumb shows the volume on the screen's current scale (a resize keeps the volume).
  const float width = engine_.ScaleX(slider->width);
  slider->thumbOffset = width * static_cast<float>(volume) / layout::SliderRange;
  slider->value = static_cast<float>(volume);
  last = slider->thumbOffset;
}

void MenuScene::ShowVolumes() {
  SyncSlider(menu::MusicSlider, musicVolume_);
  SyncSlider(menu::EffectsSlider, effectsVolume_);
  vyrGUI& gui = engine_;
  if (GuiLabel* l = gui.GetLabel(menu::MusicLabel))
    l->text = "Music Volume: " + std::to_string(musicVolume_) + "%";
  if (GuiLabel* l = gui.GetLabel(menu::EffectsLabel))
    l->text = "Effects Volume: " + std::to_string(effectsVolume_) + "%";
}
