// Modal message boxes with the historical button, icon and answer codes. Shown with SDL when a display
// is there; tests and headless runs answer them through a responder or VYR_MESSAGEBOX_ANSWER, and
// every box asked is written to stderr so a run's output shows what was asked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::window {

class Window;

// Style bits: one button set, one icon and the default button, or-ed together.
namespace mb {
inline constexpr std::uint32_t Ok = 0x0;
inline constexpr std::uint32_t OkCancel = 0x1;
inline constexpr std::uint32_t YesNoCancel = 0x3;
inline constexpr std::uint32_t YesNo = 0x4;
inline constexpr std::uint32_t ButtonMask = 0xF;
inline constexpr std::uint32_t IconError = 0x10;
inline constexpr std::uint32_t IconQuestion = 0x20;
inline constexpr std::uint32_t IconWarning = 0x30;
inline constexpr std::uint32_t IconInformation = 0x40;
inline constexpr std::uint32_t IconMask = 0xF0;
inline constexpr std::uint32_t DefButton1 = 0x000;
inline constexpr std::uint32_t DefButton2 = 0x100;
inline constexpr std::uint32_t DefButton3 = 0x200;
inline constexpr std::uint32_t DefButtonMask = 0xF00;
}  // namespace mb

// Answers.
namespace answer {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
}  // namespace answer

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  std::uint32_t style = 0;
  // The answer of the default button of the style, used when nobody else answers.
  int defaultAnswer = answer::Ok;
};

// Returns the answer; 0 when the box could not be shown at all.
int ShowMessageBox(Window* parent, std::string_view text, std::string_view caption, std::uint32_t style);

// A responder answers every box instead of the user (tests). An empty responder restores the normal
// order: VYR_MESSAGEBOX_ANSWER ("ok", "cancel", "yes", "no", "default" or a number) when set, else
// SDL's box, else the default answer when no box can be shown.
using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxResponder(MessageBoxResponder responder);

// The answer the default button of a style gives.
int DefaultAnswer(std::uint32_t style);

}  // namespace platform::window
