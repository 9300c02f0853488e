// The title menu and the options view.
#include "game/app/menu_scene.h"

#include "engine/core/log.h"
#include "game/app/game_app.h"
#include "game/app/game_screen.h"
#include "game/app/shop_scene.h"
#include "game/world/asset_names.h"

namespace {

constexpr std::uint32_t Black = 0xFF000000u;
constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr const char* FogChoices[3] = {"No Fog", "Pixel Fog", "Vertex Fog"};

// The credits line runs along the foot of the screen on a dark band that stops below the lowest
// button (the quit button's foot is at 50), in light type.
constexpr float CreditsBandTop = 48.0f;
constexpr float CreditsY = 46.0f;
constexpr std::uint32_t CreditsBand = 0xD0000000u;
constexpr std::uint32_t CreditsColour = 0xFFFFE6B0u;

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

MenuScene::MenuScene(GameApp* game) : Scene(game), game_(game), pending_(game->Settings().bindings) {}

HRESULT MenuScene::Initialize() {
  vyrLockGuard lock(*game_);
  GameScreen& s = game_->Screen();
  vyrGUI& gui = *game_;
  PlayerStores& stores = game_->Stores();
  game_->SetSceneName("menu");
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
  font_ = s.CreateFont("Impact", 28.0f);
  creditsText_ = BuildCreditsText();
  music_.Register(*game_, asset::TitleMusic);

  gui.Clear();
  s.FaderTexture(asset::TitlePicture);
  s.FaderFadeToColour();
  gui.SetEnabled(true);

  auto button = [&](float x, float y, float w, float h, int id, const char* normal, const char* hover) {
    gui.AddButton(x, y, w, h, id, game_->LoadTexture(normal), game_->LoadTexture(hover));
  };
  button(490, 260, 320, 100, menu::NewGameId, asset::NewGameButton, asset::NewGameButtonHover);
  button(490, 155, 320, 100, menu::OptionsId, asset::OptionsButton, asset::OptionsButtonHover);
  button(490, 50, 320, 100, menu::QuitId, asset::QuitButton, asset::QuitButtonHover);
  gui.AddImage(50, 250, 200, 200, game_->LoadTexture(asset::AwardPicture), White);
  button(600, 100, 200, 50, menu::CancelId, asset::CancelButton, asset::CancelButtonHover);
  button(850, 100, 200, 50, menu::SaveId, asset::SaveButton, asset::SaveButtonHover);
  for (int k = 0; k < PlayerActionCount; ++k) {
    button(590, 750.0f - 60.0f * k, 300, 50, menu::FirstBindingId + k, asset::OptionsBackdrop,
           asset::OptionsBackdrop);
  }
  for (int k = 0; k < PlayerActionCount; ++k) gui.AddLabel(590, 790.0f - 60.0f * k, Black, "");
  for (int k = 0; k < PlayerActionCount; ++k)
    gui.AddLabel(310, 790.0f - 60.0f * k, Black, PlayerActions[k].label);
  gui.AddLabel(960, 790, Black, "Fog Control:");
  for (int i = 0; i < 3; ++i)
    gui.AddRadioButton(980, 730.0f - 60.0f * i, 30, 30, menu::FogGroup, FogChoices[i]);
  gui.AddImage(290, 820, 1000, 720, game_->LoadTexture(asset::OptionsBackdrop), 0x66FFFFFFu);

  CloseOptions();
  creditsX_ = game_->GetWidth() + 500.0f;
  return S_OK;
}

HRESULT MenuScene::Restore() {
  game_->Screen().Restore();
  return S_OK;
}

HRESULT MenuScene::Invalidate() {
  game_->Screen().Invalidate();
  return S_OK;
}

HRESULT MenuScene::Render() {
  game_->OnSceneFrame();
  GameScreen& s = game_->Screen();
  s.Begin2D();
  s.FaderUpdate();
  static_cast<vyrGUI&>(*game_).Draw();
  music_.KeepPlaying(*game_);
  s.DrawQuad(nullptr, 640.0f, CreditsBandTop * 0.5f, 1280.0f, CreditsBandTop, CreditsBand);
  const float right = s.DrawText(font_, creditsX_, CreditsY, CreditsColour, creditsText_);
  creditsX_ -= static_cast<float>(game_->GetFrameTime()) * 200.0f;
  if (right < 0) {
    creditsX_ = game_->GetWidth() + 500.0f;
  }
  s.DrawConsole();
  return S_OK;
}

HRESULT MenuScene::Destroy() {
  if (font_ >= 0) game_->Screen().ReleaseFont(font_);
  font_ = -1;
  return S_OK;
}

void MenuScene::OnCommand(int id) {
  switch (id) {
    case menu::NewGameId:
      game_->SetNextScene(std::make_unique<ShopScene>(game_));
      break;
    case menu::OptionsId:
      OpenOptions();
      break;
    case menu::QuitId:
      game_->RequestQuit();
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
  vyrGUI& gui = *game_;
  ShowButton(gui, menu::NewGameButton, false);
  ShowButton(gui, menu::OptionsButton, false);
  ShowButton(gui, menu::QuitButton, false);
  ShowButton(gui, menu::CancelButton, true);
  ShowButton(gui, menu::SaveButton, true);
  ShowImage(gui, menu::BackdropImage, true);
  for (const PlayerActionInfo& a : PlayerActions) {
    ShowButton(gui, menu::FirstBindingButton + ActionNumber(a.action), a.action != menu::UnlistedAction);
  }
  for (int i = 0; i < 3; ++i) ShowRadioButton(gui, i, true);
  pending_ = game_->Settings().bindings;
  for (const PlayerActionInfo& a : PlayerActions) {
    const int k = ActionNumber(a.action);
    const bool shown = a.action != menu::UnlistedAction;
    ShowLabel(gui, menu::FirstKeyLabel + k, shown);
    ShowLabel(gui, menu::FirstActionLabel + k, shown);
    if (GuiLabel* label = gui.GetLabel(menu::FirstKeyLabel + k))
      label->text = vyrDInput::GetInputName(pending_[a.action]).name;
  }
  ShowLabel(gui, menu::FogLabel, true);
  gui.SelectRadio(menu::FogGroup, game_->Settings().fogMode);
}

void MenuScene::CloseOptions() {
  vyrGUI& gui = *game_;
  ShowButton(gui, menu::CancelButton, false);
  ShowButton(gui, menu::SaveButton, false);
  ShowImage(gui, menu::BackdropImage, false);
  for (int k = 0; k < PlayerActionCount; ++k) ShowButton(gui, menu::FirstBindingButton + k, false);
  for (int i = 0; i < 3; ++i) ShowRadioButton(gui, i, false);
  ShowButton(gui, menu::NewGameButton, true);
  ShowButton(gui, menu::OptionsButton, true);
  ShowButton(gui, menu::QuitButton, true);
  for (int l = 0; l <= menu::FogLabel; ++l) ShowLabel(gui, l, false);
}

void MenuScene::SaveOptions() {
  PlayerSettings& settings = game_->Settings();
  settings.bindings = pending_;
  // The radio buttons are the only ones of group 1, so the selected index is the fog mode.
  const int selected = static_cast<vyrGUI&>(*game_).GetSelectedRadio(menu::FogGroup);
  if (selected >= 0) settings.fogMode = selected;
  game_->Printf(0xFFFFFFB8u, "Saved Fog Number: %d", settings.fogMode);
  CloseOptions();
}

void MenuScene::Rebind(PlayerAction action) {
  SetPending(action, game_->CaptureInput());
}

void MenuScene::SetPending(PlayerAction action, int code) {
  const int k = ActionNumber(action);
  if (k < 0 || k >= PlayerActionCount || code == INPUT_NONE) return;
  const InputName name = vyrDInput::GetInputName(code);
  if (name.reserved) return;
  pending_[action] = code;
  if (GuiLabel* label = static_cast<vyrGUI&>(*game_).GetLabel(menu::FirstKeyLabel + k))
    label->text = name.name;
}
