// The campaign text: exact round trips, formations, fog colours by name, errors with line numbers,
// and the converter's file directions.
#include "tools/episode-text/episode_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The check is EXPECT because GoogleTest's ASSERT macros return without a value and so cannot be
// used in a function that returns an Episode. After a parse error the caller still gets whatever
// is in e, and the failure message carries the parser's line and text.
Episode Parse(std::string_view text) {
  Episode e;
  EpisodeTextError error;
  EXPECT_TRUE(ParseEpisodeText(text, e, error)) << "line " << error.line << ": " << error.message;
  return e;
}

// Holds values that are easy to lose in text. There is no NaN among the floats, since a NaN
// differs from itself under ordinary comparison and would break the equality checks that use this
// episode.
Episode Awkward() {
  Episode e;
  Mission m;
  m.name = "Quote \" and backslash \\ and # hash";
  // Mixes a carriage return, a tab, control bytes, bytes above 0x7F, a blank line and a final
  // newline. A hex escape in C++ takes every hex digit that follows, so a letter such as "a"
  // placed straight after \xFF would change the literal.
  m.details = "First\nSecond\r\n\tIndented \x01\x7F\x80\xE9\xFF\n\nafter a blank line\n";
  m.floorTexture = "./base/tex/floor.tex";
  m.landmarkModel = "./base/mdl/rock.x";
  m.landmarkCount = -3;
  // The smallest denormal, the largest float and 0.1f come back exactly only if enough digits are
  // written; a float can need nine significant ones.
  m.landmarkMinScale = std::numeric_limits<float>::denorm_min();
  m.landmarkMaxScale = std::numeric_limits<float>::max();
  m.landmarkRotation = 0.1f;
  // The parser derives the index from the colour when the text gives none, so the formatter has to
  // carry an index that was set independently.
  m.fogColorIndex = 17;
  m.fogColor = 0x12345678u;
  m.fogDensity = -0.0f;
  m.altitude = std::numeric_limits<std::int32_t>::min();
  // Types 99 and -1 check that an enemy kind survives as a bare number, and the floats add a
  // repeating fraction, infinity and a very small exponent.
  m.enemies = {{0, 1.0f / 3.0f, -10.0f, -2000.5f},
               {99, std::numeric_limits<float>::infinity(), 0.0f, 1e-30f},
               {-1, 0, 0, 0}};
  e.missions.push_back(m);
  e.missions.push_back(Mission{});  // everything empty, including the details
  return e;
}

TEST(EpisodeText, FormattedTextParsesBackToTheSameEpisode) {
  const Episode original = Awkward();
  const std::string text = FormatEpisodeText(original);
  const Episode parsed = Parse(text);
  EXPECT_EQ(parsed, original);
  // -0.0f == 0.0f is true, so the equality check above would pass even if the sign were lost.
  EXPECT_TRUE(std::signbit(parsed.missions[0].fogDensity));
  // And the binary files of both are the same bytes.
  std::string a, b;
  ASSERT_TRUE(SerializeEpisode(original, a));
  ASSERT_TRUE(SerializeEpisode(parsed, b));
  EXPECT_EQ(a, b);
  // The text is plain printable ASCII: no raw control or 8-bit bytes leak into it.
  for (char c : text) {
    // Plain char may be signed; the cast gives 0 to 255 on every platform, so a failure prints 233
    // for \xE9 and not -23.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte < 0x7F)) << int(byte);
  }
}

TEST(EpisodeText, DetailsBreakIntoContinuationLines) {
  Episode e;
  e.missions.emplace_back();
  e.missions[0].details = "One\nTwo";
  const std::string text = FormatEpisodeText(e);
  // A newline in the details is written as an escape and also ends the quoted piece; the next
  // piece starts on its own line, indented by ten spaces.
  EXPECT_NE(text.find("details \"One\\n\"\n          \"Two\"\n"), std::string::npos) << text;
}

TEST(EpisodeText, ReadsAHandWrittenMission) {
  // In a raw string the \n after "north." reaches the parser as a backslash and an n, to be
  // decoded there. The sample also covers lower-case names (f16, "d. gray"), enemies given by
  // number, a leading plus sign, and landmark and fog settings in free order.
  const Episode e = Parse(R"(# comment line
mission "Border Patrol"   # trailing comment
  details "Fly north.\n"
          "Shoot # everything."
  floor "./base/tex/floor_grass.tex"
  sky "./base/tex/sky_day.tex"
  skin "./base/tex/skin_olive.tex"
  music ""
  landmarks "./base/mdl/pine.x" rotation 3.0 count 30 scale 0.5 +1.25
  fog density 0.25 colour "d. gray"
  altitude -50
  enemy f16 0 10 -2000
  enemy 7 -5.5 0 -2100
  formation "5 - V" A10 0 20 -4000
  formation 3 T80 0 0 -5000
end
)");
  ASSERT_EQ(e.missions.size(), 1u);
  const Mission& m = e.missions[0];
  EXPECT_EQ(m.name, "Border Patrol");
  // Adjacent quoted pieces are joined with nothing between them, so the newline comes from the
  // escape alone. A # inside quotes is text, not the start of a comment.
  EXPECT_EQ(m.details, "Fly north.\nShoot # everything.");
  EXPECT_EQ(m.skyTexture, "./base/tex/sky_day.tex");
  EXPECT_EQ(m.landmarkModel, "./base/mdl/pine.x");
  EXPECT_EQ(m.landmarkCount, 30);
  EXPECT_EQ(m.landmarkMinScale, 0.5f);
  EXPECT_EQ(m.landmarkMaxScale, 1.25f);
  EXPECT_EQ(m.landmarkRotation, 3.0f);
  EXPECT_EQ(m.fogColor, 0xFF555555u);
  EXPECT_EQ(m.fogColorIndex, 2);
  EXPECT_EQ(m.fogDensity, 0.25f);
  EXPECT_EQ(m.altitude, -50);
  // Formations are expanded into plain placements, in the order of the text: 2 single enemies, 5
  // from the V and 3 from formation 3. The V puts its leader at z -4000, then pairs at x -30 and
  // 30 with z -4060, and x -60 and 60 with z -4120. Formation 3 keeps one z and steps only in x.
  // The vectors are compared in order, so left comes before right.
  const std::vector<EnemyPlacement> expected = {
      {0, 0, 10, -2000},   {7, -5.5f, 0, -2100}, {1, 0, 20, -4000}, {1, -30, 20, -4060}, {1, 30, 20, -4060},
      {1, -60, 20, -4120}, {1, 60, 20, -4120},   {3, 0, 0, -5000},  {3, -30, 0, -5000},  {3, 30, 0, -5000}};
  EXPECT_EQ(m.enemies, expected);
}

TEST(EpisodeText, FogIndexFollowsTheColourUnlessGiven) {
  struct Case {
    const char* fog;
    std::uint32_t colour;
    std::int32_t index;
  };
  // A known colour yields its index whether given by value or by name, and an unknown one yields
  // -1. An explicit index wins on either side of the colour: in the last case the colour read
  // afterwards must not overwrite the 3.
  const Case cases[] = {
      {"fog colour 0xFFC8C8FF", 0xFFC8C8FFu, 5},         {"fog colour 0xFF123456", 0xFF123456u, -1},
      {"fog colour \"Twilight\"", 0xFFFFC5C5u, 6},       {"fog colour 0xFFAAAAAA index 4", 0xFFAAAAAAu, 4},
      {"fog index 3 colour 0xFF000000", 0xFF000000u, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fog);
    const Episode e = Parse(std::string("mission \"m\"\n") + c.fog + "\nend\n");
    ASSERT_EQ(e.missions.size(), 1u);
    EXPECT_EQ(e.missions[0].fogColor, c.colour);
    EXPECT_EQ(e.missions[0].fogColorIndex, c.index);
  }
}

TEST(EpisodeText, RandomFormationIsSeededAndStaysInItsArea) {
  // The lambda returns the enemies by value, so the list outlives the temporary Episode it is
  // taken from.
  const auto place = [](int seed) {
    return Parse("mission \"m\"\nformation \"10 - Random Z\" BOT 80 -6000 1500 seed " + std::to_string(seed) +
                 "\nend\n")
        .missions[0]
        .enemies;
  };
  const auto first = place(3);
  EXPECT_EQ(first, place(3));
  // Without this check a parser that ignored the seed would pass. No exact coordinates are pinned,
  // only repeatability and the area.
  EXPECT_NE(first, place(4));
  ASSERT_EQ(first.size(), 10u);
  for (const auto& p : first) {
    EXPECT_EQ(p.type, EnemyBOT);
    // The values 80 -6000 1500 give the area: x lies within half of 80 on each side of zero, z
    // runs from -6000 to -6000 + 1500 = -4500, and y stays 0.
    EXPECT_GE(p.x, -40.0f);
    EXPECT_LE(p.x, 40.0f);
    EXPECT_GE(p.z, -6000.0f);
    EXPECT_LE(p.z, -4500.0f);
    EXPECT_EQ(p.y, 0.0f);
  }
}

TEST(EpisodeText, ErrorsNameTheLineAndTheProblem) {
  struct Case {
    const char* text;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"mission \"a\"\n  colour 3\nend\n", 2, "unknown keyword \"colour\""},
      {"mission \"a\"\n  enemy F17 0 0 0\nend\n", 2, "enemy kind"},
      {"mission \"a\"\n  enemy F16 0 zero 0\nend\n", 2, "y must be a number"},
      {"mission \"a\"\n  enemy F16 0 0\nend\n", 2, "takes 4 values"},
      {"mission \"a\"\n\n  floor \"./base/tex/x.tex\n", 3, "missing \""},
      {"  altitude 5\n", 1, "outside a mission"},
      {"mission \"a\"\n  altitude 5\n", 1, "has no \"end\""},
      {"mission \"a\"\nmission \"b\"\nend\n", 2, "missing \"end\""},
      {"mission \"a\"\n  details \"bad \\q escape\"\nend\n", 2, "unknown escape"},
      {"mission \"a\"\n  details \"bad \\x4\"\nend\n", 2, "two hexadecimal digits"},
      {"mission \"a\"\n  formation \"6 - W\" F16 0 0 0\nend\n", 2, "no formation"},
      {"mission \"a\"\n  formation 13 F16 0 0 0\nend\n", 2, "formation id"},
      {"mission \"a\"\n  altitude 3000000000\nend\n", 2, "altitude must be a whole number"},
      {"mission \"a\"\n  fog colour \"Purple\"\nend\n", 2, "no fog colour"},
      {"mission \"a\"\n  landmarks \"m.x\" count\nend\n", 2, "landmark count"},
      {"mission \"a\"\n\"stray text\"\nend\n", 2, "starts with a keyword"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Episode e;
    EpisodeTextError error;
    EXPECT_FALSE(ParseEpisodeText(c.text, e, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
  }
}

// GoogleTest builds a new fixture object for each test, so each test works with its own dir_.
class ConverterFiles : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir_.File(name); }
  test_support::TempDir dir_{"episode_text"};
};

TEST_F(ConverterFiles, TextToEpisodeToTextIsStable) {
  const Episode original = Awkward();
  dir_.Write("a.txt", FormatEpisodeText(original));
  std::string error;
  ASSERT_TRUE(CompileEpisodeText(Path("a.txt"), Path("a.kep"), error)) << error;
  Episode loaded;
  ASSERT_TRUE(LoadEpisode(Path("a.kep"), loaded).Ok());
  EXPECT_EQ(loaded, original);
  ASSERT_TRUE(DecompileEpisode(Path("a.kep"), Path("b.txt"), error)) << error;
  // The files match byte for byte because a.txt came from the formatter. Hand-written text would
  // not return unchanged, as an Episode keeps neither comments nor formation lines.
  EXPECT_EQ(dir_.Read("b.txt"), dir_.Read("a.txt"));
}

TEST_F(ConverterFiles, BadInputsLeaveTheOutputAlone) {
  dir_.Write("out.kep", "previous");
  dir_.Write("bad.txt", "mission \"a\"\n  enemy F16 0 0\nend\n");
  std::string error;
  EXPECT_FALSE(CompileEpisodeText(Path("bad.txt"), Path("out.kep"), error));
  EXPECT_NE(error.find("bad.txt:2:"), std::string::npos) << error;
  EXPECT_EQ(dir_.Read("out.kep"), "previous");

  // The length is given because a string built from the bare literal would stop at the first zero
  // byte, after 5 bytes instead of 8.
  dir_.Write("damaged.kep", std::string("KOEP\x02\x00\x00\x00", 8));
  dir_.Write("out.txt", "previous");
  EXPECT_FALSE(DecompileEpisode(Path("damaged.kep"), Path("out.txt"), error));
  EXPECT_NE(error.find("ends early"), std::string::npos) << error;
  EXPECT_EQ(dir_.Read("out.txt"), "previous");

  EXPECT_FALSE(DecompileEpisode(Path("missing.kep"), Path("out.txt"), error));
  EXPECT_FALSE(CompileEpisodeText(Path("missing.txt"), Path("out.kep"), error));
  EXPECT_EQ(dir_.Read("out.kep"), "previous");
}

// A folder, a device that never ends or a file past the cap where an input should be: a message
// naming it, the output untouched, no abort and no endless read.
TEST_F(ConverterFiles, InputsThatAreNotFilesOrTooLargeAreRefused) {
  dir_.Write("out.kep", "previous");
  dir_.Write("out.txt", "previous");
  {
    std::ofstream big(Path("big.kep"), std::ios::binary);
    big << "KOEP";
    // Seeking to 64 << 20 = 67108864 and writing one byte makes the file 67108865 bytes long, one
    // past the cap, without writing the gap. The enclosing block closes the stream before the
    // converter opens the file.
    big.seekp(std::streamoff{64} << 20);
    big << 'x';
  }
  struct Case {
    std::string input;
    std::string message;
  } cases[] = {
      {dir_.Path().string(), dir_.Path().string() + " is a folder, not a file"},
      {"/dev/zero", "/dev/zero is not a regular file"},
      {Path("big.kep"), Path("big.kep") + " is larger than 64 MB"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DecompileEpisode(c.input, Path("out.txt"), error));
    EXPECT_EQ(error, c.message);
    // Cleared so that the second check cannot pass on the message left by the first conversion.
    error.clear();
    EXPECT_FALSE(CompileEpisodeText(c.input, Path("out.kep"), error));
    EXPECT_EQ(error, c.message);
  }
  EXPECT_EQ(dir_.Read("out.kep"), "previous");
  EXPECT_EQ(dir_.Read("out.txt"), "previous");
}

// Run as root, the converter replaced a device or a pipe named as its output with a plain file, a
// link with a plain file, and its own input when it was named as the output too.
TEST_F(ConverterFiles, OutputsThatAreNoRegularFileOrAreTheInputAreRefused) {
  const Episode original = Awkward();
  const std::string text = FormatEpisodeText(original);
  dir_.Write("in.txt", text);
  std::string error;
  ASSERT_TRUE(CompileEpisodeText(Path("in.txt"), Path("in.kep"), error)) << error;
  const std::string kep = dir_.Read("in.kep");
  // Opening a pipe for writing normally blocks until a reader appears, so the converter has to
  // refuse it by type before opening it, or this test would hang.
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  // Reaches the device through a link inside the test folder, so a converter that replaced its
  // output path would destroy only the link.
  fs::create_symlink("/dev/null", Path("null"));
  fs::create_directories(Path("folder"));
  // A hard link shares the input's file under another name, so comparing paths is not enough to
  // recognise it; the symbolic link below needs resolving as well.
  fs::create_hard_link(Path("in.kep"), Path("hard.kep"));
  fs::create_symlink(Path("in.txt"), Path("link-to-in.txt"));
  struct Case {
    bool toText;  // episode file to text, else text to episode file
    std::string output, message;
  } cases[] = {
      {true, Path("pipe"), "a named pipe, not a regular file"},
      {false, Path("pipe"), "a named pipe, not a regular file"},
      {true, Path("null"), "a character device, not a regular file"},
      {false, Path("null"), "a character device, not a regular file"},
      {true, Path("folder"), "is a folder"},
      {false, Path("folder"), "is a folder"},
      {true, Path("in.kep"), "is the input file"},
      {true, Path("hard.kep"), "is the input file"},
      {false, Path("in.txt"), "is the input file"},
      {false, Path("link-to-in.txt"), "is the input file"},
  };
  for (const Case& c : cases) {
    error.clear();
    const bool ok = c.toText ? DecompileEpisode(Path("in.kep"), c.output, error)
                             : CompileEpisodeText(Path("in.txt"), c.output, error);
    EXPECT_FALSE(ok) << c.output;
    // The message must name the output as the caller gave it, so for a link that is the link's own
    // path and not its target.
    EXPECT_NE(error.find(c.output), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_fifo(Path("pipe")));
  // is_symlink looks at the link itself while is_character_file follows it; together they show
  // that the link is still there and still leads to a device.
  EXPECT_TRUE(fs::is_symlink(Path("null")));
  EXPECT_TRUE(fs::is_character_file(Path("null")));
  EXPECT_TRUE(fs::is_directory(Path("folder")));
  EXPECT_TRUE(fs::is_symlink(Path("link-to-in.txt")));
  EXPECT_EQ(dir_.Read("in.txt"), text);
  EXPECT_EQ(dir_.Read("in.kep"), kep);

  // A link to a regular file is written through: the link stays, the file it leads to is replaced.
  dir_.Write("real.txt", "previous");
  dir_.Write("real.kep", "previous");
  fs::create_symlink(Path("real.txt"), Path("link.txt"));
  fs::create_symlink(Path("real.kep"), Path("link.kep"));
  // Renaming a finished file over the given path would replace the link itself, so the link has to
  // be resolved first.
  ASSERT_TRUE(DecompileEpisode(Path("in.kep"), Path("link.txt"), error)) << error;
  ASSERT_TRUE(CompileEpisodeText(Path("in.txt"), Path("link.kep"), error)) << error;
  EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
  EXPECT_TRUE(fs::is_symlink(Path("link.kep")));
  EXPECT_EQ(dir_.Read("real.txt"), text);
  EXPECT_EQ(dir_.Read("real.kep"), kep);
}

}  // namespace
