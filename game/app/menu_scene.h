// The title menu: the title picture with new game, options and quit (and continue, when the episode
// has a kept campaign), a credits line scrolling along the bottom, and the options view in which the
// player rebinds the actions and picks the fog mode and the difficulty.
// Starting it starts a new game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame/scene.h"
#include "game/app/player_actions.h"
#include "game/app/scene_music.h"
#include "game/app/scene_services.h"

class VYR;

// Control indices of the menu, in the order the menu adds them.
namespace menu {
inline constexpr int NewGameButton = 0, OptionsButton = 1, QuitButton = 2, CancelButton = 3, SaveButton = 4;
inline constexpr int FirstBindingButton = 5;  // one per action, in action order
// After the bindings: continuing the kept campaign, shown when the episode has one.
inline constexpr int ContinueButton = FirstBindingButton + PlayerActionCount;
inline constexpr int FirstKeyLabel = 0, FirstActionLabel = 10, FogLabel = 20;
// After the fog label: the two volume labels, the line that tells what a rebinding did and the
// difficulty's caption.
inline constexpr int MusicLabel = 21, EffectsLabel = 22, NoticeLabel = 23, DifficultyLabel = 24,
                     LastLabel = DifficultyLabel;
inline constexpr int MusicSlider = 0, EffectsSlider = 1;
inline constexpr int PictureImage = 0, BackdropImage = 1;
inline constexpr int FogGroup = 1, DifficultyGroup = 2;
// The radio buttons: the three fog modes, then Easy, Normal and Hard.
inline constexpr int FirstDifficultyRadio = 3;
// What a key-name label shows while its rebinding waits for an input.
inline constexpr const char* CapturePrompt = "press a key";
inline constexpr std::uint32_t PromptColour = 0xFF0030A0u;
// Colour of a key name that a rebinding took from another action.
inline constexpr std::uint32_t SwappedColour = 0xFFB00000u;
// Control ids sent to OnCommand.
inline constexpr int NewGameId = 0, OptionsId = 1, QuitId = 2, ContinueId = 3, CancelId = 9, SaveId = 10,
                     FirstBindingId = 20;
// The action the options screen leaves out.
inline constexpr PlayerAction UnlistedAction = PlayerAction::ChangeView;
}  // namespace menu

class MenuScene final : public Scene {
 public:
  MenuScene(VYR& engine, CampaignServices& game);

  HRESULT Initialize() override;
  HRESULT Restore() override;
  HRESULT Invalidate() override;
  // Takes this frame's input into the options (a rebinding's wait, the sliders) and notes what the
  // frame will draw, so that ChangeOfFrame can tell whether only the credits line moves.
  HRESULT PreRender() override;
  FrameChange ChangeOfFrame(VirtualRect& part) override;
  HRESULT Render() override;
  HRESULT Destroy() override;
  void OnCommand(int id) override;

  void OpenOptions();
  void CloseOptions();
  void SaveOptions();
  // Starts waiting for an input for the action (up to five seconds, while the frames go on): its key
  // box shows CapturePrompt; an input that is neither none nor reserved becomes its pending binding.
  void Rebind(PlayerAction action);
  // One look of the wait, which PreRender makes each frame: ends it with the input found, or with
  // nothing once five seconds have passed on the application's clock.
  void UpdateCapture();
  bool IsCapturing() const { return capturing_ >= 0; }
  // Gives the action the pending binding code (as Rebind does with a captured input). An action that
  // already had the code takes this action's old one in exchange, and the options say so.
  void SetPending(PlayerAction action, int code);
  // The bindings the options view shows, saved only by its save button.
  const ActionBindings& PendingBindings() const { return pending_; }
  // Volumes in percent as the sliders show them; Save applies them and keeps them in the settings.
  int PendingMusicVolume() const { return musicVolume_; }
  int PendingEffectsVolume() const { return effectsVolume_; }
  void SetPendingVolumes(int music, int effects);

  const std::string& CreditsText() const { return creditsText_; }
  float CreditsX() const { return creditsX_; }
  int Music() const { return music_.Stream(); }

 private:
  VYR& engine_;
  CampaignServices& game_;
  int font_ = -1;
  SceneMusic music_;
  std::string creditsText_;
  float creditsX_ = 0;
  // Takes a slider's click into its volume, then puts the thumb where the volume is.
  void SyncSlider(int slider, int& volume);
  void ShowVolumes();
  void FinishCapture(int code);

  bool canContinue_ = false;  // the episode has a kept campaign
  ActionBindings pending_;
  int musicVolume_ = 75, effectsVolume_ = 100;
  float sliderOffsets_[2] = {-1.0f, -1.0f};  // thumb offsets the scene last set, pixels
  int capturing_ = -1;                       // the action whose rebinding waits, or -1
  std::uint32_t captureStart_ = 0;
  // What a frame draws besides the credits line: the controls and the fader.
  struct Look {
    std::uint64_t controls = 0;
    float faderAlpha = 0;
    bool fading = false;
    std::string faderTexture;
    bool operator==(const Look&) const = default;
  };
  Look look_, lastLook_;
  bool lookKnown_ = false;  // lastLook_ is a frame's
};
