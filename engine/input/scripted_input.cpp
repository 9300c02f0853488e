// Input a scripted run feeds the program.
#include "engine/input/scripted_input.h"

#include "platform/input/scripted_events.h"
#include "platform/window/window.h"

// Forwards each call unchanged to the platform layer, keeping no state and returning no result, so
// a caller learns nothing here about a failed post.
void PostScriptedKey(std::uint32_t windowId, int code, bool down) {
  platform::input::PostKey(windowId, code, down);
}

void PostScriptedMouseMotion(std::uint32_t windowId, int dx, int dy) {
  platform::input::PostMouseMotion(windowId, dx, dy);
}

void PostScriptedMouseButton(std::uint32_t windowId, int index, bool down) {
  platform::input::PostMouseButton(windowId, index, down);
}

// The view carries its own length, so the text needs no terminating null.
void PostScriptedText(std::uint32_t windowId, std::string_view text) {
  platform::input::PostText(windowId, text);
}

void PostScriptedMouseWheel(std::uint32_t windowId, int notches) {
  platform::input::PostMouseWheel(windowId, notches);
}

void PumpScriptedInput() {
  platform::input::PumpSystemEvents();
}

// Call after PumpScriptedInput, since the hold covers input already taken in.
void HoldMessagePumpUntilDrained() {
  platform::window::HoldPumpUntilDrained();
}
