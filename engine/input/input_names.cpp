// Display names of the input codes and which of them the player may not bind.
#include <array>
#include <string>

#include "engine/input/input.h"
#include "engine/input/pad_codes.h"

namespace {

// Turns an input code into the text shown to the player and a flag for codes that may not be
// bound. GetInputName is the entry point: it asks PadCodeName first, then works out a slot in the
// joystick table, and otherwise looks the code up in the table BuildNames made. Both tables are
// function-local statics, built on first use and unchanged afterwards. A code that nothing names
// gives a default InputName.
struct NameEntry {
  const char* name = nullptr;
  bool reserved = false;
};

// One past the highest code the table can hold. Codes from 500 up have a name only if PadCodeName
// knows them.
constexpr int CodeCount = 500;

std::array<NameEntry, CodeCount> BuildNames() {
  std::array<NameEntry, CodeCount> t{};
  auto set = [&](int code, const char* name, bool reserved = false) {
    // There is no bounds test here, so a code passed to set must lie in 0 to 499. Setting a code
    // twice keeps the later entry.
    t[static_cast<std::size_t>(code)] = {name, reserved};
  };
  set(1, "Escape", true);
  // The order follows the codes and not the numbers: 0 comes last, so code 11 (2 + 9) is "0".
  const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
  for (int i = 0; i < 10; ++i) set(2 + i, digits[i]);
  set(12, "-");
  set(13, "=");
  set(14, "BackSpace");
  set(15, "Tab");
  const char* top[] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"};
  for (int i = 0; i < 10; ++i) set(16 + i, top[i]);
  set(26, "[");
  set(27, "]");
  set(28, "Return");
  set(29, "Left Ctl");
  const char* middle[] = {"A", "S", "D", "F", "G", "H", "J", "K", "L"};
  for (int i = 0; i < 9; ++i) set(30 + i, middle[i]);
  set(39, ";");
  set(40, "'");
  set(41, "Grave");
  set(42, "Left Shift");
  set(43, "\\");
  const char* bottom[] = {"Z", "X", "C", "V", "B", "N", "M"};
  for (int i = 0; i < 7; ++i) set(44 + i, bottom[i]);
  set(51, ",");
  set(52, ".");
  set(53, "/");
  set(54, "Right Shift");
  set(55, "Multiply");
  set(56, "Left Alt");
  set(57, "Space");
  set(58, "Capital");
  const char* functionKeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
  // From i = 8 on the keys are reserved: F9 (code 67) and F10 (code 68) cannot be bound, F1 to F8
  // can.
  for (int i = 0; i < 10; ++i) set(59 + i, functionKeys[i], i >= 8);
  set(69, "Num Lock");
  set(70, "Scroll Lock");
  set(71, "NumPad 7");
  set(72, "NumPad 8");
  set(73, "NumPad 9");
  set(74, "Subtract");
  set(75, "NumPad 4");
  set(76, "NumPad 5");
  set(77, "NumPad 6");
  set(78, "Add");
  set(79, "NumPad 1");
  set(80, "NumPad 2");
  set(81, "NumPad 3");
  set(82, "NumPad 0");
  set(83, "Decimal");
  set(86, "OEM 102");
  set(87, "F11", true);
  set(88, "F12", true);
  set(100, "F13", true);
  set(101, "F14", true);
  set(102, "F15", true);
  set(112, "Kana");
  set(115, "Abnt C1");
  set(121, "Convert");
  set(125, "Yen");
  set(126, "Abnt C2");
  set(141, "NumPad =");
  set(144, "Prev. Track", true);
  set(145, "@");
  set(146, ":");
  set(147, "_");
  set(148, "Kanji");
  set(149, "Stop", true);
  set(150, "Ax");
  set(151, "Unlabeled");
  set(153, "Next Track", true);
  set(156, "NumPad Enter");
  set(157, "Right Ctl");
  set(160, "Mute", true);
  set(162, "Play/Pause", true);
  set(164, "Media Stop", true);
  set(174, "Vol Down", true);
  set(176, "Vol Up", true);
  set(179, "NumPad Comma");
  set(181, "Divide");
  set(183, "SysRq", true);
  set(184, "Right Alt");
  set(197, "Pause");
  set(199, "Home");
  set(200, "Up");
  set(201, "Page Up");
  set(203, "Left");
  set(205, "Right");
  set(207, "End");
  set(208, "Down");
  set(209, "Page Down");
  set(210, "Insert");
  set(211, "Delete");
  set(219, "Left WinKey");
  set(220, "Right WinKey");
  set(221, "Apps");
  set(222, "Power");
  set(223, "Sleep");

  const char* mouse[] = {"Left Button", "Right Button", "Middle Button", "Mouse Three", "Mouse Four",
                         "Mouse Five",  "Mouse Six",    "Mouse Seven",   "Wheel Fwd",   "Wheel Back",
                         "Mouse Up",    "Mouse Down",   "Mouse Left",    "Mouse Right"};
  // The last four entries, codes 266 to 269, are mouse movements and are reserved; the buttons and
  // both wheel directions, 256 to 265, stay free to bind.
  for (int i = 0; i < 14; ++i) set(256 + i, mouse[i], i >= 10);
  return t;
}

// Joystick names are made from the player number; they are kept here so the table can hand out
// stable texts.
const std::array<std::string, 2 * 48>& JoystickNames() {
  // Each player owns 48 slots in a row: 12 axis directions, 4 hat entries, 32 buttons. Player two
  // starts at slot 48, so "P2 Button 1" is in slot 48 + 16 = 64.
  static const auto names = [] {
    std::array<std::string, 2 * 48> n;
    const char* axes[] = {"Left",       "Right",       "Up",         "Down",
                          "Z-Up",       "Z-Down",      "X-Rot Left", "X-Rot Right",
                          "Y-Rot Left", "Y-Rot Right", "Z-Rot Left", "Z-Rot Right"};
    for (int p = 0; p < 2; ++p) {
      const std::string prefix = p == 0 ? "P1 " : "P2 ";
      for (int i = 0; i < 12; ++i) n[static_cast<std::size_t>(p * 48 + i)] = prefix + axes[i];
      for (int i = 0; i < 4; ++i)
        n[static_cast<std::size_t>(p * 48 + 12 + i)] = prefix + "POV-Hat " + std::to_string(i + 1);
      for (int i = 0; i < 32; ++i)
        n[static_cast<std::size_t>(p * 48 + 16 + i)] = prefix + "Button " + std::to_string(i + 1);
    }
    return n;
  }();
  return names;
}

}  // namespace

InputName vyrDInput::GetInputName(int code) {
  static const auto names = BuildNames();
  // The guide button belongs to the system.
  if (const char* pad = PadCodeName(code))
    return {pad, code == PadButtonCode(platform::input::PadButton::Guide)};
  // Pad codes lie above CodeCount, so they have to be answered before this test, which keeps the
  // array index below within range.
  if (code < 0 || code >= CodeCount) return {};
  if (code >= InputJoystick1) {
    const int player = code >= InputJoystick2 ? 1 : 0;
    const int local = code - (player == 0 ? InputJoystick1 : InputJoystick2);
    // Axes 0 to 11, hats 12 to 15; sliders (16 to 19) have no name; buttons 1 to 32 from 20.
    if (local < 16) return {JoystickNames()[static_cast<std::size_t>(player * 48 + local)], false};
    // The unnamed sliders take codes but no slots, so button slots lie 4 lower than their codes:
    // local 20 reads slot 16, "Button 1", and local 51 reads slot 47, "Button 32".
    if (local >= 20 && local < 52)
      return {JoystickNames()[static_cast<std::size_t>(player * 48 + local - 4)], false};
    return {};
  }
  const NameEntry& e = names[static_cast<std::size_t>(code)];
  if (!e.name) return {};
  return {e.name, e.reserved};
}
