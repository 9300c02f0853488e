// The title menu and the options view.
#include "game/app/menu_scene.h"

#include "engine/core/log.h"
#include "game/app/game_app.h"
#include "game/app/game_screen.h"
#include "game/app/shop_scene.h"

namespace {

constexpr std::uint32_t Black = 0xFF000000u;
constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr const char* FogChoices[3] = {"No Fog", "Pixel Fog", "Vertex Fog"};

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

MenuScene::MenuScene(GameApp* game) : Scene(game), game_(game) {}

HRESULT MenuScene::Initialize() {
  vyrLockGuard lock(*game_);
  GameScreen& s = game_->Screen();
  vyrGUI& gui = *game_;
  game_->sceneName = "menu";
  game_->quantityChoice = 0;
  game_->mission = 0;
  gui.SetEnabled(true);
  s.SetConsoleOverlay(true);
  game_->missiles.clear();
  game_->credits = NewGameCredits;

  s.FaderDuration(1.0f);
  s.FaderOpaque();
  gui.SetSounds("./base/sfx/click.sfx", "./base/sfx/select.sfx");
  gui.SetSoundsEnabled(true);

  font_ = s.CreateFont("Impact", 40.0f);
  creditsText_ = BuildCreditsText();

  gui.Clear();
  s.FaderTexture("./base/tex/title.tex");
  s.FaderFadeToColour();
  gui.SetEnabled(true);

  auto button = [&](float x, float y, float w, float h, int id, const char* normal, const char* hover) {
    gui.AddButton(x, y, w, h, id, game_->LoadTexture(normal), game_->LoadTexture(hover));
  };
  button(490, 260, 320, 100, menu::NewGameId, "./base/tex/ng1.tex", "./base/tex/ng2.tex");
  button(490, 155, 320, 100, menu::OptionsId, "./base/tex/opt1.tex", "./base/tex/opt2.tex");
  button(490, 50, 320, 100, menu::QuitId, "./base/tex/qt1.tex", "./base/tex/qt2.tex");
  gui.AddImage(50, 250, 200, 200, game_->LoadTexture("./base/tex/award.tex"), White);
  button(600, 100, 200, 50, menu::CancelId, "./base/tex/cancel1.tex", "./base/tex/cancel2.tex");
  button(850, 100, 200, 50, menu::SaveId, "./base/tex/save1.tex", "./base/tex/save2.tex");
  for (int k = 0; k < PlayerActionCount; ++k) {
    button(590, 750.0f - 60.0f * k, 300, 50, menu::FirstBindingId + k, "./base/tex/seatgun.bmp",
           "./base/tex/seatgun.bmp");
  }
  for (int k = 0; k < PlayerActionCount; ++k) gui.AddLabel(590, 790.0f - 60.0f * k, Black, "");
  for (int k = 0; k < PlayerActionCount; ++k)
    gui.AddLabel(310, 790.0f - 60.0f * k, Black, PlayerActions[k].label);
  gui.AddLabel(960, 790, Black, "Fog Control:");
  for (int i = 0; i < 3; ++i)
    gui.AddRadioButton(980, 730.0f - 60.0f * i, 30, 30, menu::FogGroup, FogChoices[i]);
  gui.AddImage(290, 820, 1000, 720, game_->LoadTexture("./base/tex/seatgun.bmp"), 0x66FFFFFFu);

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
  const float right = s.DrawText(font_, creditsX_, 60, Black, creditsText_);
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
        Rebind(id - menu::FirstBindingId);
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
  for (int k = 0; k < PlayerActionCount; ++k) {
    ShowButton(gui, menu::FirstBindingButton + k, k != menu::ChangeViewAction);
  }
  for (int i = 0; i < 3; ++i) ShowRadioButton(gui, i, true);
  for (int k = 0; k < PlayerActionCount; ++k) {
    const bool shown = k != menu::ChangeViewAction;
    ShowLabel(gui, menu::FirstKeyLabel + k, shown);
    ShowLabel(gui, menu::FirstActionLabel + k, shown);
    auto& pending = game_->pendingBindings[static_cast<std::size_t>(k)];
    pending.code = game_->bindings[static_cast<std::size_t>(k)];
    pending.name = vyrDInput::GetInputName(pending.code).name;
    if (GuiLabel* label = gui.GetLabel(menu::FirstKeyLabel + k)) label->text = pending.name;
  }
  ShowLabel(gui, menu::FogLabel, true);
  gui.SelectRadio(menu::FogGroup, game_->fogMode);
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
  for (int k = 0; k < PlayerActionCount; ++k) {
    game_->bindings[static_cast<std::size_t>(k)] = game_->pendingBindings[static_cast<std::size_t>(k)].code;
  }
  // The radio buttons are the only ones of group 1, so the selected index is the fog mode.
  const int selected = static_cast<vyrGUI&>(*game_).GetSelectedRadio(menu::FogGroup);
  if (selected >= 0) game_->fogMode = selected;
  game_->Printf(0xFFFFFFB8u, "Saved Fog Number: %d", game_->fogMode);
  CloseOptions();
}

void MenuScene::Rebind(int action) {
  SetPending(action, game_->CaptureInput());
}

void MenuScene::SetPending(int action, int code) {
  if (action < 0 || action >= PlayerActionCount || code == INPUT_NONE) return;
  const InputName name = vyrDInput::GetInputName(code);
  if (name.reserved) return;
  auto& pending = game_->pendingBindings[static_cast<std::size_t>(action)];
  pending.code = code;
  pending.name = name.name;
  if (GuiLabel* label = static_cast<vyrGUI&>(*game_).GetLabel(menu::FirstKeyLabel + action))
    label->text = name.name;
}
