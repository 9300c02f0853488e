// vyrDSound on OpenAL Soft's null output: start-up log, the sound table, WAVE files of every common
// layout and sample format, channel priorities and stealing, 3D settings, StopAll and replay, disabled
// sound and malformed files.
#include "engine/audio/sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/audio/sound_file.h"
#include "engine/frame/vyr.h"
#include "tests/engine/audio/sound_fixtures.h"
#include "tests/support/temp_dir.h"

using sound_test::CanonicalWave;
using sound_test::Sine16;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// Gives each test a folder of its own, an open log and a vyrDSound that has not been started. The
// tests start it themselves, through Start or a direct Initialize, so one of them can also use it
// unstarted. They then write WAVE files into the folder, load them by path to get a sound index,
// play that index to get a channel index, and look at the table, the channels or the log text.
// Channel indices are positions in a list that shrinks and shifts, so they hold only until the
// next removal.
class SoundSystem : public ::testing::Test {
 protected:
  // The folder takes the running test's name. current_test_info() is set here because gtest
  // constructs the fixture while that test is current.
  SoundSystem() : dir_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

  // The log has to be open before a test calls Initialize, because start-up writes its section
  // through the app_ pointer it is given.
  void SetUp() override {
    logPath_ = dir_.File("output.html");
    app_.vyrLog::SetFile(logPath_.c_str());
    app_.vyrLog::Open("test", false);
  }

  // Starts the sound system with `channels` channels in software mode.
  void Start(std::uint32_t channels = 32) {
    // A failing ASSERT leaves only this helper, not the test that called it. The assertion also
    // needs the function to return void.
    ASSERT_EQ(sound_.Initialize(&app_, channels, false, false), S_OK);
  }

  // Writes a mono 16-bit sound of `seconds` and returns its path.
  std::string MonoFile(const std::string& name, double seconds = 0.05) {
    const std::string path = dir_.File(name);
    WriteFile(path, CanonicalWave(1, 16, 22050, Sine16(seconds, 22050, 0.5)));
    return path;
  }

  // Reads the whole file afresh on each call, so the text holds everything logged so far in the
  // test, including the sections of earlier start-ups.
  std::string Log() { return test_support::ReadFile(logPath_); }

  // Plays `count` looping channels of the given priority, each its own sound.
  void FillWithLoops(const std::vector<int>& priorities, const std::string& prefix = "loop") {
    // Needs an empty channel list, since sound i is expected on channel i. Each sound gets its own
    // file name because the table shares entries by path and keeps the priority of the first load,
    // so a reused name would bring back an old priority.
    for (std::size_t i = 0; i < priorities.size(); ++i) {
      const int s = sound_.LoadSound(MonoFile(prefix + std::to_string(i) + ".sfx"), false, priorities[i]);
      ASSERT_GE(s, 0);
      ASSERT_EQ(sound_.PlaySound(s, true), static_cast<int>(i));
    }
  }

  // The buffer addresses serve as identities: comparing the lists from before and after a play
  // shows which channel went and which ones moved. They are for comparison only, as a buffer in an
  // older list may already be gone. An emptied channel gives a null pointer.
  std::vector<const platform::audio::StaticBuffer*> Buffers() {
    std::vector<const platform::audio::StaticBuffer*> out;
    for (int c = 0; c < sound_.ChannelCount(); ++c) out.push_back(sound_.Channel(c).buffer.get());
    return out;
  }

  // Members are destroyed in reverse order: sound_ goes first, while app_, whose address
  // Initialize received, still exists, and the folder goes last. Keep this order when adding
  // members.
  TempDir dir_;
  std::string logPath_;
  VYR app_;
  vyrDSound sound_;
};

}  // namespace

TEST_F(SoundSystem, StartUpWritesItsSectionInSoftwareMode) {
  Start(32);
  std::string missing;
  EXPECT_TRUE(sound_test::ContainsInOrder(
      Log(),
      {"<b>DirectSound/DirectMusic Initialization</b>", "<li>Software mode.</li>",
       "<li>Created and initialized the DirectSound8 Interface.</li>",
       "<li>Set cooperative level to DSSCL_PRIORITY.</li>", "<li>Audio card certified for DirectSound.</li>",
       "<li>Created primary sound buffer.</li>", "<li>Created 3D Listener.</li>", "</ul>"},
      &missing))
      << missing;
  // The channel maximum is logged in hardware mode only. In software mode the requested 32 is
  // taken as it is.
  EXPECT_EQ(Log().find("Maximum Buffer Channels"), std::string::npos);
  EXPECT_EQ(sound_.MaxChannels(), 32u);
  EXPECT_TRUE(sound_.IsCertified());
  EXPECT_NE(sound_.GetListener(), nullptr);
}

TEST_F(SoundSystem, HardwareModeLimitsChannelsToTheDevice) {
  ASSERT_EQ(sound_.Initialize(&app_, 8, true, false), S_OK);
  // Far more channels than the device is expected to offer, so that the second start-up has to cut
  // the number down.
  const std::uint32_t limit = 100000;
  EXPECT_NE(Log().find("<li>Forcing hardware mode.</li>"), std::string::npos);
  EXPECT_NE(Log().find("<li>Maximum Buffer Channels: 8</li>"), std::string::npos);
  // A request within the device's limit is kept unchanged.
  EXPECT_EQ(sound_.MaxChannels(), 8u);
  // The same object is started twice, with a Release between the two start-ups.
  sound_.Release();
  ASSERT_EQ(sound_.Initialize(&app_, limit, true, false), S_OK);
  const std::uint32_t max = sound_.MaxChannels();
  // The device's real limit depends on the library, so the test only brackets it and then looks
  // for the same figure in the log.
  EXPECT_LT(max, limit);
  EXPECT_GT(max, 0u);
  EXPECT_NE(Log().find("<li>HW Limited Max Buffers: " + std::to_string(max) + "</li>"), std::string::npos);
}

TEST_F(SoundSystem, MusicStartUpNamesTheSearchDirectory) {
  // The last argument asks for music, which adds the performance, loader, audio path and search
  // directory lines after the listener line.
  ASSERT_EQ(sound_.Initialize(&app_, 32, false, true), S_OK);
  // The expected directory is built from the process's working directory, not from the test's own
  // folder.
  const std::string base = (std::filesystem::current_path() / "base").string();
  std::string missing;
  EXPECT_TRUE(sound_test::ContainsInOrder(
      Log(),
      {"<li>Created 3D Listener.</li>", "<li>Created DirectMusicPerformance Object.</li>",
       "<li>Created DirectMusicLoader Object.</li>", "<li>Initialized audio performance.</li>",
       "<li>Created audio path.</li>", "<li>Set search directory:\"" + base + "\"</li>", "</ul>"},
      &missing))
      << missing;
}

TEST_F(SoundSystem, LoadingReadsTheFileByFixedOffsets) {
  Start();
  // Two channels at a rate other than the 22050 Hz used elsewhere, so that mixed-up channel, rate
  // and block fields would show.
  const auto samples = Sine16(0.01, 11025, 0.3, 2);
  WriteFile(dir_.File("stereo.sfx"), CanonicalWave(2, 16, 11025, samples));
  const int s = sound_.LoadSound(dir_.File("stereo.sfx"), false, 3);
  ASSERT_EQ(s, 0);
  const SoundEntry& e = sound_.Sound(s);
  EXPECT_EQ(e.format.formatTag, 1);
  EXPECT_EQ(e.format.channels, 2);
  EXPECT_EQ(e.format.samplesPerSec, 11025u);
  // Two channels of two bytes make a 4-byte frame, and 11025 frames a second give 44100 bytes a
  // second.
  EXPECT_EQ(e.format.avgBytesPerSec, 11025u * 4);
  EXPECT_EQ(e.format.blockAlign, 4);
  EXPECT_EQ(e.format.bitsPerSample, 16);
  EXPECT_EQ(e.format.extraSize, 0);
  // The length counts bytes, not samples or frames.
  EXPECT_EQ(e.length, samples.size());
  ASSERT_TRUE(e.samples.has_value());
  EXPECT_EQ(*e.samples, samples);
  EXPECT_EQ(e.name, dir_.File("stereo.sfx"));
  EXPECT_EQ(e.priority, 3);
  // Nothing has been set on this entry, so from here on the checks pin the defaults: full volume,
  // a cone open all round, and distances from 1 to 1000000000.
  EXPECT_EQ(e.volume, 0);
  EXPECT_EQ(e.params3D.insideConeAngle, 360u);
  EXPECT_EQ(e.params3D.outsideConeAngle, 360u);
  EXPECT_EQ(e.params3D.coneOrientation.y, 1.0f);
  EXPECT_EQ(e.params3D.minDistance, 1.0f);
  EXPECT_EQ(e.params3D.maxDistance, 1000000000.0f);
  EXPECT_EQ(e.params3D.mode, 0u);
}

TEST_F(SoundSystem, PathsDifferingOnlyInCaseShareTheFirstEntry) {
  Start();
  const std::string path = MonoFile("Rotor.sfx");
  // The first load passes true and 4, the second false and 0. The entry must keep the first pair,
  // so a later load cannot change how an already known sound plays.
  const int first = sound_.LoadSound(path, true, 4);
  std::string other = path;
  // "Rotor.sfx" has 9 characters, so only the file name changes case and the folder part stays as
  // it was.
  other.replace(other.size() - 9, 9, "ROTOR.SFX");
  // The second spelling names no file on this file system, yet it shares the first entry.
  EXPECT_EQ(sound_.LoadSound(other, false, 0), first);
  EXPECT_EQ(sound_.SoundCount(), 1);
  EXPECT_TRUE(sound_.Sound(first).positional);
  EXPECT_EQ(sound_.Sound(first).priority, 4);
  EXPECT_EQ(sound_.Sound(first).name, path);
  // Index 1 confirms that the second spelling used up no place in the table.
  EXPECT_EQ(sound_.LoadSound(MonoFile("other.sfx"), false, 0), 1);
}

TEST_F(SoundSystem, UnreadableAndMalformedFilesAddNothing) {
  Start();
  const auto samples = Sine16(0.01, 22050, 0.5);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  auto truncated = CanonicalWave(1, 16, 22050, samples);
  // One byte less than the 44-byte canonical header.
  truncated.resize(43);
  // The last argument of CanonicalWave replaces the declared data length. One byte too many tests
  // the exact bound; 0xFFFFFFFF tests that adding the length to an offset does not wrap in 32 bits
  // and slip under the file size.
  const Case cases[] = {
      {"empty", {}},
      {"shorter than the header", truncated},
      {"data length past the end", CanonicalWave(1, 16, 22050, samples, samples.size() + 1)},
      {"huge data length", CanonicalWave(1, 16, 22050, samples, 0xFFFFFFFFll)},
  };
  for (const Case& c : cases) {
    // One path can serve every case only because a refused load leaves no entry; otherwise the
    // next load would find the name in the table and never read the new bytes.
    const std::string path = dir_.File("bad.sfx");
    WriteFile(path, c.bytes);
    EXPECT_EQ(sound_.LoadSound(path, false, 0), -1) << c.what;
  }
  EXPECT_EQ(sound_.LoadSound(dir_.File("missing.sfx"), false, 0), -1);
  EXPECT_EQ(sound_.LoadSound(dir_.Path().string(), false, 0), -1);  // a folder
  EXPECT_EQ(sound_.SoundCount(), 0);
  // With an empty table both -1, the result of a failed load, and 0, the first index, name no
  // sound.
  EXPECT_EQ(sound_.PlaySound(-1, false), -1);
  EXPECT_EQ(sound_.PlaySound(0, false), -1);
}

TEST_F(SoundSystem, NonCanonicalHeaderIsReadByWhateverStandsAtTheOffsets) {
  Start();
  // A 44-byte file whose data length field is 0 holds nothing to play: refused at load (the log
  // line is checked with the other refusals).
  WriteFile(dir_.File("empty.sfx"), CanonicalWave(1, 16, 22050, {}));
  EXPECT_EQ(sound_.LoadSound(dir_.File("empty.sfx"), false, 0), -1);
  // Bytes after the declared data are not part of the sound.
  auto withTail = CanonicalWave(1, 8, 8000, std::vector<std::uint8_t>(100, 0x80));
  // Four bytes beyond the declared 100, so a length taken from the file size would give 104.
  withTail.insert(withTail.end(), {'L', 'I', 'S', 'T'});
  WriteFile(dir_.File("tail.sfx"), withTail);
  const int t = sound_.LoadSound(dir_.File("tail.sfx"), false, 0);
  ASSERT_GE(t, 0);
  EXPECT_EQ(sound_.Sound(t).length, 100u);
  EXPECT_GE(sound_.PlaySound(t, false), 0);
}

namespace {

// Samples of `frames` frames in `channels` channels, each value `value(frame, channel)` in -1..1,
// written as `bits`-bit integers (8 unsigned, others signed) or, with `floating`, 32- or 64-bit floats.
template <class Value>
std::vector<std::uint8_t> Samples(int frames, int channels, int bits, bool floating, Value value) {
  // Values are interleaved frame by frame, least significant byte first, as WAVE data stores them.
  std::vector<std::uint8_t> b;
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      const double v = value(f, c);
      if (floating && bits == 32) {
        const float x = static_cast<float>(v);
        // memcpy takes the bit pattern of the float without breaking the aliasing rules.
        std::uint32_t raw;
        std::memcpy(&raw, &x, 4);
        sound_test::Put32(b, raw);
      } else if (floating) {
        std::uint64_t raw;
        std::memcpy(&raw, &v, 8);
        // The low half goes first, which keeps the eight bytes in little-endian order.
        sound_test::Put32(b, static_cast<std::uint32_t>(raw));
        sound_test::Put32(b, static_cast<std::uint32_t>(raw >> 32));
      } else {
        // Full scale is 2^(bits-1) - 1, so 0.5 at 16 bits gives 16383.5 and rounds to 16384. The
        // shift starts from 1ll because 32 bits need 1 << 31, which does not fit an int.
        const auto scaled =
            static_cast<std::int64_t>(std::llround(v * static_cast<double>((1ll << (bits - 1)) - 1)));
        // Shifting and masking writes negative values in two's complement: -0.9 at 24 bits is
        // -7549746, written as CE CC 8C.
        for (int k = 0; k < bits / 8; ++k) b.push_back(static_cast<std::uint8_t>((scaled >> (8 * k)) & 0xFF));
      }
    }
  }
  return b;
}

// The index counts single samples across all channels, so channel c of frame f in a stereo file is
// 2 * f + c. The cast restores the sign: bytes FE FF give -2. The index must lie within the data,
// as nothing here checks it.
std::int16_t Sample16(const std::vector<std::uint8_t>& samples, std::size_t index) {
  return static_cast<std::int16_t>(samples[index * 2] | (samples[index * 2 + 1] << 8));
}

}  // namespace

TEST_F(SoundSystem, ChunksAreWalkedWhateverStandsBeforeAndBetweenThem) {
  Start();
  using sound_test::Chunk;
  using sound_test::FormatChunk;
  const auto samples = Sine16(0.01, 22050, 0.4);
  auto format18 = FormatChunk(1, 1, 22050, 16);
  format18.insert(format18.end(), {0, 0});  // an extended format block with no extra bytes
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // RIFF pads a chunk of odd length to an even one, so a reader that ignores the pad byte after
  // the 5-byte LIST would miss the format chunk. With the data first, the reader has to remember
  // where the samples are until it knows their format.
  const Case cases[] = {
      {"LIST of odd length before the format, fact between format and data, a chunk after",
       sound_test::RiffWave({{"LIST", {'I', 'N', 'F', 'O', 'x'}},
                             {"fmt ", FormatChunk(1, 1, 22050, 16)},
                             {"fact", {1, 0, 0, 0}},
                             {"data", samples},
                             {"cue ", {0, 0, 0, 0}}})},
      {"an 18-byte format block", sound_test::RiffWave({{"fmt ", format18}, {"data", samples}})},
      {"an extensible format block naming integer samples",
       sound_test::RiffWave({{"fmt ", FormatChunk(1, 1, 22050, 16, true)}, {"data", samples}})},
      {"the data before the format",
       sound_test::RiffWave({{"data", samples}, {"fmt ", FormatChunk(1, 1, 22050, 16)}})},
  };
  for (const Case& c : cases) {
    const std::string path = dir_.File("chunks.sfx");
    WriteFile(path, c.bytes);
    // Reading directly goes round the sound table, which would answer the reused path with its
    // first entry and never look at the later cases.
    const auto file = ReadSoundFile(path);
    ASSERT_TRUE(file.has_value()) << c.what;
    // The extensible case must report plain integer samples as well, not the tag of the extensible
    // wrapper.
    EXPECT_EQ(file->format.formatTag, 1) << c.what;
    EXPECT_EQ(file->format.channels, 1) << c.what;
    EXPECT_EQ(file->format.samplesPerSec, 22050u) << c.what;
    EXPECT_EQ(file->format.bitsPerSample, 16) << c.what;
    EXPECT_EQ(file->format.blockAlign, 2) << c.what;
    EXPECT_EQ(file->samples, samples) << c.what;
  }
  // The file left on disk is the last case, so this takes the data-before-format layout through
  // loading and playing too.
  const int s = sound_.LoadSound(dir_.File("chunks.sfx"), true, 0);
  ASSERT_GE(s, 0);
  EXPECT_TRUE(sound_.Sound(s).positional);
  EXPECT_GE(sound_.PlaySound(s, false), 0);
}

TEST_F(SoundSystem, SamplesTheDeviceCannotTakeAreConvertedToSixteenBits) {
  Start();
  using sound_test::FormatChunk;
  const int frames = 200;
  // A ramp in the first channel, its negation in the second; further channels carry the first's value.
  const auto ramp = [](int f, int c) {
    // Runs from -0.9 at frame 0 to 0.9 at frame 199. It covers both signs and stays clear of full
    // scale, so clipping cannot hide a wrong scale.
    const double v = -0.9 + 1.8 * f / 199.0;
    // Opposite signs in the two channels make swapped or merged channels visible.
    return c == 1 ? -v : v;
  };
  struct Case {
    const char* what;
    std::uint16_t tag;
    int bits;
    bool floating;
  };
  const Case cases[] = {
      {"24-bit integers", 1, 24, false},
      {"32-bit integers", 1, 32, false},
      {"32-bit floats", 3, 32, true},
      {"64-bit floats", 3, 64, true},
  };
  for (const Case& c : cases) {
    for (const int channels : {1, 2}) {
      const std::string path = dir_.File("wide.sfx");
      WriteFile(path, sound_test::RiffWave({{"fmt ", FormatChunk(c.tag, static_cast<std::uint16_t>(channels),
                                                                 44100, static_cast<std::uint16_t>(c.bits))},
                                            {"data", Samples(frames, channels, c.bits, c.floating, ramp)}}));
      std::string error;
      const auto file = ReadSoundFile(path, &error);
      ASSERT_TRUE(file.has_value()) << c.what << ": " << error;
      EXPECT_EQ(file->format.formatTag, 1) << c.what;
      // The reported format must describe the converted samples, not the file: for stereo that is
      // 4 bytes a frame and 176400 bytes a second.
      EXPECT_EQ(file->format.bitsPerSample, 16) << c.what;
      EXPECT_EQ(file->format.channels, channels) << c.what;
      EXPECT_EQ(file->format.blockAlign, 2 * channels) << c.what;
      EXPECT_EQ(file->format.samplesPerSec, 44100u) << c.what;
      EXPECT_EQ(file->format.avgBytesPerSec, 44100u * 2 * static_cast<unsigned>(channels)) << c.what;
      ASSERT_EQ(file->samples.size(), static_cast<std::size_t>(frames * channels * 2)) << c.what;
      for (const int f : {0, 57, 100, 199}) {
        for (int ch = 0; ch < channels; ++ch) {
          // Frame 0 of the first channel should be near -0.9 * 32767 = -29490.3, and that of the
          // second near +29490.3. The tolerance of 3 leaves room for rounding when the file is
          // written and again when it is converted.
          const double expected = ramp(f, ch) * 32767.0;
          EXPECT_NEAR(Sample16(file->samples, static_cast<std::size_t>(f * channels + ch)), expected, 3.0)
              << c.what << " frame " << f << " channel " << ch;
        }
      }
    }
  }
  // The last file written holds 64-bit floats in two channels, so this plays a converted sound
  // rather than only reading it.
  const int s = sound_.LoadSound(dir_.File("wide.sfx"), false, 0);
  ASSERT_GE(s, 0);
  EXPECT_GE(sound_.PlaySound(s, false), 0);
}

TEST_F(SoundSystem, MoreThanTwoChannelsAreMixedDownToTwo) {
  Start();
  using sound_test::FormatChunk;
  // Six channels in the usual order: front left, front right, centre, low frequency, back left, back right.
  struct Case {
    const char* what;
    double values[6];
    int left, right;  // expected signs of the two sides (0: silent)
  };
  // Each case isolates one rule of the mix: a common level is kept, a front or back channel
  // reaches only its own side, and the low frequency channel is left out.
  const Case cases[] = {
      {"every channel alike", {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 1, 1},
      {"front right alone", {0, 0.8, 0, 0, 0, 0}, 0, 1},
      {"back left alone", {0, 0, 0, 0, -0.8, 0}, -1, 0},
      {"low frequency alone", {0, 0, 0, 0.9, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    // The plain and the extensible format block must lead to the same mix.
    for (const bool extensible : {false, true}) {
      const std::string path = dir_.File("surround.sfx");
      // Every frame holds the same six values, so it does not matter which frame is measured.
      WriteFile(path, sound_test::RiffWave(
                          {{"fmt ", FormatChunk(1, 6, 48000, 16, extensible)},
                           {"data", Samples(64, 6, 16, false, [&](int, int ch) { return c.values[ch]; })}}));
      std::string error;
      const auto file = ReadSoundFile(path, &error);
      ASSERT_TRUE(file.has_value()) << c.what << ": " << error;
      EXPECT_EQ(file->format.channels, 2) << c.what;
      ASSERT_EQ(file->samples.size(), 64u * 2 * 2) << c.what;
      // Samples 20 and 21 are the left and right of frame 10.
      const int left = Sample16(file->samples, 20), right = Sample16(file->samples, 21);
      // Anything between silence (up to 2) and a clear signal (above 200) becomes 99, which
      // matches no expected value, so a faint leak into the other side fails the test.
      const auto sign = [](int v) { return v > 200 ? 1 : v < -200 ? -1 : (v >= -2 && v <= 2) ? 0 : 99; };
      EXPECT_EQ(sign(left), c.left) << c.what << " left " << left;
      EXPECT_EQ(sign(right), c.right) << c.what << " right " << right;
      // Only the first case expects sound on both sides. Its inputs are all 0.5, so the weights of
      // each side must add up to one to give about 16383.
      if (c.left == 1 && c.right == 1) {
        EXPECT_NEAR(left, 0.5 * 32767, 3) << c.what;  // the same level as every channel had
        EXPECT_NEAR(right, 0.5 * 32767, 3) << c.what;
      }
    }
  }
}

TEST_F(SoundSystem, FilesThatCannotBePlayedAreRefusedWithALogLineNamingThemAndWhy) {
  Start();
  using sound_test::FormatChunk;
  const auto samples = Sine16(0.01, 22050, 0.5);
  auto bigEndian = CanonicalWave(1, 16, 22050, samples);
  bigEndian[3] = 'X';  // "RIFX"
  auto shortFormat = sound_test::RiffWave({{"fmt ", FormatChunk(1, 1, 22050, 16)}, {"data", samples}});
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  // The reasons are compared as they stand in the HTML log, hence &quot; for quotation marks. The
  // format tag is logged in decimal, so 0x1234 appears as 4660. The 24-bit rows make sure that
  // files needing conversion meet the same checks of rate and data as those that do not.
  const Case cases[] = {
      {"rifx.sfx", bigEndian, "not a RIFF WAVE file"},
      {"nothing.sfx", {}, "not a RIFF WAVE file"},
      {"noformat.sfx", sound_test::RiffWave({{"data", samples}}), "no &quot;fmt &quot; chunk"},
      {"nodata.sfx", sound_test::RiffWave({{"fmt ", FormatChunk(1, 1, 22050, 16)}}),
       "no &quot;data&quot; chunk"},
      {"tiny.sfx", sound_test::RiffWave({{"fmt ", {1, 0, 1, 0}}, {"data", samples}}), "chunk is too short"},
      {"cut.sfx", CanonicalWave(1, 16, 22050, samples, samples.size() + 10), "runs past the end of the file"},
      {"codec.sfx", sound_test::RiffWave({{"fmt ", FormatChunk(0x1234, 1, 22050, 4)}, {"data", samples}}),
       "format 4660, 4 bits, 1 channel cannot be played or converted"},
      // These would load and then fail at every play.
      {"rate0.sfx", CanonicalWave(1, 16, 0, samples), "the sample rate is 0"},
      {"rate50.sfx", CanonicalWave(1, 16, 50, samples),
       "the sample rate of 50 Hz is outside 100 to 200000 Hz"},
      {"rate0-24bit.sfx", sound_test::RiffWave({{"fmt ", FormatChunk(1, 1, 0, 24)}, {"data", {0, 0, 0}}}),
       "the sample rate is 0"},
      {"empty.sfx", CanonicalWave(1, 16, 22050, {}), "the &quot;data&quot; chunk is empty"},
      {"empty-24bit.sfx", sound_test::RiffWave({{"fmt ", FormatChunk(1, 2, 22050, 24)}, {"data", {}}}),
       "the &quot;data&quot; chunk is empty"},
      {"halfframe.sfx", CanonicalWave(2, 16, 22050, {0, 0}),
       "the &quot;data&quot; chunk holds less than one sample frame (2 bytes, 4 to a frame)"},
  };
  // All files are loaded before the log is read, and each has its own name, by which its line is
  // found afterwards.
  for (const Case& c : cases) {
    WriteFile(dir_.File(c.name), c.bytes);
    EXPECT_EQ(sound_.LoadSound(dir_.File(c.name), false, 0), -1) << c.name;
  }
  EXPECT_EQ(sound_.LoadSound(dir_.File("missing.sfx"), false, 0), -1);
  EXPECT_EQ(sound_.SoundCount(), 0);
  const std::string log = Log();
  for (const Case& c : cases) {
    const std::string head = "Sound not loaded:</font> \"" + dir_.File(c.name) + "\" (";
    const auto at = log.find(head);
    ASSERT_NE(at, std::string::npos) << c.name << "\n" << log;
    // The search is confined to the line that names this file, so a reason logged for another file
    // cannot satisfy it. If no line break follows, substr simply runs to the end of the text.
    EXPECT_NE(log.substr(at, log.find('\n', at) - at).find(c.reason), std::string::npos) << c.name << "\n"
                                                                                         << log;
  }
  EXPECT_NE(log.find("Sound not loaded:</font> \"" + dir_.File("missing.sfx") + "\" (" +
                     dir_.File("missing.sfx") + " does not exist)"),
            std::string::npos)
      << log;
}

TEST_F(SoundSystem, FilesAreFoundWhateverTheCaseOfTheirPathOnDisk) {
  Start();
  std::filesystem::create_directories(dir_.Path() / "Base" / "SFX");
  WriteFile(dir_.File("Base/SFX/Rotor.sfx"), CanonicalWave(1, 16, 22050, Sine16(0.05, 22050, 0.5)));
  // Both folders and the file name differ in case from what is on disk, so each part of the path
  // has to be matched.
  const std::string asNamed = dir_.File("base/sfx/ROTOR.SFX");
  const int s = sound_.LoadSound(asNamed, false, 4);
  ASSERT_GE(s, 0);
  // The entry keeps the path as the caller spelled it, not as it was found on disk.
  EXPECT_EQ(sound_.Sound(s).name, asNamed);
  // After StopAll the samples are read again through the same name.
  sound_.StopAll();
  EXPECT_GE(sound_.PlaySound(s, false), 0);
}

TEST_F(SoundSystem, TwoChannelFileNeverPlaysPositionally) {
  Start();
  WriteFile(dir_.File("stereo.sfx"), CanonicalWave(2, 16, 22050, Sine16(0.05, 22050, 0.5, 2)));
  // Positional play is asked for, but the entry drops the flag because the file has two channels.
  const int s = sound_.LoadSound(dir_.File("stereo.sfx"), true, 0);
  ASSERT_GE(s, 0);
  EXPECT_FALSE(sound_.Sound(s).positional);
  // Setting a position on such an entry is accepted, and the play that follows still gets a
  // channel without 3D control.
  sound_.SetSoundPosition(s, Vec3{100, 0, 0});
  const int c = sound_.PlaySound(s, false);
  ASSERT_GE(c, 0);
  EXPECT_FALSE(sound_.Channel(c).has3D);
  EXPECT_FALSE(sound_.Channel(c).buffer->Is3D());
  sound_.SetChannelPosition(c, Vec3{1, 2, 3});  // no 3D control: ignored
  // The same flag on a one-channel file does give a 3D channel, so it is the channel count that
  // decides.
  const int mono = sound_.LoadSound(MonoFile("mono.sfx"), true, 0);
  const int mc = sound_.PlaySound(mono, false);
  ASSERT_GE(mc, 0);
  EXPECT_TRUE(sound_.Channel(mc).has3D);
}

TEST_F(SoundSystem, PositionalPlayStartsWithTheEntrysSettings) {
  Start();
  const int s = sound_.LoadSound(MonoFile("hit.sfx"), true, 0);
  sound_.SetSoundPosition(s, Vec3{1, 2, 3});
  sound_.SetSoundVelocity(s, Vec3{0, 0, -5});
  sound_.SetSoundDistances(s, 10.0f, 500.0f);
  sound_.SetSoundCone(s, 90, 180, -1200, Vec3{0, 0, 1});
  const int c = sound_.PlaySound(s, true);
  ASSERT_GE(c, 0);
  // Read before any commit: the entry's settings apply as soon as the channel starts, unlike the
  // later channel moves.
  const auto& p = sound_.Channel(c).buffer->Parameters();
  EXPECT_EQ(p.position.z, 3.0f);
  EXPECT_EQ(p.velocity.z, -5.0f);
  EXPECT_EQ(p.minDistance, 10.0f);
  EXPECT_EQ(p.maxDistance, 500.0f);
  EXPECT_EQ(p.insideConeAngle, 90u);
  EXPECT_EQ(p.outsideConeAngle, 180u);
  EXPECT_EQ(p.coneOutsideVolume, -1200);
  // Later changes of the entry leave the playing channel alone.
  sound_.SetSoundPosition(s, Vec3{9, 9, 9});
  EXPECT_EQ(sound_.Channel(c).buffer->Parameters().position.x, 1.0f);
  // Channel moves wait for the listener's commit.
  sound_.SetChannelPosition(c, Vec3{7, 0, 0});
  sound_.SetChannelVelocity(c, Vec3{0, 6, 0});
  // The new position is pending, so the channel still reports the 1 it started with.
  EXPECT_EQ(sound_.Channel(c).buffer->Parameters().position.x, 1.0f);
  ASSERT_EQ(sound_.GetListener()->CommitDeferredSettings(), S_OK);
  EXPECT_EQ(sound_.Channel(c).buffer->Parameters().position.x, 7.0f);
  EXPECT_EQ(sound_.Channel(c).buffer->Parameters().velocity.y, 6.0f);
}

TEST_F(SoundSystem, FullListRefusesPriorityZeroAndGivesTheFirstLowerChannelToAHigherOne) {
  Start(3);
  FillWithLoops({2, 2, 2});
  const auto before = Buffers();
  // The refusals come first and must leave the list untouched, because the comparison further down
  // starts from the buffers recorded before them.
  const int zero = sound_.LoadSound(MonoFile("zero.sfx"), false, 0);
  EXPECT_EQ(sound_.PlaySound(zero, false), -1);
  const int two = sound_.LoadSound(MonoFile("two.sfx"), false, 2);
  EXPECT_EQ(sound_.PlaySound(two, false), -1);  // equal priority takes nothing
  const int four = sound_.LoadSound(MonoFile("four.sfx"), false, 4);
  // All three channels have priority 2, so the first one is removed, the other two move down and
  // the new sound goes to the end: A, B, C becomes B, C, new. That is why the result is 2 and not
  // the place that was freed.
  EXPECT_EQ(sound_.PlaySound(four, false), 2);
  const auto after = Buffers();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before[1]);  // later channels moved down one place
  EXPECT_EQ(after[1], before[2]);
  EXPECT_EQ(sound_.Channel(2).priority, 4);
}

TEST_F(SoundSystem, StealingTakesTheFirstLowerChannelEvenIfALowerOneFollows) {
  struct Case {
    std::vector<int> priorities;
    int playPriority;
    int taken;  // index in the full list, -1 when the play is refused
  };
  // Priorities 3, 1, 2 against 4 lose the 3, since it is the first lower one, although 1 is lower
  // still. In 5, 1, 2 the 5 is passed over and the 1 goes, leaving 5, 2 and the new 4. In 5, 6, 4
  // nothing is strictly below 4, so the play is refused.
  const Case cases[] = {
      {{3, 1, 2}, 4, 0}, {{5, 1, 2}, 4, 1}, {{5, 6, 2}, 4, 2}, {{5, 6, 4}, 4, -1}, {{1, 1, 1}, 1, -1},
  };
  int round = 0;
  for (const Case& c : cases) {
    // Each round starts a fresh channel list with sounds of its own.
    sound_.Release();
    Start(3);
    // Release keeps the sound table, so names from an earlier round would bring back their old
    // entries and priorities.
    const std::string prefix = "round" + std::to_string(round++) + "_";
    FillWithLoops(c.priorities, prefix);
    const auto before = Buffers();
    const int s = sound_.LoadSound(MonoFile(prefix + "new.sfx"), false, c.playPriority);
    const int channel = sound_.PlaySound(s, false);
    const auto after = Buffers();
    if (c.taken < 0) {
      EXPECT_EQ(channel, -1);
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(channel, 2);
    ASSERT_EQ(after.size(), 3u);
    // The expected list is the old one without the taken channel, plus the new buffer at the end;
    // this checks the order of the survivors as well.
    std::vector<const platform::audio::StaticBuffer*> expected = before;
    expected.erase(expected.begin() + c.taken);
    expected.push_back(after[2]);
    EXPECT_EQ(after, expected) << "taken " << c.taken;
  }
}

TEST_F(SoundSystem, StopAllEmptiesChannelsAndFreesSamplesUntilTheNextPlay) {
  Start(2);
  const std::string path = MonoFile("boom.sfx");
  const int s = sound_.LoadSound(path, false, 2);
  ASSERT_EQ(sound_.PlaySound(s, true), 0);
  // One sound may hold several channels at once.
  ASSERT_EQ(sound_.PlaySound(s, true), 1);
  sound_.StopAll();
  EXPECT_FALSE(sound_.Sound(s).samples.has_value());
  EXPECT_EQ(sound_.Sound(s).name, path);
  EXPECT_EQ(sound_.Sound(s).priority, 2);
  // StopAll only empties the channels. They stay in the list, without a buffer, until the next
  // Update.
  ASSERT_EQ(sound_.ChannelCount(), 2);
  EXPECT_EQ(sound_.Channel(0).buffer, nullptr);
  // Emptied channels still count toward the maximum and are never taken.
  const int high = sound_.LoadSound(MonoFile("high.sfx"), false, 9);
  EXPECT_EQ(sound_.PlaySound(high, false), -1);
  // One update drops every emptied channel.
  sound_.Update();
  EXPECT_EQ(sound_.ChannelCount(), 0);
  // The next play reads the file again, with its current content.
  const auto louder = Sine16(0.02, 22050, 0.9);
  WriteFile(path, CanonicalWave(1, 16, 22050, louder));
  EXPECT_EQ(sound_.PlaySound(s, false), 0);
  ASSERT_TRUE(sound_.Sound(s).samples.has_value());
  // The file now holds other samples than at the first load, so a match proves that the play read
  // it again.
  EXPECT_EQ(*sound_.Sound(s).samples, louder);
  // A sound whose file vanished while freed cannot play.
  sound_.StopAll();
  std::filesystem::remove(path);
  EXPECT_EQ(sound_.PlaySound(s, false), -1);
}

TEST_F(SoundSystem, UpdateDropsOneFinishedChannelPerFrame) {
  Start();
  const int shortSound = sound_.LoadSound(MonoFile("short.sfx", 0.01), false, 0);
  const int loop = sound_.LoadSound(MonoFile("loop.sfx"), false, 0);
  ASSERT_EQ(sound_.PlaySound(shortSound, false), 0);
  ASSERT_EQ(sound_.PlaySound(loop, true), 1);
  ASSERT_EQ(sound_.PlaySound(shortSound, false), 2);
  ASSERT_EQ(sound_.PlaySound(shortSound, false), 3);
  // Wait until the three one-shots have finished.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto finished = [&] {
    // Channel 1 loops and would never finish. The indices stay valid during the wait because
    // nothing calls Update.
    for (int c : {0, 2, 3}) {
      if (sound_.Channel(c).buffer->Status() & platform::audio::StatusPlaying) return false;
    }
    return true;
  };
  while (!finished() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(finished());
  const auto* looping = sound_.Channel(1).buffer.get();
  // With S for a finished sound and L for the loop, the list goes from S L S S to L S S, then L S,
  // then L.
  sound_.Update();
  EXPECT_EQ(sound_.ChannelCount(), 3);
  EXPECT_EQ(sound_.Channel(0).buffer.get(), looping);  // a kept handle 1 now names the next channel
  sound_.Update();
  EXPECT_EQ(sound_.ChannelCount(), 2);
  sound_.Update();
  EXPECT_EQ(sound_.ChannelCount(), 1);
  sound_.Update();
  EXPECT_EQ(sound_.ChannelCount(), 1);  // the loop plays on
  // Stopping leaves the channel in the list; the following Update removes it.
  sound_.StopChannel(0);
  sound_.Update();
  EXPECT_EQ(sound_.ChannelCount(), 0);
}

TEST_F(SoundSystem, DisabledSoundRefusesPlaysButStillLoads) {
  Start();
  // The switch is checked when a sound is played, not when it is loaded, so sounds loaded while it
  // is off can be played once it is on again.
  sound_.SetSoundEnabled(false);
  const int s = sound_.LoadSound(MonoFile("shoot.sfx"), false, 0);
  ASSERT_EQ(s, 0);
  EXPECT_TRUE(sound_.Sound(s).samples.has_value());
  EXPECT_EQ(sound_.PlaySound(s, false), -1);
  EXPECT_EQ(sound_.ChannelCount(), 0);
  sound_.SetSoundEnabled(true);
  EXPECT_EQ(sound_.PlaySound(s, false), 0);
}

TEST_F(SoundSystem, WithoutADeviceNothingPlays) {
  // Initialize has not been called. Loading needs only the file, so the table fills all the same.
  const int s = sound_.LoadSound(MonoFile("shoot.sfx"), false, 0);
  ASSERT_EQ(s, 0);
  EXPECT_EQ(sound_.PlaySound(s, false), -1);
  EXPECT_EQ(sound_.GetListener(), nullptr);
  sound_.Update();
  sound_.StopAll();
  EXPECT_EQ(sound_.PlaySound(s, false), -1);
}

TEST_F(SoundSystem, ChannelOperationsIgnoreHandlesThatNameNoChannel) {
  Start();
  const int s = sound_.LoadSound(MonoFile("a.sfx"), false, 0);
  const int c = sound_.PlaySound(s, true);
  ASSERT_EQ(c, 0);
  // These are the result of a refused play, the first index past the single channel, and one far
  // outside the list.
  for (int bad : {-1, 1, 1000}) {
    sound_.SetChannelPosition(bad, Vec3{});
    sound_.SetChannelVelocity(bad, Vec3{});
    sound_.SetChannelVolume(bad, -100);
    sound_.StopChannel(bad);
  }
  // Still playing, so none of the stop calls above fell through to the real channel.
  EXPECT_TRUE(sound_.Channel(c).buffer->Status() & platform::audio::StatusPlaying);
  sound_.StopAll();
  // The index is valid again here, but the channel has lost its buffer, which the channel methods
  // have to check separately.
  sound_.SetChannelVolume(c, -100);  // emptied channel: ignored
  sound_.StopChannel(c);
  EXPECT_EQ(sound_.ChannelCount(), 1);
}

TEST_F(SoundSystem, ReleaseEndsEverythingAndLeavesTheTable) {
  Start();
  const int s = sound_.LoadSound(MonoFile("a.sfx"), false, 0);
  ASSERT_EQ(sound_.PlaySound(s, true), 0);
  sound_.Release();
  // Unlike StopAll, Release clears the channel list at once, with no Update needed.
  EXPECT_EQ(sound_.ChannelCount(), 0);
  // Sound indices held by callers keep naming the same entries, though their samples are freed.
  EXPECT_EQ(sound_.SoundCount(), 1);
  EXPECT_FALSE(sound_.Sound(s).samples.has_value());
  // The file is still on disk, so the play is refused for want of a device, not of samples.
  EXPECT_EQ(sound_.PlaySound(s, false), -1);
  EXPECT_EQ(sound_.GetListener(), nullptr);
}
