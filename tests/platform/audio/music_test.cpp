// Music streams decoded with libsndfile and played through OpenAL's null output: formats, duration,
// repeats, stopping and malformed files. Fixture files are written by the tests.
#include "platform/audio/music.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/audio/device.h"
#include "tests/support/temp_dir.h"

namespace audio = platform::audio;
namespace fs = std::filesystem;

namespace {

// Writes `seconds` of a tone in the given libsndfile format; false when the library cannot write it.
bool WriteTone(const fs::path& path, int format, int channels, double seconds, int rate = 22050) {
  // Zeroed first; for writing, libsndfile needs the rate, channel count and format filled in
  // before the open.
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // The open also fails when the library was built without the codec asked for, so callers assert
  // on the result.
  if (!f) return false;
  const auto frames = static_cast<std::size_t>(seconds * rate);
  // Channels are interleaved: 0.5 s of stereo is 11025 frames but 22050 samples.
  std::vector<short> samples(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<short>(8000 * std::sin(i * 0.05));
  // The count is in frames, not samples. Passing samples.size() for stereo would read past the end
  // of the vector.
  sf_writef_short(f, samples.data(), static_cast<sf_count_t>(frames));
  // Closing completes the header and flushes the data, so it has to happen before a test opens the
  // file for reading.
  sf_close(f);
  return true;
}

// Polls every 5 ms and tests the condition before the clock, so a condition that already holds
// succeeds without sleeping. The limit only ends a hung test and is far longer than any tone used
// here.
template <class Pred>
bool WaitFor(Pred pred) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Shares its name with the class under test, so the tests write audio::MusicStream for the real
// one. Streams are locals of the test bodies and go first, then the device, then the directory
// with its files.
class MusicStream : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    device_ = audio::Device::Open(&error);
    ASSERT_NE(device_, nullptr) << error;
  }
  test_support::TempDir dir_{"music"};
  std::unique_ptr<audio::Device> device_;
};

}  // namespace

TEST_F(MusicStream, OpensEachSupportedFormatWithItsDuration) {
  struct Case {
    const char* file;
    int format;
    int channels;
    double tolerance;  // lossy encoders pad the end
  };
  // A tolerance of 0.001 s is about 22 frames at 22050, while the MP3 row allows 2205.
  const Case cases[] = {
      {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 0.001},
      {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 0.001},
      {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 0.01},
      {"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 0.001},
      {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 0.1},
  };
  for (const Case& c : cases) {
    const fs::path path = dir_.Path() / c.file;
    ASSERT_TRUE(WriteTone(path, c.format, c.channels, 0.5)) << c.file;
    std::string error;
    auto stream = audio::MusicStream::Open(path.string(), &error);
    ASSERT_NE(stream, nullptr) << c.file << ": " << error;
    EXPECT_NEAR(stream->Duration(), 0.5, c.tolerance) << c.file;
    // Opening must neither move the position nor start playback.
    EXPECT_EQ(stream->Position(), 0.0) << c.file;
    EXPECT_FALSE(stream->IsPlaying()) << c.file;
  }
}

TEST_F(MusicStream, PlaysToTheEndAndStops) {
  const fs::path path = dir_.Path() / "short.wav";
  ASSERT_TRUE(WriteTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 0.3));
  auto stream = audio::MusicStream::Open(path.string(), nullptr);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(stream->Play(0), S_OK);
  EXPECT_TRUE(stream->IsPlaying());
  ASSERT_TRUE(WaitFor([&] { return !stream->IsPlaying(); }));
  // At the end the position stays at the duration instead of returning to zero. The tolerance is
  // smaller than one frame, which lasts about 45 microseconds.
  EXPECT_NEAR(stream->Position(), stream->Duration(), 1e-6);
}

TEST_F(MusicStream, StopKeepsThePositionAndPlayResumes) {
  const fs::path path = dir_.Path() / "long.wav";
  // Five seconds leave ample room to stop the stream before it ends by itself.
  ASSERT_TRUE(WriteTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 5.0));
  auto stream = audio::MusicStream::Open(path.string(), nullptr);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(stream->Play(0), S_OK);
  // Waits for real progress, so the position kept by Stop differs from the starting one.
  ASSERT_TRUE(WaitFor([&] { return stream->Position() > 0.1; }));
  ASSERT_EQ(stream->Stop(), S_OK);
  EXPECT_FALSE(stream->IsPlaying());
  const double at = stream->Position();
  EXPECT_GT(at, 0.1);
  EXPECT_LT(at, 5.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Exact equality after a pause shows that the position is frozen while stopped.
  EXPECT_EQ(stream->Position(), at);
  // Seeking works on a stopped stream and shows at once, before the next Play.
  ASSERT_EQ(stream->SetPosition(0.0), S_OK);
  EXPECT_EQ(stream->Position(), 0.0);
  ASSERT_EQ(stream->Play(0), S_OK);
  EXPECT_TRUE(stream->IsPlaying());
}

TEST_F(MusicStream, RepeatsPlayTheFileAgainFromItsStart) {
  const fs::path path = dir_.Path() / "loop.wav";
  ASSERT_TRUE(WriteTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 0.2));
  auto stream = audio::MusicStream::Open(path.string(), nullptr);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(stream->Play(2), S_OK);
  // Playback never runs faster than real time, so after one length it is in a later pass.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_TRUE(stream->IsPlaying());
  // The position counts within the current pass. A running total would be at least 0.25 by now and
  // fail here.
  EXPECT_LT(stream->Position(), 0.2);
  // The repeats must also run out, or this wait would reach its limit.
  ASSERT_TRUE(WaitFor([&] { return !stream->IsPlaying(); }));
}

TEST_F(MusicStream, RefusesWhatItCannotDecode) {
  struct Case {
    const char* file;
    std::string bytes;
  };
  // The explicit length 16 keeps the zero bytes; without it the string would end at the first of
  // them, after five characters. The header announces 36 more bytes, but only 8 follow.
  const Case cases[] = {
      {"text.ogg", "this is not music"},
      {"empty.wav", ""},
      {"truncated.wav", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16)},
  };
  for (const Case& c : cases) {
    dir_.Write(c.file, c.bytes);
    std::string error;
    EXPECT_EQ(audio::MusicStream::Open((dir_.Path() / c.file).string(), &error), nullptr) << c.file;
    EXPECT_FALSE(error.empty()) << c.file;
  }
  std::string error;
  EXPECT_EQ(audio::MusicStream::Open((dir_.Path() / "missing.wav").string(), &error), nullptr);
  // This file is a valid WAV that libsndfile can read, so the refusal comes from the channel
  // count, and the message must say so.
  ASSERT_TRUE(WriteTone(dir_.Path() / "quad.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4, 0.1));
  EXPECT_EQ(audio::MusicStream::Open((dir_.Path() / "quad.wav").string(), &error), nullptr);
  EXPECT_EQ(error, "only mono and stereo music can be played");
}

TEST_F(MusicStream, RecognisesSegmentFiles) {
  // The literal is split because D is a hex digit and would otherwise become part of the \x00
  // escape before it. The length again keeps the zero bytes.
  dir_.Write("theme.sgt", std::string("RIFF\x10\x00\x00\x00"
                                      "DMSGsegh",
                                      16));
  ASSERT_TRUE(WriteTone(dir_.Path() / "theme.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 0.1));
  EXPECT_TRUE(audio::IsSegmentFile((dir_.Path() / "theme.sgt").string()));
  // A WAV file starts with RIFF too, so that tag alone must not be enough.
  EXPECT_FALSE(audio::IsSegmentFile((dir_.Path() / "theme.wav").string()));
  // A missing file gives false, even with the segment extension.
  EXPECT_FALSE(audio::IsSegmentFile((dir_.Path() / "none.sgt").string()));
}
