// Messages shown without the program's window.
#include "engine/frame/message.h"

#include "platform/window/message_box.h"

void ShowErrorMessage(std::string_view text, std::string_view caption) {
  using namespace platform::window;
  ShowMessageBox(nullptr, text, caption, mb::Ok | mb::IconError);
}
