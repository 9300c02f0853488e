// The input tap: an SDL event watch translating the input events to the scripted events' terms.
#include "platform/input/input_tap.h"

#include <SDL.h>

#include "platform/input/keys.h"

namespace platform::input {

namespace {

int Watch(void* userdata, SDL_Event* event) {
  // Points at the listener_ member of the InputTap, so the tap must stay at its address while the
  // watch is registered.
  const auto& listener = *static_cast<const InputTap::Listener*>(userdata);
  const SDL_Event& e = *event;
  TappedInput in;
  using Kind = TappedInput::Kind;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      in.kind = Kind::Key;
      // Repeats of a held key aren't filtered here, so the listener can get several downs before
      // one up.
      in.a = KeyCodeFromScancode(e.key.keysym.scancode);
      in.b = e.type == SDL_KEYDOWN ? 1 : 0;
      if (in.a <= 0 || in.a > 255) return 0;
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || (e.motion.xrel == 0 && e.motion.yrel == 0)) return 0;
      in.kind = Kind::Motion;
      // The motion stays in window points, without the pixel scaling that Hub::Handle applies.
      in.a = e.motion.xrel;
      in.b = e.motion.yrel;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return 0;
      in.kind = Kind::Button;
      in.a = MouseButtonIndex(e.button.button);
      in.b = e.type == SDL_MOUSEBUTTONDOWN ? 1 : 0;
      if (in.a < 0) return 0;
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return 0;
      in.kind = Kind::Wheel;
      in.a = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (in.a == 0) return 0;
      break;
    case SDL_TEXTINPUT:
      in.kind = Kind::Text;
      in.text = e.text.text;
      if (in.text.empty()) return 0;
      break;
    default:
      return 0;
  }
  // Runs inside the pump or push call, so a slow listener delays it. An empty std::function would
  // throw here.
  listener(in);
  return 0;
}

}  // namespace

InputTap::InputTap(Listener listener) : listener_(std::move(listener)) {
  SDL_AddEventWatch(Watch, &listener_);
}

InputTap::~InputTap() {
  // SDL finds the watch by callback and pointer together, so both must match those given at
  // registration.
  SDL_DelEventWatch(Watch, &listener_);
}

void PumpSystemEvents() {
  SDL_PumpEvents();
}

}  // namespace platform::input
