// The play scene's input: the "Really quit?" dialog over a flight, and what each bound action does
// to the helicopter, the pause and the missiles.
#pragma once

#include "game/app/game_state.h"
#include "game/app/hud.h"

class Helicopter;
class vyrGUI;

namespace play {
// Control ids (and indices) of the play scene's buttons, and its label.
inline constexpr int ContinueWonId = 0, YesId = 1, NoId = 2, ContinueLostId = 3;
inline constexpr int QuitLabel = 0;
// The escape key's action, numbered after the player's actions.
inline constexpr int EscapeAction = 10;
// The camera's view of the wreck, from where the helicopter went down.
inline constexpr int WreckCameraMode = 3;
}  // namespace play

// "Really quit?" with its yes and no buttons on the play scene's GUI.
class QuitDialog {
 public:
  explicit QuitDialog(vyrGUI& gui) : gui_(gui) {}
  // The continue buttons of an ended flight keep working under and after the dialog.
  void Show(bool shown, bool flightEnded);
  bool Shown() const { return shown_; }

 private:
  vyrGUI& gui_;
  bool shown_ = false;
};

// What the action's event does to the flight: escape asks (or stops asking) "Really quit?", the
// player's actions steer, fire, pause and pick the missile. True when a missile was fired, so that the
// HUD counts the missiles again.
bool DispatchFlightAction(int action, int event, Helicopter& helicopter, GameState& state, HudState outcome,
                          bool enemiesLeft, QuitDialog& dialog);
