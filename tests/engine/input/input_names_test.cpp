// The display names of input codes and their reserved flags.
#include <gtest/gtest.h>

#include "engine/input/input.h"

// Looks up input codes one by one with GetInputName and compares the display name and reserved
// flag it returns with expected values. The two tests split the code range between them: the first
// takes codes that have a name, the second takes codes below, between and beyond those. The lookup
// is called on the class itself, so no device, window or SDL event is needed and the cases do not
// depend on order.
TEST(InputNames, NameEveryCodeOfTheTableWithItsReservedFlag) {
  struct Case {
    int code;
    const char* name;
    bool reserved;
  };
  // The rows are samples, often the ends of a run, so a shifted entry shows up. Buttons count up
  // from 320: button 32 is 320 + 31 = 351. The second player's codes lie 100 higher, so 311 "P1
  // Z-Rot Right" pairs with 411. The flag can change inside a family: F8 (66) is free while F9
  // (67) is reserved.
  const Case cases[] = {
      {1, "Escape", true},
      {2, "1", false},
      {11, "0", false},
      {12, "-", false},
      {14, "BackSpace", false},
      {16, "Q", false},
      {25, "P", false},
      {28, "Return", false},
      {29, "Left Ctl", false},
      {30, "A", false},
      {38, "L", false},
      {41, "Grave", false},
      {43, "\\", false},
      {44, "Z", false},
      {50, "M", false},
      {53, "/", false},
      {55, "Multiply", false},
      {57, "Space", false},
      {58, "Capital", false},
      {59, "F1", false},
      {66, "F8", false},
      {67, "F9", true},
      {68, "F10", true},
      {69, "Num Lock", false},
      {71, "NumPad 7", false},
      {74, "Subtract", false},
      {78, "Add", false},
      {82, "NumPad 0", false},
      {83, "Decimal", false},
      {86, "OEM 102", false},
      {87, "F11", true},
      {88, "F12", true},
      {100, "F13", true},
      {102, "F15", true},
      {112, "Kana", false},
      {115, "Abnt C1", false},
      {121, "Convert", false},
      {125, "Yen", false},
      {126, "Abnt C2", false},
      {141, "NumPad =", false},
      {144, "Prev. Track", true},
      {145, "@", false},
      {146, ":", false},
      {147, "_", false},
      {148, "Kanji", false},
      {149, "Stop", true},
      {150, "Ax", false},
      {151, "Unlabeled", false},
      {153, "Next Track", true},
      {156, "NumPad Enter", false},
      {157, "Right Ctl", false},
      {160, "Mute", true},
      {162, "Play/Pause", true},
      {164, "Media Stop", true},
      {174, "Vol Down", true},
      {176, "Vol Up", true},
      {179, "NumPad Comma", false},
      {181, "Divide", false},
      {183, "SysRq", true},
      {184, "Right Alt", false},
      {197, "Pause", false},
      {199, "Home", false},
      {200, "Up", false},
      {201, "Page Up", false},
      {203, "Left", false},
      {205, "Right", false},
      {207, "End", false},
      {208, "Down", false},
      {209, "Page Down", false},
      {210, "Insert", false},
      {211, "Delete", false},
      {219, "Left WinKey", false},
      {220, "Right WinKey", false},
      {221, "Apps", false},
      {222, "Power", false},
      {223, "Sleep", false},
      {256, "Left Button", false},
      {257, "Right Button", false},
      {258, "Middle Button", false},
      {259, "Mouse Three", false},
      {263, "Mouse Seven", false},
      {264, "Wheel Fwd", false},
      {265, "Wheel Back", false},
      {266, "Mouse Up", true},
      {269, "Mouse Right", true},
      {300, "P1 Left", false},
      {301, "P1 Right", false},
      {302, "P1 Up", false},
      {303, "P1 Down", false},
      {304, "P1 Z-Up", false},
      {305, "P1 Z-Down", false},
      {306, "P1 X-Rot Left", false},
      {309, "P1 Y-Rot Right", false},
      {311, "P1 Z-Rot Right", false},
      {312, "P1 POV-Hat 1", false},
      {315, "P1 POV-Hat 4", false},
      {320, "P1 Button 1", false},
      {351, "P1 Button 32", false},
      {400, "P2 Left", false},
      {411, "P2 Z-Rot Right", false},
      {413, "P2 POV-Hat 2", false},
      {420, "P2 Button 1", false},
      {451, "P2 Button 32", false},
  };
  for (const Case& c : cases) {
    const InputName n = vyrDInput::GetInputName(c.code);
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row, and the
    // streamed code tells which row it was.
    EXPECT_EQ(n.name, c.name) << c.code;
    EXPECT_EQ(n.reserved, c.reserved) << c.code;
  }
}

TEST(InputNames, CodesOutsideTheTableHaveNoNameAndAreNotReserved) {
  // Many of these border on named codes: 299 comes just before "P1 Left" at 300, and 352 just
  // after "P1 Button 32" at 351. Codes 316 to 319 can be bound and captured as joystick sliders,
  // yet they have no name. The list's element type is deduced, so every entry must be an int.
  for (int code : {-1,  0,   84,  85,  89,  99,  103, 152, 224, 254, 255, 270,        299,
                   316, 317, 318, 319, 352, 399, 416, 419, 452, 499, 500, INPUT_NONE, INPUT_PRESSED}) {
    const InputName n = vyrDInput::GetInputName(code);
    // The name is printed too, so a failure shows which text an unnamed code got.
    EXPECT_TRUE(n.name.empty()) << code << " " << n.name;
    EXPECT_FALSE(n.reserved) << code;
  }
}
