// Modal message boxes through SDL, answerable by a responder or VYR_MESSAGEBOX_ANSWER when headless.
// Does not offer the abort/retry/ignore sets, help buttons or system-modal boxes.
#include "platform/window/message_box.h"

#include <SDL2/SDL.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace platform::window {

namespace {

// Asks the user a question, or finds an answer without one, and reports the outcome on stderr.
// ShowMessageBox works out the style's default answer, then tries the responder, the environment
// variable and SDL's box in that order, and settles for the default when none of them answers.
// AnswersOf is the one place that maps a style to its buttons, so the default, the environment
// check and the SDL box agree on what is offered. The responder is the only state, guarded by its
// mutex.
std::mutex responderMutex;
MessageBoxResponder responder;

// The order is the button order that DefaultAnswer indexes, and Cancel comes last where it is
// offered. An unlisted button set is treated as a single OK.
std::vector<int> AnswersOf(std::uint32_t style) {
  switch (style & mb::ButtonMask) {
    case mb::OkCancel:
      return {answer::Ok, answer::Cancel};
    case mb::YesNoCancel:
      return {answer::Yes, answer::No, answer::Cancel};
    case mb::YesNo:
      return {answer::Yes, answer::No};
    default:
      return {answer::Ok};
  }
}

const char* ButtonText(int id) {
  switch (id) {
    case answer::Ok:
      return "OK";
    case answer::Cancel:
      return "Cancel";
    case answer::Yes:
      return "Yes";
    case answer::No:
      return "No";
    default:
      return "?";
  }
}

// The answer named by VYR_MESSAGEBOX_ANSWER, if it names one the box offers; else the default.
bool AnswerFromEnvironment(const MessageBoxRequest& request, int& out) {
  const char* value = std::getenv("VYR_MESSAGEBOX_ANSWER");
  if (!value || !*value) return false;
  // 0 is no button's id, so "default", and text that atoi reads as 0, match nothing below and
  // leave the default answer.
  int wanted = 0;
  if (strcasecmp(value, "ok") == 0)
    wanted = answer::Ok;
  else if (strcasecmp(value, "cancel") == 0)
    wanted = answer::Cancel;
  else if (strcasecmp(value, "yes") == 0)
    wanted = answer::Yes;
  else if (strcasecmp(value, "no") == 0)
    wanted = answer::No;
  else if (strcasecmp(value, "default") != 0)
    wanted = std::atoi(value);
  const auto offered = AnswersOf(request.style);
  out = request.defaultAnswer;
  for (int id : offered)
    if (id == wanted) out = id;
  return true;
}

bool Headless() {
  // SDL reports no current driver until video is initialised, so the variable is consulted as
  // well.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  return wanted && (std::strcmp(wanted, "offscreen") == 0 || std::strcmp(wanted, "dummy") == 0);
}

bool ShowWithSdl(Window* parent, const MessageBoxRequest& request, int& out) {
  const auto offered = AnswersOf(request.style);
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (int id : offered) {
    SDL_MessageBoxButtonData button{};
    button.buttonid = id;
    button.text = ButtonText(id);
    if (id == request.defaultAnswer) button.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Escape goes to Cancel, to No in a Yes/No box, or to the only button.
    if (id == answer::Cancel || (offered.size() == 2 && id == answer::No) || offered.size() == 1)
      button.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back(button);
  }
  SDL_MessageBoxData data{};
  switch (request.style & mb::IconMask) {
    case mb::IconError:
      data.flags = SDL_MESSAGEBOX_ERROR;
      break;
    case mb::IconWarning:
      data.flags = SDL_MESSAGEBOX_WARNING;
      break;
    default:
      data.flags = SDL_MESSAGEBOX_INFORMATION;
      break;
  }
  data.window = parent ? parent->Native() : nullptr;
  data.title = request.caption.c_str();
  data.message = request.text.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return false;
  // A negative id means the box was closed without a button: that counts as Cancel where offered,
  // otherwise as the default answer.
  out = pressed < 0 ? (offered.back() == answer::Cancel ? answer::Cancel : request.defaultAnswer) : pressed;
  return true;
}

}  // namespace

// YesNo with DefButton2 (0x104) gives index 1, so No (7). An index past the offered buttons falls
// back to the first: OkCancel with DefButton3 gives Ok.
int DefaultAnswer(std::uint32_t style) {
  const auto offered = AnswersOf(style);
  std::size_t index = 0;
  switch (style & mb::DefButtonMask) {
    case mb::DefButton2:
      index = 1;
      break;
    case mb::DefButton3:
      index = 2;
      break;
    default:
      break;
  }
  return offered[index < offered.size() ? index : 0];
}

void SetMessageBoxResponder(MessageBoxResponder newResponder) {
  std::lock_guard lock(responderMutex);
  responder = std::move(newResponder);
}

int ShowMessageBox(Window* parent, std::string_view text, std::string_view caption, std::uint32_t style) {
  MessageBoxRequest request{std::string(text), std::string(caption), style, DefaultAnswer(style)};
  int result = 0;
  const char* how = "";
  MessageBoxResponder current;
  {
    // Copied so that the responder runs outside the lock and may itself call
    // SetMessageBoxResponder or ask another box.
    std::lock_guard lock(responderMutex);
    current = responder;
  }
  if (current) {
    // The responder's value is passed on as it is, without a check that the box offers it.
    result = current(request);
    how = "responder";
  } else if (AnswerFromEnvironment(request, result)) {
    how = "VYR_MESSAGEBOX_ANSWER";
  } else if (!Headless() && ShowWithSdl(parent, request, result)) {
    how = "user";
  } else {
    result = request.defaultAnswer;
    how = "default";
  }
  std::fprintf(stderr, "message box \"%s\": \"%s\" (style 0x%X) -> %d (%s)\n", request.caption.c_str(),
               request.text.c_str(), static_cast<unsigned>(style), result, how);
  return result;
}

}  // namespace platform::window
