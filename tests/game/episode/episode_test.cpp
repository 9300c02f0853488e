// Episode files: the byte layout, round trips, wrong magic, truncated and hostile files, atomic saves.
#include "game/episode/episode.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>

#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The span views the string's own storage and copies nothing, so the string must outlive it. A
// temporary passed inside one ParseEpisode call lives until that call has returned.
std::span<const std::byte> Bytes(const std::string& s) {
  return std::as_bytes(std::span(s.data(), s.size()));
}

// Writes the low byte first by shifting, so the bytes don't depend on the host's byte order:
// 0xFF555555 becomes 55 55 55 FF. The expected files are built here independently of
// SerializeEpisode.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The width of a text's length prefix, which is why 65535 bytes is the longest text a file can
// hold.
void PutU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
// Stores the bit pattern rather than a converted number: 0.25f is 0x3E800000 and goes out as 00 00
// 80 3E.
void PutF32(std::string& out, float v) {
  PutU32(out, std::bit_cast<std::uint32_t>(v));
}

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// Every field different from its neighbours and from zero, texts with line breaks and 8-bit bytes.
Mission RichMission(int salt) {
  Mission m;
  m.name = "Mission " + std::to_string(salt);
  // The space after each hex escape ends it; without the one after \xFF, the 'e' of "end" would be
  // read as another hex digit.
  m.details = "Line one\r\nLine two\nCaf\xE9 \xFF end";
  m.floorTexture = "./base/tex/floor" + std::to_string(salt) + ".tex";
  m.skyTexture = "./base/tex/sky.tex";
  m.chopperSkin = "./base/tex/skin.tex";
  // An empty text between filled ones: its length prefix is still written, so a reader that
  // skipped it would shift every later field.
  m.music = "";
  m.landmarkModel = "./base/mdl/rock.x";
  m.landmarkCount = 30 + salt;
  m.landmarkMinScale = 0.25f;
  m.landmarkMaxScale = 1.5f + static_cast<float>(salt);
  m.landmarkRotation = 3.0f;
  // Negative here and in the altitude, so that both must survive as signed 32-bit values.
  m.fogColorIndex = -1;
  m.fogColor = 0xFFC8C8FFu;
  m.fogDensity = 0.125f;
  m.altitude = -50 - salt;
  // Three placements, a number the damage cases below rely on. The tiny, huge and negative-zero
  // coordinates would show up any rounding or text conversion of the floats.
  m.enemies = {{0, -30.5f, 10.0f, -2000.0f}, {7, 1e-7f, -0.0f, -1e9f}, {3, 50.0f, 0.0f, -4000.25f}};
  return m;
}

// One mission with empty texts and one placement: 8 + 66 bytes.
std::string SmallestFileWithOneEnemy() {
  std::string f = "KOEP";
  PutU32(f, 1);
  // Seven empty texts are seven zero length prefixes, 14 bytes with no characters after them.
  for (int i = 0; i < 7; ++i) PutU16(f, 0);
  PutU32(f, 30);                               // landmark count
  PutF32(f, 0.25f);                            // min scale
  PutF32(f, 1.0f);                             // max scale
  PutF32(f, 3.0f);                             // rotation
  PutU32(f, 2);                                // fog index
  PutU32(f, 0xFF555555u);                      // fog colour
  PutF32(f, 0.25f);                            // density
  // Stored as two's complement: -50 is 0xFFFFFFCE, written CE FF FF FF.
  PutU32(f, static_cast<std::uint32_t>(-50));  // altitude
  PutU32(f, 1);                                // enemy count
  // The placement takes the last 16 bytes: its type, then x, y and z. A later test finds the type
  // by counting back from the end of the file.
  PutU32(f, 5);
  PutF32(f, 1.0f);
  PutF32(f, 2.0f);
  PutF32(f, -2000.0f);
  return f;
}

TEST(EpisodeFile, OneMissionWithEmptyTextsAndOneEnemyTakes74Bytes) {
  Episode e;
  Mission m;
  m.landmarkCount = 30;
  m.landmarkMinScale = 0.25f;
  m.landmarkMaxScale = 1.0f;
  m.landmarkRotation = 3.0f;
  m.fogColorIndex = 2;
  m.fogColor = 0xFF555555u;
  m.fogDensity = 0.25f;
  m.altitude = -50;
  m.enemies = {{5, 1.0f, 2.0f, -2000.0f}};
  e.missions.push_back(m);

  std::string bytes;
  ASSERT_TRUE(SerializeEpisode(e, bytes));
  // 8 bytes of header, 14 of text lengths, 32 of fixed fields, 4 of enemy count and 16 for the
  // placement make 74.
  EXPECT_EQ(bytes.size(), 74u);
  EXPECT_EQ(bytes, SmallestFileWithOneEnemy());
}

TEST(EpisodeFile, FogColourIndexPrecedesTheColour) {
  Episode e;
  Mission m;
  m.name = "ab";  // shifts everything after the texts by two bytes
  m.fogColorIndex = 2;
  m.fogColor = 0xFF555555u;
  e.missions.push_back(m);
  std::string bytes;
  ASSERT_TRUE(SerializeEpisode(e, bytes));
  // Header 8, seven text lengths 14, the name "ab" 2, then landmark count, two scales and rotation
  // 16: the fog index starts at byte 40.
  const std::size_t fogAt = 8 + 14 + 2 + 16;
  const unsigned char expected[8] = {0x02, 0x00, 0x00, 0x00, 0x55, 0x55, 0x55, 0xFF};
  // Stops the test before memcmp could read beyond a file that came out too short.
  ASSERT_GE(bytes.size(), fogAt + 8);
  EXPECT_EQ(std::memcmp(bytes.data() + fogAt, expected, 8), 0);
}

TEST(EpisodeFile, ReadsEveryFieldOfTheSmallestFile) {
  Episode e;
  const EpisodeLoadResult r = ParseEpisode(Bytes(SmallestFileWithOneEnemy()), e);
  ASSERT_EQ(r.status, EpisodeLoadStatus::Loaded) << r.message;
  EXPECT_TRUE(r.message.empty());
  ASSERT_EQ(e.missions.size(), 1u);
  const Mission& m = e.missions[0];
  EXPECT_TRUE(m.name.empty() && m.details.empty() && m.landmarkModel.empty());
  EXPECT_EQ(m.landmarkCount, 30);
  // Exact comparison holds for these floats because their bits are stored unchanged.
  EXPECT_EQ(m.landmarkMinScale, 0.25f);
  EXPECT_EQ(m.landmarkMaxScale, 1.0f);
  EXPECT_EQ(m.landmarkRotation, 3.0f);
  EXPECT_EQ(m.fogColorIndex, 2);
  EXPECT_EQ(m.fogColor, 0xFF555555u);
  EXPECT_EQ(m.fogDensity, 0.25f);
  EXPECT_EQ(m.altitude, -50);
  ASSERT_EQ(m.enemies.size(), 1u);
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(m.enemies[0], (EnemyPlacement{5, 1.0f, 2.0f, -2000.0f}));
}

TEST(EpisodeFile, SaveThenLoadReproducesEveryMissionFieldAndOrder) {
  TempDir dir("episode");
  Episode original;
  for (int i = 0; i < 4; ++i) original.missions.push_back(RichMission(i));
  // Covers a mission with texts but no placements, where the next mission must start right after
  // the zero count.
  original.missions[2].enemies.clear();
  original.missions[3] = Mission{};  // an all-empty mission in the middle of others
  original.missions.push_back(RichMission(9));

  const auto path = (dir.Path() / "episode1.kep").string();
  const EpisodeSaveResult saved = SaveEpisode(path, original);
  ASSERT_TRUE(saved.ok) << saved.message;

  Episode loaded;
  const EpisodeLoadResult r = LoadEpisode(path, loaded);
  ASSERT_TRUE(r.Ok()) << r.message;
  // Four missions from the loop, one of them overwritten, plus the one added last.
  EXPECT_EQ(r.missionsRead, 5);
  EXPECT_EQ(loaded, original);
  // Byte-exact texts, including the carriage return and the 8-bit characters.
  EXPECT_EQ(loaded.missions[0].details, original.missions[0].details);
  // The negative zero keeps its sign bit.
  EXPECT_TRUE(std::signbit(loaded.missions[0].enemies[1].y));
}

TEST(EpisodeFile, LoadingAppendsToTheMissionsAlreadyHeld) {
  TempDir dir("episode");
  Episode file;
  file.missions.push_back(RichMission(1));
  const auto path = (dir.Path() / "e.kep").string();
  ASSERT_TRUE(SaveEpisode(path, file).ok);

  // Starts with a mission of its own: a load that cleared or overwrote the episode would lose it.
  // A caller that wants only the file's missions must pass an empty episode.
  Episode owner;
  owner.missions.push_back(RichMission(5));
  ASSERT_TRUE(LoadEpisode(path, owner).Ok());
  ASSERT_EQ(owner.missions.size(), 2u);
  EXPECT_EQ(owner.missions[0], RichMission(5));
  EXPECT_EQ(owner.missions[1], RichMission(1));
}

TEST(EpisodeFile, MagicOnlyOrZeroCountIsAnEmptyEpisode) {
  std::string countZero = "KOEP";
  PutU32(countZero, 0);
  std::string negative = "KOEP";
  // The sign bit alone: read as a signed count it is below zero and means no missions. Read as
  // unsigned it would promise two billion, and the status would be an error instead of Loaded.
  PutU32(negative, 0x80000000u);
  for (const std::string& file : {std::string("KOEP"), countZero, negative}) {
    Episode e;
    const EpisodeLoadResult r = ParseEpisode(Bytes(file), e);
    EXPECT_EQ(r.status, EpisodeLoadStatus::Loaded);
    EXPECT_TRUE(e.missions.empty());
  }
}

TEST(EpisodeFile, WrongMagicLoadsNothingAndSaysSo) {
  std::string lastByteWrong = SmallestFileWithOneEnemy();
  // All but the fourth byte is a valid file, so a check of fewer than four magic bytes would let
  // it through. The other inputs are empty, one byte short, and in the wrong case.
  lastByteWrong[3] = 'Q';
  for (const std::string& file :
       {lastByteWrong, std::string(), std::string("KOE"), std::string("koep1234")}) {
    Episode e;
    const EpisodeLoadResult r = ParseEpisode(Bytes(file), e);
    EXPECT_EQ(r.status, EpisodeLoadStatus::WrongMagic);
    EXPECT_EQ(r.message, "Not a valid Korvathel episode file.");
    EXPECT_EQ(r.missionsRead, 0);
    EXPECT_TRUE(e.missions.empty());
  }
}

TEST(EpisodeFile, MissingFileGivesNoMissionsAndNoMessage) {
  TempDir dir("episode");
  Episode e;
  const EpisodeLoadResult r = LoadEpisode((dir.Path() / "absent.kep").string(), e);
  // A missing file has its own status and stays silent, unlike a wrong magic, so a caller can tell
  // the two apart.
  EXPECT_EQ(r.status, EpisodeLoadStatus::NotFound);
  EXPECT_TRUE(r.message.empty());
  EXPECT_TRUE(e.missions.empty());
}

TEST(EpisodeFile, PlacementOfUnknownKindIsKept) {
  std::string file = SmallestFileWithOneEnemy();
  // Byte 58 of 74, the low byte of the placement's type; the three above it are zero, so the type
  // turns from 5 into 7.
  file[file.size() - 16] = 7;
  Episode e;
  ASSERT_TRUE(ParseEpisode(Bytes(file), e).Ok());
  ASSERT_EQ(e.missions.size(), 1u);
  EXPECT_EQ(e.missions[0].enemies[0].type, 7);
}

// Cuts a two-mission file at every length and checks that each cut keeps exactly the missions that
// were complete before it, and never reports a damaged file as whole.
TEST(EpisodeFile, TruncationAtEveryOffsetKeepsTheCompleteMissions) {
  Episode original;
  original.missions.push_back(RichMission(1));
  original.missions.push_back(RichMission(2));
  std::string full;
  ASSERT_TRUE(SerializeEpisode(original, full));

  // Where each mission's altitude ends and where the mission ends.
  std::vector<std::size_t> altitudeEnd, missionEnd;
  // The offsets are worked out from the field sizes, not taken from the reader. For these two
  // missions the altitudes end at 167 and 378, and the missions at 219 and 430.
  std::size_t at = 8;
  for (const Mission& m : original.missions) {
    at += 14 + m.name.size() + m.details.size() + m.floorTexture.size() + m.skyTexture.size() +
          m.chopperSkin.size() + m.music.size() + m.landmarkModel.size() + 32;
    altitudeEnd.push_back(at);
    at += 4 + 16 * m.enemies.size();
    missionEnd.push_back(at);
  }
  // Proves the computed layout against the real file before the loop relies on its offsets.
  ASSERT_EQ(at, full.size());

  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    Episode e;
    const EpisodeLoadResult r = ParseEpisode(Bytes(full.substr(0, cut)), e);
    if (cut < 4) {
      EXPECT_EQ(r.status, EpisodeLoadStatus::WrongMagic);
      EXPECT_TRUE(e.missions.empty());
      continue;
    }
    if (cut < 8) {  // the mission count itself is missing: no missions
      EXPECT_EQ(r.status, EpisodeLoadStatus::Loaded);
      EXPECT_TRUE(e.missions.empty());
      continue;
    }
    Episode expected;
    for (std::size_t i = 0; i < original.missions.size(); ++i) {
      // With a cut at 219 the first mission is whole; from 168 to 218 its enemy data is incomplete
      // and nothing is kept.
      if (missionEnd[i] <= cut) {
        expected.missions.push_back(original.missions[i]);
      } else if (altitudeEnd[i] == cut) {
        // A file that ends right after the altitude gives that mission no enemies.
        expected.missions.push_back(original.missions[i]);
        // At a cut of 167 the first mission is kept without its three enemies, because not even
        // their count is there.
        expected.missions.back().enemies.clear();
        break;
      } else {
        // Reading can't get past an incomplete mission, so no later one is expected either.
        break;
      }
    }
    EXPECT_EQ(e, expected);
    EXPECT_EQ(r.missionsRead, static_cast<int>(expected.missions.size()));
    if (cut == full.size()) {
      EXPECT_EQ(r.status, EpisodeLoadStatus::Loaded);
    } else {
      // This holds even where the cut falls exactly between missions, at 219: the header still
      // promises two.
      EXPECT_NE(r.status, EpisodeLoadStatus::Loaded);
      EXPECT_FALSE(r.message.empty());
    }
  }
}

TEST(EpisodeFile, HostileCountsStopAtTheDamageWithoutHugeAllocations) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;  // applied to a valid two-mission file
    EpisodeLoadStatus status;
    std::size_t missionsKept;
  };
  Episode original;
  original.missions.push_back(RichMission(1));
  original.missions.push_back(RichMission(2));
  std::string valid;
  ASSERT_TRUE(SerializeEpisode(original, valid));
  const std::size_t first = 8;  // mission 1 starts here
  // Becomes the start of mission 2. The 36 below is the 32 bytes of fixed fields plus the 4-byte
  // enemy count.
  std::size_t second = first;
  {
    const Mission& m = original.missions[0];
    second += 14 + m.name.size() + m.details.size() + m.floorTexture.size() + m.skyTexture.size() +
              m.chopperSkin.size() + m.music.size() + m.landmarkModel.size() + 36 + 16 * m.enemies.size();
  }
  // Offset of a mission's enemy count: past its texts and 32 bytes of fixed fields. For mission 2
  // that is 378.
  const auto enemyCountAt = [&](std::size_t missionStart, const Mission& m) {
    return missionStart + 14 + m.name.size() + m.details.size() + m.floorTexture.size() +
           m.skyTexture.size() + m.chopperSkin.size() + m.music.size() + m.landmarkModel.size() + 32;
  };
  // Overwrites four bytes in place, so the file keeps its size and only the count lies.
  const auto setU32 = [](std::string& f, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };

  // Running out of data between missions gives Truncated and keeps all those read; damage inside a
  // mission gives Corrupt and drops that mission. A count of 4 needs 64 bytes of placements where
  // 48 are left.
  const std::vector<Case> cases = {
      {"mission count far beyond the data", [&](std::string& f) { setU32(f, 4, 0x7FFFFFFF); },
       EpisodeLoadStatus::Truncated, 2},
      {"enemy count of the second mission huge",
       [&](std::string& f) { setU32(f, enemyCountAt(second, original.missions[1]), 0x7FFFFFFF); },
       EpisodeLoadStatus::Corrupt, 1},
      {"enemy count one more than the placements present",
       [&](std::string& f) { setU32(f, enemyCountAt(second, original.missions[1]), 4); },
       EpisodeLoadStatus::Corrupt, 1},
      {"first text length past the end",
       [&](std::string& f) {
         // A length of 65535 with only 98 bytes left after it, once the file is cut to 108.
         f[first] = static_cast<char>(0xFF);
         f[first + 1] = static_cast<char>(0xFF);
         f.resize(first + 100);
       },
       EpisodeLoadStatus::Corrupt, 0},
      {"details length of the second mission past the end",
       [&](std::string& f) {
         // Skips the name's two-byte length and the name itself. The length set there is 0x7FFF,
         // or 32767, far more than the whole file holds.
         const std::size_t detailsLength = second + 2 + original.missions[1].name.size();
         f[detailsLength] = static_cast<char>(0xFF);
         f[detailsLength + 1] = static_cast<char>(0x7F);
       },
       EpisodeLoadStatus::Corrupt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = valid;
    c.damage(file);
    Episode e;
    const EpisodeLoadResult r = ParseEpisode(Bytes(file), e);
    EXPECT_EQ(r.status, c.status);
    // Must stop on a mismatch, since the loop after it indexes the missions by this count.
    ASSERT_EQ(e.missions.size(), c.missionsKept);
    for (std::size_t i = 0; i < c.missionsKept; ++i) EXPECT_EQ(e.missions[i], original.missions[i]);
    EXPECT_FALSE(r.message.empty());
  }
}

TEST(EpisodeFile, NegativeEnemyCountReadsAsNoEnemiesAndReadingGoesOn) {
  Episode original;
  original.missions.push_back(Mission{});
  original.missions.push_back(RichMission(3));
  std::string file;
  ASSERT_TRUE(SerializeEpisode(original, file));
  // The first mission has empty texts, so its enemy count is at byte 54. It was zero, with no
  // placements behind it, so the next mission still begins at byte 58.
  const std::size_t enemyCountAt = 8 + 14 + 32;
  for (int i = 0; i < 4; ++i) file[enemyCountAt + i] = static_cast<char>(0xFF);  // -1
  Episode e;
  const EpisodeLoadResult r = ParseEpisode(Bytes(file), e);
  EXPECT_TRUE(r.Ok()) << r.message;
  EXPECT_EQ(e, original);
}

TEST(EpisodeFile, SavingReplacesTheFileWhole) {
  TempDir dir("episode");
  const auto path = dir.Path() / "e.kep";
  // Much longer than the 219 bytes saved over it, so writing in place without shortening the file
  // would leave a tail of x.
  WriteFile(path, std::string(5000, 'x'));
  Episode e;
  e.missions.push_back(RichMission(1));
  ASSERT_TRUE(SaveEpisode(path.string(), e).ok);
  std::string expected;
  ASSERT_TRUE(SerializeEpisode(e, expected));
  EXPECT_EQ(ReadFile(path), expected);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(EpisodeFile, SaveIntoMissingFolderFailsWithTheMessage) {
  TempDir dir("episode");
  Episode e;
  e.missions.push_back(RichMission(1));
  const EpisodeSaveResult r = SaveEpisode((dir.Path() / "no" / "such" / "e.kep").string(), e);
  EXPECT_FALSE(r.ok);
  // A prefix match: rfind from position 0 can only find the text at the very start, and the
  // message may go on after it.
  EXPECT_EQ(r.message.rfind("Failed to open the file for saving!", 0), 0u) << r.message;
  EXPECT_FALSE(fs::exists(dir.Path() / "no"));
}

TEST(EpisodeFile, OverlongTextFailsTheSaveAndKeepsTheOldFile) {
  TempDir dir("episode");
  const auto path = dir.Path() / "e.kep";
  Episode old;
  old.missions.push_back(RichMission(1));
  ASSERT_TRUE(SaveEpisode(path.string(), old).ok);
  const std::string before = ReadFile(path);

  Episode e = old;
  // One byte more than a 16-bit length can state; cut to 16 bits, 65536 would be written as 0.
  e.missions[0].details.assign(65536, 'd');
  const EpisodeSaveResult r = SaveEpisode(path.string(), e);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("details"), std::string::npos) << r.message;
  // The failed save must leave the earlier file byte for byte as it was.
  EXPECT_EQ(ReadFile(path), before);

  e.missions[0].details.assign(65535, 'd');  // the longest text that fits
  ASSERT_TRUE(SaveEpisode(path.string(), e).ok);
  Episode loaded;
  ASSERT_TRUE(LoadEpisode(path.string(), loaded).Ok());
  EXPECT_EQ(loaded, e);
}

}  // namespace
