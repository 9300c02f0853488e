// Game pads through SDL's game-controller layer: every pad SDL knows a layout for (its own mapping
// database, plus the user's SDL_GAMECONTROLLERCONFIG) read as one standard pad with a south, east,
// west and north button, shoulders, sticks, triggers and a d-pad. Pads plugged in or pulled out at
// any time are picked up at the next read. Also a light rumble, and virtual pads for tests.
// Not provided: per-player pads (all connected pads act as one), gyros, touchpads, LEDs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::input {

// SDL's standard layout, in its order.
enum class PadButton : int {
  South,
  East,
  West,
  North,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
  Misc,
  Paddle1,
  Paddle2,
  Paddle3,
  Paddle4,
  Touchpad,
};
inline constexpr int PadButtonCount = 21;
enum class PadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int PadAxisCount = 6;

// Sticks from -1000 (left, up) to 1000 (right, down); triggers from 0 to 1000.
struct PadState {
  int connected = 0;  // number of pads read
  bool buttons[PadButtonCount] = {};
  std::int32_t axes[PadAxisCount] = {};
};

class Pads {
 public:
  // Starts SDL's controller services; null when they cannot run (the game then has no pads).
  static std::unique_ptr<Pads> Create();
  ~Pads();
  Pads(const Pads&) = delete;
  Pads& operator=(const Pads&) = delete;

  // Opens pads that arrived, closes pads that left, and reads them all as one: a button is down when
  // it is down on any pad, an axis takes the largest deflection. SDL's queue must have been pumped.
  PadState Read();
  // A light rumble of the given strength (0..1) for the given time, on every pad that has one.
  void Rumble(float strength, std::uint32_t milliseconds);

 private:
  Pads() = default;
  struct Open;
  std::vector<Open> open_;
  bool started_ = false;
};

// A pad that exists only in software, seen by SDL (and so by Pads) like a plugged-in one; for tests.
class VirtualPad {
 public:
  // Plugs it in; Ok() says whether SDL could make it.
  VirtualPad();
  // Pulls it out.
  ~VirtualPad();
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;
  bool Ok() const { return index_ >= 0; }
  void SetButton(PadButton button, bool down);
  // Sticks -1000..1000, triggers 0..1000.
  void SetAxis(PadAxis axis, std::int32_t value);

 private:
  void* joystick_ = nullptr;  // SDL_Joystick, open so the values can be set
  int index_ = -1;
  bool started_ = false;
};

}  // namespace platform::input
