// Synthetic SDL events; the key position of a scan code comes from the translation table.
#include "platform/input/scripted_events.h"

#include <SDL.h>

#include <cstring>

#include "platform/input/keys.h"

namespace platform::input {

// Fills zeroed SDL events, stamps them with the current tick and pushes them onto SDL's queue. SDL
// copies an event as it is pushed, so a local variable is enough. Keys pass through the mapping
// table first: the first entry with the given code wins, and a code without an entry posts
// nothing. Text longer than one event holds is split over several, posted in order.
void PostKey(std::uint32_t windowId, int code, bool down) {
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  for (const KeyMapping& m : KeyMappings()) {
    if (m.code == code) {
      scancode = static_cast<SDL_Scancode>(m.scancode);
      break;
    }
  }
  if (scancode == SDL_SCANCODE_UNKNOWN) return;
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = windowId;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = scancode;
  // The key symbol follows the keyboard layout in force, so one scan code can give different
  // symbols on different machines.
  event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  event.key.timestamp = SDL_GetTicks();
  SDL_PushEvent(&event);
}

void PostMouseMotion(std::uint32_t windowId, int dx, int dy) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = windowId;
  event.motion.which = 0;
  // Only the relative motion is filled in; the absolute x and y stay zero.
  event.motion.xrel = dx;
  event.motion.yrel = dy;
  event.motion.timestamp = SDL_GetTicks();
  SDL_PushEvent(&event);
}

void PostMouseButton(std::uint32_t windowId, int index, bool down) {
  // SDL numbers the middle button 2 and the right one 3, while the index counts right before
  // middle, so the two need a table: index 1 gives SDL_BUTTON_RIGHT, index 3 gives 4.
  static constexpr Uint8 Buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, 4, 5, 6, 7, 8};
  // The bound is the length of the table; an index outside it posts nothing.
  if (index < 0 || index >= 8) return;
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.windowID = windowId;
  event.button.which = 0;
  event.button.button = Buttons[index];
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.timestamp = SDL_GetTicks();
  SDL_PushEvent(&event);
}

void PostText(std::uint32_t windowId, std::string_view text) {
  // SDL carries at most 31 bytes of text per event.
  while (!text.empty()) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = windowId;
    // The last byte stays zero from the initialization and ends the string. A text of 70 bytes
    // goes out as 31, 31 and 8.
    const std::size_t n =
        text.size() < sizeof(event.text.text) - 1 ? text.size() : sizeof(event.text.text) - 1;
    std::memcpy(event.text.text, text.data(), n);
    event.text.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
    text.remove_prefix(n);
  }
}

void PostMouseWheel(std::uint32_t windowId, int notches) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.windowID = windowId;
  event.wheel.which = 0;
  event.wheel.y = notches;
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  event.wheel.timestamp = SDL_GetTicks();
  SDL_PushEvent(&event);
}

void DiscardQueuedEvents() {
  // The range spans every event type, so events that real devices or the window put in the queue
  // go too.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace platform::input
