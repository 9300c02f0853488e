// Game-pad input codes: SDL's standard pad layout placed after the joystick codes (600 to 649), so
// they never meet a key, mouse or joystick code in the settings. Their names, the pressed test the
// bindings and the capture use, and the game's default pad layout.
#pragma once

#include "platform/input/pads.h"

inline constexpr int InputPadFirst = 600;
inline constexpr int InputPadButton = 600;  // + the button of platform::input::PadButton (600 to 620)
inline constexpr int InputPadAxis = 640;    // + axis direction below (640 to 649)
inline constexpr int InputPadLast = 649;

// Stick directions and triggers, in code order from InputPadAxis.
enum class PadDirection : int {
  LeftStickLeft,
  LeftStickRight,
  LeftStickUp,
  LeftStickDown,
  RightStickLeft,
  RightStickRight,
  RightStickUp,
  RightStickDown,
  LeftTrigger,
  RightTrigger,
};

constexpr int PadButtonCode(platform::input::PadButton b) {
  return InputPadButton + static_cast<int>(b);
}
constexpr int PadDirectionCode(PadDirection d) {
  return InputPadAxis + static_cast<int>(d);
}
constexpr bool IsPadCode(int code) {
  return code >= InputPadFirst && code <= InputPadLast;
}

// Deflection (of 1000) at which a stick direction or trigger counts as pressed for a binding, and
// the larger one the options screen waits for, so a resting stick never gets bound.
inline constexpr int PadPressThreshold = 500;
inline constexpr int PadCaptureThreshold = 900;

// Whether the pad input of `code` is held in `state` at the given threshold.
bool PadCodeHeld(const platform::input::PadState& state, int code, int threshold = PadPressThreshold);
// The first pad input held at the capture threshold (buttons first), or -1, passing over the codes
// `ignored` marks (indexed from InputPadFirst). The guide button, which the system keeps for
// itself, is never returned.
int FirstHeldPadCode(const platform::input::PadState& state, const bool* ignored = nullptr);
// "Pad A", "Left Trigger", "Left Stick Up" ...; null for codes that are not pad codes.
const char* PadCodeName(int code);

// The pad layout that flies the game beside the player's ten bindings: (code, action) pairs.
struct PadDefault {
  int code;
  int action;
};
extern const PadDefault DefaultPadLayout[10];
