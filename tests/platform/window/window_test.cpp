// The window layer on SDL's headless driver: SDL events pushed into the real queue come out as engine
// messages with virtual-key codes, hot keys, characters and activation changes.
#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/messages.h"

namespace {

using namespace platform::window;

// Each test gets a small real window. It pushes SDL events addressed to that window, then collects
// the resulting messages with Drain and compares them in order.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowDesc desc;
    desc.caption = "window test";
    desc.width = 64;
    desc.height = 48;
    window = Window::Create(desc);
    ASSERT_NE(window, nullptr) << LastError();
    // The capture state is not part of the window object, so it is reset both here and in TearDown
    // to keep one test from affecting the next.
    SetMouseCaptured(false);
    // Creating a window can queue events of its own. They are dropped here so that tests can count
    // exact numbers of messages.
    Drain();
  }
  void TearDown() override {
    SetMouseCaptured(false);
    window.reset();
  }

  // Polls until no message is left. Polling also takes in the SDL events pushed since the last
  // call, so tests need no separate pump.
  std::vector<Message> Drain() {
    std::vector<Message> out;
    Message m;
    while (PollMessage(m)) out.push_back(m);
    return out;
  }

  // The scancode and the keycode are passed separately because SDL reports both. The pressed state
  // is derived from the event type, so the two cannot disagree.
  void Key(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint32 type = SDL_KEYDOWN) {
    SDL_Event e{};
    e.type = type;
    // The id ties the event to this window, which is how the message comes to carry the right
    // window pointer.
    e.key.windowID = window->Id();
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  // What data1 and data2 mean depends on the kind of event: for a move they are x and y.
  void WindowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window->Id();
    e.window.event = kind;
    e.window.data1 = data1;
    e.window.data2 = data2;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  void Button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window->Id();
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  // A test may reset this early to check destruction; the reset in TearDown then does nothing.
  std::unique_ptr<Window> window;
};

struct KeyCase {
  SDL_Scancode scancode;
  SDL_Keycode sym;
  std::uint32_t virtualKey;
};

TEST_F(WindowTest, KeyDownCarriesVirtualKeyCodes) {
  // Letters use the code of their capital, so SDLK_a, which is 97, must come out as 'A', 65. The
  // keypad digits count up from 96, giving 105 for 9, and the function keys from 112, giving 123
  // for F12.
  const KeyCase cases[] = {
      {SDL_SCANCODE_A, SDLK_a, 'A'},
      {SDL_SCANCODE_Z, SDLK_z, 'Z'},
      {SDL_SCANCODE_7, SDLK_7, '7'},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, vk::Back},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, vk::Return},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, vk::Escape},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 33},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 34},
      {SDL_SCANCODE_END, SDLK_END, 35},
      {SDL_SCANCODE_HOME, SDLK_HOME, 36},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 37},
      {SDL_SCANCODE_UP, SDLK_UP, 38},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 39},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, 40},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, 46},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, 96},
      {SDL_SCANCODE_KP_9, SDLK_KP_9, 105},
      {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 192},
      {SDL_SCANCODE_F1, SDLK_F1, 112},
      {SDL_SCANCODE_F12, SDLK_F12, 123},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
  };
  for (const auto& c : cases) {
    Key(c.scancode, c.sym);
    const auto messages = Drain();
    // At least one rather than exactly one, because keys such as Return and Backspace also send a
    // character after their key-down.
    ASSERT_GE(messages.size(), 1u) << c.virtualKey;
    EXPECT_EQ(messages[0].message, msg::KeyDown);
    EXPECT_EQ(messages[0].wParam, c.virtualKey) << "scancode " << c.scancode;
    EXPECT_EQ(messages[0].window, window.get());
  }
}

TEST_F(WindowTest, EditingKeysAlsoSendTheirControlCharacter) {
  const std::pair<SDL_Scancode, int> cases[] = {{SDL_SCANCODE_BACKSPACE, 8},
                                                {SDL_SCANCODE_TAB, 9},
                                                {SDL_SCANCODE_RETURN, 13},
                                                {SDL_SCANCODE_ESCAPE, 27}};
  for (auto [scancode, character] : cases) {
    Key(scancode, SDL_GetKeyFromScancode(scancode));
    const auto messages = Drain();
    // The key-down comes first and the character second.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].message, msg::Char);
    EXPECT_EQ(messages[1].wParam, static_cast<std::uintptr_t>(character));
  }
  Key(SDL_SCANCODE_LEFT, SDLK_LEFT);
  EXPECT_EQ(Drain().size(), 1u) << "arrows carry no character";
}

TEST_F(WindowTest, TextInputBecomesCharacterMessages) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = window->Id();
  // The bytes C3 A9 decode to (3 << 6) | 0x29 = 0xE9, which fits in Latin-1. E2 82 AC is U+20AC,
  // which does not, so four characters give three messages.
  std::snprintf(e.text.text, sizeof e.text.text, "%s", "a`\xC3\xA9\xE2\x82\xAC");  // a ` e-acute euro
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  const auto messages = Drain();
  ASSERT_EQ(messages.size(), 3u) << "characters outside Latin-1 are dropped";
  EXPECT_EQ(messages[0].wParam, static_cast<std::uintptr_t>('a'));
  EXPECT_EQ(messages[1].wParam, static_cast<std::uintptr_t>('`'));
  EXPECT_EQ(messages[2].wParam, 0xE9u);
  for (const auto& m : messages) EXPECT_EQ(m.message, msg::Char);
}

TEST_F(WindowTest, RegisteredHotKeysReplaceTheirKeyDown) {
  // Function keys have consecutive codes, so vk::F1 + 3 is F4.
  ASSERT_TRUE(window->RegisterHotKey(45040, mod::Alt, vk::F1 + 3));
  ASSERT_TRUE(window->RegisterHotKey(45041, mod::Control, 'V'));
  ASSERT_TRUE(window->RegisterHotKey(45042, 0, vk::Snapshot));
  ASSERT_TRUE(window->RegisterHotKey(45043, mod::Alt, vk::Return));
  // Modifiers must match exactly: Ctrl+V triggers its hot key, while V alone and Ctrl+Shift+V stay
  // ordinary key-downs. Either Alt key counts as Alt, so the right one works for Alt+Return.
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    Uint16 mod;
    std::uint32_t message;
    std::uintptr_t wParam;
  } cases[] = {
      {SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, msg::HotKey, 45040},
      {SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL, msg::HotKey, 45041},
      {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_NONE, msg::HotKey, 45042},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT, msg::HotKey, 45043},
      {SDL_SCANCODE_V, SDLK_v, KMOD_NONE, msg::KeyDown, 'V'},
      {SDL_SCANCODE_F4, SDLK_F4, KMOD_NONE, msg::KeyDown, vk::F1 + 3},
      {SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL | KMOD_LSHIFT, msg::KeyDown, 'V'},
  };
  for (const auto& c : cases) {
    Key(c.scancode, c.sym, c.mod);
    const auto messages = Drain();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].message, c.message) << c.wParam;
    EXPECT_EQ(messages[0].wParam, c.wParam);
    // The hot key message stands alone. Return would otherwise add its key-down and the character
    // 13.
    if (c.message == msg::HotKey) {
      EXPECT_EQ(messages.size(), 1u);
    }
  }
  EXPECT_TRUE(window->UnregisterHotKey(45042));
  // The first call removed the id, so a second one finds nothing and says so.
  EXPECT_FALSE(window->UnregisterHotKey(45042));
  // Without its registration the key goes back to sending a plain key-down.
  Key(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN);
  const auto after = Drain();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].message, msg::KeyDown);
  EXPECT_EQ(after[0].wParam, vk::Snapshot);
}

TEST_F(WindowTest, LeftButtonMessagesStopWhileTheMouseIsHeld) {
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 10, 20);
  auto messages = Drain();
  ASSERT_EQ(messages.size(), 1u) << "only the left button makes messages";
  EXPECT_EQ(messages[0].message, msg::LButtonUp);
  // The position is packed with y in the upper 16 bits and x in the lower: (20 << 16) | 10 is
  // 1310730.
  EXPECT_EQ(messages[0].lParam, (20 << 16) | 10);

  SetMouseCaptured(true);
  EXPECT_TRUE(IsMouseCaptured());
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1);
  EXPECT_TRUE(Drain().empty());
  SetMouseCaptured(false);
  // Exactly one message shows that the clicks made during the capture were discarded, not held
  // back for later.
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 3, 4);
  EXPECT_EQ(Drain().size(), 1u);
}

// Six events go in and five messages come out, in the order pushed.
TEST_F(WindowTest, CloseQuitMoveAndActivation) {
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  WindowEvent(SDL_WINDOWEVENT_MOVED, 30, 40);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  const auto messages = Drain();
  std::vector<std::pair<std::uint32_t, std::uintptr_t>> got;
  for (const auto& m : messages) got.emplace_back(m.message, m.wParam);
  // The second value is wParam; for ActivateApp it is 1 on gaining the focus and 0 on losing it.
  const std::vector<std::pair<std::uint32_t, std::uintptr_t>> expected = {
      {msg::ActivateApp, 1}, {msg::Move, 0}, {msg::ActivateApp, 0}, {msg::Close, 0}, {msg::Quit, 0}};
  EXPECT_EQ(got, expected) << "a second focus gain is not a second activation";
  // The move is at index 1 because the repeated focus gain left no message.
  EXPECT_EQ(messages[1].lParam, (40 << 16) | 30);
  // Quit concerns the whole program, so it names no window. Code that handles messages must not
  // assume the pointer is set.
  EXPECT_EQ(messages.back().window, nullptr);
}

TEST_F(WindowTest, MinimisingDeactivates) {
  // Activation is reported only when it changes, so the window has to be active before minimising
  // can deactivate it.
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Drain();
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  const auto messages = Drain();
  // The size message and the deactivation both come from the one minimise event; no focus loss was
  // pushed.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].message, msg::Size);
  EXPECT_EQ(messages[0].wParam, sizekind::Minimized);
  EXPECT_EQ(messages[1].message, msg::ActivateApp);
  EXPECT_EQ(messages[1].wParam, 0u);
}

TEST_F(WindowTest, ObserversSeeEventsEvenWhenMessagesAreDropped) {
  int keyEvents = 0;
  const int handle = AddEventObserver([&](const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN) ++keyEvents;
  });
  Key(SDL_SCANCODE_A, SDLK_a);
  // With false the SDL events are taken from the queue and shown to observers, but no engine
  // messages are kept.
  PumpEvents(false);
  EXPECT_EQ(keyEvents, 1);
  EXPECT_TRUE(Drain().empty()) << "PumpEvents(false) must not leave messages for the engine";
  Key(SDL_SCANCODE_B, SDLK_b);
  const auto messages = Drain();
  EXPECT_EQ(keyEvents, 2);
  ASSERT_EQ(messages.size(), 1u);
  // The observer refers to the local keyEvents, so it must be removed before that variable goes
  // out of scope. The count stays at 2 for the key pushed afterwards.
  RemoveEventObserver(handle);
  Key(SDL_SCANCODE_C, SDLK_c);
  Drain();
  EXPECT_EQ(keyEvents, 2);
}

TEST_F(WindowTest, ListenersHearTheWindowGo) {
  std::vector<std::uint32_t> heard;
  // A listener is called directly, so it hears the activation although PumpEvents(false) keeps no
  // message. Destroy reaches it while the window is being torn down.
  window->AddListener([&](const Message& m) { heard.push_back(m.message); });
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PumpEvents(false);
  window.reset();
  EXPECT_EQ(heard, (std::vector<std::uint32_t>{msg::ActivateApp, msg::Destroy}));
}

TEST_F(WindowTest, MessagesOfADestroyedWindowAreDropped) {
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  // This turns the close event into a waiting message that points to the window. Destroying the
  // window has to remove it, or the engine would later receive a dangling pointer.
  PumpEvents(true);
  window.reset();
  EXPECT_TRUE(Drain().empty());
}

TEST_F(WindowTest, ClipboardTextRoundTrips) {
  ASSERT_TRUE(SetClipboardText("connect 10.0.0.1"));
  EXPECT_EQ(GetClipboardText(), "connect 10.0.0.1");
  // An empty text is accepted as well, and it replaces the earlier one.
  ASSERT_TRUE(SetClipboardText(""));
  EXPECT_EQ(GetClipboardText(), "");
}

TEST_F(WindowTest, GeometryFollowsMovesAndResizes) {
  window->Resize(100, 80);
  int w = 0, h = 0;
  window->GetClientSize(w, h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 80);
  const WindowRect r = window->GetRect();
  // The rectangle may include a frame around the client area, so it can be larger than the size
  // asked for but not smaller.
  EXPECT_GE(r.right - r.left, 100);
  EXPECT_GE(r.bottom - r.top, 80);
  EXPECT_FALSE(window->IsFullScreen());
  EXPECT_TRUE(window->SetFullScreen(true));
  EXPECT_TRUE(window->IsFullScreen());
  EXPECT_TRUE(window->SetFullScreen(false));
  EXPECT_FALSE(window->IsFullScreen());
}

}  // namespace

namespace {

// How many software-rasteriser threads a program gets on a machine of a few processors: each case
// runs in a child process held to that many processors, so the parent's own setting is left alone.
struct RasteriserCase {
  const char* name;
  int processors;
  const char* playerSetting;  // LP_NUM_THREADS before the program starts; nullptr for none
  const char* expected;       // after the video subsystem is up; nullptr for none
};

TEST(SoftwareRasteriserThreads, TwiceTheProcessorsOnSmallMachinesAndThePlayersOwnCountStays) {
  cpu_set_t parent;
  CPU_ZERO(&parent);
  // The processors this process may use, which can be fewer than the machine has. Both the skip
  // below and the child's choice are based on this set.
  ASSERT_EQ(sched_getaffinity(0, sizeof parent, &parent), 0);
  const RasteriserCase cases[] = {
      {"one processor keeps the driver's default", 1, nullptr, nullptr},
      {"two processors run four threads", 2, nullptr, "4"},
      {"three processors run six", 3, nullptr, "6"},
      {"four processors keep the default", 4, nullptr, nullptr},
      {"the player's count stays", 2, "3", "3"},
  };
  for (const RasteriserCase& c : cases) {
    // With two processors allowed, for example, the cases for three and four are skipped, since
    // they cannot be set up.
    if (CPU_COUNT(&parent) < c.processors) continue;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      cpu_set_t some;
      CPU_ZERO(&some);
      // Takes the first processors that the parent may use instead of counting from 0, since the
      // allowed set may begin elsewhere, for example at 4.
      for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < c.processors; ++cpu) {
        if (CPU_ISSET(cpu, &parent)) {
          CPU_SET(cpu, &some);
          ++taken;
        }
      }
      // Exit code 2 means the limit could not be set, 1 that the variable came out wrong. _exit
      // ends the child at once, without running the exit handlers and test clean-up it inherited
      // from the parent.
      if (sched_setaffinity(0, sizeof some, &some) != 0) _exit(2);
      if (c.playerSetting)
        setenv("LP_NUM_THREADS", c.playerSetting, 1);
      else
        unsetenv("LP_NUM_THREADS");
      { VideoSubsystem video; }
      // Read after the VideoSubsystem object is gone, so the setting has to outlast it.
      const char* now = std::getenv("LP_NUM_THREADS");
      // Either both are unset or both are set and equal. The first half guarantees that expected
      // is not null when the strings are compared.
      const bool same =
          (now == nullptr) == (c.expected == nullptr) && (!now || std::string(now) == c.expected);
      _exit(same ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
  }
}

}  // namespace
