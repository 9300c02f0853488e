// Application windows over SDL2 and the event pump that turns SDL events into engine messages.
// Stands in for the window class, window creation, the message queue and global hot keys of the
// original platform. It does not draw: the GPU device presents into the window's GL surface.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/window/messages.h"

struct SDL_Window;
union SDL_Event;

namespace platform::window {

// Keeps SDL's video subsystem up while alive; windows, adapters and the GL device hold one. The first
// one also sets how many threads the software rasteriser runs (see window.cpp), before any GL driver
// is loaded.
class VideoSubsystem {
 public:
  VideoSubsystem();
  ~VideoSubsystem();
  VideoSubsystem(const VideoSubsystem&) = delete;
  VideoSubsystem& operator=(const VideoSubsystem&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// Window styles the engine and tools ask for.
enum class WindowStyle {
  Plain,      // no caption or border (full-screen and test windows)
  Captioned,  // caption bar, system menu and sizing border
};

struct WindowDesc {
  std::string caption;
  int x = 0;
  int y = 0;
  int width = 640;
  int height = 480;
  WindowStyle style = WindowStyle::Captioned;
  bool visible = false;  // windows start hidden until Show, unless asked otherwise
  int display = 0;       // display (adapter) the position is relative to
};

struct WindowRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class Window {
 public:
  // A window able to carry a GL surface; none when SDL cannot make one (the reason is in LastError).
  static std::unique_ptr<Window> Create(const WindowDesc& desc);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void Show();
  void Hide();
  // Brings the window to the front with the keyboard focus, restoring it first when minimised (a
  // second start of the program asks for this).
  void Raise();
  // The picture the window manager shows for the window: 32-bit ARGB pixels, rows from the top.
  bool SetIcon(const std::uint32_t* argb, int width, int height);
  bool IsVisible() const;
  void Move(int x, int y);
  void Resize(int width, int height);
  // The window's outer rectangle in desktop coordinates.
  WindowRect GetRect() const;
  void GetClientSize(int& width, int& height) const;
  // The client area in pixels of the GL surface: larger than the client size on a high-DPI screen.
  void GetDrawableSize(int& width, int& height) const;
  // Switches between a window and exclusive full screen in the given mode of the window's display.
  // A zero size or refresh takes the display's current value.
  bool SetFullScreen(bool fullScreen, int width = 0, int height = 0, int refreshRate = 0);
  bool IsFullScreen() const;
  // Gives the window a caption bar and sizing border (Captioned) or none (Plain).
  void SetStyle(WindowStyle style);
  bool HasFocus() const;
  bool IsMinimized() const;
  int DisplayIndex() const;
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption);

  // Hot keys are delivered as msg::HotKey with the id while the window has focus, instead of the
  // key-down message of their key. Registering an id again replaces it.
  bool RegisterHotKey(int id, std::uint32_t modifiers, std::uint32_t virtualKey);
  bool UnregisterHotKey(int id);

  // Listeners see every message for this window as it is translated, before it is queued; the GPU
  // device uses this to learn of focus loss, minimising and resizing.
  using Listener = std::function<void(const Message&)>;
  int AddListener(Listener listener);
  void RemoveListener(int handle);

  // A number naming the window in log lines.
  std::uint32_t Id() const;
  SDL_Window* Native() const { return window_; }

 private:
  explicit Window(SDL_Window* window, std::string caption);
  friend struct WindowRegistry;

  VideoSubsystem video_;
  SDL_Window* window_ = nullptr;
  std::string caption_;
};

// Drains SDL's event queue into the message queue and returns the next message, if any. Every SDL
// event is first shown to the event observers (the input layer reads devices this way). While the
// mouse is held in relative mode no mouse-button messages are produced.
bool PollMessage(Message& out);
// Pumps SDL's queue (observers see every event); with deliverMessages false the messages these events
// would make are dropped, so a caller can wait on input without the engine seeing window messages.
void PumpEvents(bool deliverMessages);
// Until PollMessage next finds no message, it delivers what SDL's queue holds without pumping the
// system's events, so that a caller who has just pumped decides which frame new input belongs to.
void HoldPumpUntilDrained();
// Drops every queued message.
void DiscardMessages();
// Queues msg::Quit, as a request to end the program.
void PostQuitMessage();

using EventObserver = std::function<void(const SDL_Event&)>;
int AddEventObserver(EventObserver observer);
void RemoveEventObserver(int handle);

// Text of the clipboard; empty when there is none.
std::string GetClipboardText();
bool SetClipboardText(std::string_view text);

// The input layer holds the mouse while the game plays (relative motion, its own cursor); while it
// does, the window produces no mouse-button messages, so a click reaches the GUI only once, through
// the input layer. SDL's relative mouse mode counts as holding it too.
void SetMouseCaptured(bool captured);
bool IsMouseCaptured();

// Shows or hides the system mouse cursor.
void ShowCursor(bool show);

// The last SDL error text, for log lines.
std::string LastError();

}  // namespace platform::window
