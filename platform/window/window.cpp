// SDL2 windows and the event pump that turns SDL events into engine messages with virtual-key codes.
// Does not handle multiple mice, IME composition, or characters outside Latin-1.
#include "platform/window/window.h"

#include <SDL2/SDL.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform::window {

namespace {

// Events travel one way: PumpLocked takes them from SDL, shows each to the observers, and
// Translate turns it into engine messages that Deliver hands to the window's listeners and then
// queues for PollMessage. Hot keys, listeners, observers and the queue share one PumpState behind
// one mutex. An SDL window finds its Window through the pointer stored under this key, which
// Create sets and the destructor clears. An event whose window has no such pointer makes no
// message.
constexpr const char* WindowDataKey = "vyr.window";

struct HotKey {
  std::uint32_t modifiers;
  std::uint32_t virtualKey;
};

// What the pump keeps for each live window. Listener handles count up and are not reused, so an
// old handle cannot remove a newer listener. The activated flag is the state last reported, which
// lets Translate drop repeated focus changes.
struct PerWindow {
  std::map<int, HotKey> hotKeys;
  std::map<int, Window::Listener> listeners;
  int nextListener = 1;
  bool activated = false;
};

// The pump's state. The window layer is used from the main thread; the lock only guards against a
// stray call from another thread corrupting the queue.
struct PumpState {
  // Recursive because listeners and observers run with the lock held and may call back into
  // functions that take it, such as RemoveListener.
  std::recursive_mutex mutex;
  // Entries hold bare Window pointers, so the Window destructor must purge its own messages from
  // here.
  std::deque<Message> queue;
  std::map<int, EventObserver> observers;
  int nextObserver = 1;
  std::map<const Window*, PerWindow> windows;
  // Set by HoldPumpUntilDrained: PollMessage takes what SDL's queue holds without pumping the
  // system's events, until it finds the queue empty.
  bool holdPump = false;
};

// Atomic because it is set and read without the pump's lock.
std::atomic<bool> mouseCaptured{false};

PumpState& Pump() {
  static PumpState state;
  return state;
}

// Null for an id SDL no longer knows and for an SDL window that carries no Window pointer; callers
// drop the event then.
Window* WindowFromId(std::uint32_t id) {
  SDL_Window* native = SDL_GetWindowFromID(id);
  if (!native) return nullptr;
  return static_cast<Window*>(SDL_GetWindowData(native, WindowDataKey));
}

// Each coordinate keeps its low 16 bits: 640 by 480 packs to 0x01E00280. A negative coordinate
// wraps, -5 becoming 0xFFFB, so a reader must sign-extend each half to get it back.
std::intptr_t PackPoint(int x, int y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                    static_cast<std::uint32_t>(x & 0xFFFF));
}

// Virtual-key code of an SDL key; 0 for keys without one.
std::uint32_t VirtualKeyOf(const SDL_Keysym& key) {
  // Letters and digits follow the keyboard layout, the remaining keys their physical position.
  // Letters must be tested first: on a Dvorak layout the key at the US semicolon position types s,
  // and gives 'S' here rather than Oem1.
  const SDL_Keycode sym = key.sym;
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<std::uint32_t>('A' + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<std::uint32_t>('0' + (sym - SDLK_0));
  switch (key.scancode) {
    case SDL_SCANCODE_BACKSPACE:
      return vk::Back;
    case SDL_SCANCODE_TAB:
      return vk::Tab;
    case SDL_SCANCODE_RETURN:
      return vk::Return;
    case SDL_SCANCODE_KP_ENTER:
      return vk::Return;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return vk::Shift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return vk::Control;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return vk::Menu;
    case SDL_SCANCODE_PAUSE:
      return vk::Pause;
    case SDL_SCANCODE_CAPSLOCK:
      return vk::Capital;
    case SDL_SCANCODE_ESCAPE:
      return vk::Escape;
    case SDL_SCANCODE_SPACE:
      return vk::Space;
    case SDL_SCANCODE_PAGEUP:
      return vk::Prior;
    case SDL_SCANCODE_PAGEDOWN:
      return vk::Next;
    case SDL_SCANCODE_END:
      return vk::End;
    case SDL_SCANCODE_HOME:
      return vk::Home;
    case SDL_SCANCODE_LEFT:
      return vk::Left;
    case SDL_SCANCODE_UP:
      return vk::Up;
    case SDL_SCANCODE_RIGHT:
      return vk::Right;
    case SDL_SCANCODE_DOWN:
      return vk::Down;
    case SDL_SCANCODE_PRINTSCREEN:
      return vk::Snapshot;
    case SDL_SCANCODE_INSERT:
      return vk::Insert;
    case SDL_SCANCODE_DELETE:
      return vk::Delete;
    case SDL_SCANCODE_KP_0:
      return vk::Numpad0;
    case SDL_SCANCODE_KP_1:
      return vk::Numpad0 + 1;
    case SDL_SCANCODE_KP_2:
      return vk::Numpad0 + 2;
    case SDL_SCANCODE_KP_3:
      return vk::Numpad0 + 3;
    case SDL_SCANCODE_KP_4:
      return vk::Numpad0 + 4;
    case SDL_SCANCODE_KP_5:
      return vk::Numpad0 + 5;
    case SDL_SCANCODE_KP_6:
      return vk::Numpad0 + 6;
    case SDL_SCANCODE_KP_7:
      return vk::Numpad0 + 7;
    case SDL_SCANCODE_KP_8:
      return vk::Numpad0 + 8;
    case SDL_SCANCODE_KP_9:
      return vk::Numpad0 + 9;
    case SDL_SCANCODE_KP_MULTIPLY:
      return vk::Multiply;
    case SDL_SCANCODE_KP_PLUS:
      return vk::Add;
    case SDL_SCANCODE_KP_MINUS:
      return vk::Subtract;
    case SDL_SCANCODE_KP_PERIOD:
      return vk::Decimal;
    case SDL_SCANCODE_KP_DIVIDE:
      return vk::Divide;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return vk::NumLock;
    case SDL_SCANCODE_SCROLLLOCK:
      return vk::Scroll;
    case SDL_SCANCODE_SEMICOLON:
      return vk::Oem1;
    case SDL_SCANCODE_EQUALS:
      return vk::OemPlus;
    case SDL_SCANCODE_COMMA:
      return vk::OemComma;
    case SDL_SCANCODE_MINUS:
      return vk::OemMinus;
    case SDL_SCANCODE_PERIOD:
      return vk::OemPeriod;
    case SDL_SCANCODE_SLASH:
      return vk::Oem2;
    case SDL_SCANCODE_GRAVE:
      return vk::Oem3;
    case SDL_SCANCODE_LEFTBRACKET:
      return vk::Oem4;
    case SDL_SCANCODE_BACKSLASH:
      return vk::Oem5;
    case SDL_SCANCODE_RIGHTBRACKET:
      return vk::Oem6;
    case SDL_SCANCODE_APOSTROPHE:
      return vk::Oem7;
    default:
      break;
  }
  // SDL's scancodes for F1 to F12 and F13 to F24 are two separate runs, while the virtual-key
  // codes are one. F5 gives 112 + 4 = 116, and F13 gives 112 + 12 = 124.
  if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F12)
    return vk::F1 + static_cast<std::uint32_t>(key.scancode - SDL_SCANCODE_F1);
  if (key.scancode >= SDL_SCANCODE_F13 && key.scancode <= SDL_SCANCODE_F24)
    return vk::F1 + 12 + static_cast<std::uint32_t>(key.scancode - SDL_SCANCODE_F13);
  return 0;
}

// Left and right keys count alike, and lock keys are left out, so a hot key still matches with
// Caps Lock or Num Lock on. Control with Shift gives 0x6.
std::uint32_t ModifiersOf(std::uint16_t sdlMod) {
  std::uint32_t m = 0;
  if (sdlMod & KMOD_ALT) m |= mod::Alt;
  if (sdlMod & KMOD_CTRL) m |= mod::Control;
  if (sdlMod & KMOD_SHIFT) m |= mod::Shift;
  return m;
}

// Characters the keyboard produces beside text input: these keys carry a control character.
int ControlCharacterOf(std::uint32_t virtualKey) {
  switch (virtualKey) {
    case vk::Back:
      return 8;
    case vk::Tab:
      return 9;
    case vk::Return:
      return 13;
    case vk::Escape:
      return 27;
    default:
      // Not a character; Translate sends a Char message only for values of zero and up.
      return -1;
  }
}

// Appends decoded Latin-1 characters of UTF-8 text; other characters are dropped.
void AppendCharacters(const char* text, std::vector<unsigned>& out) {
  // Read as unsigned bytes, since plain char may be signed and bytes from 0x80 up would then
  // compare as negative.
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    unsigned c = *p;
    if (c < 0x80) {
      out.push_back(c);
      ++p;
    } else if ((c & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
      // Two bytes carry 5 + 6 bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9, which is kept. Looking at
      // p[1] stays within the text, because a terminating zero fails the continuation test.
      unsigned cp = ((c & 0x1F) << 6) | (p[1] & 0x3F);
      if (cp < 0x100) out.push_back(cp);
      p += 2;
    } else {
      // Steps over a whole longer sequence, so the euro sign's E2 82 AC yields nothing instead of
      // three stray characters. A lone continuation byte is skipped the same way.
      ++p;
      while (*p && (*p & 0xC0) == 0x80) ++p;
    }
  }
}

// Listeners run at once, before queuing and even when deliverMessages is false, so they still
// learn of focus and size changes while a caller keeps messages from the queue. A message without
// a window, such as Quit, reaches no listener.
void Deliver(PumpState& pump, const Message& message, bool deliverMessages) {
  if (message.window) {
    auto it = pump.windows.find(message.window);
    if (it != pump.windows.end()) {
      // Copy: a listener may remove itself.
      auto listeners = it->second.listeners;
      // Since this walks the copy, a listener removed by an earlier one during this delivery still
      // receives the current message.
      for (auto& [handle, listener] : listeners) listener(message);
    }
  }
  if (deliverMessages) pump.queue.push_back(message);
}

// Turns one SDL event into zero or more messages; event types without a case make none. The caller
// must hold the pump's lock.
void Translate(PumpState& pump, const SDL_Event& event, bool deliverMessages) {
  auto send = [&](Window* window, std::uint32_t code, std::uintptr_t wParam, std::intptr_t lParam) {
    Deliver(pump, Message{window, code, wParam, lParam}, deliverMessages);
  };
  // Sends ActivateApp only when the state really changes. Minimising and losing focus can both
  // report the same deactivation, and the second report is swallowed here.
  auto activate = [&](Window* window, bool active) {
    auto it = pump.windows.find(window);
    if (it == pump.windows.end() || it->second.activated == active) return;
    it->second.activated = active;
    send(window, msg::ActivateApp, active ? 1 : 0, 0);
  };
  switch (event.type) {
    case SDL_QUIT:
      send(nullptr, msg::Quit, 0, 0);
      break;
    case SDL_WINDOWEVENT: {
      Window* window = WindowFromId(event.window.windowID);
      if (!window) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          send(window, msg::Close, 0, 0);
          break;
        case SDL_WINDOWEVENT_MOVED:
          send(window, msg::Move, 0, PackPoint(event.window.data1, event.window.data2));
          break;
        // SDL raises this for size changes made by the program as well as by the user, so the
        // separate resized event needs no case and would only double the message.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          send(window, msg::Size, sizekind::Restored, PackPoint(event.window.data1, event.window.data2));
          break;
        case SDL_WINDOWEVENT_MINIMIZED: {
          // Size goes out before the deactivation, so a handler already knows the window is
          // minimised when ActivateApp arrives.
          send(window, msg::Size, sizekind::Minimized, 0);
          activate(window, false);
          break;
        }
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED: {
          // These two events carry no size of their own, so the window is asked for it.
          int w = 0, h = 0;
          window->GetClientSize(w, h);
          send(window, msg::Size,
               event.window.event == SDL_WINDOWEVENT_MAXIMIZED ? sizekind::Maximized : sizekind::Restored,
               PackPoint(w, h));
          // A window can be restored or maximised without getting the keyboard, so activation
          // depends on the actual focus.
          if (window->HasFocus()) activate(window, true);
          break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          activate(window, true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          activate(window, false);
          break;
        default:
          break;
      }
      break;
    }
    case SDL_KEYDOWN: {
      Window* window = WindowFromId(event.key.windowID);
      if (!window) break;
      const std::uint32_t key = VirtualKeyOf(event.key.keysym);
      // A key without a virtual-key code makes no key message; any text it types still arrives
      // through SDL_TEXTINPUT.
      if (key == 0) break;
      const std::uint32_t modifiers = ModifiersOf(event.key.keysym.mod);
      auto it = pump.windows.find(window);
      // Auto-repeat does not fire a hot key again while it is held.
      if (it != pump.windows.end() && !event.key.repeat) {
        for (auto& [id, hotKey] : it->second.hotKeys) {
          // Modifiers must match exactly: a hot key on Control+F5 does not fire for
          // Control+Shift+F5. If two ids name the same combination the lower one wins, as the map
          // is walked in id order.
          if (hotKey.virtualKey == key && hotKey.modifiers == modifiers) {
            // The low half of lParam holds the modifiers and the high half the key: Alt+Return
            // gives 1 | 13 << 16 = 851969.
            send(window, msg::HotKey, static_cast<std::uintptr_t>(id),
                 static_cast<std::intptr_t>(modifiers | (key << 16)));
            // Leaves before KeyDown and Char are sent. It also ends the walk over hotKeys, which a
            // listener may have changed during the send.
            return;
          }
        }
      }
      // The low bit is a repeat count of one; a held key gives 0x40000001.
      const std::intptr_t lParam = 1 | (event.key.repeat ? (1 << 30) : 0);
      send(window, msg::KeyDown, key, lParam);
      const int control = ControlCharacterOf(key);
      // SDL sends no text input for these keys, so their characters are made here: Backspace gives
      // KeyDown 8 and then Char 8. Alt or Control suppresses the character, Shift does not.
      if (control >= 0 && !(modifiers & (mod::Alt | mod::Control))) send(window, msg::Char, control, lParam);
      break;
    }
    case SDL_KEYUP: {
      Window* window = WindowFromId(event.key.windowID);
      const std::uint32_t key = VirtualKeyOf(event.key.keysym);
      // Bits 31 and 30 mark a release of a key that was down, and the low bit is the count. Hot
      // keys are not looked up here, so releasing one still sends KeyUp.
      if (window && key) send(window, msg::KeyUp, key, static_cast<std::intptr_t>(0xC0000001u));
      break;
    }
    case SDL_TEXTINPUT: {
      Window* window = WindowFromId(event.text.windowID);
      if (!window) break;
      std::vector<unsigned> characters;
      AppendCharacters(event.text.text, characters);
      // One SDL event may hold several characters; each becomes its own Char message, in text
      // order.
      for (unsigned c : characters) send(window, msg::Char, c, 1);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // While the input layer holds the mouse the clicks belong to it alone.
      if (IsMouseCaptured() || event.button.button != SDL_BUTTON_LEFT) break;
      Window* window = WindowFromId(event.button.windowID);
      if (!window) break;
      send(window, event.type == SDL_MOUSEBUTTONDOWN ? msg::LButtonDown : msg::LButtonUp, 0,
           PackPoint(event.button.x, event.button.y));
      break;
    }
    default:
      break;
  }
}

// The caller must hold the pump's lock. Observers see each event before it is translated, so a
// state change they make, such as capturing the mouse, already applies to that event.
void PumpLocked(PumpState& pump, bool deliverMessages, bool pumpSystem = true) {
  SDL_Event event;
  // SDL_PollEvent gathers new system input when it runs dry, whereas SDL_PeepEvents only removes
  // what is already queued. That difference is what lets a held pump leave newer input for later.
  const auto next = [&] {
    return pumpSystem ? SDL_PollEvent(&event) == 1
                      : SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
  };
  while (next()) {
    // Copied for each event, so an observer may add or remove observers while running; the change
    // takes effect from the next event.
    auto observers = pump.observers;
    for (auto& [handle, observer] : observers) observer(event);
    Translate(pump, event, deliverMessages);
  }
}

}  // namespace

// ---- VideoSubsystem --------------------------------------------------------------------------------

namespace {

// Mesa's software rasteriser runs one thread per processor it may use. On two or three processors
// those threads share them with the program's own thread, and a frame often waits at its end for a
// rasteriser thread the scheduler left queued behind another, which doubles that frame's time. Twice
// as many threads, each taking a smaller share of the frame's tiles, even the frames out: on two
// processors the slowest frames in a hundred came down from 1.7 to 1.2 times the median. With four
// processors and more the default does as well. A count the player set stays; drivers for graphics
// hardware do not read it.
void ShareProcessorsWithTheSoftwareRasteriser() {
#ifdef __linux__
  // Any existing value wins, even an empty one.
  if (std::getenv("LP_NUM_THREADS")) return;
  cpu_set_t usable;
  CPU_ZERO(&usable);
  // Counts the processors this process may run on, not those installed: a process bound to two of
  // eight counts as two. If the query fails the driver's default stays.
  if (sched_getaffinity(0, sizeof usable, &usable) != 0) return;
  const int processors = CPU_COUNT(&usable);
  if (processors < 2 || processors > 3) return;
  // Two processors give 4 threads and three give 6.
  setenv("LP_NUM_THREADS", std::to_string(2 * processors).c_str(), 0);
#endif
}

}  // namespace

VideoSubsystem::VideoSubsystem() {
  // The variable has to be in the environment before a GL driver loads and reads it, hence before
  // SDL's video starts.
  ShareProcessorsWithTheSoftwareRasteriser();
  ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
}

VideoSubsystem::~VideoSubsystem() {
  // SDL counts subsystem starts, so only a successful one is paid back; the video shuts down when
  // the last holder goes.
  if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// ---- Window ----------------------------------------------------------------------------------------

std::unique_ptr<Window> Window::Create(const WindowDesc& desc) {
  // Keeps video up for the display queries and window creation below. The Window made later has a
  // VideoSubsystem of its own, so video outlasts this one.
  VideoSubsystem probe;
  if (!probe.Ok()) return nullptr;
  // On a high-DPI screen the GL surface gets the screen's pixels, not the scaled points.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= desc.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (desc.style == WindowStyle::Plain)
    flags |= SDL_WINDOW_BORDERLESS;
  else
    flags |= SDL_WINDOW_RESIZABLE;
  SDL_Rect bounds{0, 0, 0, 0};
  const int displays = SDL_GetNumVideoDisplays();
  // A display number out of range falls back to the first display. If its bounds cannot be read
  // they stay zero, and the position is then taken as desktop coordinates.
  const int display = (desc.display >= 0 && desc.display < displays) ? desc.display : 0;
  SDL_GetDisplayBounds(display, &bounds);
  // A GL surface with 24 bits of depth and 8 of stencil lets the device draw straight into the window;
  // where the display has none, SDL's smaller defaults are asked for instead.
  const auto create = [&](int depthBits, int stencilBits) {
    // SDL reads GL attributes when a window is created, so they must be set before
    // SDL_CreateWindow and again for the second try.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencilBits);
    return SDL_CreateWindow(desc.caption.c_str(), bounds.x + desc.x, bounds.y + desc.y,
                            std::max(1, desc.width), std::max(1, desc.height), flags);
  };
  SDL_Window* native = create(24, 8);
  if (!native) native = create(16, 0);
  if (!native) return nullptr;
  std::unique_ptr<Window> window(new Window(native, desc.caption));
  // From here events for this SDL window can be traced back to the Window.
  SDL_SetWindowData(native, WindowDataKey, window.get());
  auto& pump = Pump();
  std::lock_guard lock(pump.mutex);
  // A window that already has focus starts as activated, so a focus event still waiting in SDL's
  // queue sends no ActivateApp.
  pump.windows[window.get()].activated = desc.visible && window->HasFocus();
  return window;
}

Window::Window(SDL_Window* window, std::string caption) : window_(window), caption_(std::move(caption)) {}

Window::~Window() {
  auto& pump = Pump();
  {
    std::lock_guard lock(pump.mutex);
    // Whoever draws into the window learns that it is gone.
    auto it = pump.windows.find(this);
    // Destroy goes straight to the listeners and is never queued, since the pointer in it is about
    // to become invalid. The entry is erased only afterwards, so a listener can still remove
    // itself.
    if (it != pump.windows.end()) {
      auto listeners = it->second.listeners;
      for (auto& [handle, listener] : listeners) listener(Message{this, msg::Destroy, 0, 0});
    }
    pump.windows.erase(this);
    // Without this PollMessage could hand out a message pointing at a destroyed window.
    std::erase_if(pump.queue, [this](const Message& m) { return m.window == this; });
  }
  if (window_) {
    // Cleared first, so events raised while SDL takes the window down no longer lead to this
    // object.
    SDL_SetWindowData(window_, WindowDataKey, nullptr);
    SDL_DestroyWindow(window_);
  }
}

void Window::Show() {
  SDL_ShowWindow(window_);
}
void Window::Hide() {
  SDL_HideWindow(window_);
}

void Window::Raise() {
  SDL_ShowWindow(window_);
  // Only when minimised, because SDL's restore would also undo a maximised window.
  if (IsMinimized()) SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}

bool Window::SetIcon(const std::uint32_t* argb, int width, int height) {
  if (!argb || width <= 0 || height <= 0) return false;
  // The surface borrows the caller's pixels, with rows of width * 4 bytes and no padding. SDL
  // keeps its own copy of the icon, so the surface can be freed at once and the caller still owns
  // the pixels.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb), width, height, 32,
                                                         width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return false;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
  return true;
}
bool Window::IsVisible() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0;
}
// Takes desktop coordinates, unlike the position in WindowDesc, which is relative to a display.
void Window::Move(int x, int y) {
  SDL_SetWindowPosition(window_, x, y);
}
void Window::Resize(int width, int height) {
  SDL_SetWindowSize(window_, std::max(1, width), std::max(1, height));
}

// SDL reports the client area, and the borders are added around it. A 640 by 480 client at (100,
// 100) with borders of 30 on top and 8 elsewhere gives (92, 70, 748, 588). Where borders cannot be
// queried, the client rectangle is returned.
WindowRect Window::GetRect() const {
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  return WindowRect{x - left, y - top, x + w + right, y + h + bottom};
}

void Window::GetClientSize(int& width, int& height) const {
  SDL_GetWindowSize(window_, &width, &height);
}

void Window::GetDrawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(window_, &width, &height);
  // Falls back to the client size when SDL reports no usable drawable size.
  if (width <= 0 || height <= 0) GetClientSize(width, height);
}

bool Window::SetFullScreen(bool fullScreen, int width, int height, int refreshRate) {
  if (!fullScreen) return SDL_SetWindowFullscreen(window_, 0) == 0;
  SDL_DisplayMode current{};
  const int display = DisplayIndex();
  // The desktop mode fills in whatever the caller left at zero: on a 1920x1080 desktop at 60 Hz, a
  // request for 1280x720 with no refresh asks for 1280x720 at 60.
  if (SDL_GetDesktopDisplayMode(display, &current) == 0) {
    SDL_DisplayMode wanted = current;
    if (width > 0) wanted.w = width;
    if (height > 0) wanted.h = height;
    if (refreshRate > 0) wanted.refresh_rate = refreshRate;
    SDL_DisplayMode closest{};
    // When SDL finds no close match, the requested mode is passed on as it is.
    if (SDL_GetClosestDisplayMode(display, &wanted, &closest) && closest.w > 0) wanted = closest;
    // The mode must be chosen before the switch below, which uses it. Only the switch itself
    // decides the return value.
    SDL_SetWindowDisplayMode(window_, &wanted);
    if (width > 0 && height > 0) SDL_SetWindowSize(window_, width, height);
  }
  return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
}

void Window::SetStyle(WindowStyle style) {
  const SDL_bool captioned = style == WindowStyle::Captioned ? SDL_TRUE : SDL_FALSE;
  SDL_SetWindowBordered(window_, captioned);
  SDL_SetWindowResizable(window_, captioned);
}

bool Window::IsFullScreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool Window::HasFocus() const {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  // Either sign of focus is enough: the window's own flag or SDL's record of the keyboard's
  // window.
  return (flags & SDL_WINDOW_INPUT_FOCUS) != 0 || SDL_GetKeyboardFocus() == window_;
}

bool Window::IsMinimized() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

int Window::DisplayIndex() const {
  const int index = SDL_GetWindowDisplayIndex(window_);
  return index < 0 ? 0 : index;
}

void Window::SetCaption(std::string_view caption) {
  caption_ = std::string(caption);
  SDL_SetWindowTitle(window_, caption_.c_str());
}

bool Window::RegisterHotKey(int id, std::uint32_t modifiers, std::uint32_t virtualKey) {
  // Zero is what VirtualKeyOf returns for a key without a code, so it cannot serve as a hot key.
  if (virtualKey == 0 || virtualKey > 0xFF) return false;
  auto& pump = Pump();
  std::lock_guard lock(pump.mutex);
  // Other modifier bits are masked off: Translate compares for equality with a value that holds
  // only these three, so a stray bit would keep the hot key from ever matching.
  pump.windows[this].hotKeys[id] = HotKey{modifiers & (mod::Alt | mod::Control | mod::Shift), virtualKey};
  return true;
}

bool Window::UnregisterHotKey(int id) {
  auto& pump = Pump();
  std::lock_guard lock(pump.mutex);
  return pump.windows[this].hotKeys.erase(id) > 0;
}

int Window::AddListener(Listener listener) {
  auto& pump = Pump();
  std::lock_guard lock(pump.mutex);
  auto& entry = pump.windows[this];
  const int handle = entry.nextListener++;
  entry.listeners[handle] = std::move(listener);
  return handle;
}

void Window::RemoveListener(int handle) {
  auto& pump = Pump();
  std::lock_guard lock(pump.mutex);
  // Looks the entry up instead of indexing, which would create an empty one for a window not in
  // the map.
  auto it = pump.windows.find(this);
  if (it != pump.windows.end()) it->second.listeners.erase(handle);
}

std::uint32_t Window::Id() const {
  return SDL_GetWindowID(window_);
}

// ---- Pump ------------------------------------------------------------------------------------------

bool PollMessage(Message& out) {
  auto& pump = Pump();
  std::lock_guard lock(pump.mutex);
  // SDL is read only once the queue is empty, so messages already waiting go out first and in
  // order.
  if (pump.queue.empty()) PumpLocked(pump, true, !pump.holdPump);
  if (pump.queue.empty()) {
    // The hold ends at the first call that finds nothing, and the next call pumps the system
    // again.
    pump.holdPump = false;
    return false;
  }
  out = pump.queue.front();
  pump.queue.pop_front();
  return true;
}

void PumpEvents(bool deliverMessages) {
  auto& pump = Pump();
  std::lock_guard lock(pump.mutex);
  PumpLocked(pump, deliverMessages);
}

void HoldPumpUntilDrained() {
  auto& pump = Pump();
  std::lock_guard lock(pump.mutex);
  pump.holdPump = true;
}

void DiscardMessages() {
  auto& pump = Pump();
  std::lock_guard lock(pump.mutex);
  // Events still in SDL's own queue are untouched and will make messages at the next pump.
  pump.queue.clear();
}

void PostQuitMessage() {
  auto& pump = Pump();
  std::lock_guard lock(pump.mutex);
  // Goes behind the messages already waiting, so those are handled first.
  pump.queue.push_back(Message{nullptr, msg::Quit, 0, 0});
}

int AddEventObserver(EventObserver observer) {
  auto& pump = Pump();
  std::lock_guard lock(pump.mutex);
  const int handle = pump.nextObserver++;
  pump.observers[handle] = std::move(observer);
  return handle;
}

void RemoveEventObserver(int handle) {
  auto& pump = Pump();
  std::lock_guard lock(pump.mutex);
  pump.observers.erase(handle);
}

std::string GetClipboardText() {
  // The clipboard needs SDL's video; this starts it for the call when nothing else holds it.
  VideoSubsystem video;
  if (!video.Ok() || !SDL_HasClipboardText()) return {};
  char* text = SDL_GetClipboardText();
  if (!text) return {};
  std::string result(text);
  // SDL allocates the text, so it must be released with SDL_free once copied.
  SDL_free(text);
  return result;
}

bool SetClipboardText(std::string_view text) {
  VideoSubsystem video;
  if (!video.Ok()) return false;
  // The copy supplies the terminating zero that a string_view need not have. Text after an
  // embedded zero is not passed on.
  return SDL_SetClipboardText(std::string(text).c_str()) == 0;
}

void SetMouseCaptured(bool captured) {
  mouseCaptured = captured;
}

bool IsMouseCaptured() {
  return mouseCaptured || SDL_GetRelativeMouseMode();
}

void ShowCursor(bool show) {
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

std::string LastError() {
  // SDL does not clear this on success, so it is meaningful only right after a call that failed.
  return SDL_GetError();
}

}  // namespace platform::window
