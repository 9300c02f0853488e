// Checks of the player's bindings.
#include "game/app/player_actions.h"

#include "engine/input/input.h"
#include "engine/input/pad_codes.h"

// Validates input bindings in two passes: each code is first judged alone and replaced by its
// action's default if unusable, then the repaired set is searched for actions sharing an input.
// Changes are made in place and described in the returned lines.
bool IsBindableCode(int code) {
  // The joystick range is half-open, ending at InputJoystick2 + 99; the key and mouse ranges
  // include both ends.
  const bool inRange = (code >= 1 && code <= 254) || (code >= InputMouseFirst && code <= InputWheelBack) ||
                       (code >= InputJoystick1 && code < InputJoystick2 + 100) || IsPadCode(code);
  return inRange && !vyrDInput::GetInputName(code).reserved;
}

std::vector<std::string> FixReadBindings(ActionBindings& bindings) {
  std::vector<std::string> lines;
  auto describe = [](int code) {
    const InputName name = vyrDInput::GetInputName(code);
    const char* pad = PadCodeName(code);
    if (pad) return std::string(pad);
    return name.name.empty() ? std::string("no name") : name.name;
  };
  for (const PlayerActionInfo& a : PlayerActions) {
    const int code = bindings[a.action];
    if (IsBindableCode(code)) continue;
    const bool reserved = vyrDInput::GetInputName(code).reserved;
    lines.push_back(std::string(a.key) + "=" + std::to_string(code) +
                    (reserved ? " is a reserved input (" + describe(code) + ")" : " is not an input code") +
                    ": " + a.label + " uses its default, " + describe(a.code));
    bindings[a.action] = a.code;
  }
  // Must follow the repairs above, since a restored default can collide with a valid binding:
  // SpeedUp put back to 17 clashes with a Pause bound to 17.
  for (int j = 0; j < PlayerActionCount; ++j) {
    for (int k = j + 1; k < PlayerActionCount; ++k) {
      const PlayerActionInfo& first = PlayerActions[j];
      const PlayerActionInfo& second = PlayerActions[k];
      if (bindings[first.action] != bindings[second.action]) continue;
      lines.push_back(std::string(first.key) + " and " + second.key + " share " +
                      describe(bindings[first.action]) + ": every action uses its default");
      bindings = ActionBindings{};
      // One shared pair settles it, as the built-in codes all differ.
      return lines;
    }
  }
  return lines;
}
