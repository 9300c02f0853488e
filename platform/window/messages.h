// Engine window messages and virtual-key codes. Stands in for the window-system messages the engine's
// window procedure handles; the numbers are the historical ones so message handlers and key tables
// keep their values. Only the messages the window layer really produces are listed.
#pragma once

#include <cstdint>

namespace platform::window {

class Window;

// Message codes.
namespace msg {
inline constexpr std::uint32_t Destroy = 0x0002;
inline constexpr std::uint32_t Move = 0x0003;         // lParam: x | y << 16 of the client area
inline constexpr std::uint32_t Size = 0x0005;         // wParam: size kind; lParam: width | height << 16
inline constexpr std::uint32_t Close = 0x0010;        // the user asked to close the window
inline constexpr std::uint32_t Quit = 0x0012;         // the process was asked to quit
inline constexpr std::uint32_t ActivateApp = 0x001C;  // wParam 1 activated, 0 deactivated
inline constexpr std::uint32_t KeyDown = 0x0100;      // wParam: virtual-key code; lParam bit 30: repeat
inline constexpr std::uint32_t KeyUp = 0x0101;
inline constexpr std::uint32_t Char = 0x0102;         // wParam: the character (one byte of text)
inline constexpr std::uint32_t LButtonDown = 0x0201;  // lParam: x | y << 16 in client pixels
inline constexpr std::uint32_t LButtonUp = 0x0202;
inline constexpr std::uint32_t HotKey = 0x0312;  // wParam: the id given to RegisterHotKey
}  // namespace msg

// Size kinds carried by msg::Size.
namespace sizekind {
inline constexpr std::uint32_t Restored = 0;
inline constexpr std::uint32_t Minimized = 1;
inline constexpr std::uint32_t Maximized = 2;
}  // namespace sizekind

// Hot-key modifiers.
namespace mod {
inline constexpr std::uint32_t Alt = 0x1;
inline constexpr std::uint32_t Control = 0x2;
inline constexpr std::uint32_t Shift = 0x4;
}  // namespace mod

// Virtual-key codes. Letters and digits are their upper-case ASCII codes ('A' = 65, '0' = 48).
namespace vk {
inline constexpr std::uint32_t Back = 8;
inline constexpr std::uint32_t Tab = 9;
inline constexpr std::uint32_t Return = 13;
inline constexpr std::uint32_t Shift = 16;
inline constexpr std::uint32_t Control = 17;
inline constexpr std::uint32_t Menu = 18;  // Alt
inline constexpr std::uint32_t Pause = 19;
inline constexpr std::uint32_t Capital = 20;
inline constexpr std::uint32_t Escape = 27;
inline constexpr std::uint32_t Space = 32;
inline constexpr std::uint32_t Prior = 33;  // page up
inline constexpr std::uint32_t Next = 34;   // page down
inline constexpr std::uint32_t End = 35;
inline constexpr std::uint32_t Home = 36;
inline constexpr std::uint32_t Left = 37;
inline constexpr std::uint32_t Up = 38;
inline constexpr std::uint32_t Right = 39;
inline constexpr std::uint32_t Down = 40;
inline constexpr std::uint32_t Snapshot = 44;  // Print Screen
inline constexpr std::uint32_t Insert = 45;
inline constexpr std::uint32_t Delete = 46;
inline constexpr std::uint32_t Numpad0 = 96;  // Numpad1..Numpad9 follow
inline constexpr std::uint32_t Multiply = 106;
inline constexpr std::uint32_t Add = 107;
inline constexpr std::uint32_t Subtract = 109;
inline constexpr std::uint32_t Decimal = 110;
inline constexpr std::uint32_t Divide = 111;
inline constexpr std::uint32_t F1 = 112;  // F2..F24 follow
inline constexpr std::uint32_t NumLock = 144;
inline constexpr std::uint32_t Scroll = 145;
inline constexpr std::uint32_t Oem1 = 186;       // ;:
inline constexpr std::uint32_t OemPlus = 187;    // =+
inline constexpr std::uint32_t OemComma = 188;   // ,<
inline constexpr std::uint32_t OemMinus = 189;   // -_
inline constexpr std::uint32_t OemPeriod = 190;  // .>
inline constexpr std::uint32_t Oem2 = 191;       // /?
inline constexpr std::uint32_t Oem3 = 192;       // `~
inline constexpr std::uint32_t Oem4 = 219;       // [{
inline constexpr std::uint32_t Oem5 = 220;       // \|
inline constexpr std::uint32_t Oem6 = 221;       // ]}
inline constexpr std::uint32_t Oem7 = 222;       // '"
}  // namespace vk

struct Message {
  Window* window = nullptr;  // none for msg::Quit
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
};

}  // namespace platform::window
