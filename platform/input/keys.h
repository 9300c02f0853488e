// Keyboard scan codes: SDL's key positions translated to the DirectInput-style codes (DIK values,
// 1 to 255) that bindings and settings use. Only the translation lives here; names are the engine's.
#pragma once

#include <span>

namespace platform::input {

// The code of an SDL scancode, or 0 when the key has none.
int KeyCodeFromScancode(int sdlScancode);

// The devices' index of an SDL mouse button: SDL numbers them left, middle, right, X1, X2, ..., the
// devices left, right, middle, X1, X2, ...; -1 for one beyond the eighth.
int MouseButtonIndex(int sdlButton);

// One translated key position.
struct KeyMapping {
  int scancode;  // SDL scancode
  int code;      // scan code as bindings use it
};
// Every translated key position, in code order (some codes have more than one position).
std::span<const KeyMapping> KeyMappings();

}  // namespace platform::input
