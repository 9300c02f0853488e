// The title menu: the title picture with new game, options and quit, a credits line scrolling along
// the bottom, and the options view in which the player rebinds the actions and picks the fog mode.
// Starting it starts a new game.
#pragma once

#include <string>

#include "engine/frame/scene.h"
#include "game/app/player_actions.h"
#include "game/app/scene_music.h"

class GameApp;

// Control indices of the menu, in the order the menu adds them.
namespace menu {
inline constexpr int NewGameButton = 0, OptionsButton = 1, QuitButton = 2, CancelButton = 3, SaveButton = 4;
inline constexpr int FirstBindingButton = 5;  // one per action, in action order
inline constexpr int FirstKeyLabel = 0, FirstActionLabel = 10, FogLabel = 20;
inline constexpr int PictureImage = 0, BackdropImage = 1;
inline constexpr int FogGroup = 1;
// Control ids sent to OnCommand.
inline constexpr int NewGameId = 0, OptionsId = 1, QuitId = 2, CancelId = 9, SaveId = 10, FirstBindingId = 20;
// The action the options screen leaves out.
inline constexpr PlayerAction UnlistedAction = PlayerAction::ChangeView;
}  // namespace menu

class MenuScene final : public Scene {
 public:
  explicit MenuScene(GameApp* game);

  HRESULT Initialize() override;
  HRESULT Restore() override;
  HRESULT Invalidate() override;
  HRESULT Render() override;
  HRESULT Destroy() override;
  void OnCommand(int id) override;

  void OpenOptions();
  void CloseOptions();
  void SaveOptions();
  // Waits for an input and, unless it is none or reserved, makes it the action's pending binding.
  void Rebind(PlayerAction action);
  // Gives the action the pending binding code (as Rebind does with a captured input).
  void SetPending(PlayerAction action, int code);
  // The bindings the options view shows, saved only by its save button.
  const ActionBindings& PendingBindings() const { return pending_; }

  const std::string& CreditsText() const { return creditsText_; }
  float CreditsX() const { return creditsX_; }
  int Music() const { return music_.Stream(); }

 private:
  GameApp* game_;
  int font_ = -1;
  SceneMusic music_;
  std::string creditsText_;
  float creditsX_ = 0;
  ActionBindings pending_;
};
