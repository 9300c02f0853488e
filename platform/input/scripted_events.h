// Synthetic input events for scripted runs: keys by scan code, mouse motion, mouse buttons and typed
// text, posted into SDL's event stream so that they reach the input devices and the window layer
// exactly as a person's input would. Posting does not wait for the events to be handled.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::input {

// windowId is the window the events are addressed to (platform::window::Window::Id()).
void PostKey(std::uint32_t windowId, int code, bool down);
void PostMouseMotion(std::uint32_t windowId, int dx, int dy);
// Button index as the input system counts them: 0 left, 1 right, 2 middle, 3 and up the extra ones.
void PostMouseButton(std::uint32_t windowId, int index, bool down);
void PostText(std::uint32_t windowId, std::string_view text);
// Wheel notches, away from the user positive.
void PostMouseWheel(std::uint32_t windowId, int notches);

// Drops every event still queued. The input devices see events as they are posted, so a program that
// feeds them without a window to take the queue (a benchmark) empties it this way.
void DiscardQueuedEvents();

}  // namespace platform::input
