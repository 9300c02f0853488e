// Input scripts: what each line turns into, and which lines are refused.
#include "game/app/input_script.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

InputScript Parse(const std::string& text) {
  return ParseInputScript(std::span<const char>(text.data(), text.size()));
}

TEST(InputScript, ReadsEveryKindOfEvent) {
  const InputScript s = Parse(
      "# a comment\n"
      "10 key 57 down\n"
      "11 key 57 up   # trailing comment\n"
      "12 button 1 down\n"
      "13 move -5 7\n"
      "14 point 650 310\n"
      "15 text jumpto 3\n"
      "16 shot\n"
      "17 report\r\n"
      "18 quit\n"
      "19 console  godmode \n"
      "20 texts\n");
  ASSERT_TRUE(s.error.empty()) << s.error;
  const std::vector<ScriptEvent> expected = {
      {10, ScriptAction::Key, 57, 1, ""},      {11, ScriptAction::Key, 57, 0, ""},
      {12, ScriptAction::Button, 1, 1, ""},    {13, ScriptAction::Move, -5, 7, ""},
      {14, ScriptAction::Point, 650, 310, ""}, {15, ScriptAction::Text, 0, 0, "jumpto 3"},
      {16, ScriptAction::Shot, 0, 0, ""},      {17, ScriptAction::Report, 0, 0, ""},
      {18, ScriptAction::Quit, 0, 0, ""},      {19, ScriptAction::Console, 0, 0, "godmode"},
      {20, ScriptAction::Texts, 0, 0, ""},
  };
  EXPECT_EQ(s.events, expected);
}

TEST(InputScript, TapAndClickReleaseTwoFramesLaterInFrameOrder) {
  const InputScript s = Parse("20 tap 1\n5 click 0\n21 report\n");
  ASSERT_TRUE(s.error.empty()) << s.error;
  const std::vector<ScriptEvent> expected = {
      {5, ScriptAction::Button, 0, 1, ""}, {7, ScriptAction::Button, 0, 0, ""},
      {20, ScriptAction::Key, 1, 1, ""},   {21, ScriptAction::Report, 0, 0, ""},
      {22, ScriptAction::Key, 1, 0, ""},
  };
  EXPECT_EQ(s.events, expected);
}

TEST(InputScript, RefusesBadLinesNamingTheLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"x key 1 down\n", "line 1: bad frame number"},
      {"1 report\n-3 report\n", "line 2: bad frame number"},
      {"1 key 0 down\n", "line 1: code out of range"},
      {"1 key 256 up\n", "line 1: code out of range"},
      {"1 key 30 sideways\n", "line 1: expected a code and down or up"},
      {"1 button 8 down\n", "line 1: code out of range"},
      {"1 move 3\n", "line 1: expected two numbers"},
      {"1 move 3 4 5\n", "line 1: expected two numbers"},
      {"1 text\n", "line 1: no text"},
      {"1 console  \n", "line 1: no text"},
      {"1 shot now\n", "line 1: unexpected argument"},
      {"\n\n1 jump\n", "line 3: unknown event 'jump'"},
      {"999999999999 quit\n", "line 1: bad frame number"},
      // A tap's release must fall within the script's frames too (the fuzzer's find).
      {"99999999 tap 3\n", "line 1: bad frame number"},
      {"99999999 click 1\n", "line 1: bad frame number"},
      {"99999999 pad tap 0\n", "line 1: bad frame number"},
  };
  for (const auto& c : cases) {
    const InputScript s = Parse(c.text);
    EXPECT_EQ(s.error, c.error) << c.text;
    EXPECT_TRUE(s.events.empty()) << c.text;
  }
}

TEST(InputScript, ATapOnTheLastFramesItCanEndInIsKept) {
  const InputScript s = Parse("99999998 tap 3\n");
  ASSERT_TRUE(s.error.empty()) << s.error;
  ASSERT_EQ(s.events.size(), 2u);
  EXPECT_EQ(s.events[1].frame, MaxScriptFrame);
  EXPECT_EQ(s.events[1].b, 0);
}

TEST(InputScript, RefusesOversizedScripts) {
  std::string big(MaxScriptBytes + 1, '#');
  EXPECT_FALSE(Parse(big).error.empty());
}

TEST(InputScript, LoadsFromAFileAndReportsAMissingOne) {
  const test_support::TempDir dir("script");
  const std::string path = dir.File("run.txt");
  dir.Write("run.txt", "3 quit\n");
  const InputScript s = LoadInputScript(path);
  ASSERT_EQ(s.events.size(), 1u);
  EXPECT_EQ(s.events[0].action, ScriptAction::Quit);
  EXPECT_FALSE(LoadInputScript(dir.File("missing.txt")).error.empty());
}

}  // namespace
