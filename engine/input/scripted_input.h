// Input a scripted run feeds the program: key, mouse and text events posted to the program's window
// as if the player made them (they reach the input service through the window's ordinary event
// queue), and a game pad plugged in for the script (the system sees a real pad).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/input/pads.h"

void PostScriptedKey(std::uint32_t windowId, int code, bool down);
void PostScriptedMouseMotion(std::uint32_t windowId, int dx, int dy);
void PostScriptedMouseButton(std::uint32_t windowId, int index, bool down);
void PostScriptedText(std::uint32_t windowId, std::string_view text);

// The script's pad, its buttons and its axes.
using ScriptedPad = platform::input::VirtualPad;
using ScriptedPadButton = platform::input::PadButton;
using ScriptedPadAxis = platform::input::PadAxis;
