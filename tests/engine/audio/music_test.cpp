// The music tables of vyrDSound: name normalisation, streams and segments played from files on the
// null output, music switched off, StopAll releasing the players, and segment files that cannot play.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/audio/sound.h"
#include "engine/frame/vyr.h"
#include "tests/engine/audio/sound_fixtures.h"
#include "tests/support/temp_dir.h"

using sound_test::CanonicalWave;
using sound_test::Sine16;
using test_support::WorkingDir;

namespace {

// Gives each test a working folder with base/music in it, an open log file and a sound object
// initialised with its music facility on. Tests write their wave files first and then play them by
// registered index.
class SoundMusic : public ::testing::Test {
 protected:
  // The folder carries the running test's name, which keeps the files and logs of different tests
  // apart.
  SoundMusic()
      : dir_(std::string("music_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

  // The log is opened before Initialize receives the app, because some tests read the file back to
  // find the reason for a refusal.
  void SetUp() override {
    std::filesystem::create_directories(dir_.Path() / "base" / "music");
    logPath_ = dir_.File("output.html");
    app_.vyrLog::SetFile(logPath_.c_str());
    app_.vyrLog::Open("test", false);
    ASSERT_EQ(sound_.Initialize(&app_, 32, false, true), S_OK);
  }
  void TearDown() override { sound_.Release(); }

  // Writes a stereo 16-bit sine at 22050 Hz; 0.2 seconds gives 4410 frames. The path is relative
  // to the working folder, so segment files too are written with their base/ prefix.
  void WriteMusic(const std::string& relative, double seconds) {
    dir_.Write(relative, CanonicalWave(2, 16, 22050, Sine16(seconds, 22050, 0.3, 2)));
  }

  // Polls every 5 ms and gives up after 15 s, so a stream that never ends fails the test instead
  // of hanging it. The condition is tested before the clock, so one that already holds returns
  // true at once.
  template <class Pred>
  static bool WaitFor(Pred pred) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Music names are resolved from the working folder, as the game runs from its run folder.
  WorkingDir dir_;
  std::string logPath_;
  VYR app_;
  // Declared last and therefore destroyed first, while the app whose address it was given in SetUp
  // still exists.
  vyrDSound sound_;
};

}  // namespace

TEST(MusicNames, NormaliseSlashesAndLetterCase) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"Base\\Music\\Theme.WAV", "base/music/theme.wav"},
      {"base/music/theme.wav", "base/music/theme.wav"},
      {"C:\\X\\Y.ogg", "c:/x/y.ogg"},
      {"", ""},
      {"\xC4rger.flac", "\xC4rger.flac"},  // bytes outside ASCII are kept as they are
  };
  // Backslashes become slashes and ASCII capitals become small, drive letters included: C:\X\Y.ogg
  // gives c:/x/y.ogg. An empty name stays empty.
  for (const Case& c : cases) EXPECT_EQ(vyrDSound::NormaliseMusicName(c.path), c.name) << c.path;
}

// Indices count up from 0 in order of first registration, and a repeated name returns its earlier
// index without adding an entry. No file is written here: registering does not need one to exist.
TEST_F(SoundMusic, RegisteringFindsTheEntryOfTheSameNormalisedName) {
  EXPECT_EQ(sound_.RegisterStream("Base\\Music\\Theme.WAV"), 0);
  EXPECT_EQ(sound_.RegisterStream("base/music/theme.wav"), 0);
  EXPECT_EQ(sound_.RegisterStream("base/music/other.wav"), 1);
  EXPECT_EQ(sound_.RegisterSegment("base/music/theme.wav"), 0);  // a table of its own
  EXPECT_EQ(sound_.StreamCount(), 2);
  EXPECT_EQ(sound_.SegmentCount(), 1);
}

TEST_F(SoundMusic, StreamPlaysStopsAndIsReloadedAfterStopAll) {
  // Three seconds is long enough that the checks below see the effect of the stop calls and not
  // the natural end of the tune.
  WriteMusic("base/music/theme.wav", 3.0);
  const int s = sound_.RegisterStream("Base\\Music\\Theme.wav");
  EXPECT_FALSE(sound_.IsStreamPlaying(s));
  ASSERT_EQ(sound_.PlayStream(s), S_OK);
  EXPECT_TRUE(sound_.IsStreamPlaying(s));
  sound_.StopStream(s);
  EXPECT_FALSE(sound_.IsStreamPlaying(s));
  ASSERT_EQ(sound_.PlayStream(s), S_OK);
  EXPECT_TRUE(sound_.IsStreamPlaying(s));
  sound_.StopAll();
  EXPECT_FALSE(sound_.IsStreamPlaying(s));
  // StopAll leaves the table of names alone, so an index obtained before it stays valid and can be
  // played again without registering anew.
  EXPECT_EQ(sound_.StreamCount(), 1);
  ASSERT_EQ(sound_.PlayStream(s), S_OK);
  EXPECT_TRUE(sound_.IsStreamPlaying(s));
}

TEST_F(SoundMusic, StreamEndsByItself) {
  WriteMusic("base/music/jingle.wav", 0.2);
  const int s = sound_.RegisterStream("base/music/jingle.wav");
  ASSERT_EQ(sound_.PlayStream(s), S_OK);
  EXPECT_TRUE(WaitFor([&] { return !sound_.IsStreamPlaying(s); }));
}

TEST_F(SoundMusic, SwitchedOffOrUnknownMusicDoesNothing) {
  WriteMusic("base/music/theme.wav", 1.0);
  const int s = sound_.RegisterStream("base/music/theme.wav");
  const int g = sound_.RegisterSegment("base/music/theme.wav");
  // With music off both play calls still return S_OK, so a caller learns only from the IsPlaying
  // queries that nothing started. The file exists and could be played, which leaves the switch as
  // the only cause.
  sound_.SetMusicEnabled(false);
  EXPECT_EQ(sound_.PlayStream(s), S_OK);
  EXPECT_EQ(sound_.PlaySegment(g, 0), S_OK);
  EXPECT_FALSE(sound_.IsStreamPlaying(s));
  EXPECT_FALSE(sound_.IsSegmentPlaying(g));
  sound_.SetMusicEnabled(true);
  // One index below the tables and one beyond their single entry. Play, query and stop all have to
  // accept them, and play reports S_OK, unlike the E_FAIL of a registered file that cannot be
  // opened.
  for (int bad : {-1, 7}) {
    EXPECT_EQ(sound_.PlayStream(bad), S_OK);
    EXPECT_EQ(sound_.PlaySegment(bad, 0), S_OK);
    EXPECT_FALSE(sound_.IsStreamPlaying(bad));
    EXPECT_FALSE(sound_.IsSegmentPlaying(bad));
    sound_.StopStream(bad);
    sound_.StopSegment(bad);
  }
}

// Registration succeeds for both names; the failure shows only when the stream is played, as
// E_FAIL and a line in the log.
TEST_F(SoundMusic, MissingOrUndecodableStreamFails) {
  dir_.Write("base/music/noise.ogg", "not music at all");
  const int missing = sound_.RegisterStream("base/music/missing.ogg");
  const int noise = sound_.RegisterStream("base/music/noise.ogg");
  EXPECT_EQ(sound_.PlayStream(missing), E_FAIL);
  EXPECT_EQ(sound_.PlayStream(noise), E_FAIL);
  EXPECT_FALSE(sound_.IsStreamPlaying(missing));
  EXPECT_NE(test_support::ReadFile(logPath_).find("Failed opening stream: "), std::string::npos);
}

TEST_F(SoundMusic, SegmentNamesAreLookedUpInTheSearchDirectoryAndRepeat) {
  WriteMusic("base/music/loop.wav", 0.15);
  const int g = sound_.RegisterSegment("Music\\Loop.wav");  // relative to ./base
  // The second argument is the repeat count, here the largest 32-bit value. Played just once, the
  // 0.15 s file would be over well before the check at 400 ms, which falls in the third pass.
  ASSERT_EQ(sound_.PlaySegment(g, 0xFFFFFFFFu), S_OK);
  // Playback is never faster than real time, so a looping segment still plays after several lengths.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_TRUE(sound_.IsSegmentPlaying(g));
  sound_.StopSegment(g);
  EXPECT_FALSE(sound_.IsSegmentPlaying(g));
}

TEST_F(SoundMusic, SegmentFilesOfTheOldFormatAreRefusedWithALogLine) {
  // The length of 16 is passed because the data holds zero bytes; without it the string would end
  // after five characters. The literal is split before DMSG since the D would otherwise be read as
  // another hex digit of \x00.
  dir_.Write("base/music/theme.sgt", std::string("RIFF\x08\x00\x00\x00"
                                                 "DMSGsegh",
                                                 16));
  const int g = sound_.RegisterSegment("music/theme.sgt");
  EXPECT_EQ(sound_.PlaySegment(g, 0), E_FAIL);
  EXPECT_FALSE(sound_.IsSegmentPlaying(g));
  EXPECT_NE(test_support::ReadFile(logPath_).find("DirectMusic segment files cannot be played here: "),
            std::string::npos);
}

TEST_F(SoundMusic, FilesAreFoundWhateverTheCaseOfTheirPathOnDisk) {
  // Registered names are lowered; the files keep the case they were made with.
  std::filesystem::create_directories(dir_.Path() / "base" / "Songs" / "Missions");
  WriteMusic("base/Songs/Missions/Desert.WAV", 0.5);
  // The leading ./ and the differing case must both still lead to base/Songs/Missions/Desert.WAV.
  // This path starts at the working folder, while the segment below names the same file from
  // inside base.
  const int s = sound_.RegisterStream("./Base/SONGS/missions/desert.wav");
  EXPECT_EQ(sound_.PlayStream(s), S_OK);
  EXPECT_TRUE(sound_.IsStreamPlaying(s));
  const int g = sound_.RegisterSegment("songs\\missions\\DESERT.wav");  // relative to ./base
  EXPECT_EQ(sound_.PlaySegment(g, 0), S_OK);
  EXPECT_TRUE(sound_.IsSegmentPlaying(g));
}

TEST_F(SoundMusic, SegmentsNeedTheMusicFacility) {
  // SetUp has already initialised the object with the music facility, so it is released and opened
  // again with the last argument false. TearDown then releases this second setup.
  sound_.Release();
  ASSERT_EQ(sound_.Initialize(&app_, 32, false, false), S_OK);
  WriteMusic("base/music/loop.wav", 0.5);
  const int g = sound_.RegisterSegment("music/loop.wav");
  // The file is there and playable, as the stream below shows with the same wave, so E_FAIL comes
  // from the absent facility.
  EXPECT_EQ(sound_.PlaySegment(g, 0), E_FAIL);
  // Streams play on the sound device alone.
  const int s = sound_.RegisterStream("base/music/loop.wav");
  EXPECT_EQ(sound_.PlayStream(s), S_OK);
  EXPECT_TRUE(sound_.IsStreamPlaying(s));
}
