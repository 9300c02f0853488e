// The world host of a flown mission.
#include "game/app/play_host.h"

#include "engine/frame/vyr.h"
#include "game/app/game_screen.h"

// Derives a pausable world clock from the application's, and turns the world's damage flash,
// end-of-flight fade and buttons into calls on the game's fader and the engine's GUI.
PlayHost::PlayHost(VYR& engine, SceneServices& game)
    : EngineWorldHost(engine, game.State().stores, game.State().cheats), game_(game) {
  SetDifficulty(game.State().settings.difficulty);
}

std::uint32_t PlayHost::Now() const {
  return (held_ ? heldAt_ : EngineWorldHost::Now()) - heldFor_;
}

void PlayHost::Hold(bool paused) {
  // Repeated calls with the same state must change nothing: resetting heldAt_ on each paused frame
  // would let the held clock creep forward.
  if (paused == held_) return;
  const std::uint32_t now = EngineWorldHost::Now();
  if (paused) {
    heldAt_ = now;
  } else {
    // Held at 5000 and released at 8000, this adds 3000, so Now() resumes from 5000 without a
    // jump.
    heldFor_ += now - heldAt_;
  }
  held_ = paused;
}

void PlayHost::DamageFlash(int alpha) {
  game_.Screen().FaderAlpha(static_cast<float>(alpha));
  game_.Screen().FaderFadeFromColour();
}

void PlayHost::StartEndOfFlightFade() {
  GameScreen& s = game_.Screen();
  s.FaderClear();
  s.FaderDuration(5.0f);
  s.FaderFadeToColour();
}

void PlayHost::ShowButton(int id) {
  vyrGUI& gui = app_;
  gui.SetEnabled(true);
  // The play scene's buttons sit at the index of their id.
  ::ShowButton(gui, id, true);
}
