// Game pads over SDL_GameController, and SDL's virtual joysticks standing in for pads in tests.
#include "platform/input/pads.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

namespace platform::input {

namespace {

// Merges all open SDL game controllers into one pad state, and feeds software pads through the
// same SDL layer. Read drops detached controllers, opens new ones, then polls them all. Rumble
// walks the list that the last Read left, so a pad gets no rumble until a Read has opened it. Pads
// and VirtualPad each start SDL's controller subsystem for themselves and quit it only if that
// start succeeded.
constexpr SDL_GameControllerAxis SdlAxes[PadAxisCount] = {
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,       SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};

// SDL's -32768..32767 to -1000..1000.
std::int32_t Scaled(Sint16 value) {
  // Widened to 32 bits before the multiplication, which would overflow 16: 16384 becomes 16384000
  // / 32767 = 500, and -32768 truncates to -1000.
  return std::clamp(static_cast<std::int32_t>(value) * 1000 / 32767, -1000, 1000);
}

}  // namespace

// One opened controller. Its instance id stays the same while the pad is attached, whereas SDL's
// device indices shift as pads come and go.
struct Pads::Open {
  SDL_JoystickID id = -1;
  SDL_GameController* controller = nullptr;
};

std::unique_ptr<Pads> Pads::Create() {
  // SDL reads SDL_GAMECONTROLLERCONFIG itself when the controller services start.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
  // The constructor is private, so std::make_unique cannot call it.
  std::unique_ptr<Pads> pads(new Pads());
  pads->started_ = true;
  return pads;
}

Pads::~Pads() {
  // Controllers must be closed while the subsystem they belong to is still running.
  for (Open& o : open_) SDL_GameControllerClose(o.controller);
  open_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

PadState Pads::Read() {
  // Pads that left.
  std::erase_if(open_, [](const Open& o) {
    if (SDL_GameControllerGetAttached(o.controller)) return false;
    SDL_GameControllerClose(o.controller);
    return true;
  });
  // Pads that arrived.
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    if (!SDL_IsGameController(i)) continue;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    // Already open. A pad that fails to open is not stored, so the next Read tries it again.
    if (std::any_of(open_.begin(), open_.end(), [id](const Open& o) { return o.id == id; })) continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) open_.push_back(Open{id, c});
  }
  SDL_GameControllerUpdate();
  PadState s;
  s.connected = static_cast<int>(open_.size());
  for (const Open& o : open_) {
    for (int b = 0; b < PadButtonCount; ++b) {
      // The cast relies on PadButton having the same order as SDL's button enum.
      if (SDL_GameControllerGetButton(o.controller, static_cast<SDL_GameControllerButton>(b)) != 0)
        s.buttons[b] = true;
    }
    for (int a = 0; a < PadAxisCount; ++a) {
      const std::int32_t v = Scaled(SDL_GameControllerGetAxis(o.controller, SdlAxes[a]));
      // Strictly greater, so on a tie the pad opened first wins: -700 followed by 700 stays -700.
      if (std::abs(v) > std::abs(s.axes[a])) s.axes[a] = v;
    }
  }
  return s;
}

void Pads::Rumble(float strength, std::uint32_t milliseconds) {
  // Clamped first, because a product outside 0..65535 would not fit Uint16; 0.5 gives 32767 for
  // both motors.
  const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
  for (const Open& o : open_) SDL_GameControllerRumble(o.controller, level, level, milliseconds);
}

// ---- Virtual pads ----

VirtualPad::VirtualPad() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  started_ = true;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Virtual Pad";
  index_ = SDL_JoystickAttachVirtualEx(&desc);
  if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
  // A device that was attached but cannot be opened is unplugged again, and the reset index makes
  // Ok() false.
  if (!joystick_ && index_ >= 0) {
    SDL_JoystickDetachVirtual(index_);
    index_ = -1;
  }
  // Triggers rest at their lowest value.
  SetAxis(PadAxis::LeftTrigger, 0);
  SetAxis(PadAxis::RightTrigger, 0);
}

VirtualPad::~VirtualPad() {
  if (joystick_) {
    // The id is read while the joystick is still open; it is what finds the device again below.
    const SDL_JoystickID id = SDL_JoystickInstanceID(static_cast<SDL_Joystick*>(joystick_));
    SDL_JoystickClose(static_cast<SDL_Joystick*>(joystick_));
    // Its device index may have moved since it was made.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        SDL_JoystickDetachVirtual(i);
        break;
      }
    }
  }
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void VirtualPad::SetButton(PadButton button, bool down) {
  if (joystick_)
    SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(joystick_), static_cast<int>(button),
                                 down ? 1 : 0);
}

void VirtualPad::SetAxis(PadAxis axis, std::int32_t value) {
  if (!joystick_) return;
  // Sticks map 1000 to 32767 and -1000 to -32767. Triggers use the whole raw range instead: 0
  // gives -32768, 500 gives -1 and 1000 gives 32767.
  std::int32_t raw = std::clamp(value, -1000, 1000) * 32767 / 1000;
  // A trigger's 0 is SDL's lowest raw value on a virtual joystick's axis.
  if (axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger)
    raw = std::clamp(value, 0, 1000) * 65535 / 1000 - 32768;
  SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(joystick_), static_cast<int>(axis),
                             static_cast<Sint16>(raw));
}

}  // namespace platform::input
