// Input a scripted run feeds the program: key, mouse and text events posted to the program's window
// as if the player made them (they reach the input service through the window's ordinary event
// queue), and a game pad plugged in for the script (the system sees a real pad). And, for a recorded
// session, the tap that tells of every input event in the same terms, with the pump that takes the
// system's new input in at a frame of the program's choosing.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/input/input_tap.h"
#include "platform/input/pads.h"

void PostScriptedKey(std::uint32_t windowId, int code, bool down);
void PostScriptedMouseMotion(std::uint32_t windowId, int dx, int dy);
void PostScriptedMouseButton(std::uint32_t windowId, int index, bool down);
void PostScriptedText(std::uint32_t windowId, std::string_view text);
void PostScriptedMouseWheel(std::uint32_t windowId, int notches);

// Every input event, a person's and the posted ones, told as it enters the event stream.
using ScriptedInputTap = platform::input::InputTap;
using TappedInput = platform::input::TappedInput;
// Takes the system's new input in now (the tap and the input service see it), and has the next
// message dispatch deliver only what was taken in, so that input belongs to the frame that took it.
void PumpScriptedInput();
void HoldMessagePumpUntilDrained();

// The script's pad, its buttons and its axes.
using ScriptedPad = platform::input::VirtualPad;
using ScriptedPadButton = platform::input::PadButton;
using ScriptedPadAxis = platform::input::PadAxis;
