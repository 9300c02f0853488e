// Message boxes answered by a responder, by VYR_MESSAGEBOX_ANSWER, or by their default button.
#include "platform/window/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace platform::window;

// The environment variable and the responder are shared by the whole process, so both are cleared
// before and after each test. Clearing afterwards also drops a responder that refers to local
// variables of a finished test.
class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VYR_MESSAGEBOX_ANSWER");
    SetMessageBoxResponder({});
  }
  void TearDown() override {
    unsetenv("VYR_MESSAGEBOX_ANSWER");
    SetMessageBoxResponder({});
  }
};

TEST_F(MessageBoxTest, DefaultAnswerFollowsButtonsAndDefaultButton) {
  // The style combines a button set, a default button and an icon. The icon does not affect the
  // answer, and the second button means No in one set and Cancel in another.
  const std::pair<std::uint32_t, int> cases[] = {
      {mb::Ok, answer::Ok},
      {mb::Ok | mb::IconError, answer::Ok},
      {mb::YesNo, answer::Yes},
      {mb::YesNo | mb::DefButton2, answer::No},
      {mb::YesNoCancel, answer::Yes},
      {mb::YesNoCancel | mb::DefButton2, answer::No},
      {mb::YesNoCancel | mb::DefButton3 | mb::IconQuestion, answer::Cancel},
      {mb::OkCancel | mb::DefButton2, answer::Cancel},
      {mb::YesNo | mb::DefButton3, answer::Yes},  // no third button: the first is the default
  };
  for (auto [style, expected] : cases) EXPECT_EQ(DefaultAnswer(style), expected) << std::hex << style;
}

TEST_F(MessageBoxTest, ResponderSeesTheRequestAndAnswers) {
  MessageBoxRequest seen;
  SetMessageBoxResponder([&](const MessageBoxRequest& r) {
    // Copies the request, so it can be examined after the call has returned.
    seen = r;
    return answer::No;
  });
  const int result =
      ShowMessageBox(nullptr, "Really quit?", "Korvathel", mb::YesNo | mb::IconQuestion | mb::DefButton2);
  EXPECT_EQ(result, answer::No);
  EXPECT_EQ(seen.text, "Really quit?");
  EXPECT_EQ(seen.caption, "Korvathel");
  EXPECT_EQ(seen.style, mb::YesNo | mb::IconQuestion | mb::DefButton2);
  // The request carries the default already worked out from the style, so a responder need not
  // decode it.
  EXPECT_EQ(seen.defaultAnswer, answer::No);
}

TEST_F(MessageBoxTest, EnvironmentAnswersOnlyWithOfferedButtons) {
  // Names match in either case. "7" gives No although Yes is the default of that box, so it is
  // taken as an answer and not ignored.
  struct Case {
    const char* value;
    std::uint32_t style;
    int expected;
  } cases[] = {
      {"yes", mb::YesNo, answer::Yes},
      {"NO", mb::YesNoCancel, answer::No},
      {"cancel", mb::YesNoCancel | mb::DefButton1, answer::Cancel},
      {"cancel", mb::YesNo | mb::DefButton2, answer::No},  // not offered: the default button
      {"default", mb::YesNoCancel | mb::DefButton3, answer::Cancel},
      {"7", mb::YesNo, answer::No},
      {"ok", mb::Ok, answer::Ok},
  };
  for (const auto& c : cases) {
    // The last argument lets each round overwrite the value left by the one before.
    setenv("VYR_MESSAGEBOX_ANSWER", c.value, 1);
    EXPECT_EQ(ShowMessageBox(nullptr, "text", "caption", c.style), c.expected) << c.value;
  }
}

TEST_F(MessageBoxTest, HeadlessWithoutAnswerTakesTheDefaultButton) {
  // The setup has cleared the responder and the variable, so only the default button is left to
  // answer.
  EXPECT_EQ(ShowMessageBox(nullptr, "Failed to create a test window.", "Device Test", mb::Ok | mb::IconError),
            answer::Ok);
  EXPECT_EQ(ShowMessageBox(nullptr, "Run the setup?", "Korvathel", mb::YesNoCancel | mb::DefButton2),
            answer::No);
}

}  // namespace
