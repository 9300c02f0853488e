// The kept campaign's file: what is written reads back whole, a record of another episode or with any
// damage (cut short, a changed byte, a bad or missing line) is refused with a reason, and writing
// replaces the old record atomically.
#include "game/app/campaign_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr char Key[] = "0123456789abcdef";
// Missions are numbered from 0, so 7 is the last valid one and 8 is refused below.
constexpr int Missions = 8;

// The numbers differ from one another, so that fields swapped in writing or reading would show.
CampaignRecord Sample() {
  CampaignRecord r;
  r.episodeKey = Key;
  r.missionCount = Missions;
  r.stores.mission = 3;
  r.stores.credits = 412345;
  r.stores.ammunition = 2750;
  r.stores.quantityChoice = 2;
  r.stores.missiles = OwnedMissiles{1, 1, 3, 0, 2};
  r.difficulty = Difficulty::Hard;
  return r;
}

// A record text with one line replaced and the check made again, so that only the line is wrong.
std::string WithLine(const std::string& key, const std::string& replacement) {
  std::string text = FormatCampaignRecord(Sample());
  // The newline in front ties the match to the start of a line, and the space or newline behind
  // keeps a longer key from matching. The header has no newline before it, so both searches give
  // npos, and npos + 1 wraps to 0: that is how "Korvathel" selects the first line.
  const std::size_t at = text.find("\n" + key + " ") != std::string::npos ? text.find("\n" + key + " ") + 1
                                                                          : text.find("\n" + key + "\n") + 1;
  const std::size_t end = text.find('\n', at);
  // The count takes in the line's own newline, so an empty replacement removes the line without
  // leaving a blank one.
  text.replace(at, end - at + 1, replacement.empty() ? "" : replacement + "\n");
  // The body ends just before the check line and keeps its last newline, which the hash covers
  // too.
  const std::size_t check = text.rfind("check ");
  text.resize(check);
  // Fnv1a of the body, as the writer makes it.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  // The cast keeps bytes from 0x80 up from being sign-extended where char is signed; the product
  // wraps modulo 2^64.
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  // Sixteen digits, padded with zeros, and the terminator.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return text + "check " + hex + "\n";
}

TEST(CampaignRecord, WhatIsWrittenReadsBackWhole) {
  const std::string text = FormatCampaignRecord(Sample());
  EXPECT_EQ(text.substr(0, text.find('\n')), "Korvathel campaign 1");
  const CampaignRecordRead read = ParseCampaignRecord(text, Key, Missions);
  ASSERT_EQ(read.status, CampaignRecordStatus::Ok) << read.reason;
  EXPECT_EQ(read.record.stores.mission, 3);
  EXPECT_EQ(read.record.stores.credits, 412345);
  EXPECT_EQ(read.record.stores.ammunition, 2750);
  EXPECT_EQ(read.record.stores.quantityChoice, 2);
  EXPECT_EQ(read.record.stores.missiles, (OwnedMissiles{1, 1, 3, 0, 2})) << "the firing order is kept";
  EXPECT_EQ(read.record.difficulty, Difficulty::Hard);

  CampaignRecord none = Sample();
  // Owning no missiles is a valid state and must read back as an empty list, not as damage.
  none.stores.missiles.Clear();
  const CampaignRecordRead empty = ParseCampaignRecord(FormatCampaignRecord(none), Key, Missions);
  ASSERT_EQ(empty.status, CampaignRecordStatus::Ok) << empty.reason;
  EXPECT_TRUE(empty.record.stores.missiles.Empty());
}

TEST(CampaignRecord, DamagedOrForeignRecordsAreRefusedWithAReason) {
  const std::string good = FormatCampaignRecord(Sample());
  std::string flipped = good;
  // Turns 412345 into 912345, still a well-formed number, so only the check can give the change
  // away.
  flipped[flipped.find("412345")] = '9';  // credits changed by hand, check left as it was
  struct Case {
    const char* what;
    std::string text;
    int missions;
    const char* reason;  // a part of the reason given
  };
  // The cases made with WithLine carry a matching check, so the parser has to object to the line
  // itself; the empty, cut, flipped and extended texts must fail on the check. The case of other
  // missions leaves the record good and asks for 9 missions where it holds 8.
  const Case cases[] = {
      {"empty", "", Missions, "check"},
      {"cut short", good.substr(0, good.size() / 2), Missions, "check"},
      {"a changed byte", flipped, Missions, "check does not match"},
      {"another version", WithLine("Korvathel", "Korvathel campaign 7"), Missions, "version"},
      {"no credits line", WithLine("credits", ""), Missions, "no 'credits'"},
      {"credits twice", WithLine("ammunition", "credits 5"), Missions, "twice"},
      {"negative credits", WithLine("credits", "credits -5"), Missions, "credits"},
      {"credits past the largest number", WithLine("credits", "credits 99999999999"), Missions, "credits"},
      {"a missile kind the game lacks", WithLine("missiles", "missiles 1 4"), Missions, "missiles"},
      {"an unknown difficulty", WithLine("difficulty", "difficulty insane"), Missions, "difficulty"},
      {"an unknown line", WithLine("quantity", "lives 3"), Missions, "unknown"},
      {"a mission past the episode", WithLine("mission", "mission 8"), Missions, "missions"},
      {"another episode's record", WithLine("episode", "episode fedcba9876543210"), Missions,
       "another episode"},
      {"an episode of other missions", good, Missions + 1, "missions"},
      {"text past the check", good + "credits 5\n", Missions, "check"},
  };
  for (const Case& c : cases) {
    const CampaignRecordRead read = ParseCampaignRecord(c.text, Key, c.missions);
    EXPECT_EQ(read.status, CampaignRecordStatus::Damaged) << c.what;
    EXPECT_NE(read.reason.find(c.reason), std::string::npos) << c.what << ": " << read.reason;
  }
}

TEST(CampaignRecord, FileIsWrittenAtomicallyAndAbsentOrBadFilesAreTold) {
  test_support::TempDir dir("campaign_record");
  const std::string path = dir.File("campaign-" + std::string(Key) + ".sav");
  EXPECT_EQ(ReadCampaignRecord(path, Key, Missions).status, CampaignRecordStatus::Missing);

  ASSERT_TRUE(WriteCampaignRecord(path, Sample()));
  // Written over the first record with other values, so that reading back 4 and 7 proves the
  // replacement.
  CampaignRecord later = Sample();
  later.stores.mission = 4;
  later.stores.credits = 7;
  std::string error;
  ASSERT_TRUE(WriteCampaignRecord(path, later, &error)) << error;
  const CampaignRecordRead read = ReadCampaignRecord(path, Key, Missions);
  ASSERT_EQ(read.status, CampaignRecordStatus::Ok) << read.reason;
  EXPECT_EQ(read.record.stores.mission, 4);
  EXPECT_EQ(read.record.stores.credits, 7);
  int files = 0;
  // Adds 1 for each regular file; a temporary file left from either write would bring the count to
  // 2 or more.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1) << "no temporary file is left beside the record";

  EXPECT_FALSE(WriteCampaignRecord(dir.File("no such folder/campaign.sav"), Sample(), &error));
  EXPECT_FALSE(error.empty());

  // A folder at the path exists but can't be read as a record, so it counts as Damaged; Missing is
  // kept for a path with nothing there.
  std::filesystem::create_directory(dir.File("a folder.sav"));
  EXPECT_EQ(ReadCampaignRecord(dir.File("a folder.sav"), Key, Missions).status,
            CampaignRecordStatus::Damaged);
  ASSERT_TRUE(test_support::WriteFile(path, std::string(MaxCampaignRecordBytes + 1, 'x')));
  EXPECT_EQ(ReadCampaignRecord(path, Key, Missions).status, CampaignRecordStatus::Damaged);

  EXPECT_TRUE(RemoveCampaignRecord(path));
  EXPECT_EQ(ReadCampaignRecord(path, Key, Missions).status, CampaignRecordStatus::Missing);
  EXPECT_TRUE(RemoveCampaignRecord(path)) << "removing what is not there leaves nothing there";
}

TEST(CampaignRecord, EpisodesOfOtherBytesHaveOtherKeysAndFiles) {
  const std::string a = "episode bytes", b = "episode bytez";
  // The copy has its own buffer, so equal keys show that only the bytes count.
  EXPECT_EQ(EpisodeKey(a), EpisodeKey(std::string(a)));
  EXPECT_NE(EpisodeKey(a), EpisodeKey(b));
  // 64 bits at four bits a digit; leading zeros have to be kept for the length to hold.
  EXPECT_EQ(EpisodeKey(a).size(), 16u);
  EXPECT_EQ(EpisodeKey(std::string()), "cbf29ce484222325") << "FNV-1a of no bytes";
  EXPECT_EQ(CampaignRecordPath("cbf29ce484222325"), "./campaign-cbf29ce484222325.sav");
}

}  // namespace
