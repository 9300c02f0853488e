// Input events told to a listener as they enter SDL's event stream, a person's and the synthetic
// ones (scripted_events.h) alike, in the terms the scripted events use: keys by scan code, mouse
// buttons by index, relative motion, wheel notches and typed text. Game pads are not told.
#pragma once

#include <functional>
#include <string>

namespace platform::input {

struct TappedInput {
  enum class Kind { Key, Button, Motion, Wheel, Text };
  Kind kind = Kind::Key;
  int a = 0, b = 0;  // key: code, 1 for down; button: index, 1 for down; motion: dx, dy; wheel: notches
  std::string text;  // typed text
};

// Tells the listener of every input event while it lives; on the thread that pumps or posts events.
class InputTap {
 public:
  using Listener = std::function<void(const TappedInput&)>;
  explicit InputTap(Listener listener);
  ~InputTap();
  InputTap(const InputTap&) = delete;
  InputTap& operator=(const InputTap&) = delete;

 private:
  Listener listener_;
};

// Takes the system's new events into SDL's stream now (the tap and the input devices see them); the
// window layer delivers them at its next poll.
void PumpSystemEvents();

}  // namespace platform::input
