// Input scripts: what each line turns into, and which lines are refused.
#include "game/app/input_script.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

// The span borrows the bytes of `text`, which for a literal argument is a temporary gone at the
// end of the calling statement. The tests read the result after that, so they rely on the returned
// script owning its text.
InputScript Parse(const std::string& text) {
  return ParseInputScript(std::span<const char>(text.data(), text.size()));
}

TEST(InputScript, ReadsEveryKindOfEvent) {
  // Besides one line per event, this covers what the reader must strip: a whole-line comment, a
  // trailing comment, the carriage return after "report", and the extra spaces around "godmode".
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
  // For a key or button the first number is the code and the second is 1 for down, 0 for up. Move
  // and point use both numbers as a pair, and text and console leave them 0 and fill the string.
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

// One tap or click line becomes two events, a press on its own frame and a release two frames
// later. The click at 5 gives frames 5 and 7, the tap at 20 gives 20 and 22. The report at 21 has
// to land between the halves of the tap, and the click comes first although its line is second, so
// the events are ordered by frame and not by line.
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
    // A refused script hands over no events, not even those of good lines before the bad one: "1
    // report" is valid, yet the "-3 report" after it empties the result.
    EXPECT_TRUE(s.events.empty()) << c.text;
  }
}

// The last frame a tap may start on: 99999998 + 2 = 100000000, which is the frame limit itself.
// One frame later the release would fall at 100000001, which the table above expects to be
// refused.
TEST(InputScript, ATapOnTheLastFramesItCanEndInIsKept) {
  const InputScript s = Parse("99999998 tap 3\n");
  ASSERT_TRUE(s.error.empty()) << s.error;
  // Asserted rather than expected, because the next checks index the second event.
  ASSERT_EQ(s.events.size(), 2u);
  EXPECT_EQ(s.events[1].frame, MaxScriptFrame);
  EXPECT_EQ(s.events[1].b, 0);
}

// Seed and kept lines fill fields of the script and add no event, so the five lines here give
// three events. The kept line stands last, so lines of frame 0 need not come first.
TEST(InputScript, ReadsTheLinesOfARecording) {
  const InputScript s = Parse(
      "# a recorded session\n"
      "0 seed 4294967295\n"
      "1 time 16667\n"
      "2 wheel -3\n"
      "3 typed 20232061\n"
      "0 kept 4b0a\n");
  ASSERT_TRUE(s.error.empty()) << s.error;
  EXPECT_EQ(s.seed, 4294967295u);
  // The hex digits are read in pairs: 4b is "K" and 0a is the newline.
  EXPECT_EQ(s.kept, "K\n");
  // "none" gives a value that is present but empty, while a script with no kept line leaves the
  // field unset. An unset optional does not equal "", so this check tells the two apart.
  EXPECT_EQ(Parse("0 kept none\n").kept, "") << "a session that had no kept campaign";
  EXPECT_FALSE(Parse("1 report\n").kept.has_value());
  EXPECT_EQ(Parse(FormatKeptLine("Korvathel campaign 1\n")).kept, "Korvathel campaign 1\n");
  // The typed digits 20 23 20 61 are the bytes " # a". Written in hex, a leading space and a "#"
  // survive, where a plain line would trim the one and start a comment at the other.
  const std::vector<ScriptEvent> expected = {
      {1, ScriptAction::Time, 16667, 0, ""},
      {2, ScriptAction::Wheel, -3, 0, ""},
      {3, ScriptAction::Text, 0, 0, " # a"},
  };
  EXPECT_EQ(s.events, expected);
  EXPECT_FALSE(Parse("3 report\n").seed.has_value());

  // The numeric cases sit just outside their ranges: 4294967296 is one more than 32 bits hold, and
  // 0 and 1000001 enclose the allowed microseconds. "typed 2" fails because a byte takes two
  // digits.
  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"5 seed 1\n", "line 1: a seed belongs to frame 0"},
      {"0 seed 1\n0 seed 2\n", "line 2: a second seed"},
      {"0 seed 4294967296\n", "line 1: expected a seed 0 to 4294967295"},
      {"0 seed -1\n", "line 1: expected a seed 0 to 4294967295"},
      {"1 time 0\n", "line 1: expected microseconds 1 to 1000000"},
      {"1 time 1000001\n", "line 1: expected microseconds 1 to 1000000"},
      {"1 wheel\n", "line 1: expected notches -1000 to 1000"},
      {"1 typed 2\n", "line 1: expected the hex digits of the typed bytes"},
      {"1 typed zz\n", "line 1: expected the hex digits of the typed bytes"},
      {"1 typed\n", "line 1: expected the hex digits of the typed bytes"},
      {"2 kept none\n", "line 1: a kept campaign belongs to frame 0"},
      {"0 kept none\n0 kept 41\n", "line 2: a second kept campaign"},
      {"0 kept\n", "line 1: expected none or the hex digits of a record"},
      {"0 kept 4g\n", "line 1: expected none or the hex digits of a record"},
  };
  for (const auto& c : bad) {
    const InputScript b = Parse(c.text);
    EXPECT_EQ(b.error, c.error) << c.text;
    EXPECT_TRUE(b.events.empty()) << c.text;
    // A repeated seed or kept line drops the first value as well: after "0 seed 1" and "0 seed 2"
    // the seed is unset, not 1.
    EXPECT_FALSE(b.seed.has_value()) << c.text;
    EXPECT_FALSE(b.kept.has_value()) << c.text;
  }
}

// The difficulty and the bindings a recording starts with: what they read as, that a recording's head
// reads back the same, and the head lines refused.
TEST(InputScript, ReadsTheDifficultyAndTheBindingsOfTheHead) {
  const InputScript s = Parse(
      "0 difficulty hard\n"
      "0 bind fire-machine-gun 57  # space\n"
      "0 bind speed-up 649\n"
      "1 report\n");
  ASSERT_TRUE(s.error.empty()) << s.error;
  EXPECT_EQ(s.difficulty, Difficulty::Hard);
  // Bindings are stored per action as optionals, indexed by the action's number. An action the
  // script does not name stays unset.
  EXPECT_EQ(s.bindings[ActionNumber(PlayerAction::FireGun)], 57);
  EXPECT_EQ(s.bindings[ActionNumber(PlayerAction::SpeedUp)], 649);
  EXPECT_FALSE(s.bindings[ActionNumber(PlayerAction::FireMissile)].has_value()) << "keeps the player's";
  EXPECT_TRUE(s.HasSettings());
  EXPECT_EQ(s.events.size(), 1u);
  // A seed alone does not count as settings; one difficulty line or one bind line is enough.
  EXPECT_FALSE(Parse("0 seed 3\n1 report\n").HasSettings()) << "a script without them plays as ever";
  EXPECT_TRUE(Parse("0 difficulty easy\n").HasSettings());
  EXPECT_TRUE(Parse("0 bind pause 1\n").HasSettings());

  // Only two actions are changed, but the loop below compares them all. An action left out of the
  // formatted lines would read back unset and fail, so the head must write out the unchanged ones
  // too.
  ActionBindings bindings;
  bindings[PlayerAction::FireGun] = 57;
  bindings[PlayerAction::StrafeLeft] = 641;
  const InputScript head = Parse(FormatSettingsLines(Difficulty::Easy, bindings) + "\n");
  ASSERT_TRUE(head.error.empty()) << head.error;
  EXPECT_EQ(head.difficulty, Difficulty::Easy);
  for (const PlayerActionInfo& a : PlayerActions)
    EXPECT_EQ(head.bindings[ActionNumber(a.action)], bindings[a.action]) << a.label;

  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"3 difficulty hard\n", "line 1: a difficulty belongs to frame 0"},
      {"0 difficulty hard\n0 difficulty easy\n", "line 2: a second difficulty"},
      {"0 difficulty Hard\n", "line 1: expected easy, normal or hard"},
      {"0 difficulty 2\n", "line 1: expected easy, normal or hard"},
      {"0 difficulty\n", "line 1: expected easy, normal or hard"},
      {"0 difficulty hard now\n", "line 1: expected easy, normal or hard"},
      {"7 bind pause 25\n", "line 1: a binding belongs to frame 0"},
      {"0 bind pause 25\n0 bind speed-up 17\n0 bind pause 26\n", "line 3: a second binding of pause"},
      {"0 bind fly 25\n", "line 1: unknown action 'fly'"},
      {"0 bind ACTION6 25\n", "line 1: unknown action 'ACTION6'"},
      {"0 bind\n", "line 1: unknown action ''"},
      {"0 bind pause\n", "line 1: expected an input code 1 to 649"},
      {"0 bind pause 0\n", "line 1: expected an input code 1 to 649"},
      {"0 bind pause 650\n", "line 1: expected an input code 1 to 649"},
      {"0 bind pause p\n", "line 1: expected an input code 1 to 649"},
      {"0 bind pause 25 26\n", "line 1: expected an input code 1 to 649"},
  };
  for (const auto& c : bad) {
    const InputScript b = Parse(c.text);
    EXPECT_EQ(b.error, c.error) << c.text;
    EXPECT_TRUE(b.events.empty()) << c.text;
    EXPECT_FALSE(b.difficulty.has_value()) << c.text;
    // The two-line and three-line cases start with valid settings, so this shows that a refusal
    // discards those too.
    EXPECT_FALSE(b.HasSettings()) << c.text;
  }
}

// What a recording writes reads back as the same events, typed text of any bytes among them.
TEST(InputScript, EveryEventFormatsToALineThatReadsBackTheSame) {
  // The list is already in frame order, since reading sorts by frame, and events sharing a frame
  // must keep their order. The texts of frame 5 hold what a plain line would lose: outer spaces, a
  // lone "#", bytes beyond ASCII, a tab and a carriage return.
  const std::vector<ScriptEvent> events = {
      {1, ScriptAction::Key, 57, 1, ""},          {1, ScriptAction::Key, 57, 0, ""},
      {2, ScriptAction::Button, 3, 1, ""},        {3, ScriptAction::Move, -5, 7, ""},
      {4, ScriptAction::Point, 650, 310, ""},     {5, ScriptAction::Text, 0, 0, "jumpto 3"},
      {5, ScriptAction::Text, 0, 0, " lead"},     {5, ScriptAction::Text, 0, 0, "trail "},
      {5, ScriptAction::Text, 0, 0, "#"},         {5, ScriptAction::Text, 0, 0, "\xc3\xa9\t\r"},
      {6, ScriptAction::Console, 0, 0, "rate 2"}, {7, ScriptAction::Shot, 0, 0, ""},
      {8, ScriptAction::Report, 0, 0, ""},        {9, ScriptAction::Texts, 0, 0, ""},
      {10, ScriptAction::PadPlug, 1, 0, ""},      {10, ScriptAction::PadPlug, 0, 0, ""},
      {11, ScriptAction::PadButton, 6, 1, ""},    {12, ScriptAction::PadAxis, 5, -1000, ""},
      {13, ScriptAction::Wheel, 2, 0, ""},        {14, ScriptAction::Time, 1000000, 0, ""},
      {15, ScriptAction::Quit, 0, 0, ""},
  };
  std::string text;
  for (const ScriptEvent& e : events) text += FormatScriptEvent(e) + "\n";
  const InputScript s = Parse(text);
  ASSERT_TRUE(s.error.empty()) << s.error << "\n" << text;
  EXPECT_EQ(s.events, events) << text;
}

TEST(InputScript, RefusesOversizedScripts) {
  // One byte over the limit, and all of it a single comment line, so nothing but the size can
  // cause the refusal.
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
  // A file that cannot be found is reported through the same error string as a bad line, so
  // callers have one place to check.
  EXPECT_FALSE(LoadInputScript(dir.File("missing.txt")).error.empty());
}

}  // namespace
