// The player's actions in flight: their labels on the options screen, their settings keys, their
// built-in bindings and repeat intervals, and the input code bound to each.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Each action's number is its number in the play scene's input bindings and the digit of its settings
// key (ACTION0 to ACTION9).
enum class PlayerAction : int {
  SpeedUp = 0,
  StrafeLeft = 1,
  SlowDown = 2,
  StrafeRight = 3,
  ChangeView = 4,
  SelfDestruct = 5,
  Pause = 6,
  SelectMissile = 7,
  FireGun = 8,
  FireMissile = 9,
};
inline constexpr int PlayerActionCount = 10;

constexpr int ActionNumber(PlayerAction action) {
  return static_cast<int>(action);
}

struct PlayerActionInfo {
  PlayerAction action;
  const char* label;       // on the options screen
  const char* key;         // in the settings file
  int code;                // the built-in binding
  std::uint32_t repeatMs;  // how often a held input repeats the action; 0: every frame it is held
};

// In action order.
inline constexpr PlayerActionInfo PlayerActions[PlayerActionCount] = {
    {PlayerAction::SpeedUp, "Speed Up", "ACTION0", 17, 0},
    {PlayerAction::StrafeLeft, "Strafe Left", "ACTION1", 30, 0},
    {PlayerAction::SlowDown, "Slow Down", "ACTION2", 31, 0},
    {PlayerAction::StrafeRight, "Strafe Right", "ACTION3", 32, 0},
    {PlayerAction::ChangeView, "Change View", "ACTION4", 46, 1000},
    {PlayerAction::SelfDestruct, "Self Destruct", "ACTION5", 63, 100},
    {PlayerAction::Pause, "Pause", "ACTION6", 25, 0},
    {PlayerAction::SelectMissile, "Missile Select", "ACTION7", 18, 0},
    {PlayerAction::FireGun, "Fire Machine Gun", "ACTION8", 256, 50},
    {PlayerAction::FireMissile, "Fire Rocket", "ACTION9", 257, 0},
};

// PlayerActions is indexed by action.
static_assert([] {
  for (int k = 0; k < PlayerActionCount; ++k) {
    if (ActionNumber(PlayerActions[k].action) != k) return false;
  }
  return true;
}());

// The input code bound to each action; the built-in bindings until told otherwise.
class ActionBindings {
 public:
  constexpr ActionBindings() {
    for (const PlayerActionInfo& a : PlayerActions) codes_[static_cast<std::size_t>(a.action)] = a.code;
  }
  int& operator[](PlayerAction action) { return codes_[static_cast<std::size_t>(action)]; }
  int operator[](PlayerAction action) const { return codes_[static_cast<std::size_t>(action)]; }

 private:
  std::array<int, PlayerActionCount> codes_{};
};

// Whether an input code can be bound to an action: a key, mouse button or wheel, joystick or pad input
// that is not reserved.
bool IsBindableCode(int code);
// Bindings read from the settings: a reserved or out-of-range code goes back to its action's built-in
// one, and so do the bindings when two actions share an input. Returns a line for the log for each
// change (none when all were fine).
std::vector<std::string> FixReadBindings(ActionBindings& bindings);
