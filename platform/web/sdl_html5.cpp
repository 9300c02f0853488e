// The part of SDL2's interface that platform/window, platform/input and platform/gpu use, implemented
// over emscripten's HTML5 API, so that those layers build unchanged for the browser and keep their
// translation of events into engine messages, DirectInput records and pad states.
//
// What stands for what:
// - The page has one canvas ("#canvas"). The first window made is that canvas; a window made hidden
//   (the device's probe surface) shares it. Sizes are the canvas's own size in pixels, its CSS size
//   the same, so a window point is a pixel.
// - The page has one WebGL 2 context, made on the canvas at the first SDL_GL_CreateContext and handed
//   out to every later request for an unshared context. A context sharing objects with the current one
//   cannot be had in a browser, so such a request fails and the device loads on the main thread.
// - Keyboard, mouse, wheel and focus callbacks of the HTML5 API queue SDL events; the queue is
//   drained by SDL_PollEvent. Event watches see every event as it is queued, as in SDL. Relative mouse
//   mode asks the browser for pointer lock (granted only after a click on the page) and reports the
//   events' movementX/Y either way.
// - Joysticks are the browser's Gamepad API pads; pads with the "standard" mapping are game
//   controllers, with SDL's button and axis order. There are no virtual joysticks.
// - The main loop: the game keeps its own blocking loop, which a page cannot run as it is (the page
//   shows nothing and hears no input until the script returns to the browser). Built with Asyncify,
//   the program instead unwinds at the end of every frame: swapping the window's buffers sleeps for
//   zero milliseconds (emscripten_sleep), which hands control back to the browser, which shows the
//   frame, runs the queued input callbacks and resumes the loop where it stopped. The game paces its
//   frames itself, as on the desktop. Then the work waiting between frames runs (frame_end.h): a scene
//   loads there, one step at a time, with the loading screen drawn between the steps.
// - Message boxes are the browser's alert and confirm dialogs.
#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/web/frame_end.h"

// SDL's headers only declare this type, so the layout belongs to this layer. A window lives from
// SDL_CreateWindow until SDL_DestroyWindow deletes it, and State::windows lists those alive.
struct SDL_Window {
  Uint32 id = 0;
  Uint32 flags = 0;
  int w = 0, h = 0;
  int x = 0, y = 0;
  // Only a window with this set changes the page: size and title changes on other windows just
  // update their record.
  bool onCanvas = false;  // the visible canvas, as opposed to a hidden stand-in
  std::string title;
  struct Data {
    std::string name;
    void* value;
  };
  // Pointers stored by name through SDL_SetWindowData. They belong to the caller and are not freed
  // with the window.
  std::vector<Data> data;
};

// The browser reuses its slots, so index alone does not identify a pad. id is the instance number
// the slot had at opening, and SDL_JoystickGetAttached compares it with the slot's present one.
struct _SDL_Joystick {
  int index = -1;  // the Gamepad API's index
  SDL_JoystickID id = -1;
  int axes = 0, buttons = 0;
  std::string name;
};
// Owns its joystick: closing the controller closes and deletes the joystick too, so a pointer from
// SDL_GameControllerGetJoystick must not be used after that.
struct _SDL_GameController {
  _SDL_Joystick* joystick = nullptr;
};

namespace {

constexpr const char* Canvas = "#canvas";

struct Watch {
  SDL_EventFilter filter;
  void* userdata;
};

// Everything the SDL functions and the browser callbacks share. The callbacks write input into it
// and the program reads it back through the SDL calls, so both sides see the same keys, buttons
// and windows.
struct State {
  std::string error;
  Uint32 initialised = 0;
  // Filled at the back by Queue and emptied from the front by SDL_PollEvent, so events keep the
  // order in which they arrived.
  std::deque<SDL_Event> queue;
  std::vector<Watch> watches;
  std::vector<SDL_Window*> windows;
  // Starts at 1 because 0 stands for no window in SDL_GetWindowID and WindowIdForInput.
  Uint32 nextWindowId = 1;
  // Null until a window is shown, and again once that window is destroyed. Keyboard, mouse and
  // wheel events carry its id.
  SDL_Window* canvasWindow = nullptr;
  SDL_Window* focus = nullptr;
  // Starts true, so a focus event that arrives before any blur is no change and OnFocus drops it.
  bool hasFocus = true;
  Uint8 keys[SDL_NUM_SCANCODES] = {};
  Uint32 mouseButtons = 0;
  // The last pointer position on the canvas. It stands still while relative mode is on, when only
  // the movement is reported.
  int mouseX = 0, mouseY = 0;
  bool relative = false;
  bool cursorShown = true;
  std::string clipboard;
  // 0 means that no context has been made yet. A failed creation puts it back to 0, so a later
  // request tries again.
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  int contextUsers = 0;
  bool contextCurrent = false;
  SDL_Window* currentWindow = nullptr;
  // Indexed by the attribute's own number. The eight extra entries leave room for attributes
  // numbered after the release behaviour, and SDL_GL_SetAttribute refuses anything beyond the
  // array.
  int glAttributes[SDL_GL_CONTEXT_RELEASE_BEHAVIOR + 8] = {};
  int swapInterval = 1;
  bool callbacksSet = false;
  std::vector<_SDL_Joystick*> openJoysticks;
  SDL_JoystickID nextJoystickId = 1;
  // ConnectedPads stops at 64 slots to stay inside this array. Ids are handed out from 1, which
  // keeps 0 free to mean none.
  SDL_JoystickID padIds[64] = {};  // the instance id of each Gamepad API slot, 0 when none yet
};

State& S() {
  static State state;
  return state;
}

// Records the reason for SDL_GetError and returns -1, which functions with an int result pass
// straight on. Functions that return a pointer call it for the message alone and then return
// nullptr.
int Fail(const char* text) {
  S().error = text;
  return -1;
}

// Each watch gets a pointer to the same copy, so a change made by one is seen by the next and ends
// up in the queue. The watches' return values are ignored. A watch must not add or remove watches
// while it runs, because the loop walks the vector itself.
void Queue(const SDL_Event& event) {
  SDL_Event e = event;
  for (const Watch& w : S().watches) w.filter(w.userdata, &e);
  S().queue.push_back(e);
}

// ---- keyboard ----

struct CodeName {
  const char* code;
  SDL_Scancode scancode;
};

// KeyboardEvent.code names of the physical keys, with SDL's scan codes (USB usage ids).
constexpr CodeName Codes[] = {
    {"KeyA", SDL_SCANCODE_A},
    {"KeyB", SDL_SCANCODE_B},
    {"KeyC", SDL_SCANCODE_C},
    {"KeyD", SDL_SCANCODE_D},
    {"KeyE", SDL_SCANCODE_E},
    {"KeyF", SDL_SCANCODE_F},
    {"KeyG", SDL_SCANCODE_G},
    {"KeyH", SDL_SCANCODE_H},
    {"KeyI", SDL_SCANCODE_I},
    {"KeyJ", SDL_SCANCODE_J},
    {"KeyK", SDL_SCANCODE_K},
    {"KeyL", SDL_SCANCODE_L},
    {"KeyM", SDL_SCANCODE_M},
    {"KeyN", SDL_SCANCODE_N},
    {"KeyO", SDL_SCANCODE_O},
    {"KeyP", SDL_SCANCODE_P},
    {"KeyQ", SDL_SCANCODE_Q},
    {"KeyR", SDL_SCANCODE_R},
    {"KeyS", SDL_SCANCODE_S},
    {"KeyT", SDL_SCANCODE_T},
    {"KeyU", SDL_SCANCODE_U},
    {"KeyV", SDL_SCANCODE_V},
    {"KeyW", SDL_SCANCODE_W},
    {"KeyX", SDL_SCANCODE_X},
    {"KeyY", SDL_SCANCODE_Y},
    {"KeyZ", SDL_SCANCODE_Z},
    {"Digit1", SDL_SCANCODE_1},
    {"Digit2", SDL_SCANCODE_2},
    {"Digit3", SDL_SCANCODE_3},
    {"Digit4", SDL_SCANCODE_4},
    {"Digit5", SDL_SCANCODE_5},
    {"Digit6", SDL_SCANCODE_6},
    {"Digit7", SDL_SCANCODE_7},
    {"Digit8", SDL_SCANCODE_8},
    {"Digit9", SDL_SCANCODE_9},
    {"Digit0", SDL_SCANCODE_0},
    {"Enter", SDL_SCANCODE_RETURN},
    {"Escape", SDL_SCANCODE_ESCAPE},
    {"Backspace", SDL_SCANCODE_BACKSPACE},
    {"Tab", SDL_SCANCODE_TAB},
    {"Space", SDL_SCANCODE_SPACE},
    {"Minus", SDL_SCANCODE_MINUS},
    {"Equal", SDL_SCANCODE_EQUALS},
    {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
    {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
    {"Backslash", SDL_SCANCODE_BACKSLASH},
    {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
    {"Semicolon", SDL_SCANCODE_SEMICOLON},
    {"Quote", SDL_SCANCODE_APOSTROPHE},
    {"Backquote", SDL_SCANCODE_GRAVE},
    {"Comma", SDL_SCANCODE_COMMA},
    {"Period", SDL_SCANCODE_PERIOD},
    {"Slash", SDL_SCANCODE_SLASH},
    {"CapsLock", SDL_SCANCODE_CAPSLOCK},
    {"F1", SDL_SCANCODE_F1},
    {"F2", SDL_SCANCODE_F2},
    {"F3", SDL_SCANCODE_F3},
    {"F4", SDL_SCANCODE_F4},
    {"F5", SDL_SCANCODE_F5},
    {"F6", SDL_SCANCODE_F6},
    {"F7", SDL_SCANCODE_F7},
    {"F8", SDL_SCANCODE_F8},
    {"F9", SDL_SCANCODE_F9},
    {"F10", SDL_SCANCODE_F10},
    {"F11", SDL_SCANCODE_F11},
    {"F12", SDL_SCANCODE_F12},
    {"PrintScreen", SDL_SCANCODE_PRINTSCREEN},
    {"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
    {"Pause", SDL_SCANCODE_PAUSE},
    {"Insert", SDL_SCANCODE_INSERT},
    {"Home", SDL_SCANCODE_HOME},
    {"PageUp", SDL_SCANCODE_PAGEUP},
    {"Delete", SDL_SCANCODE_DELETE},
    {"End", SDL_SCANCODE_END},
    {"PageDown", SDL_SCANCODE_PAGEDOWN},
    {"ArrowRight", SDL_SCANCODE_RIGHT},
    {"ArrowLeft", SDL_SCANCODE_LEFT},
    {"ArrowDown", SDL_SCANCODE_DOWN},
    {"ArrowUp", SDL_SCANCODE_UP},
    {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
    {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
    {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
    {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
    {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
    {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
    {"Numpad1", SDL_SCANCODE_KP_1},
    {"Numpad2", SDL_SCANCODE_KP_2},
    {"Numpad3", SDL_SCANCODE_KP_3},
    {"Numpad4", SDL_SCANCODE_KP_4},
    {"Numpad5", SDL_SCANCODE_KP_5},
    {"Numpad6", SDL_SCANCODE_KP_6},
    {"Numpad7", SDL_SCANCODE_KP_7},
    {"Numpad8", SDL_SCANCODE_KP_8},
    {"Numpad9", SDL_SCANCODE_KP_9},
    {"Numpad0", SDL_SCANCODE_KP_0},
    {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
    {"ContextMenu", SDL_SCANCODE_APPLICATION},
    {"ControlLeft", SDL_SCANCODE_LCTRL},
    {"ShiftLeft", SDL_SCANCODE_LSHIFT},
    {"AltLeft", SDL_SCANCODE_LALT},
    {"MetaLeft", SDL_SCANCODE_LGUI},
    {"ControlRight", SDL_SCANCODE_RCTRL},
    {"ShiftRight", SDL_SCANCODE_RSHIFT},
    {"AltRight", SDL_SCANCODE_RALT},
    {"MetaRight", SDL_SCANCODE_RGUI},
};

// Matches the physical key, not the character it types, so the result does not depend on the
// keyboard layout. A name outside the table gives SDL_SCANCODE_UNKNOWN, and OnKey leaves such a
// key to the browser.
SDL_Scancode ScancodeOf(const char* code) {
  for (const CodeName& c : Codes)
    if (std::strcmp(c.code, code) == 0) return c.scancode;
  return SDL_SCANCODE_UNKNOWN;
}

// The browser's flags do not tell left from right. KMOD_SHIFT and its like hold the bits of both
// sides, so a test for either side succeeds.
Uint16 Modifiers(const EmscriptenKeyboardEvent& e) {
  Uint16 mod = 0;
  if (e.shiftKey) mod |= KMOD_SHIFT;
  if (e.ctrlKey) mod |= KMOD_CTRL;
  if (e.altKey) mod |= KMOD_ALT;
  if (e.metaKey) mod |= KMOD_GUI;
  return mod;
}

Uint32 WindowIdForInput() {
  return S().canvasWindow ? S().canvasWindow->id : 0;
}

// Serves three browser events: keydown and keyup become key events and update the key array,
// keypress becomes text. Typing "a" queues SDL_KEYDOWN, then SDL_TEXTINPUT with "a", then
// SDL_KEYUP. The return value tells the browser whether the event was consumed; EM_TRUE suppresses
// its default action.
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  const SDL_Scancode scancode = ScancodeOf(e->code);
  // e->key holds the typed character, such as "a", or a name, such as "Enter", so a length of one
  // marks a character. With Ctrl or Meta held the key counts as a command, and consuming it keeps
  // the browser from acting on the shortcut where it allows that.
  const bool printable = std::strlen(e->key) == 1 && !e->ctrlKey && !e->metaKey;
  if (type == EMSCRIPTEN_EVENT_KEYPRESS) {
    // Control codes and delete are not text, so they are consumed without a text event.
    if (e->charCode < 32 || e->charCode == 127) return EM_TRUE;
    // Starting from zeroes also terminates the text, since the code below writes only the
    // character's own bytes.
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.timestamp = SDL_GetTicks();
    text.text.windowID = WindowIdForInput();
    // The character as UTF-8.
    const unsigned c = e->charCode;
    char* out = text.text.text;
    // One, two or three bytes by size: 0x41 stays 0x41, 0xE9 becomes 0xC3 0xA9, and 0x20AC becomes
    // 0xE2 0x82 0xAC.
    if (c < 0x80) {
      out[0] = static_cast<char>(c);
    } else if (c < 0x800) {
      out[0] = static_cast<char>(0xC0 | (c >> 6));
      out[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out[0] = static_cast<char>(0xE0 | (c >> 12));
      out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[2] = static_cast<char>(0x80 | (c & 0x3F));
    }
    Queue(text);
    return EM_TRUE;
  }
  if (scancode == SDL_SCANCODE_UNKNOWN) return EM_FALSE;
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.timestamp = SDL_GetTicks();
  event.key.windowID = WindowIdForInput();
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = e->repeat ? 1 : 0;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  event.key.keysym.mod = Modifiers(*e);
  // Set before the event is queued, so that a watch asking for the keyboard state during the event
  // already finds the new one.
  S().keys[scancode] = down ? 1 : 0;
  Queue(event);
  // Keys that type a character keep their default, so that the browser sends the character.
  return printable ? EM_FALSE : EM_TRUE;
}

// ---- mouse ----

Uint8 SdlButton(unsigned short domButton) {
  // The browser counts buttons from 0 and SDL from 1, in the same order, so a side button numbered
  // 3 becomes 4, SDL_BUTTON_X1.
  switch (domButton) {
    case 0:
      return SDL_BUTTON_LEFT;
    case 1:
      return SDL_BUTTON_MIDDLE;
    case 2:
      return SDL_BUTTON_RIGHT;
    default:
      return static_cast<Uint8>(domButton + 1);
  }
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  State& s = S();
  SDL_Event event{};
  const int x = static_cast<int>(e->targetX), y = static_cast<int>(e->targetY);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    event.type = SDL_MOUSEMOTION;
    event.motion.timestamp = SDL_GetTicks();
    event.motion.windowID = WindowIdForInput();
    event.motion.state = s.mouseButtons;
    // In relative mode the position reported is the one held when the mode began; the program is
    // meant to follow xrel and yrel, which come from the browser's movement values in both modes.
    event.motion.x = s.relative ? s.mouseX : x;
    event.motion.y = s.relative ? s.mouseY : y;
    event.motion.xrel = static_cast<Sint32>(e->movementX);
    event.motion.yrel = static_cast<Sint32>(e->movementY);
    if (!s.relative) {
      s.mouseX = x;
      s.mouseY = y;
    }
    Queue(event);
    return EM_TRUE;
  }
  const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
  const Uint8 button = SdlButton(e->button);
  // SDL_BUTTON turns a number into a mask bit, so button 3 is the value 4. The mask is brought up
  // to date before queuing; motion events and SDL_GetMouseState report it.
  if (down)
    s.mouseButtons |= SDL_BUTTON(button);
  else
    s.mouseButtons &= ~SDL_BUTTON(button);
  // A click on the page is the gesture the browser wants before it locks the pointer.
  if (down && s.relative) emscripten_request_pointerlock(Canvas, EM_FALSE);
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.timestamp = SDL_GetTicks();
  event.button.windowID = WindowIdForInput();
  event.button.button = button;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  // Each press counts as a single click; double clicks are not detected here.
  event.button.clicks = 1;
  event.button.x = s.relative ? s.mouseX : x;
  event.button.y = s.relative ? s.mouseY : y;
  Queue(event);
  return EM_TRUE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.timestamp = SDL_GetTicks();
  event.wheel.windowID = WindowIdForInput();
  // Only the direction is kept, one step per event, because browsers report the distance in
  // differing units. The sign turns round: the browser's positive deltaY scrolls down, while SDL's
  // positive y is up, so a deltaY of 120 gives -1.
  event.wheel.y = e->deltaY < 0 ? 1 : (e->deltaY > 0 ? -1 : 0);
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  // A purely sideways movement has no vertical step and queues nothing, yet it is still consumed
  // so that the page does not scroll.
  if (event.wheel.y != 0) Queue(event);
  return EM_TRUE;
}

// a and b become data1 and data2, which carry the new width and height for a size change and stay
// 0 for focus events. A null window is ignored.
void WindowEvent(SDL_Window* window, Uint8 kind, int a = 0, int b = 0) {
  if (!window) return;
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.timestamp = SDL_GetTicks();
  event.window.windowID = window->id;
  event.window.event = kind;
  event.window.data1 = a;
  event.window.data2 = b;
  Queue(event);
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
  State& s = S();
  const bool gained = type == EMSCRIPTEN_EVENT_FOCUS;
  // Focus and blur can repeat; only a real change goes on, so the program gets gains and losses in
  // turn.
  if (gained == s.hasFocus) return EM_FALSE;
  s.hasFocus = gained;
  // A key or button released while the page is out of focus sends no event here, so everything
  // held is cleared to keep it from sticking. No release events are queued for it: code that
  // follows keys by events has to reset at the focus loss event.
  if (!gained) {
    std::memset(s.keys, 0, sizeof s.keys);
    s.mouseButtons = 0;
  }
  if (s.canvasWindow) {
    if (gained)
      s.canvasWindow->flags |= SDL_WINDOW_INPUT_FOCUS;
    else
      s.canvasWindow->flags &= ~SDL_WINDOW_INPUT_FOCUS;
    WindowEvent(s.canvasWindow, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
  }
  return EM_FALSE;
}

void SetCallbacks() {
  State& s = S();
  // SDL_InitSubSystem and SDL_CreateWindow both come here, in either order, and the handlers are
  // registered just once.
  if (s.callbacksSet) return;
  s.callbacksSet = true;
  const char* doc = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  const char* win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  // Keys are heard on the whole document, so the canvas does not need the page's keyboard focus.
  emscripten_set_keydown_callback(doc, nullptr, EM_TRUE, OnKey);
  emscripten_set_keyup_callback(doc, nullptr, EM_TRUE, OnKey);
  emscripten_set_keypress_callback(doc, nullptr, EM_TRUE, OnKey);
  emscripten_set_mousemove_callback(Canvas, nullptr, EM_TRUE, OnMouse);
  emscripten_set_mousedown_callback(Canvas, nullptr, EM_TRUE, OnMouse);
  // Releases are heard on the document, unlike presses, so a button let go outside the canvas does
  // not stay down in the mask.
  emscripten_set_mouseup_callback(doc, nullptr, EM_TRUE, OnMouse);
  emscripten_set_wheel_callback(Canvas, nullptr, EM_TRUE, OnWheel);
  emscripten_set_focus_callback(win, nullptr, EM_TRUE, OnFocus);
  emscripten_set_blur_callback(win, nullptr, EM_TRUE, OnFocus);
}

void SizeCanvas(int w, int h) {
  emscripten_set_canvas_element_size(Canvas, w, h);
  emscripten_set_element_css_size(Canvas, w, h);
}

// ---- game pads ----

bool PadStatus(int index, EmscriptenGamepadEvent& out) {
  if (index < 0) return false;
  // The status call reads the snapshot taken by the last sample, so every query samples first. The
  // check for a negative index above lets callers pass on the -1 that SlotOfDevice gives for an
  // unknown device.
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return false;
  if (emscripten_get_gamepad_status(index, &out) != EMSCRIPTEN_RESULT_SUCCESS) return false;
  return out.connected;
}

// The Gamepad API slots of the connected pads, in order.
std::vector<int> ConnectedPads() {
  std::vector<int> slots;
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return slots;
  const int count = std::min(emscripten_get_num_gamepads(), 64);
  for (int i = 0; i < count; ++i) {
    EmscriptenGamepadEvent pad{};
    if (emscripten_get_gamepad_status(i, &pad) == EMSCRIPTEN_RESULT_SUCCESS && pad.connected) {
      slots.push_back(i);
      // A slot gets its id when a scan first finds a pad there and keeps it while the pad stays.
      // If a pad in slot 0 with id 1 is gone at one scan and back at a later one, it gets a new
      // id, so handles opened before no longer match.
      if (S().padIds[i] == 0) S().padIds[i] = S().nextJoystickId++;
    } else {
      S().padIds[i] = 0;
    }
  }
  return slots;
}

// SDL counts devices without gaps while the browser's slots can have holes: with pads in slots 0
// and 2, device 1 is slot 2. A device index therefore holds only until a pad comes or goes.
int SlotOfDevice(int deviceIndex) {
  const std::vector<int> slots = ConnectedPads();
  if (deviceIndex < 0 || deviceIndex >= static_cast<int>(slots.size())) return -1;
  return slots[static_cast<std::size_t>(deviceIndex)];
}

// The standard mapping's buttons in SDL's order: A B X Y Back Guide Start LStick RStick LShoulder
// RShoulder Up Down Left Right.
constexpr int StandardButtons[SDL_CONTROLLER_BUTTON_MAX] = {0,  1, 2, 3,  8,  16, 9, 10,
                                                            11, 4, 5, 12, 13, 14, 15};

}  // namespace

extern "C" {

// ---- errors, hints, time, memory ----

const char* SDL_GetError(void) {
  // The pointer leads into the shared error text, so the next failure can change or invalidate it;
  // a caller that needs the message later must copy it.
  return S().error.c_str();
}
int SDL_SetError(const char* fmt, ...) {
  // Longer messages are cut to 511 characters, as vsnprintf keeps the last byte for the
  // terminator.
  char buffer[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  S().error = buffer;
  return -1;
}
SDL_bool SDL_SetHint(const char*, const char*) {
  return SDL_TRUE;
}
Uint32 SDL_GetTicks(void) {
  return static_cast<Uint32>(emscripten_get_now());
}
// Releases the copy made by SDL_GetClipboardText, which comes from strdup and so from the same C
// allocator.
void SDL_free(void* memory) {
  std::free(memory);
}
int SDL_GetSystemRAM(void) {
  // A fixed figure in SDL's unit, megabytes, not a measurement of the machine.
  return 2048;
}

// ---- subsystems ----

int SDL_InitSubSystem(Uint32 flags) {
  S().initialised |= flags;
  if (flags & SDL_INIT_VIDEO) SetCallbacks();
  return 0;
}
void SDL_QuitSubSystem(Uint32 flags) {
  // Only the bits are cleared. The browser callbacks stay registered and go on queuing events.
  S().initialised &= ~flags;
}
Uint32 SDL_WasInit(Uint32 flags) {
  // Flags of 0 ask about every subsystem, as in SDL.
  return S().initialised & (flags ? flags : 0xFFFFFFFFu);
}
const char* SDL_GetCurrentVideoDriver(void) {
  return (S().initialised & SDL_INIT_VIDEO) ? "emscripten" : nullptr;
}

// ---- events ----

void SDL_PumpEvents(void) {}

// With a null event it only tells whether one is waiting and leaves it queued. Polling fetches
// nothing from the browser: input arrives while the program has handed control back, as it does in
// SDL_GL_SwapWindow, so a loop that polls without swapping waits for input in vain.
int SDL_PollEvent(SDL_Event* event) {
  State& s = S();
  if (s.queue.empty()) return 0;
  if (event) {
    *event = s.queue.front();
    s.queue.pop_front();
  }
  return 1;
}

// Events made by the program change the key and button state just as real input does, so
// SDL_GetKeyboardState and SDL_GetMouseState agree with what the queue delivers. A pushed motion
// event leaves the stored position alone.
int SDL_PushEvent(SDL_Event* event) {
  if (!event) return Fail("no event");
  SDL_Event e = *event;
  // The scan code comes from the caller here, so the remainder keeps the index inside the key
  // array.
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP)
    S().keys[e.key.keysym.scancode % SDL_NUM_SCANCODES] = e.type == SDL_KEYDOWN ? 1 : 0;
  if (e.type == SDL_MOUSEBUTTONDOWN) S().mouseButtons |= SDL_BUTTON(e.button.button);
  if (e.type == SDL_MOUSEBUTTONUP) S().mouseButtons &= ~SDL_BUTTON(e.button.button);
  Queue(e);
  return 1;
}

void SDL_AddEventWatch(SDL_EventFilter filter, void* userdata) {
  S().watches.push_back({filter, userdata});
}
void SDL_DelEventWatch(SDL_EventFilter filter, void* userdata) {
  auto& w = S().watches;
  // Both the function and its userdata must match, so one function watching for two owners can be
  // removed for one of them. Identical registrations all go at once.
  w.erase(std::remove_if(w.begin(), w.end(),
                         [&](const Watch& x) { return x.filter == filter && x.userdata == userdata; }),
          w.end());
}

const Uint8* SDL_GetKeyboardState(int* count) {
  if (count) *count = SDL_NUM_SCANCODES;
  // This is the live array, not a copy: the pointer stays valid and its contents change as key
  // events arrive.
  return S().keys;
}

SDL_Keycode SDL_GetKeyFromScancode(SDL_Scancode scancode) {
  // Follows the US layout whatever the user's keyboard is. Letters have consecutive scan codes, so
  // SDL_SCANCODE_C lies two past A and gives 'c'. The digits 1 to 9 run the same way, but 0 comes
  // after 9 and needs a case of its own.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'a' + (scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
  switch (scancode) {
    case SDL_SCANCODE_0:
      return '0';
    case SDL_SCANCODE_RETURN:
      return SDLK_RETURN;
    case SDL_SCANCODE_ESCAPE:
      return SDLK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
      return SDLK_BACKSPACE;
    case SDL_SCANCODE_TAB:
      return SDLK_TAB;
    case SDL_SCANCODE_SPACE:
      return ' ';
    case SDL_SCANCODE_MINUS:
      return '-';
    case SDL_SCANCODE_EQUALS:
      return '=';
    case SDL_SCANCODE_LEFTBRACKET:
      return '[';
    case SDL_SCANCODE_RIGHTBRACKET:
      return ']';
    case SDL_SCANCODE_BACKSLASH:
      return '\\';
    case SDL_SCANCODE_SEMICOLON:
      return ';';
    case SDL_SCANCODE_APOSTROPHE:
      return '\'';
    case SDL_SCANCODE_GRAVE:
      return '`';
    case SDL_SCANCODE_COMMA:
      return ',';
    case SDL_SCANCODE_PERIOD:
      return '.';
    case SDL_SCANCODE_SLASH:
      return '/';
    case SDL_SCANCODE_DELETE:
      return SDLK_DELETE;
    default:
      // Keys without a character, such as the arrows and F1, get their scan code with SDL's marker
      // bit, which keeps them apart from character codes.
      return SDL_SCANCODE_TO_KEYCODE(scancode);
  }
}

SDL_Window* SDL_GetKeyboardFocus(void) {
  return S().hasFocus ? S().canvasWindow : nullptr;
}

Uint32 SDL_GetMouseState(int* x, int* y) {
  if (x) *x = S().mouseX;
  if (y) *y = S().mouseY;
  return S().mouseButtons;
}

int SDL_SetRelativeMouseMode(SDL_bool enabled) {
  State& s = S();
  s.relative = enabled == SDL_TRUE;
  // The browser may refuse the lock, and the request is allowed to wait for an input event. The
  // mode counts as on regardless, and OnMouse asks again at each press while it is.
  if (s.relative)
    emscripten_request_pointerlock(Canvas, EM_TRUE);
  else
    emscripten_exit_pointerlock();
  return 0;
}
SDL_bool SDL_GetRelativeMouseMode(void) {
  return S().relative ? SDL_TRUE : SDL_FALSE;
}

int SDL_ShowCursor(int toggle) {
  State& s = S();
  // Any other value, such as SDL_QUERY, changes nothing and just returns the present state.
  if (toggle == SDL_ENABLE || toggle == SDL_DISABLE) {
    s.cursorShown = toggle == SDL_ENABLE;
    if (s.cursorShown)
      emscripten_run_script("document.getElementById('canvas').style.cursor='default'");
    else
      emscripten_run_script("document.getElementById('canvas').style.cursor='none'");
  }
  return s.cursorShown ? SDL_ENABLE : SDL_DISABLE;
}

// ---- clipboard (kept inside the page: the browser's own needs a gesture and a promise) ----

SDL_bool SDL_HasClipboardText(void) {
  return S().clipboard.empty() ? SDL_FALSE : SDL_TRUE;
}
char* SDL_GetClipboardText(void) {
  // The caller owns this copy and releases it with SDL_free. An empty clipboard gives an empty
  // string.
  return strdup(S().clipboard.c_str());
}
int SDL_SetClipboardText(const char* text) {
  S().clipboard = text ? text : "";
  return 0;
}

// ---- displays ----

int SDL_GetNumVideoDisplays(void) {
  return 1;
}
const char* SDL_GetDisplayName(int display) {
  return display == 0 ? "Browser" : nullptr;
}
int SDL_GetDisplayBounds(int display, SDL_Rect* rect) {
  if (display != 0 || !rect) return Fail("no such display");
  *rect = {0, 0, 1920, 1080};
  return 0;
}

namespace {
// The sizes the page offers: the usual ones up to 1920 x 1080, as a monitor's mode list would.
constexpr int ModeSizes[][2] = {{1920, 1080}, {1600, 900}, {1280, 1024}, {1280, 960}, {1280, 800},
                                {1280, 720},  {1024, 768}, {800, 600},   {640, 480}};
constexpr int ModeCount = static_cast<int>(sizeof ModeSizes / sizeof ModeSizes[0]);
}  // namespace

int SDL_GetNumDisplayModes(int display) {
  return display == 0 ? ModeCount : Fail("no such display");
}
int SDL_GetDisplayMode(int display, int index, SDL_DisplayMode* mode) {
  if (display != 0 || index < 0 || index >= ModeCount || !mode) return Fail("no such mode");
  *mode = SDL_DisplayMode{SDL_PIXELFORMAT_RGB888, ModeSizes[index][0], ModeSizes[index][1], 60, nullptr};
  return 0;
}
int SDL_GetDesktopDisplayMode(int display, SDL_DisplayMode* mode) {
  // The mode list starts with its largest size, so index 0 is 1920 x 1080, the same as the display
  // bounds reported above.
  return SDL_GetDisplayMode(display, 0, mode);
}
SDL_DisplayMode* SDL_GetClosestDisplayMode(int display, const SDL_DisplayMode* wanted,
                                           SDL_DisplayMode* closest) {
  if (display != 0 || !wanted || !closest) return nullptr;
  int best = 0;
  long bestScore = -1;
  for (int i = 0; i < ModeCount; ++i) {
    // A mode must cover the wanted size in both directions. Among those the smallest area wins:
    // for 1100 x 700, 1024 x 768 is too narrow, and 1280 x 720 beats 1280 x 800.
    if (ModeSizes[i][0] < wanted->w || ModeSizes[i][1] < wanted->h) continue;
    const long score = long(ModeSizes[i][0]) * ModeSizes[i][1];
    if (bestScore < 0 || score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  // No mode was large enough, as for a width of 2560; closest is left untouched.
  if (bestScore < 0) return nullptr;
  SDL_GetDisplayMode(0, best, closest);
  return closest;
}

// ---- windows ----

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  State& s = S();
  // Repeated here so that input also works for a program that makes its window without starting
  // the video subsystem first.
  SetCallbacks();
  auto* window = new SDL_Window;
  window->id = s.nextWindowId++;
  window->flags = flags;
  // Sizes are kept at one or more, so the canvas is never given an empty or negative size.
  window->w = std::max(1, w);
  window->h = std::max(1, h);
  window->x = x;
  window->y = y;
  window->title = title ? title : "";
  // The first window shown is the canvas; hidden ones made before it (probes) share it too.
  if (!(flags & SDL_WINDOW_HIDDEN) && !s.canvasWindow) {
    window->onCanvas = true;
    s.canvasWindow = window;
    window->flags |= SDL_WINDOW_SHOWN | SDL_WINDOW_INPUT_FOCUS;
    SizeCanvas(window->w, window->h);
    if (!window->title.empty()) emscripten_set_window_title(window->title.c_str());
  } else if (!(flags & SDL_WINDOW_HIDDEN)) {
    // A further visible window gets only its record; the canvas stays with the window that has it.
    window->flags |= SDL_WINDOW_SHOWN;
  }
  s.windows.push_back(window);
  return window;
}

void SDL_DestroyWindow(SDL_Window* window) {
  if (!window) return;
  State& s = S();
  // Every pointer the shared state holds to the window has to go before the delete. With
  // canvasWindow cleared, the next window to be shown takes over the canvas.
  s.windows.erase(std::remove(s.windows.begin(), s.windows.end(), window), s.windows.end());
  if (s.canvasWindow == window) s.canvasWindow = nullptr;
  if (s.currentWindow == window) s.currentWindow = nullptr;
  delete window;
}

// Events carry an id rather than a pointer, so one still queued for a destroyed window finds
// nullptr here. Ids count upwards and are not given out again on destruction.
SDL_Window* SDL_GetWindowFromID(Uint32 id) {
  for (SDL_Window* w : S().windows)
    if (w->id == id) return w;
  return nullptr;
}
Uint32 SDL_GetWindowID(SDL_Window* window) {
  return window ? window->id : 0;
}
Uint32 SDL_GetWindowFlags(SDL_Window* window) {
  return window ? window->flags : 0;
}

// Returns the value that was replaced, or nullptr for a new name. Storing a null value keeps the
// entry, and reading it then looks the same as an unknown name.
void* SDL_SetWindowData(SDL_Window* window, const char* name, void* value) {
  if (!window || !name) return nullptr;
  for (auto& d : window->data) {
    if (d.name == name) {
      void* old = d.value;
      d.value = value;
      return old;
    }
  }
  window->data.push_back({name, value});
  return nullptr;
}
void* SDL_GetWindowData(SDL_Window* window, const char* name) {
  if (!window || !name) return nullptr;
  for (auto& d : window->data)
    if (d.name == name) return d.value;
  return nullptr;
}

void SDL_ShowWindow(SDL_Window* window) {
  if (!window) return;
  State& s = S();
  // A window created hidden takes the canvas when it is shown first, and the canvas gets its size
  // only now. If another window already has the canvas, just the flags change.
  if (!s.canvasWindow) {
    s.canvasWindow = window;
    window->onCanvas = true;
    SizeCanvas(window->w, window->h);
    window->flags |= SDL_WINDOW_INPUT_FOCUS;
  }
  window->flags = (window->flags | SDL_WINDOW_SHOWN) & ~SDL_WINDOW_HIDDEN;
}
void SDL_HideWindow(SDL_Window* window) {
  // Changes the flags only: the canvas stays on the page and the window keeps its claim to it.
  if (window) window->flags = (window->flags | SDL_WINDOW_HIDDEN) & ~SDL_WINDOW_SHOWN;
}
void SDL_RaiseWindow(SDL_Window*) {}
void SDL_RestoreWindow(SDL_Window* window) {
  if (window) window->flags &= ~SDL_WINDOW_MINIMIZED;
}
void SDL_SetWindowIcon(SDL_Window*, SDL_Surface*) {}
void SDL_SetWindowPosition(SDL_Window* window, int x, int y) {
  if (!window) return;
  // Recorded just so that SDL_GetWindowPosition can return it; the canvas does not move on the
  // page.
  window->x = x;
  window->y = y;
}
void SDL_GetWindowPosition(SDL_Window* window, int* x, int* y) {
  if (x) *x = window ? window->x : 0;
  if (y) *y = window ? window->y : 0;
}
void SDL_SetWindowSize(SDL_Window* window, int w, int h) {
  if (!window) return;
  window->w = std::max(1, w);
  window->h = std::max(1, h);
  // Only the canvas window resizes the page and reports SDL_WINDOWEVENT_SIZE_CHANGED. The record
  // is updated before that, so a watch that reads the window's size during the event gets the new
  // one.
  if (window->onCanvas) {
    SizeCanvas(window->w, window->h);
    WindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, window->w, window->h);
  }
}
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
  if (w) *w = window ? window->w : 0;
  if (h) *h = window ? window->h : 0;
}
int SDL_GetWindowBordersSize(SDL_Window*, int* top, int* left, int* bottom, int* right) {
  if (top) *top = 0;
  if (left) *left = 0;
  if (bottom) *bottom = 0;
  if (right) *right = 0;
  return 0;
}
int SDL_SetWindowDisplayMode(SDL_Window*, const SDL_DisplayMode*) {
  return 0;
}
// Full screen in a page is the canvas at the mode's size: the browser's own full screen needs a
// gesture, and the picture is the same.
int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
  if (!window) return Fail("no window");
  // SDL's desktop full screen flag contains this bit too, so either kind of full screen sets it.
  // The canvas size is not touched here; SDL_SetWindowSize does that.
  if (flags & SDL_WINDOW_FULLSCREEN)
    window->flags |= SDL_WINDOW_FULLSCREEN;
  else
    window->flags &= ~SDL_WINDOW_FULLSCREEN;
  return 0;
}
void SDL_SetWindowBordered(SDL_Window*, SDL_bool) {}
void SDL_SetWindowResizable(SDL_Window*, SDL_bool) {}
int SDL_GetWindowDisplayIndex(SDL_Window* window) {
  return window ? 0 : -1;
}
void SDL_SetWindowTitle(SDL_Window* window, const char* title) {
  if (!window) return;
  window->title = title ? title : "";
  if (window->onCanvas) emscripten_set_window_title(window->title.c_str());
}

SDL_Surface* SDL_CreateRGBSurfaceWithFormatFrom(void* pixels, int width, int height, int, int pitch,
                                                Uint32 format) {
  // The surface borrows the caller's pixels without copying them, so they must outlive it. calloc
  // leaves the remaining fields zero, the format pointer included.
  auto* surface = static_cast<SDL_Surface*>(std::calloc(1, sizeof(SDL_Surface)));
  if (!surface) return nullptr;
  surface->w = width;
  surface->h = height;
  surface->pitch = pitch;
  surface->pixels = pixels;
  (void)format;
  return surface;
}
void SDL_FreeSurface(SDL_Surface* surface) {
  // Frees the record alone; the pixels stay with the caller who supplied them.
  std::free(surface);
}

// ---- GL contexts ----

int SDL_GL_SetAttribute(SDL_GLattr attribute, int value) {
  const int a = static_cast<int>(attribute);
  if (a < 0 || a >= static_cast<int>(sizeof S().glAttributes / sizeof(int))) return Fail("unknown attribute");
  S().glAttributes[a] = value;
  return 0;
}

SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
  State& s = S();
  if (!window) {
    Fail("no window");
    return nullptr;
  }
  if (s.glAttributes[SDL_GL_SHARE_WITH_CURRENT_CONTEXT]) {
    Fail("a browser gives no GL context sharing objects with another");
    return nullptr;
  }
  // The context is made on the first call only. Later calls hand out the same one, with the
  // attributes fixed below rather than those given to SDL_GL_SetAttribute.
  if (!s.context) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // Without an alpha channel the page behind the canvas cannot show through wherever the game
    // leaves alpha below one.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    // Kept, so that a screenshot read after the frame was shown still sees it.
    attributes.preserveDrawingBuffer = EM_TRUE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    s.context = emscripten_webgl_create_context(Canvas, &attributes);
    // Failure comes back as zero or a negative number. Storing 0 keeps the other functions from
    // taking an error code for a context.
    if (s.context <= 0) {
      s.context = 0;
      Fail("the browser gives no WebGL 2 context");
      return nullptr;
    }
  }
  ++s.contextUsers;
  emscripten_webgl_make_context_current(s.context);
  s.contextCurrent = true;
  s.currentWindow = window;
  // The handle is a number dressed as a pointer. It is only ever compared or cast back, and must
  // not be dereferenced.
  return reinterpret_cast<SDL_GLContext>(static_cast<std::intptr_t>(s.context));
}

void SDL_GL_DeleteContext(SDL_GLContext context) {
  State& s = S();
  if (!context || !s.context) return;
  // The page's one context stays for the next device.
  if (s.contextUsers > 0) --s.contextUsers;
}

int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
  State& s = S();
  if (!context) {
    // Detaching is only noted here, for the two functions that report what is current; the
    // browser's own binding is left as it is.
    s.contextCurrent = false;
    s.currentWindow = nullptr;
    return 0;
  }
  // There is only one valid handle, so anything else is refused before the current window changes.
  if (reinterpret_cast<std::intptr_t>(context) != static_cast<std::intptr_t>(s.context))
    return Fail("unknown GL context");
  emscripten_webgl_make_context_current(s.context);
  s.contextCurrent = true;
  s.currentWindow = window;
  return 0;
}

SDL_GLContext SDL_GL_GetCurrentContext(void) {
  State& s = S();
  return s.contextCurrent ? reinterpret_cast<SDL_GLContext>(static_cast<std::intptr_t>(s.context)) : nullptr;
}
SDL_Window* SDL_GL_GetCurrentWindow(void) {
  return S().contextCurrent ? S().currentWindow : nullptr;
}

void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
  // The canvas has one pixel per window point, so the drawable size is the window size.
  SDL_GetWindowSize(window, w, h);
}

int SDL_GL_SetSwapInterval(int interval) {
  S().swapInterval = interval;
  return 0;
}

SDL_bool SDL_GL_ExtensionSupported(const char* extension) {
  if (!extension || !S().context) return SDL_FALSE;
  // Asking also switches the extension on, which WebGL requires before an extension can be used.
  return emscripten_webgl_enable_extension(S().context, extension) ? SDL_TRUE : SDL_FALSE;
}

void* SDL_GL_GetProcAddress(const char*) {
  // The device's entry points are bound at link time in the browser build.
  return nullptr;
}

// Browser callbacks run while this sleeps, so the queue, the key state and the focus can differ
// after the call from what they were before it.
void SDL_GL_SwapWindow(SDL_Window*) {
  // The end of a frame: the browser shows it and runs the input callbacks meanwhile; then the work
  // that waits between frames (a loading scene's next step) has its turn.
  emscripten_sleep(0);
  platform::web::FrameEnded();
}

// ---- message boxes ----

int SDL_ShowMessageBox(const SDL_MessageBoxData* data, int* buttonid) {
  if (!data) return Fail("no message box");
  std::string text = data->title ? std::string(data->title) + "\n\n" : std::string();
  if (data->message) text += data->message;
  // The answer for a box with a single button, or 0 for one without any.
  int pressed = data->numbuttons > 0 ? data->buttons[0].buttonid : 0;
  int yes = -1, no = -1;
  for (int i = 0; i < data->numbuttons; ++i) {
    if (data->buttons[i].flags & SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) yes = data->buttons[i].buttonid;
    if (data->buttons[i].flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) no = data->buttons[i].buttonid;
  }
  // Both dialogs hold the script until the user answers, so the result is known when this returns.
  if (data->numbuttons <= 1) {
    EM_ASM({ window.alert(UTF8ToString($0)); }, text.c_str());
  } else {
    // Two choices fit the browser's dialog: its OK is the first button, Cancel the last.
    const int first = data->buttons[0].buttonid;
    const int last = data->buttons[data->numbuttons - 1].buttonid;
    (void)yes;
    (void)no;
    // With the buttons Save, Discard and Cancel, OK reports Save and Cancel reports Cancel; those
    // in between cannot be chosen here.
    const int ok = EM_ASM_INT({ return window.confirm(UTF8ToString($0)) ? 1 : 0; }, text.c_str());
    pressed = ok ? first : last;
  }
  if (buttonid) *buttonid = pressed;
  return 0;
}

// ---- joysticks and game controllers ----

int SDL_NumJoysticks(void) {
  // Counting scans the slots, so this call also gives new pads their ids and clears those of pads
  // that have gone.
  return static_cast<int>(ConnectedPads().size());
}

SDL_bool SDL_IsGameController(int deviceIndex) {
  EmscriptenGamepadEvent pad{};
  if (!PadStatus(SlotOfDevice(deviceIndex), pad)) return SDL_FALSE;
  // Without the standard mapping the order of buttons and axes is unknown, so such a pad is
  // offered only as a plain joystick.
  return std::strcmp(pad.mapping, "standard") == 0 ? SDL_TRUE : SDL_FALSE;
}

SDL_JoystickID SDL_JoystickGetDeviceInstanceID(int deviceIndex) {
  const int slot = SlotOfDevice(deviceIndex);
  return slot < 0 ? -1 : S().padIds[slot];
}

SDL_Joystick* SDL_JoystickOpen(int deviceIndex) {
  const int slot = SlotOfDevice(deviceIndex);
  EmscriptenGamepadEvent pad{};
  if (!PadStatus(slot, pad)) {
    Fail("no such pad");
    return nullptr;
  }
  auto* joystick = new _SDL_Joystick;
  joystick->index = slot;
  // SlotOfDevice has just scanned the pads, which gave this slot its id. The counts and the name
  // below are likewise taken once, at opening.
  joystick->id = S().padIds[slot];
  joystick->axes = pad.numAxes;
  joystick->buttons = pad.numButtons;
  joystick->name = pad.id;
  S().openJoysticks.push_back(joystick);
  return joystick;
}

void SDL_JoystickClose(SDL_Joystick* joystick) {
  if (!joystick) return;
  auto& open = S().openJoysticks;
  open.erase(std::remove(open.begin(), open.end(), joystick), open.end());
  delete joystick;
}

SDL_bool SDL_JoystickGetAttached(SDL_Joystick* joystick) {
  EmscriptenGamepadEvent pad{};
  if (!joystick || !PadStatus(joystick->index, pad)) return SDL_FALSE;
  // A connected slot is not enough, since a different pad may sit there by now; the id tells
  // whether it is still the one that was opened.
  return S().padIds[joystick->index] == joystick->id ? SDL_TRUE : SDL_FALSE;
}
SDL_JoystickID SDL_JoystickInstanceID(SDL_Joystick* joystick) {
  return joystick ? joystick->id : -1;
}
const char* SDL_JoystickName(SDL_Joystick* joystick) {
  return joystick ? joystick->name.c_str() : nullptr;
}
int SDL_JoystickNumAxes(SDL_Joystick* joystick) {
  return joystick ? joystick->axes : -1;
}
int SDL_JoystickNumButtons(SDL_Joystick* joystick) {
  return joystick ? joystick->buttons : -1;
}
int SDL_JoystickNumHats(SDL_Joystick*) {
  // Hats are not offered; on a pad with the standard mapping the directional pad is reported as
  // buttons 12 to 15.
  return 0;
}
void SDL_JoystickUpdate(void) {}

Sint16 SDL_JoystickGetAxis(SDL_Joystick* joystick, int axis) {
  EmscriptenGamepadEvent pad{};
  if (!joystick || !PadStatus(joystick->index, pad) || axis < 0 || axis >= pad.numAxes) return 0;
  // The clamp keeps a value slightly outside the range from overflowing 16 bits. Full left gives
  // -32767, not -32768, so both directions reach equally far; 0.5 gives 16383.
  return static_cast<Sint16>(std::clamp(pad.axis[axis], -1.0, 1.0) * 32767.0);
}
Uint8 SDL_JoystickGetHat(SDL_Joystick*, int) {
  return SDL_HAT_CENTERED;
}
Uint8 SDL_JoystickGetButton(SDL_Joystick* joystick, int button) {
  EmscriptenGamepadEvent pad{};
  if (!joystick || !PadStatus(joystick->index, pad) || button < 0 || button >= pad.numButtons) return 0;
  return pad.digitalButton[button] ? 1 : 0;
}

int SDL_JoystickAttachVirtualEx(const SDL_VirtualJoystickDesc*) {
  return Fail("no virtual joysticks in the browser");
}
int SDL_JoystickDetachVirtual(int) {
  return Fail("no virtual joysticks in the browser");
}
int SDL_JoystickSetVirtualAxis(SDL_Joystick*, int, Sint16) {
  return Fail("no virtual joysticks in the browser");
}
int SDL_JoystickSetVirtualButton(SDL_Joystick*, int, Uint8) {
  return Fail("no virtual joysticks in the browser");
}

SDL_GameController* SDL_GameControllerOpen(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) {
    Fail("not a pad with the standard layout");
    return nullptr;
  }
  SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
  // Opening scans the pads again, and the pad may have gone since the check above, so this result
  // needs its own test.
  if (!joystick) return nullptr;
  auto* controller = new _SDL_GameController;
  controller->joystick = joystick;
  return controller;
}
void SDL_GameControllerClose(SDL_GameController* controller) {
  if (!controller) return;
  SDL_JoystickClose(controller->joystick);
  delete controller;
}
SDL_Joystick* SDL_GameControllerGetJoystick(SDL_GameController* controller) {
  return controller ? controller->joystick : nullptr;
}
SDL_bool SDL_GameControllerGetAttached(SDL_GameController* controller) {
  return controller ? SDL_JoystickGetAttached(controller->joystick) : SDL_FALSE;
}
void SDL_GameControllerUpdate(void) {}

Sint16 SDL_GameControllerGetAxis(SDL_GameController* controller, SDL_GameControllerAxis axis) {
  EmscriptenGamepadEvent pad{};
  if (!controller || !PadStatus(controller->joystick->index, pad)) return 0;
  // Sticks are axes 0-3; the triggers are the analogue values of buttons 6 and 7.
  if (axis >= SDL_CONTROLLER_AXIS_LEFTX && axis <= SDL_CONTROLLER_AXIS_RIGHTY) {
    // SDL numbers the stick axes 0 to 3 in the order of the standard mapping, so the value serves
    // directly as the index.
    if (axis >= pad.numAxes) return 0;
    return static_cast<Sint16>(std::clamp(pad.axis[axis], -1.0, 1.0) * 32767.0);
  }
  const int button = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 6 : 7;
  // The line above chooses 7 for everything but the left trigger, so axes that are not triggers
  // must be turned away before the button is read.
  if (axis != SDL_CONTROLLER_AXIS_TRIGGERLEFT && axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT) return 0;
  if (button >= pad.numButtons) return 0;
  // Triggers run from 0 to 32767 and never go negative, unlike the sticks.
  return static_cast<Sint16>(std::clamp(pad.analogButton[button], 0.0, 1.0) * 32767.0);
}

Uint8 SDL_GameControllerGetButton(SDL_GameController* controller, SDL_GameControllerButton button) {
  EmscriptenGamepadEvent pad{};
  if (!controller || button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return 0;
  if (!PadStatus(controller->joystick->index, pad)) return 0;
  // Translates SDL's number into the browser's: Start is 6 in SDL and entry 6 of the table is 9,
  // while the left shoulder, 9 in SDL, is button 4.
  const int index = StandardButtons[button];
  if (index >= pad.numButtons) return 0;
  return pad.digitalButton[index] ? 1 : 0;
}

int SDL_GameControllerRumble(SDL_GameController* controller, Uint16 low, Uint16 high, Uint32 ms) {
  if (!controller) return Fail("no pad");
  // SDL's strengths of 0 to 65535 become the browser's 0 to 1, so 32768 is about one half, with
  // the low-frequency motor as the strong one. A pad or browser without rumble is passed over
  // silently, and the empty catch swallows a rejected effect; the result is 0 in those cases too.
  EM_ASM(
      {
        var pads = navigator.getGamepads ? navigator.getGamepads() : [];
        var pad = pads[$0];
        if (pad && pad.vibrationActuator && pad.vibrationActuator.playEffect)
          pad.vibrationActuator
              .playEffect("dual-rumble",
                          {duration : $3, strongMagnitude : $1 / 65535, weakMagnitude : $2 / 65535})
              .catch(function(){});
      },
      controller->joystick->index, low, high, ms);
  return 0;
}

}  // extern "C"
