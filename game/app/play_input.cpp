// The play scene's input.
#include "game/app/play_input.h"

#include "engine/graphics/gui.h"
#include "engine/input/input.h"
#include "game/app/game_screen.h"
#include "game/app/player_actions.h"
#include "game/world/helicopter.h"

void QuitDialog::Show(bool shown, bool flightEnded) {
  shown_ = shown;
  gui_.SetEnabled(shown || flightEnded);
  ShowLabel(gui_, play::QuitLabel, shown);
  ShowButton(gui_, play::YesId, shown);
  ShowButton(gui_, play::NoId, shown);
}

bool DispatchFlightAction(int action, int event, Helicopter& h, GameState& state, HudState outcome,
                          bool enemiesLeft, QuitDialog& dialog) {
  const bool pressed = event == INPUT_PRESSED;
  const bool paused = state.paused;
  if (action == play::EscapeAction) {
    if (!pressed) return false;
    if (enemiesLeft) {
      // The dialog pauses a running flight; over an ended one there is nothing to pause.
      dialog.Show(!dialog.Shown(), h.ended);
      state.paused = dialog.Shown() && !h.ended;
    } else {
      state.paused = false;
      if (dialog.Shown()) dialog.Show(false, h.ended);
    }
    return false;
  }
  if (action < 0 || action >= PlayerActionCount) return false;
  switch (static_cast<PlayerAction>(action)) {
    case PlayerAction::SpeedUp:
      if (!paused) h.SpeedUp();
      break;
    case PlayerAction::StrafeLeft:
      if (!paused) h.StrafeLeft();
      break;
    case PlayerAction::SlowDown:
      if (!paused) h.SlowDown();
      break;
    case PlayerAction::StrafeRight:
      if (!paused) h.StrafeRight();
      break;
    case PlayerAction::ChangeView:
      // Flight offers no other view; the action keeps its binding and does nothing.
      break;
    case PlayerAction::SelfDestruct:
      // Not once the mission is won: a won mission stays won.
      if (pressed && outcome != HudState::Won) h.armour -= 5;
      break;
    case PlayerAction::Pause:
      if (pressed && !h.ended) state.paused = !paused;
      break;
    case PlayerAction::SelectMissile:
      if (pressed && !paused) state.stores.missiles.SelectNextKind();
      break;
    case PlayerAction::FireGun:
      if (!paused) h.Fire(false);
      break;
    case PlayerAction::FireMissile:
      if (pressed && !paused) {
        h.Fire(true);
        return true;
      }
      break;
  }
  return false;
}
