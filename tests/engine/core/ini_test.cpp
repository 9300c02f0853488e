/*
 * Checks the settings file reader and writer against real files in a temporary folder. Most tests
 * write a file by hand, call vyrINI on it and compare either the value read or the complete file
 * afterwards, so that lines the writer should leave alone are covered too. Reads fall back to a
 * default, and writes return 1 or 0. The last test kills a writing process to check that a
 * replacement of the file is all or nothing.
 */
#include "engine/core/ini.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_replacements.h"
#include "tests/support/temp_dir.h"

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

class IniTest : public ::testing::Test {
 protected:
  IniTest() : dir_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    path_ = dir_.File("vyr.cfg");
    ini_.SetFile(path_.c_str());
  }

  // Declared first, because path_ is built from it, and destroyed last.
  TempDir dir_;
  std::string path_;
  vyrINI ini_;
};

// Shared by the reading test and the replace-in-place test. The second Adapter, the blanks around
// FullScreen and the quoted Setup are each there for a rule, so changing a line affects both
// tests.
const char* const Settings =
    "; written by vyrConfig\n"
    "[VYR]\n"
    "Adapter=0\n"
    "  FullScreen = 1  \n"
    "Resolution=-1\n"
    "Channels=12abc\n"
    "Broken=abc\n"
    "Empty=\n"
    "Setup=\"vyrConfig\"\n"
    "GUI=2.5\n"
    "Adapter=7\n"
    "\n"
    "[Korvathel]\n"
    "Fog=-1\n"
    "ACTION0=57\n";

}  // namespace

TEST_F(IniTest, ReadsIntegersLikeTheProfileFunctions) {
  WriteFile(path_, Settings);
  struct Case {
    const char* section;
    const char* key;
    int defaultValue;
    int expected;
  };
  const Case cases[] = {
      {"VYR", "Adapter", 5, 0},        // the first of two equal keys wins
      {"vyr", "FULLSCREEN", 0, 1},     // names ignore letter case and surrounding blanks
      {"VYR", "Resolution", 3, -1},    // minus sign
      {"VYR", "Channels", 32, 12},     // digits up to the first other character
      {"VYR", "Broken", 32, 0},        // a value without digits reads as 0, not the default
      {"VYR", "Empty", 32, 32},        // an empty value reads as the default
      {"VYR", "Missing", 32, 32},      // missing key
      {"Nowhere", "Adapter", -4, -4},  // missing section
      {"Korvathel", "Fog", 1, -1},     // the same key name in another section
      {"Korvathel", "Adapter", 9, 9},  // a key of another section is not seen
      {"Korvathel", "ACTION0", 0, 57},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini_.ReadInt(c.section, c.key, c.defaultValue), c.expected) << c.section << "/" << c.key;
  }
}

TEST_F(IniTest, MissingFileReadsDefaults) {
  EXPECT_EQ(ini_.ReadInt("VYR", "IsSetup", 0), 0);
  EXPECT_EQ(ini_.ReadInt("VYR", "Channels", 32), 32);
  EXPECT_TRUE(ini_.ReadBool("VYR", "Music", true));
  EXPECT_DOUBLE_EQ(ini_.ReadReal("VYR", "GUI", 5.0), 5.0);
  EXPECT_EQ(ini_.ReadString("VYR", "Setup", ""), "");
  // Reading must not create the file as a side effect.
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(IniTest, ReadsTruthValuesAsNonZeroIntegers) {
  WriteFile(path_, "[VYR]\nA=1\nB=0\nC=-3\nD=yes\n");
  EXPECT_TRUE(ini_.ReadBool("VYR", "A", false));
  EXPECT_FALSE(ini_.ReadBool("VYR", "B", true));
  EXPECT_TRUE(ini_.ReadBool("VYR", "C", false));
  // "yes" has no digits and reads as the integer 0, so it is false even with a default of true.
  // The default applies to the missing key E.
  EXPECT_FALSE(ini_.ReadBool("VYR", "D", true));
  EXPECT_TRUE(ini_.ReadBool("VYR", "E", true));
  EXPECT_FALSE(ini_.ReadBool("VYR", "E", false));
}

TEST_F(IniTest, ReadsRealsFromAtMostEighteenCharacters) {
  WriteFile(path_,
            "[VYR]\nGUI=2.5\nLong=1234567890123456789\nExp=1.5e3\nText=abc\nNeg=-0.25\n"
            "Cut=0.12345678901234567\n");
  EXPECT_DOUBLE_EQ(ini_.ReadReal("VYR", "GUI", 5.0), 2.5);
  // The value has 19 digits and the last one is cut off before parsing. "Cut" also has 19
  // characters, counting "0.", so it loses its final 7.
  EXPECT_DOUBLE_EQ(ini_.ReadReal("VYR", "Long", 0.0), 123456789012345678.0);
  EXPECT_DOUBLE_EQ(ini_.ReadReal("VYR", "Exp", 0.0), 1500.0);
  // Text without a number gives 0, not the default of 7, as with integers.
  EXPECT_DOUBLE_EQ(ini_.ReadReal("VYR", "Text", 7.0), 0.0);
  EXPECT_DOUBLE_EQ(ini_.ReadReal("VYR", "Neg", 0.0), -0.25);
  EXPECT_DOUBLE_EQ(ini_.ReadReal("VYR", "Cut", 0.0), 0.1234567890123456);
  EXPECT_DOUBLE_EQ(ini_.ReadReal("VYR", "Missing", 0.1), 0.1);
}

TEST_F(IniTest, ReadsTextWithinTheBufferAndReportsDefaults) {
  const std::string longValue(300, 'p');
  WriteFile(path_, "[VYR]\nSetup=./tools/vyrConfig\nEmpty=\nLong=" + longValue + "\nQuoted='a b'\n");
  // Eight bytes hold seven characters and the terminating zero, so "./tools/vyrConfig" is cut to
  // "./tools". Defaults are cut in the same way. The return value says whether the text came from
  // the file, and a null default leaves an empty string.
  char buffer[8];
  EXPECT_TRUE(ini_.ReadText(buffer, sizeof(buffer), "VYR", "Setup", "x"));
  EXPECT_STREQ(buffer, "./tools");
  EXPECT_FALSE(ini_.ReadText(buffer, sizeof(buffer), "VYR", "Empty", "fallback-long"));
  EXPECT_STREQ(buffer, "fallbac");
  EXPECT_FALSE(ini_.ReadText(buffer, sizeof(buffer), "VYR", "Missing", nullptr));
  EXPECT_STREQ(buffer, "");
  // ReadString has a limit of its own: 253 of the 300 characters come back. Surrounding quotes are
  // removed, as the next line shows.
  EXPECT_EQ(ini_.ReadString("VYR", "Long", ""), std::string(253, 'p'));
  EXPECT_EQ(ini_.ReadString("VYR", "Quoted", ""), "a b");
  EXPECT_EQ(ini_.ReadString("VYR", "Setup", ""), "./tools/vyrConfig");
}

TEST_F(IniTest, WithoutAFileNameReadsGiveDefaultsAndWritesNothing) {
  vyrINI unnamed;
  EXPECT_EQ(unnamed.ReadInt("VYR", "IsSetup", 3), 3);
  // Filled beforehand to show that the default really is copied in, even though no file is set.
  char buffer[16] = "garbage";
  EXPECT_FALSE(unnamed.ReadText(buffer, sizeof(buffer), "VYR", "Setup", "vyrConfig"));
  EXPECT_STREQ(buffer, "vyrConfig");
  EXPECT_EQ(unnamed.WriteInt("VYR", "IsSetup", 1), 0);
  EXPECT_EQ(unnamed.WriteText("VYR", "Setup", "x"), 0);
}

TEST_F(IniTest, WritingCreatesFileSectionAndKey) {
  ASSERT_EQ(ini_.WriteInt("VYR", "IsSetup", 0), 1);
  EXPECT_EQ(ReadFile(path_), "[VYR]\nIsSetup=0\n");
  ASSERT_EQ(ini_.WriteInt("Korvathel", "Fog", 2), 1);
  // VYR is no longer the last section by now, so the new key has to go to the end of that section,
  // ahead of the blank line before [Korvathel], and not to the end of the file.
  ASSERT_EQ(ini_.WriteReal("VYR", "GUI", 5.0), 1);
  ASSERT_EQ(ini_.WriteText("VYR", "Setup", "vyrConfig"), 1);
  EXPECT_EQ(ReadFile(path_), "[VYR]\nIsSetup=0\nGUI=5.000000\nSetup=vyrConfig\n\n[Korvathel]\nFog=2\n");
  EXPECT_EQ(ini_.ReadInt("VYR", "IsSetup", 9), 0);
  EXPECT_DOUBLE_EQ(ini_.ReadReal("VYR", "GUI", 1.0), 5.0);
}

TEST_F(IniTest, WritingReplacesInPlaceAndKeepsEveryOtherLine) {
  WriteFile(path_, Settings);
  // A replaced line keeps the file's spelling of the key but loses its blanks: "  FullScreen = 1
  // " becomes "FullScreen=0". Of the two Adapter lines the first changes, which is the one a read
  // uses. New keys follow the section's last filled line.
  ASSERT_EQ(ini_.WriteInt("vyr", "fullscreen", 0), 1);
  ASSERT_EQ(ini_.WriteInt("VYR", "IsSetup", 2), 1);
  ASSERT_EQ(ini_.WriteInt("KORVATHEL", "ACTION1", -1), 1);
  ASSERT_EQ(ini_.WriteInt("VYR", "adapter", 3), 1);
  EXPECT_EQ(ReadFile(path_),
            "; written by vyrConfig\n"
            "[VYR]\n"
            "Adapter=3\n"
            "FullScreen=0\n"
            "Resolution=-1\n"
            "Channels=12abc\n"
            "Broken=abc\n"
            "Empty=\n"
            "Setup=\"vyrConfig\"\n"
            "GUI=2.5\n"
            "Adapter=7\n"
            "IsSetup=2\n"
            "\n"
            "[Korvathel]\n"
            "Fog=-1\n"
            "ACTION0=57\n"
            "ACTION1=-1\n");
}

TEST_F(IniTest, WritingKeepsTheFilesOwnLineBreaks) {
  // The last line has no break. It must gain one before IsSetup is added, or both would run
  // together, and the added lines must use \r\n like the rest.
  WriteFile(path_, "[VYR]\r\nAdapter=0\r\nDevice=1");
  ASSERT_EQ(ini_.WriteInt("VYR", "Device", 3), 1);
  ASSERT_EQ(ini_.WriteInt("VYR", "IsSetup", 1), 1);
  ASSERT_EQ(ini_.WriteInt("Korvathel", "Fog", 1), 1);
  EXPECT_EQ(ReadFile(path_), "[VYR]\r\nAdapter=0\r\nDevice=3\r\nIsSetup=1\r\n\r\n[Korvathel]\r\nFog=1\r\n");
}

TEST_F(IniTest, WritingRefusesNamesAndValuesThatWouldBreakTheLines) {
  WriteFile(path_, "[VYR]\nSetup=vyrConfig\n");
  // Written as it is, this value would add a second IsSetup line. Line breaks in a value, "=" in a
  // key, "]" in a section and an empty key are all refused, and the file stays untouched.
  EXPECT_EQ(ini_.WriteText("VYR", "Setup", "x\n[VYR]\nIsSetup=1"), 0);
  EXPECT_EQ(ini_.WriteText("VYR", "Setup", "x\rIsSetup=1"), 0);
  EXPECT_EQ(ini_.WriteText("VYR", "Se=tup", "x"), 0);
  EXPECT_EQ(ini_.WriteText("V]YR", "Setup", "x"), 0);
  EXPECT_EQ(ini_.WriteText("VYR", "", "x"), 0);
  EXPECT_EQ(ReadFile(path_), "[VYR]\nSetup=vyrConfig\n");
}

TEST_F(IniTest, AFileTooLargeToBeSettingsIsNeitherReadNorReplaced) {
  // The setting stands at the very start, before 5 MiB of blanks. Reading still gives the default,
  // so the file is refused as a whole and not read up to some limit.
  const std::string huge = "[VYR]\nIsSetup=1\n" + std::string(5u << 20, ' ');
  WriteFile(path_, huge);
  EXPECT_EQ(ini_.ReadInt("VYR", "IsSetup", 0), 0);
  EXPECT_EQ(ini_.WriteInt("VYR", "IsSetup", 2), 0);
  EXPECT_EQ(ReadFile(path_).size(), huge.size());
}

TEST_F(IniTest, SeveralKeysAreSetInOneReplacementOfTheFile) {
  WriteFile(path_, "[VYR]\nIsSetup=0\nAdapter=3\n");
  // Starts counting after the file was first written, so that write is not included.
  frame_test::FileReplacements replaced(dir_.Path().string());
  std::vector<vyrINI::Setting> settings;
  for (int k = 0; k < 10; ++k)
    settings.push_back(vyrINI::IntSetting("Korvathel", "ACTION" + std::to_string(k), k));
  settings.push_back(vyrINI::IntSetting("Korvathel", "Fog", 2));
  settings.push_back(vyrINI::IntSetting("VYR", "Adapter", 0));
  settings.push_back(vyrINI::IntSetting("VYR", "IsSetup", 1));
  std::string error;
  ASSERT_EQ(ini_.WriteValues(settings, &error), 1) << error;
  EXPECT_EQ(replaced.Of("vyr.cfg"), 1);
  EXPECT_EQ(ini_.ReadInt("VYR", "IsSetup", -1), 1);
  EXPECT_EQ(ini_.ReadInt("VYR", "Adapter", -1), 0);
  EXPECT_EQ(ini_.ReadInt("Korvathel", "ACTION9", -1), 9);
  EXPECT_EQ(ini_.ReadInt("Korvathel", "Fog", -1), 2);
  // The same keys written one by one replace the file once each.
  for (const vyrINI::Setting& s : settings) ini_.WriteText(s.section.c_str(), s.key.c_str(), s.value.c_str());
  // 13 settings cost 13 more replacements, 14 in all. The values are the same as before, so a
  // write replaces the file even when nothing changes.
  EXPECT_EQ(replaced.Of("vyr.cfg"), 1 + static_cast<int>(settings.size()));
}

TEST_F(IniTest, ASetWithOneRefusedSettingWritesNothingAndSaysWhy) {
  WriteFile(path_, "[VYR]\nSetup=vyrConfig\n");
  std::string error;
  // The first setting is valid on its own but must not be written either, since the second
  // contains a line break.
  EXPECT_EQ(
      ini_.WriteValues({vyrINI::IntSetting("VYR", "IsSetup", 1), {"VYR", "Setup", "x\nIsSetup=2"}}, &error),
      0);
  EXPECT_NE(error.find("Setup"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(path_), "[VYR]\nSetup=vyrConfig\n");

  // A file that cannot be replaced: the reason names it.
  vyrINI elsewhere;
  // The folder "gone" does not exist, and writing is not expected to create it.
  const std::string missingFolder = dir_.File("gone/vyr.cfg");
  elsewhere.SetFile(missingFolder.c_str());
  EXPECT_EQ(elsewhere.WriteValues({vyrINI::IntSetting("VYR", "IsSetup", 1)}, &error), 0);
  EXPECT_NE(error.find(missingFolder), std::string::npos) << error;
  vyrINI unnamed;
  EXPECT_EQ(unnamed.WriteValues({vyrINI::IntSetting("VYR", "IsSetup", 1)}, &error), 0);
  EXPECT_FALSE(error.empty());
}

TEST(IniText, RealsAreWrittenWithSixDecimalsWhateverTheLocale) {
  EXPECT_EQ(ini::FormatReal(5.0), "5.000000");
  EXPECT_EQ(ini::FormatReal(-0.1234567), "-0.123457");
  EXPECT_EQ(ini::FormatReal(1e20), "100000000000000000000.000000");
  EXPECT_DOUBLE_EQ(ini::ParseReal(" 2.5x"), 2.5);
  EXPECT_DOUBLE_EQ(ini::ParseReal("+4"), 4.0);
  EXPECT_DOUBLE_EQ(ini::ParseReal(""), 0.0);
  // The value wraps at 32 bits: 4294967295 is 2^32 - 1 and becomes -1.
  EXPECT_EQ(ini::ParseInt("4294967295"), -1);
  EXPECT_EQ(ini::ParseInt("-2147483648"), -2147483647 - 1);
}

// A process killed while it rewrites the settings leaves the old or the new file, never a mix.
TEST_F(IniTest, KillDuringWritesLeavesOldOrNewContentNeverAMix) {
  // Makes the file large enough for a partly written one to show up in the comparison below.
  const std::string filler(2000, 'f');
  for (int round = 0; round < 5; ++round) {
    WriteFile(path_, "[VYR]\nCounter=0\nFiller=" + filler + "\n[Korvathel]\nCounter=0\n");
    // The child writes in an endless loop and does not return into the test framework; SIGKILL is
    // its way out.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      vyrINI writer;
      writer.SetFile(path_.c_str());
      for (int i = 1;; ++i) {
        // The order matters for the check below: VYR is raised first, so after a kill between the
        // two writes it is ahead by one. Killed before any write, both are still 0.
        writer.WriteInt("VYR", "Counter", i);
        writer.WriteInt("Korvathel", "Counter", i);
      }
    }
    // The waits are 30, 47, 64, 81 and 98 ms, so the kill falls at different points of the
    // writing.
    std::this_thread::sleep_for(std::chrono::milliseconds(30 + 17 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Confirms that the signal ended the child. waitpid has returned by then, so nothing writes
    // the file while it is read.
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string text = ReadFile(path_);
    const int vyr = ini_.ReadInt("VYR", "Counter", -1);
    const int game = ini_.ReadInt("Korvathel", "Counter", -1);
    // Each write changes one key; a whole file has the second counter equal to or one behind the first.
    EXPECT_TRUE(game == vyr || game == vyr - 1) << vyr << " " << game;
    EXPECT_EQ(ini_.ReadString("VYR", "Filler", ""), filler.substr(0, 253));
    // Rebuilds the complete file from the two counters, which also catches a shortened filler or
    // leftover bytes that the reads above would miss.
    EXPECT_EQ(text, "[VYR]\nCounter=" + std::to_string(vyr) + "\nFiller=" + filler +
                        "\n[Korvathel]\nCounter=" + std::to_string(game) + "\n");
  }
}
