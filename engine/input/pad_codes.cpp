// Names and tests of the game-pad input codes, and the default pad layout.
#include "engine/input/pad_codes.h"

#include <cstdlib>

namespace in = platform::input;

namespace {

// Maps the pad codes to names and to the state of a pad. A code falls into one of two ranges,
// buttons from InputPadButton and stick or trigger directions from InputPadAxis, and both
// PadCodeHeld and PadCodeName turn it into an index by subtracting the start of its range.
// FirstHeldPadCode runs PadCodeHeld over the whole span to find what the player is pressing, and
// the layout at the end pairs such codes with actions.
constexpr const char* ButtonNames[in::PadButtonCount] = {"Pad A",
                                                         "Pad B",
                                                         "Pad X",
                                                         "Pad Y",
                                                         "Pad Back",
                                                         "Pad Guide",
                                                         "Pad Start",
                                                         "Left Stick Click",
                                                         "Right Stick Click",
                                                         "Left Shoulder",
                                                         "Right Shoulder",
                                                         "Pad Up",
                                                         "Pad Down",
                                                         "Pad Left",
                                                         "Pad Right",
                                                         "Pad Misc",
                                                         "Paddle 1",
                                                         "Paddle 2",
                                                         "Paddle 3",
                                                         "Paddle 4",
                                                         "Touchpad"};
// The entries follow PadDirection one for one, since a code minus InputPadAxis is the index;
// reordering either side alone would give wrong names.
constexpr const char* DirectionNames[10] = {
    "Left Stick Left",   "Left Stick Right", "Left Stick Up",    "Left Stick Down", "Right Stick Left",
    "Right Stick Right", "Right Stick Up",   "Right Stick Down", "Left Trigger",    "Right Trigger"};

}  // namespace

// The threshold matters only for sticks and triggers, where the value must pass it: at 500, a
// deflection of exactly 500 is not held. Codes 621 to 639 belong to neither range and give false.
bool PadCodeHeld(const in::PadState& s, int code, int threshold) {
  if (code >= InputPadButton && code < InputPadButton + in::PadButtonCount)
    return s.buttons[code - InputPadButton];
  if (code < InputPadAxis || code > InputPadLast) return false;
  const int d = code - InputPadAxis;
  if (d >= 8)
    return s.axes[static_cast<int>(d == 8 ? in::PadAxis::LeftTrigger : in::PadAxis::RightTrigger)] >
           threshold;
  // Stick axes: x then y of the left stick, then of the right; even directions are negative.
  const std::int32_t value = s.axes[d / 2];
  // Each stick axis serves two codes. LeftStickUp has d = 2 and reads axes[1], held below
  // -threshold; RightStickRight has d = 5 and reads axes[2], held above threshold.
  return d % 2 == 0 ? value < -threshold : value > threshold;
}

int FirstHeldPadCode(const in::PadState& s, const bool* ignored) {
  for (int code = InputPadFirst; code <= InputPadLast; ++code) {
    // A given `ignored` array needs 50 entries, one for each code from 600 to 649, with the unused
    // codes between the ranges counted too.
    if (code == PadButtonCode(in::PadButton::Guide) || (ignored && ignored[code - InputPadFirst])) continue;
    if (PadCodeHeld(s, code, PadCaptureThreshold)) return code;
  }
  return -1;
}

// The null result matters to GetInputName, which goes on to its own tables when it gets one.
const char* PadCodeName(int code) {
  if (code >= InputPadButton && code < InputPadButton + in::PadButtonCount)
    return ButtonNames[code - InputPadButton];
  if (code >= InputPadAxis && code <= InputPadLast) return DirectionNames[code - InputPadAxis];
  return nullptr;
}

// Left stick: speed and strafe; right trigger: gun; left trigger or south: missile; shoulders: the
// next missile kind; start: pause. Actions are the play scene's (0 Speed Up ... 9 Fire Rocket).
const PadDefault DefaultPadLayout[10] = {
    {PadDirectionCode(PadDirection::LeftStickUp), 0},   {PadDirectionCode(PadDirection::LeftStickLeft), 1},
    {PadDirectionCode(PadDirection::LeftStickDown), 2}, {PadDirectionCode(PadDirection::LeftStickRight), 3},
    {PadButtonCode(in::PadButton::Start), 6},           {PadButtonCode(in::PadButton::LeftShoulder), 7},
    {PadButtonCode(in::PadButton::RightShoulder), 7},   {PadDirectionCode(PadDirection::RightTrigger), 8},
    {PadDirectionCode(PadDirection::LeftTrigger), 9},   {PadButtonCode(in::PadButton::South), 9},
};
