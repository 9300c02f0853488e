// The console's logic without a device: scroll-back, keys, paste, built-in and registered commands,
// and what it lays out to draw.
#include "engine/console/console.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/frame/vyr.h"

namespace {

// One call of the application's console operations.
struct Call {
  // Unused arguments default to 0 and an empty text, so a short {"plain", 2} in a test table can
  // be compared with a recorded call field by field.
  Call(std::string op, int id, double a = 0, double b = 0, double c = 0, std::string text = "")
      : op(std::move(op)), id(id), a(a), b(b), c(c), text(std::move(text)) {}
  std::string op;  // "plain", "int", "float" or "text"
  int id;
  // Integer arguments are kept as double too. A double holds a 32-bit int exactly, so even INT_MAX
  // survives and one comparison serves both the "int" and the "float" kind.
  double a, b, c;
  std::string text;
};

// An application that records the console operations it receives. An optional hook runs inside a
// plain command, as a command that types into the console would.
class RecordingApp : public VYR {
 public:
  // Sets the values that the first test reads back: 200 kept lines and activator character 96. A
  // test that needs other limits calls Initialize again on the same console.
  RecordingApp() { vyrConsole::Initialize(this, 0xFF000000u, 200, 96, 0.75f); }

  void OnConsoleCommand(int id) override {
    calls.push_back({"plain", id});
    // The call is recorded before the hook runs, so a hook that re-enters the console finds its
    // own command already in calls. The check is needed because calling an empty std::function
    // throws std::bad_function_call.
    if (hook) hook();
  }
  void OnConsoleCommandInt(int id, int a, int b, int c) override {
    calls.push_back({"int", id, double(a), double(b), double(c)});
  }
  void OnConsoleCommandFloat(int id, double a, double b, double c) override {
    calls.push_back({"float", id, a, b, c});
  }
  void OnConsoleCommandText(int id, const char* text) override {
    // Building the Call copies the characters into a std::string, so the record does not depend on
    // how long the pointer stays valid.
    calls.push_back({"text", id, 0, 0, 0, text});
  }

  // The console is a base of the application, so this is the same object seen through its console
  // interface. The reference must not outlive the app.
  vyrConsole& Console() { return *this; }

  std::vector<Call> calls;
  std::function<void()> hook;
};

// Sends the text as typed characters, not key-down codes. The cast keeps a negative char from
// becoming a huge unsigned code. The console must be open first, as a closed one stores nothing,
// and the text must not contain the activator character, which would close it.
void Type(vyrConsole& console, const std::string& text) {
  for (char c : text) console.OnKey(static_cast<unsigned char>(c), true);
}

// Runs a line the way a player does: the text as characters, then 13 as a key-down code. On a
// closed console neither part has an effect; tests that want to skip the input line call Execute
// instead.
void Enter(vyrConsole& console, const std::string& line) {
  Type(console, line);
  console.OnKey(13, false);
}

// The game's cheat commands.
void RegisterGameCommands(vyrConsole& console) {
  // godmode, jumpto and rate share id 0. The kinds arrive through different operations, so an id
  // has to be unique only within its kind, and the tests compare op together with id.
  console.RegisterCommand("godmode", 0, CommandPlain);
  console.RegisterCommand("madammo", 1, CommandPlain);
  console.RegisterCommand("moolah", 2, CommandPlain);
  console.RegisterCommand("jumpto", 0, CommandInt1);
  console.RegisterCommand("rate", 0, CommandFloat1);
}

// Compares the whole text, so "1" does not find "18", and returns the first match or nullptr. The
// pointer refers into items and dangles once that vector is reassigned, so the tests search again
// after a new BuildText.
const ConsoleText* FindText(const std::vector<ConsoleText>& items, const std::string& text) {
  for (const ConsoleText& item : items)
    if (item.text == text) return &item;
  return nullptr;
}

}  // namespace

TEST(Console, StartsClosedWithTheRecordsValues) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  EXPECT_FALSE(console.IsOpen());
  EXPECT_EQ(console.GetMaxLines(), 200);
  EXPECT_EQ(console.GetActivator(), 96);
  EXPECT_TRUE(console.GetLines().empty());
  // 37.5 is 50 * 0.75, with 0.75 being the last value the RecordingApp constructor passes. The
  // layout tests below use it as the distance between two lines.
  EXPECT_FLOAT_EQ(console.GetLineHeight(), 37.5f);
}

TEST(Console, ScrollBackKeepsTheNewestLinesOldestFirst) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  console.Initialize(&app, 0xFF000000u, 3, 96, 0.75f);
  for (int i = 0; i < 5; ++i) console.Printf(0xFF000000u + i, "line %d", i);
  ASSERT_EQ(console.GetLines().size(), 3u);
  EXPECT_EQ(console.GetLines()[0].text, "line 2");
  EXPECT_EQ(console.GetLines()[2].text, "line 4");
  EXPECT_EQ(console.GetLines()[2].colour, 0xFF000004u);
}

TEST(Console, EmptyPrintAddsNothingButStillDropsTheOldestFromAFullQueue) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  console.Initialize(&app, 0xFF000000u, 3, 96, 0.75f);
  // With nothing queued there is nothing to drop, and the empty text must not be stored as a blank
  // line either.
  console.Print("", 0xFFFFFFFFu);
  EXPECT_TRUE(console.GetLines().empty());
  console.Print("a", 1);
  console.Print("b", 2);
  console.Print("", 3);  // not full yet: nothing happens
  EXPECT_EQ(console.GetLines().size(), 2u);
  console.Print("c", 3);
  console.Print("", 4);  // full: the oldest goes, nothing is added
  // Three lines were held at a limit of 3, so the empty print removed "a" and put nothing in its
  // place.
  ASSERT_EQ(console.GetLines().size(), 2u);
  EXPECT_EQ(console.GetLines()[0].text, "b");
  EXPECT_EQ(console.GetLines()[1].text, "c");
}

TEST(Console, PrintfKeepsAtMost511Characters) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  // 600 characters are well past the cut. 511 characters and a terminating zero make 512 bytes;
  // the rest is lost and does not continue on a second line.
  const std::string longText(600, 'x');
  console.Printf(0xFFFFFFFFu, "%s", longText.c_str());
  ASSERT_EQ(console.GetLines().size(), 1u);
  EXPECT_EQ(console.GetLines()[0].text.size(), 511u);
}

// The activator is the grave-accent character; the number pad's 0 key has the key-down code 96 too and
// is an ordinary key that a player may bind: it neither opens nor closes the console.
TEST(Console, OnlyTheActivatorCharacterTogglesTheConsole) {
  struct Case {
    const char* name;
    unsigned code;
    bool isCharacter;
    // Serves as the expected return value of the first press and as the expected open state after
    // it, because a closed console takes a key just when that key opens it.
    bool toggles;
  };
  const Case cases[] = {
      {"grave-accent character", 96, true, true},
      {"number pad 0 key-down", 96, false, false},
      {"other character", 97, true, false},
  };
  for (const Case& c : cases) {
    RecordingApp app;
    vyrConsole& console = app.Console();
    EXPECT_EQ(console.OnKey(c.code, c.isCharacter), c.toggles) << c.name;
    EXPECT_EQ(console.IsOpen(), c.toggles) << c.name;
    if (!c.toggles) console.OnKey(96, true);  // open it the proper way
    ASSERT_TRUE(console.IsOpen()) << c.name;
    EXPECT_TRUE(console.OnKey(c.code, c.isCharacter)) << c.name << ": an open console takes the key";
    // The second press of the activator closes the console again, while the other two keys leave
    // it open, so the expected state is the opposite of toggles in all three cases.
    EXPECT_EQ(console.IsOpen(), !c.toggles) << c.name;
  }
  RecordingApp app;
  vyrConsole& console = app.Console();
  // With 192 as activator the character 96 loses its effect, and the key-down code 192 is still
  // passed on: the rule follows the configured value and the character flag together.
  console.Initialize(&app, 0xFF000000u, 200, 192, 0.75f);
  EXPECT_FALSE(console.OnKey(96, true));  // not the activator any more: a closed console passes it on
  EXPECT_FALSE(console.OnKey(192, false));
  EXPECT_FALSE(console.IsOpen());
  EXPECT_TRUE(console.OnKey(192, true));
  EXPECT_TRUE(console.IsOpen());
}

TEST(Console, ClosedConsolePassesKeysOnAndOpenConsoleTakesAllButEscape) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  // A false result means the key was not taken and is left to the caller. The input must stay
  // empty, or text typed during play would appear when the console opens.
  EXPECT_FALSE(console.OnKey('a', true));
  EXPECT_FALSE(console.OnKey(13, false));
  EXPECT_TRUE(console.GetInput().empty());
  console.OnKey(96, true);
  EXPECT_TRUE(console.OnKey('a', true));
  EXPECT_TRUE(console.OnKey(112, false));  // F1: ignored but taken
  EXPECT_TRUE(console.OnKey(7, true));     // a control character: not typed but taken
  EXPECT_EQ(console.GetInput(), "a");
  // Escape closes the console and still returns false, so the caller gets to handle the same key
  // press.
  EXPECT_FALSE(console.OnKey(27, false));
  EXPECT_FALSE(console.IsOpen());
}

TEST(Console, EditingKeysMoveTheCursorAndDeleteAroundIt) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  console.OnKey(96, true);
  Type(console, "abcd");
  EXPECT_EQ(console.GetCursor(), 4);
  // Two steps left move the cursor from 4 to 2, between b and c. Backspace then removes the
  // character before it and moves back with it, giving "acd" and cursor 1.
  console.OnKey(37, false);  // left
  console.OnKey(37, false);
  console.OnKey(8, false);  // backspace deletes b
  EXPECT_EQ(console.GetInput(), "acd");
  EXPECT_EQ(console.GetCursor(), 1);
  // Delete removes the character at the cursor and leaves the cursor at 1, so the X typed next
  // lands between a and d.
  console.OnKey(46, false);  // delete takes c
  EXPECT_EQ(console.GetInput(), "ad");
  Type(console, "X");
  EXPECT_EQ(console.GetInput(), "aXd");
  console.OnKey(36, false);  // home
  EXPECT_EQ(console.GetCursor(), 0);
  console.OnKey(8, false);  // backspace at 0 does nothing
  console.OnKey(37, false);
  EXPECT_EQ(console.GetInput(), "aXd");
  EXPECT_EQ(console.GetCursor(), 0);
  console.OnKey(35, false);  // end
  EXPECT_EQ(console.GetCursor(), 3);
  console.OnKey(39, false);  // right at the end stays
  console.OnKey(46, false);  // delete at the end does nothing
  EXPECT_EQ(console.GetCursor(), 3);
  EXPECT_EQ(console.GetInput(), "aXd");
}

TEST(Console, TypingStopsAtTheMaximumInput) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  console.OnKey(96, true);
  // 70 has to exceed MaxInput for this to test the limit. Surplus characters are dropped, not
  // written over the last one, and the cursor ends just behind the text.
  Type(console, std::string(70, 'q'));
  EXPECT_EQ(console.GetInput(), std::string(vyrConsole::MaxInput, 'q'));
  EXPECT_EQ(console.GetCursor(), vyrConsole::MaxInput);
}

TEST(Console, PasteInsertsAtTheCursorCutsToTheMaximumAndLeavesTheCursor) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  console.OnKey(96, true);
  Type(console, "ad");
  console.OnKey(37, false);
  // Inserted at cursor 1, "bc" turns "ad" into "abcd". Unlike typing, pasting does not move the
  // cursor past the new text.
  console.Paste("bc");
  EXPECT_EQ(console.GetInput(), "abcd");
  EXPECT_EQ(console.GetCursor(), 1);
  // The result is cut to MaxInput. The start "az" shows that the text went in at the cursor; what
  // becomes of the old tail "bcd" is not fixed here.
  console.Paste(std::string(100, 'z'));
  EXPECT_EQ(console.GetInput().size(), static_cast<std::size_t>(vyrConsole::MaxInput));
  EXPECT_EQ(console.GetInput().substr(0, 2), "az");
  EXPECT_EQ(console.GetCursor(), 1);
}

TEST(Console, EnterRunsAndClearsTheLineButNotAnEmptyOne) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  console.OnKey(96, true);
  // Enter on an empty line must not reach the command lookup, which would print an invalid-command
  // line.
  console.OnKey(13, false);
  EXPECT_TRUE(console.GetLines().empty());
  Enter(console, "help");
  EXPECT_TRUE(console.GetInput().empty());
  EXPECT_EQ(console.GetCursor(), 0);
  ASSERT_EQ(console.GetLines().size(), 1u);
  EXPECT_EQ(console.GetLines()[0].text, "VYRConsole v1.3");
  EXPECT_EQ(console.GetLines()[0].colour, 0xFFFFFFB8u);
}

TEST(Console, RegisteredCommandsGetTheirArgumentsCountedAndParsed) {
  struct Case {
    std::string line;
    std::vector<Call> calls;  // empty: the invalid-command line is printed
  };
  // Arguments are counted by single spaces, so a doubled or trailing space adds an empty one.
  // Numbers convert leniently: "x" gives 0, -2.9 loses its fraction and becomes -2, and 1e30 is
  // clamped to INT_MAX. A float argument passes through single precision, hence 0.1f. A plain
  // command accepts surplus arguments, while the others need their exact count. A text command
  // takes everything after the first space unchanged, doubled spaces included, but refuses to run
  // without text.
  const std::vector<Case> cases = {
      {"jumpto 3", {{"int", 0, 3, 0, 0}}},
      {"jumpto 3 ", {}},  // a trailing space makes two arguments
      {"jumpto x", {{"int", 0, 0, 0, 0}}},
      {"jumpto", {}},
      {"JumpTo 4", {{"int", 0, 4, 0, 0}}},
      {"jumpto -2.9", {{"int", 0, -2, 0, 0}}},
      {"jumpto 1e30", {{"int", 0, INT_MAX, 0, 0}}},
      {"rate 2.5", {{"float", 0, 2.5, 0, 0}}},
      {"rate 0.1", {{"float", 0, static_cast<double>(0.1f), 0, 0}}},
      {"moolah 7", {{"plain", 2}}},
      {"godmode", {{"plain", 0}}},
      {"pair 1.5 -7", {{"int", 4, 1, -7, 0}}},
      {"pair 1", {}},
      {"pair  5", {{"int", 4, 0, 5, 0}}},  // an empty token gives 0
      {"triple 1 2 3", {{"float", 5, 1, 2, 3}}},
      {"say hello  world", {{"text", 6, 0, 0, 0, "hello  world"}}},
      {"say", {}},
      {"nothing 1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new application for each line keeps calls and printed lines of one case out of the next.
    RecordingApp app;
    vyrConsole& console = app.Console();
    RegisterGameCommands(console);
    console.RegisterCommand("pair", 4, CommandInt2);
    console.RegisterCommand("triple", 5, CommandFloat3);
    console.RegisterCommand("say", 6, CommandText);
    console.Execute(c.line);
    // The count has to match before the loop indexes both vectors. An ASSERT leaves the whole
    // test, so the remaining cases are not run after a mismatch here.
    ASSERT_EQ(app.calls.size(), c.calls.size());
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      EXPECT_EQ(app.calls[i].op, c.calls[i].op);
      EXPECT_EQ(app.calls[i].id, c.calls[i].id);
      EXPECT_DOUBLE_EQ(app.calls[i].a, c.calls[i].a);
      EXPECT_DOUBLE_EQ(app.calls[i].b, c.calls[i].b);
      EXPECT_DOUBLE_EQ(app.calls[i].c, c.calls[i].c);
      EXPECT_EQ(app.calls[i].text, c.calls[i].text);
    }
    if (c.calls.empty()) {
      // Rebuilds the message from the first space on. "jumpto 3 " gives "Invalid command: jumpto(3
      // )" with its trailing space kept, and "jumpto" alone gives "Invalid command: jumpto()".
      const std::size_t space = c.line.find(' ');
      const std::string command = c.line.substr(0, space);
      // Without a space, npos + 1 would wrap to 0 and repeat the whole line as its own arguments,
      // so that case is handled separately.
      const std::string arguments = space == std::string::npos ? "" : c.line.substr(space + 1);
      ASSERT_EQ(console.GetLines().size(), 1u);
      EXPECT_EQ(console.GetLines()[0].text, "Invalid command: " + command + "(" + arguments + ")");
      EXPECT_EQ(console.GetLines()[0].colour, 0xFFFFCCCCu);
    } else {
      // A command that ran prints nothing by itself.
      EXPECT_TRUE(console.GetLines().empty());
    }
  }
}

TEST(Console, EveryMatchingRecordIsTriedInRegistrationOrder) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  console.RegisterCommand("dup", 1, CommandPlain);
  console.RegisterCommand("DUP", 2, CommandInt1);
  console.RegisterCommand("dup", 3, CommandFloat1);
  // One number satisfies all three records: the plain one ignores it, the int and float ones need
  // exactly one. The search goes on after the first match, and "DUP" matches regardless of case.
  console.Execute("dup 5");
  ASSERT_EQ(app.calls.size(), 3u);
  EXPECT_EQ(app.calls[0].op, "plain");
  EXPECT_EQ(app.calls[1].op, "int");
  EXPECT_EQ(app.calls[1].id, 2);
  EXPECT_EQ(app.calls[2].op, "float");
  app.calls.clear();
  console.Execute("dup");  // only the plain one accepts no number
  ASSERT_EQ(app.calls.size(), 1u);
  EXPECT_EQ(app.calls[0].id, 1);
  // The int and float records refused the line, but one record accepted it, and that is enough to
  // suppress the invalid-command message.
  EXPECT_TRUE(console.GetLines().empty());
}

TEST(Console, BuiltInsComeFirstAndIgnoreCase) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  // These two records share names with built-ins, so they must stay without a call for the whole
  // test.
  console.RegisterCommand("help", 9, CommandPlain);
  console.RegisterCommand("Quit", 9, CommandPlain);
  console.Execute("HELP");
  console.Execute("SoUnD");
  console.Execute("texture");
  EXPECT_TRUE(app.calls.empty());
  ASSERT_EQ(console.GetLines().size(), 3u);
  EXPECT_EQ(console.GetLines()[0].text, "VYRConsole v1.3");
  EXPECT_EQ(console.GetLines()[1].text, "VYRSound v1.3");
  EXPECT_EQ(console.GetLines()[2].text, "Texture Memory: 0 MB");
  EXPECT_EQ(console.GetLines()[2].colour, 0xFFFFFFB8u);
  EXPECT_FALSE(app.IsQuitRequested());
  console.Execute("quit now");  // the built-in ignores its arguments
  EXPECT_TRUE(app.IsQuitRequested());
  EXPECT_TRUE(app.calls.empty());
}

TEST(Console, UpAndDownOpenAndClose) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  // Execute works on a closed console, which is how "up" can open it. The next line is typed and
  // so relies on that; "down" then closes the console while its own Enter is being handled.
  console.Execute("up");
  EXPECT_TRUE(console.IsOpen());
  Enter(console, "down");
  EXPECT_FALSE(console.IsOpen());
  // Fill mode changes need a device; without one they are harmless.
  console.Execute("wire");
  console.Execute("solid");
  EXPECT_TRUE(console.GetLines().empty());
}

TEST(Console, EnterWhileACommandRunsSaysPleaseWaitAndKeepsTheInput) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  console.RegisterCommand("busy", 7, CommandPlain);
  // Runs inside the "busy" command and acts like a player who types the next line before it has
  // finished. The console captured by reference outlives the hook's use.
  app.hook = [&console] {
    EXPECT_TRUE(console.IsBusy());
    Type(console, "help");
    console.OnKey(13, false);
  };
  console.OnKey(96, true);
  // The input ends up as "help", not "busyhelp" or empty. So Enter has to clear the line before it
  // runs the command; clearing afterwards would erase what was typed meanwhile.
  Enter(console, "busy");
  ASSERT_EQ(app.calls.size(), 1u);
  // One line alone shows that the nested "help" was refused, since running it would have printed
  // the version line as well.
  ASSERT_EQ(console.GetLines().size(), 1u);
  EXPECT_EQ(console.GetLines()[0].text, "Please wait...");
  EXPECT_EQ(console.GetLines()[0].colour, 0xFFFFFFCEu);
  EXPECT_EQ(console.GetInput(), "help");
  EXPECT_FALSE(console.IsBusy());
}

TEST(Console, UnregisterRemovesTheFirstRecordOfThatName) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  console.RegisterCommand("a", 1, CommandPlain);
  console.RegisterCommand("b", 2, CommandPlain);
  console.RegisterCommand("A", 3, CommandPlain);
  // The search ignores case and stops at the first hit, so "A" removes the record "a" with id 1.
  // The later "A" with id 3 stays behind "b", and the order of the rest is kept.
  console.UnregisterCommand("A");
  ASSERT_EQ(console.GetCommands().size(), 2u);
  EXPECT_EQ(console.GetCommands()[0].id, 2);
  EXPECT_EQ(console.GetCommands()[1].id, 3);
  console.UnregisterCommand("missing");
  EXPECT_EQ(console.GetCommands().size(), 2u);
}

TEST(Console, PageUpWithFewLinesStaysAtTheBottom) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  for (int i = 0; i < 10; ++i) console.Printf(0xFFFFFFFFu, "%d", i);
  console.OnKey(96, true);
  std::vector<ConsoleText> items = console.BuildText(0);
  EXPECT_EQ(console.GetMaxScroll(), 0);
  console.OnKey(33, false);
  console.OnKey(38, false);
  EXPECT_EQ(console.GetScroll(), 0);
  items = console.BuildText(0);
  ASSERT_NE(FindText(items, ">"), nullptr);
  EXPECT_EQ(FindText(items, "^"), nullptr);
  ASSERT_NE(FindText(items, "0"), nullptr);
  EXPECT_FLOAT_EQ(FindText(items, "0")->y, 1014.0f);
  EXPECT_FLOAT_EQ(FindText(items, "9")->y, 1014.0f - 9 * 37.5f);
}

TEST(Console, ScrollingBackShowsOlderLinesAndTheCaretPrompt) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  for (int i = 0; i < 30; ++i) console.Printf(0xFF000000u | i, "%d", i);
  console.OnKey(96, true);
  std::vector<ConsoleText> items = console.BuildText(0);
  // floor(512 / 37.5) - 1 = 12 lines fit; the newest twelve show.
  EXPECT_EQ(console.GetMaxScroll(), 18);
  EXPECT_EQ(FindText(items, "17"), nullptr);
  ASSERT_NE(FindText(items, "18"), nullptr);
  EXPECT_FLOAT_EQ(FindText(items, "18")->y, 1014.0f);
  EXPECT_EQ(FindText(items, "29")->colour, 0xFF000000u | 29);

  console.OnKey(33, false);  // page up: the oldest lines
  EXPECT_EQ(console.GetScroll(), 18);
  console.OnKey(38, false);  // up stops at the maximum
  EXPECT_EQ(console.GetScroll(), 18);
  items = console.BuildText(0);
  ASSERT_NE(FindText(items, "0"), nullptr);
  EXPECT_FLOAT_EQ(FindText(items, "0")->y, 1014.0f);
  EXPECT_EQ(FindText(items, "12"), nullptr);
  // The prompt changes from ">" to "^" while the view is scrolled back, so a reader can tell that
  // newer lines are out of sight.
  ASSERT_NE(FindText(items, "^"), nullptr);
  EXPECT_EQ(FindText(items, "^")->colour, 0xFF00FF00u);

  console.OnKey(40, false);  // down one line
  EXPECT_EQ(console.GetScroll(), 17);
  // Page down returns from 17 to 0 in one press. Moving by the 12 visible lines would have stopped
  // at 5.
  console.OnKey(34, false);  // page down
  EXPECT_EQ(console.GetScroll(), 0);
  console.OnKey(40, false);
  EXPECT_EQ(console.GetScroll(), 0);
}

TEST(Console, CommandLineIsSplitAtTheCursorWithTheCaretBetween) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  console.OnKey(96, true);
  Type(console, "godmode");
  // Four steps left from 7 put the cursor at 3, which splits the word into "god" and "mode".
  for (int i = 0; i < 4; ++i) console.OnKey(37, false);
  const std::vector<ConsoleText> items = console.BuildText(0);
  const ConsoleText* before = FindText(items, "god");
  const ConsoleText* after = FindText(items, "mode");
  const ConsoleText* caret = FindText(items, "_");
  ASSERT_TRUE(before && after && caret);
  // The input line lies at 549.5, below the panel's newest line, which in a full window is at 1014
  // - 11 * 37.5 = 601.5.
  const float inputY = 512.0f + 37.5f;
  EXPECT_FLOAT_EQ(before->x, 40.0f);
  EXPECT_FLOAT_EQ(before->y, inputY);
  EXPECT_EQ(before->colour, 0xFF000000u);
  EXPECT_FLOAT_EQ(caret->y, inputY - 1.0f);
  EXPECT_EQ(caret->colour, 0x3200FF00u);  // alpha 50 at the start
  // The text behind the cursor starts at the caret's own x, so the caret takes no room and moving
  // it does not shift the letters.
  EXPECT_FLOAT_EQ(after->x, caret->x);
  // Checks no more than the order, since the distance depends on the measured width of "god".
  EXPECT_GE(caret->x, before->x);
  EXPECT_EQ(after->colour, 0xFF000000u);
}

TEST(Console, CaretAlphaGrowsAndStartsAgainAt100) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  // The alpha starts at 50 and grows by 255 a second: 50 + 127.5 = 177.5, then + 76.5 = 254.
  // Another 2.55 would pass 255, so it restarts at 100, not at the initial 50.
  console.AdvanceCursorAlpha(0.5);
  EXPECT_FLOAT_EQ(console.GetCursorAlpha(), 177.5f);
  console.AdvanceCursorAlpha(0.3);
  EXPECT_FLOAT_EQ(console.GetCursorAlpha(), 254.0f);
  console.AdvanceCursorAlpha(0.01);
  EXPECT_FLOAT_EQ(console.GetCursorAlpha(), 100.0f);
}

TEST(Console, OverlayShowsTheLinesOfTheLastThreeSecondsWhileClosed) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  console.Print("recent", 0xFF123456u);
  // Print stamps the line from a running clock, so the times below are taken relative to that
  // stamp and not written as fixed numbers.
  const std::uint32_t stamp = console.GetLines()[0].timeStamp;  // the application clock's time
  EXPECT_TRUE(console.BuildText(stamp).empty());                // overlay off
  console.SetOverlay(true);
  // The limit is inclusive: at 3000 ms the line still shows, one millisecond later it is gone.
  std::vector<ConsoleText> items = console.BuildText(stamp + 3000);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, "recent");
  EXPECT_FLOAT_EQ(items[0].x, 0.5f);
  EXPECT_FLOAT_EQ(items[0].y, 1014.0f);
  EXPECT_EQ(items[0].colour, 0xFF123456u);
  EXPECT_TRUE(console.BuildText(stamp + 3001).empty());
  console.OnKey(96, true);  // open: the panel instead of the overlay
  // The open panel ignores the age of a line, so the one that has just left the overlay is visible
  // again.
  items = console.BuildText(stamp + 3001);
  ASSERT_NE(FindText(items, "recent"), nullptr);
  EXPECT_NE(FindText(items, ">"), nullptr);
}

TEST(Console, ReleaseClearsLinesInputAndCommands) {
  RecordingApp app;
  vyrConsole& console = app.Console();
  RegisterGameCommands(console);
  console.Print("x", 1);
  console.OnKey(96, true);
  Type(console, "abc");
  // Called with the console open and text half typed, so the input and cursor have to be reset
  // along with the lines and the command table.
  console.Release();
  EXPECT_TRUE(console.GetLines().empty());
  EXPECT_TRUE(console.GetInput().empty());
  EXPECT_EQ(console.GetCursor(), 0);
  EXPECT_TRUE(console.GetCommands().empty());
  // Execute may still be called after Release; it simply finds no record to run.
  console.Execute("godmode");
  EXPECT_TRUE(app.calls.empty());
}
