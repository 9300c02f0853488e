// The scancode translation: the key positions of a PC keyboard give their historical scan codes.
#include "platform/input/keys.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <set>

namespace input = platform::input;

// Checks the lookup from SDL scancodes to the key codes that index the keyboard's state array.
// Known pairs are compared first, then values without a code, and finally the whole mapping list
// is checked against the lookup.
TEST(ScancodeTable, TranslateKeyPositionsToScanCodes) {
  struct Case {
    SDL_Scancode scancode;
    int code;
  };
  // Keys that share a base code differ by 128: Return is 28 and the keypad's Enter 28 + 128 = 156,
  // and left and right Ctrl are 29 and 157.
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},
      {SDL_SCANCODE_1, 2},
      {SDL_SCANCODE_0, 11},
      {SDL_SCANCODE_Q, 16},
      {SDL_SCANCODE_P, 25},
      {SDL_SCANCODE_RETURN, 28},
      {SDL_SCANCODE_LCTRL, 29},
      {SDL_SCANCODE_A, 30},
      {SDL_SCANCODE_L, 38},
      {SDL_SCANCODE_GRAVE, 41},
      {SDL_SCANCODE_BACKSLASH, 43},
      {SDL_SCANCODE_Z, 44},
      {SDL_SCANCODE_M, 50},
      {SDL_SCANCODE_SPACE, 57},
      {SDL_SCANCODE_F1, 59},
      {SDL_SCANCODE_F10, 68},
      {SDL_SCANCODE_KP_7, 71},
      {SDL_SCANCODE_KP_0, 82},
      {SDL_SCANCODE_KP_PERIOD, 83},
      {SDL_SCANCODE_F11, 87},
      {SDL_SCANCODE_F12, 88},
      {SDL_SCANCODE_F15, 102},
      {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_RCTRL, 157},
      {SDL_SCANCODE_KP_DIVIDE, 181},
      {SDL_SCANCODE_RALT, 184},
      {SDL_SCANCODE_PAUSE, 197},
      {SDL_SCANCODE_HOME, 199},
      {SDL_SCANCODE_UP, 200},
      {SDL_SCANCODE_PAGEUP, 201},
      {SDL_SCANCODE_LEFT, 203},
      {SDL_SCANCODE_RIGHT, 205},
      {SDL_SCANCODE_END, 207},
      {SDL_SCANCODE_DOWN, 208},
      {SDL_SCANCODE_PAGEDOWN, 209},
      {SDL_SCANCODE_INSERT, 210},
      {SDL_SCANCODE_DELETE, 211},
      {SDL_SCANCODE_LGUI, 219},
      {SDL_SCANCODE_APPLICATION, 221},
      {SDL_SCANCODE_PRINTSCREEN, 183},
      {SDL_SCANCODE_NONUSBACKSLASH, 86},
      {SDL_SCANCODE_INTERNATIONAL3, 125},
  };
  for (const Case& c : cases)
    EXPECT_EQ(input::KeyCodeFromScancode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
}

TEST(ScancodeTable, UnknownPositionsHaveNoCode) {
  // Negative and oversized values must give 0 too, so the lookup has to check its range. Real
  // codes start at 1, which leaves 0 free to mean none.
  for (int scancode : {int(SDL_SCANCODE_UNKNOWN), int(SDL_SCANCODE_KP_HEXADECIMAL), -1, 511,
                       int(SDL_NUM_SCANCODES), 100000}) {
    EXPECT_EQ(input::KeyCodeFromScancode(scancode), 0) << scancode;
  }
}

TEST(ScancodeTable, EveryPositionHasOneCodeInTheKeyRange) {
  std::set<int> positions;
  for (const input::KeyMapping& m : input::KeyMappings()) {
    // The second member is false when the scancode is already in the set. Only positions must be
    // unique; two positions sharing a code would pass.
    EXPECT_TRUE(positions.insert(m.scancode).second) << "position listed twice: " << m.scancode;
    EXPECT_GE(m.code, 1);
    EXPECT_LE(m.code, 254);
    EXPECT_EQ(input::KeyCodeFromScancode(m.scancode), m.code);
  }
}
