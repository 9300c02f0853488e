/*
 * Compares the page a log writes with expected text, byte for byte or by pattern, and checks how
 * numbers, byte counts and times are turned into text. The fixture points a log at an output file
 * and records viewer calls. A test opens the log, writes records and reads the file back, often
 * while the log is still open. The group depth decides the indentation and whether an item becomes
 * a list entry or a plain line, so several tests check it beside the text. The format tests call
 * free functions and need no file.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// Carries the title given to Open, so a test that compares with it must open the log under that
// same title.
const std::string Head =
    "<html>\n<head>\n  <title>Korvathel Log</title>\n<style>\n"
    "  body { font-size: x-small; font-family: Verdana; }\n"
    "  .banner { font-size: 16px; font-weight: bold; }\n"
    "</style>\n<body>\n";
// Written by Close but not by the destructor. No line break follows the last tag.
const std::string Tail = "</body>\n</html>";

// A log on a file in a fresh folder whose viewer calls are recorded instead of shown.
class LogTest : public ::testing::Test {
 protected:
  // The fixture is built while its test is the current one, so current_test_info() is not null
  // here.
  LogTest() : dir_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    path_ = dir_.File("output.html");
    log_.SetFile(path_.c_str());
    log_.SetViewerOpener([this](const std::string& p) {
      viewed_.push_back(p);
      return true;
    });
  }
  // The records written after the head (the file must start with the head).
  std::string Body() {
    // Reads the file itself, so it sees only what the log has already handed over, even before
    // Close.
    const std::string text = ReadFile(path_);
    EXPECT_EQ(text.substr(0, Head.size()), Head);
    // substr throws when its start lies past the end. With a file shorter than the head, the clamp
    // gives an empty body and the check above reports the mismatch.
    return text.substr(std::min(Head.size(), text.size()));
  }

  // Declared before log_, so destroyed after it: the log lets go of its file before the folder
  // object goes.
  TempDir dir_;
  std::string path_;
  vyrLog log_;
  std::vector<std::string> viewed_;
};

}  // namespace

// An item in a group is indented by 4 plus the depth: x at depth 1 gets five spaces, y at depth 2
// gets six. At depth 0, z is a plain line with a break. The rule line after C belongs to the
// banner, since Close alone adds just the closing tags.
TEST_F(LogTest, ScriptedSequenceMatchesTheDocumentedPageByteForByte) {
  log_.Open("Korvathel Log", false);
  log_.BeginGroup("A");
  log_.Item("x");
  log_.BeginGroup("B");
  log_.Item("y");
  log_.EndGroup();
  log_.EndGroup();
  log_.Item("z");
  log_.Banner("C");
  log_.Close(1);
  EXPECT_EQ(ReadFile(path_), Head +
                                 "  <b>A</b><br />\n"
                                 "  <ul>\n"
                                 "     <li>x</li>\n"
                                 "   <li><b>B</b></li>\n"
                                 "   <ul>\n"
                                 "      <li>y</li>\n"
                                 "   </ul>\n"
                                 "  </ul>\n"
                                 "z<br />\n"
                                 "<br /><br /><span class=\"banner\">C</span><br />\n"
                                 "<hr><br />\n" +
                                 Tail);
  EXPECT_TRUE(viewed_.empty());
}

// The reference log makes the same calls by hand, so the two files can be compared without
// spelling out the page.
TEST_F(LogTest, ScopedGroupsWriteThePageThatBeginAndEndWrite) {
  const std::string byHand = dir_.File("by_hand.html");
  vyrLog reference;
  reference.SetFile(byHand.c_str());
  reference.Open("Korvathel Log", false);
  reference.BeginGroup("A");
  reference.Item("x");
  reference.BeginGroup("B");
  reference.Item("y");
  reference.EndGroup();
  reference.EndGroup();
  reference.Item("z");
  reference.Close(1);

  log_.Open("Korvathel Log", false);
  {
    vyrLogGroup a(log_, "A");
    log_.Item("x");
    // Built from a pointer where the group above takes a reference. Locals are destroyed in
    // reverse order, so B ends before A and the lists nest correctly.
    vyrLogGroup b(&log_, "B");
    log_.Item("y");
  }
  log_.Item("z");
  log_.Close(1);
  EXPECT_EQ(ReadFile(path_), ReadFile(byHand));
}

TEST_F(LogTest, AScopedGroupEndsOnEveryWayOut) {
  log_.Open("Korvathel Log", false);
  const auto returnsEarly = [this](bool early) {
    vyrLogGroup group(log_, "Early");
    if (early) return;
    log_.Item("not written");
  };
  returnsEarly(true);
  EXPECT_EQ(log_.Depth(), 0);
  try {
    vyrLogGroup group(log_, "Throws");
    throw std::runtime_error("thrown inside the group");
  } catch (const std::runtime_error&) {
    // Unwinding destroys the group before the handler's body runs, so the depth is already back to
    // 0 and the next item is a plain line.
    EXPECT_EQ(log_.Depth(), 0);
    log_.Item("after");
  }
  EXPECT_EQ(Body(),
            "  <b>Early</b><br />\n  <ul>\n  </ul>\n"
            "  <b>Throws</b><br />\n  <ul>\n  </ul>\n"
            "after<br />\n");
}

TEST_F(LogTest, EndClosesAScopedGroupOnceAndSooner) {
  log_.Open("Korvathel Log", false);
  log_.BeginGroup("Outer");
  {
    vyrLogGroup inner(log_, "Inner");
    EXPECT_EQ(log_.Depth(), 2);
    inner.End();
    EXPECT_EQ(log_.Depth(), 1);
    // The second End must change nothing. If it closed another level, Outer would end and the next
    // item would lose its list entry.
    inner.End();
    log_.Item("still in the outer group");
  }
  // Leaving the scope closes nothing more.
  EXPECT_EQ(log_.Depth(), 1);
  EXPECT_NE(Body().find("     <li>still in the outer group</li>\n"), std::string::npos);
}

TEST_F(LogTest, AScopedGroupWithoutALogWritesNothing) {
  log_.Open("Korvathel Log", false);
  {
    // A null log is accepted by the constructor, by End and by the destructor. The item that
    // follows is still at top level, so the open log was not touched.
    vyrLogGroup group(nullptr, "Nowhere");
    group.End();
  }
  log_.Item("top");
  EXPECT_EQ(Body(), "top<br />\n");
}

// The true passed to Open asks for this header. The clock time cannot be known in advance, hence a
// pattern; regex_match must cover the whole body, so nothing may follow the header's closing list
// tag.
TEST_F(LogTest, GeneratorHeaderIsAGroupWithVersionAndCreationTime) {
  log_.Open("Korvathel Log", true);
  const std::string body = Body();
  const std::regex expected(
      "  <b>Quillbrook Log Generator</b><br />\n"
      "  <ul>\n"
      "     <li>QBLG Version 1\\.07</li>\n"
      "     <li>Log Created at \\d\\d:\\d\\d:\\d\\d (AM|PM) on \\d\\d/\\d\\d/\\d{4}</li>\n"
      "  </ul>\n");
  EXPECT_TRUE(std::regex_match(body, expected)) << body;
  EXPECT_EQ(log_.Depth(), 0);
}

TEST_F(LogTest, EveryRecordIsOnDiskBeforeTheNextCall) {
  log_.Open("Korvathel Log", false);
  log_.Item("first");
  EXPECT_EQ(Body(), "first<br />\n");
  log_.BeginGroup("G");
  EXPECT_EQ(Body(), "first<br />\n  <b>G</b><br />\n  <ul>\n");
}

TEST_F(LogTest, WritesWhileClosedAreIgnored) {
  log_.Item("before open");
  // A group begun while the log is closed must not raise the depth, or "kept" would later be
  // written as a list entry. The file appears with Open, not with SetFile.
  log_.BeginGroup("lost");
  EXPECT_FALSE(std::filesystem::exists(path_));
  log_.Open("Korvathel Log", false);
  EXPECT_EQ(log_.Depth(), 0);
  log_.Item("kept");
  log_.Close(1);
  log_.Item("after close");
  log_.Banner("after close");
  EXPECT_EQ(ReadFile(path_), Head + "kept<br />\n" + Tail);
}

TEST_F(LogTest, EndGroupAtTopLevelWritesNothing) {
  log_.Open("Korvathel Log", false);
  // With no group open, no stray list end is written and the depth does not go below 0.
  log_.EndGroup();
  EXPECT_EQ(log_.Depth(), 0);
  log_.Item("top");
  EXPECT_EQ(Body(), "top<br />\n");
}

TEST_F(LogTest, OpenReplacesAnEarlierLog) {
  // The old content is longer than an empty page, so without truncation its leftover x characters
  // would follow the closing tags.
  WriteFile(path_, std::string(5000, 'x'));
  log_.Open("Korvathel Log", false);
  log_.Close(1);
  EXPECT_EQ(ReadFile(path_), Head + Tail);
}

TEST_F(LogTest, FileThatCannotBeCreatedLeavesTheLogSilent) {
  const std::string bad = dir_.File("no/such/folder/output.html");
  // Open does not create missing parent folders. Run state 2 would normally show the log, but
  // Close has nothing to show when Open failed.
  log_.SetFile(bad.c_str());
  log_.Open("Korvathel Log", true);
  EXPECT_FALSE(log_.IsOpen());
  log_.Item("nothing");
  log_.Close(2);
  EXPECT_FALSE(std::filesystem::exists(bad));
  EXPECT_TRUE(viewed_.empty());
}

TEST_F(LogTest, CloseShowsTheLogOnlyAfterAFailedRun) {
  struct Case {
    int runState;
    bool shown;
  };
  // Of these run states only 2 calls the viewer. Each round opens the same log again and replaces
  // the file, so it holds one complete page every time.
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
    viewed_.clear();
    log_.Open("Korvathel Log", false);
    log_.Close(c.runState);
    EXPECT_FALSE(log_.IsOpen());
    ASSERT_EQ(viewed_.size(), c.shown ? 1u : 0u) << "run state " << c.runState;
    if (c.shown) {
      EXPECT_EQ(viewed_[0], path_);
    }
    EXPECT_EQ(ReadFile(path_), Head + Tail);
  }
}

TEST_F(LogTest, CloseOnANeverOpenedLogDoesNothing) {
  log_.Close(2);
  EXPECT_TRUE(viewed_.empty());
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(LogTest, DestructionClosesWithoutTheClosingTags) {
  {
    // A separate log in its own scope, so that its destructor has run before the file is read. The
    // item is kept, but the closing tags are absent.
    vyrLog log;
    log.SetFile(path_.c_str());
    log.Open("Korvathel Log", false);
    log.Item("last words");
  }
  EXPECT_EQ(ReadFile(path_), Head + "last words<br />\n");
}

TEST_F(LogTest, LabelledValuesFollowTheirLabel) {
  // A pointer with all bits set. Addresses are written as signed decimal numbers, so it comes out
  // as -1.
  const void* minusOne = reinterpret_cast<const void*>(~std::uintptr_t{0});
  log_.Open("Korvathel Log", false);
  log_.ValueUnsigned("U: ", 4294967295u);
  // The smallest int has to be computed, because 2147483648 does not fit an int before the minus
  // is applied.
  log_.ValueInt("I: ", -2147483647 - 1);
  log_.ValueBool("B: ", true);
  log_.ValueBool("B: ", false);
  log_.ValueText("Window Caption ", "Korvathel");
  log_.Value64("L: ", -9000000000LL);
  log_.ValueAddress("H: ", minusOne);
  log_.ValueAddress("N: ", nullptr);
  EXPECT_EQ(Body(),
            "U: 4294967295<br />\n"
            "I: -2147483648<br />\n"
            "B: true<br />\n"
            "B: false<br />\n"
            "Window Caption \"Korvathel\"<br />\n"
            "L: -9000000000<br />\n"
            "H: -1<br />\n"
            "N: 0<br />\n");
}

// The rules are those of printf's %g, but with at least three exponent digits. 123456 still fits
// six digits and stays plain, 1234567 is rounded to 1.23457e+006, and small values switch to an
// exponent below 0.0001.
TEST(LogFormat, RealsUseSixSignificantDigitsAndThreeDigitExponents) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.75, "0.75"},
      {50.0, "50"},
      {1000000.0, "1e+006"},
      {5.0, "5"},
      {0.0, "0"},
      {-2.5, "-2.5"},
      {123456.0, "123456"},
      {1234567.0, "1.23457e+006"},
      {0.0001, "0.0001"},
      {0.00001, "1e-005"},
      {1e100, "1e+100"},
      {1e-300, "1e-300"},
      {0.7853982, "0.785398"},
      {-1e6, "-1e+006"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatLogReal(c.value), c.text) << c.value;
}

// A unit begins just above its power of ten but divides by a power of 1024: 1000 stays in bytes,
// while 1001 / 1024 gives 0.977539 KiloBytes. The largest count is just under 4 GigaBytes and
// rounds to 4 at six digits.
TEST(LogFormat, ByteCountsUseDecimalThresholdsAndBinaryDivisors) {
  struct Case {
    std::uint32_t bytes;
    const char* text;
  };
  const Case cases[] = {
      {0, "0 Bytes"},
      {1000, "1000 Bytes"},
      {1001, "0.977539 KiloBytes"},
      {1000000, "976.562 KiloBytes"},
      {1000001, "0.953675 MegaBytes"},
      {1000000000, "953.674 MegaBytes"},
      {1000000001, "0.931323 GigaBytes"},
      {4294967295u, "4 GigaBytes"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatByteCount(c.bytes), c.text) << c.bytes;
}

TEST_F(LogTest, ValueRealAndValueBytesWriteTheirFormats) {
  log_.Open("Korvathel Log", false);
  {
    vyrLogGroup group(log_, "GUI Created");
    log_.ValueReal("Cursor Width: ", 50.0);
    log_.ValueBytes("Memory: ", 1001);
  }
  EXPECT_EQ(Body(),
            "  <b>GUI Created</b><br />\n  <ul>\n"
            "     <li>Cursor Width: 50</li>\n"
            "     <li>Memory: 0.977539 KiloBytes</li>\n"
            "  </ul>\n");
}

// Hour 0 is written as 12 AM, hour 12 as 12 PM, and 13 becomes 01 PM.
TEST(LogFormat, TimeStampUsesTheTwelveHourClock) {
  struct Case {
    int hour, minute, second;
    const char* text;
  };
  const Case cases[] = {
      {12, 5, 9, "12:05:09 PM on 07/03/2004"},   {13, 5, 9, "01:05:09 PM on 07/03/2004"},
      {0, 0, 0, "12:00:00 AM on 07/03/2004"},    {12, 0, 0, "12:00:00 PM on 07/03/2004"},
      {23, 59, 59, "11:59:59 PM on 07/03/2004"}, {11, 30, 1, "11:30:01 AM on 07/03/2004"},
      {0, 59, 59, "12:59:59 AM on 07/03/2004"},  {1, 0, 0, "01:00:00 AM on 07/03/2004"},
  };
  for (const Case& c : cases) {
    std::tm t{};
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    // tm_mon counts from 0 and tm_year from 1900, so 6, 3 and 104 mean July 3, 2004, written month
    // first.
    t.tm_mon = 6;
    t.tm_mday = 3;
    t.tm_year = 104;
    EXPECT_EQ(FormatTimeStamp(t), c.text);
  }
}

TEST_F(LogTest, FormattedItemIsCutAt511Characters) {
  const std::string longText(600, 'q');
  log_.Open("Korvathel Log", false);
  // The cut applies to the formatted text, not to the markup: 511 of the 600 characters remain and
  // the line break tag still follows.
  log_.Itemf("%s", longText.c_str());
  log_.Itemf("Texture Memory: %d MB", 64);
  EXPECT_EQ(Body(), std::string(511, 'q') + "<br />\nTexture Memory: 64 MB<br />\n");
}

TEST_F(LogTest, RecordsFromTwoThreadsNeverInterleave) {
  log_.Open("Korvathel Log", false);
  {
    vyrLogGroup threads(log_, "Threads");
    const auto writer = [this](char c) {
      for (int i = 0; i < 2000; ++i) {
        log_.Item(std::string(200, c));
        if (i % 100 == 0) {
          // Runs for i = 0, 100, up to 1900, so 20 times per writer. The whole callback is one
          // unit: no record of the other thread may fall between the group's title and its end.
          log_.Atomically([&] {
            vyrLogGroup group(log_, std::string(10, c));
            log_.Item(std::string(50, c));
          });
        }
      }
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    // Both writers are joined inside the scope, so the outer group ends only after their last
    // record.
    a.join();
    b.join();
  }
  const std::string body = Body();
  const std::regex item("     <li>(a{200}|b{200})</li>");
  const std::regex groupTitle("   <li><b>(a{10}|b{10})</b></li>");
  std::istringstream lines(body);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  // Two opening lines, 4000 items, 40 groups of four lines and one closing list tag: 4163 lines.
  ASSERT_EQ(all.size(), 2u + 2 * 2000 + 2 * 20 * 4 + 1);
  for (std::size_t i = 2; i + 1 < all.size(); ++i) {
    // The title's ten letters sit at positions 10 to 19, after three spaces and two tags, so
    // position 13 names the writing thread.
    if (std::regex_match(all[i], groupTitle)) {
      // A group written atomically: title, list, its item and the list's end, all of one thread.
      const char c = all[i][13];
      ASSERT_LT(i + 3, all.size());
      EXPECT_EQ(all[i + 1], "   <ul>");
      EXPECT_EQ(all[i + 2], "      <li>" + std::string(50, c) + "</li>");
      EXPECT_EQ(all[i + 3], "   </ul>");
      // With the loop's own increment this skips the four lines of the group.
      i += 3;
      continue;
    }
    EXPECT_TRUE(std::regex_match(all[i], item)) << "line " << i << ": " << all[i];
  }
}
