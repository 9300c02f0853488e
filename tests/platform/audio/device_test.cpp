// The audio device on OpenAL Soft's null output: volumes, buffer formats, playback status and the
// deferred 3D settings committed through the listener.
#include "platform/audio/device.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace audio = platform::audio;

namespace {

// No sound card in tests: OpenAL Soft mixes to its null output unless the environment names a driver.
const bool nullOutputChosen = (::setenv("ALSOFT_DRIVERS", "null", 0), true);

// Derives the frame size and byte rate from the other values: Pcm(2, 16) gives 4 bytes a frame and
// 88200 bytes a second. Nothing is checked here, so the refusal tests can build formats the device
// must turn down, such as zero channels with a zero block align.
audio::WaveFormat Pcm(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate = 22050) {
  audio::WaveFormat f;
  f.formatTag = audio::FormatPcm;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
  f.bitsPerSample = bits;
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

// A sine tone of `seconds` in 16-bit mono.
std::vector<std::uint8_t> Tone(double seconds, std::uint32_t rate = 22050) {
  // The cast drops a partial frame: 0.05 s at 22050 gives 1102 frames, hence 2204 bytes.
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<std::uint8_t> bytes(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    // The phase advances by 0.1 radian a sample whatever the rate, so a higher rate raises the
    // pitch. The peak of 10000 stays well inside 16 bits.
    const auto s = static_cast<std::int16_t>(10000 * std::sin(i * 0.1));
    // Samples are stored low byte first, as PCM data expects: -2 becomes FE FF.
    bytes[2 * i] = static_cast<std::uint8_t>(s & 0xFF);
    bytes[2 * i + 1] = static_cast<std::uint8_t>((s >> 8) & 0xFF);
  }
  return bytes;
}

// Waits (without asserting on time) until the buffer stops playing; false after a generous limit.
bool WaitUntilStopped(const audio::StaticBuffer& buffer) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Tests the playing bit alone, so a looping buffer also counts as playing and would run into the
  // limit unless it is stopped.
  while (buffer.Status() & audio::StatusPlaying) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Gives each test a device of its own. Buffers are locals of the test bodies, so they are
// destroyed before the fixture releases the device.
class AudioDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    device_ = audio::Device::Open(&error);
    // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use
    // device_ without checking it.
    ASSERT_NE(device_, nullptr) << error;
  }
  std::unique_ptr<audio::Device> device_;
};

}  // namespace

TEST(AudioVolume, MapsHundredthsOfDecibelToGain) {
  struct Case {
    std::int32_t volume;
    float gain;
  };
  // Gain is 10^(volume / 2000), so -600 gives 10^-0.3 = 0.501187. The row 300 must be held at full
  // gain instead of amplifying to about 1.41, and -1 shows that the smallest step is not rounded
  // away.
  const Case cases[] = {{0, 1.0f},      {-600, 0.501187f}, {-2000, 0.1f}, {-4000, 0.01f},
                        {-10000, 0.0f}, {-20000, 0.0f},    {300, 1.0f},   {-1, 0.998849f}};
  for (const Case& c : cases) EXPECT_NEAR(audio::GainFromVolume(c.volume), c.gain, 1e-5) << c.volume;
}

TEST_F(AudioDevice, OpensWithSourcesAndAListener) {
  EXPECT_GT(device_->MaxSources(), 0u);
  EXPECT_TRUE(device_->Connected());
  EXPECT_FALSE(device_->Name().empty());
}

TEST_F(AudioDevice, RefusesUnplayableBuffers) {
  struct Case {
    const char* what;
    audio::WaveFormat format;
    std::uint32_t size;
    bool positional;
    HRESULT expected;
  };
  // Only the tag differs from a mono format that is accepted elsewhere, so the refusal has to come
  // from the tag.
  audio::WaveFormat adpcm = Pcm(1, 16);
  adpcm.formatTag = 2;
  audio::WaveFormat badAlign = Pcm(2, 16);
  // Two 16-bit channels need 4 bytes a frame, so 3 contradicts the other fields.
  badAlign.blockAlign = 3;
  // Format faults and size faults must give different codes. Three bytes cannot hold one 4-byte
  // stereo frame, so that row is an invalid argument although its format is fine. The last row
  // fails only because it is positional: OpenAL places mono sounds in space, not stereo ones.
  const Case cases[] = {
      {"24-bit samples", Pcm(1, 24), 300, false, audio::ErrBadFormat},
      {"three channels", Pcm(3, 16), 600, false, audio::ErrBadFormat},
      {"compressed format", adpcm, 600, false, audio::ErrBadFormat},
      {"block align mismatch", badAlign, 600, false, audio::ErrBadFormat},
      {"rate too low", Pcm(1, 16, 50), 600, false, audio::ErrBadFormat},
      {"rate too high", Pcm(1, 16, 400000), 600, false, audio::ErrBadFormat},
      {"no channels", Pcm(0, 16), 600, false, audio::ErrBadFormat},
      {"smaller than one frame", Pcm(2, 16), 3, false, E_INVALIDARG},
      {"empty", Pcm(1, 8), 0, false, E_INVALIDARG},
      {"3D stereo", Pcm(2, 16), 600, true, audio::ErrBadFormat},
  };
  for (const Case& c : cases) {
    // Starts as success, so a call that returns null without setting the code fails the check
    // below.
    HRESULT hr = S_OK;
    EXPECT_EQ(device_->CreateStaticBuffer(c.format, c.size, c.positional, &hr), nullptr) << c.what;
    EXPECT_EQ(hr, c.expected) << c.what;
  }
}

TEST_F(AudioDevice, AcceptsEightAndSixteenBitMonoAndStereo) {
  for (std::uint16_t channels : {1, 2}) {
    for (std::uint16_t bits : {8, 16}) {
      // Starts as a failure, so the S_OK below must have been written by the call.
      HRESULT hr = E_FAIL;
      // Mono buffers are made positional and stereo ones plain, which covers both kinds. The 1000
      // bytes are a whole number of frames in all four formats, from 1000 frames down to 250.
      auto buffer = device_->CreateStaticBuffer(Pcm(channels, bits), 1000, channels == 1, &hr);
      ASSERT_NE(buffer, nullptr) << channels << "x" << bits;
      EXPECT_EQ(hr, S_OK);
      // The data is exactly as long as the buffer. In unsigned 8-bit sound 0x80 is the midpoint,
      // that is, silence.
      EXPECT_EQ(buffer->Write(std::vector<std::uint8_t>(1000, 0x80)), S_OK);
    }
  }
}

TEST_F(AudioDevice, OneShotPlaysThenStops) {
  const auto tone = Tone(0.05);
  auto buffer =
      device_->CreateStaticBuffer(Pcm(1, 16), static_cast<std::uint32_t>(tone.size()), false, nullptr);
  ASSERT_NE(buffer, nullptr);
  ASSERT_EQ(buffer->Write(tone), S_OK);
  // Writing the data must not start playback.
  EXPECT_EQ(buffer->Status(), 0u);
  ASSERT_EQ(buffer->Play(false), S_OK);
  // Comparing the whole status also shows that the looping bit is clear.
  EXPECT_EQ(buffer->Status(), audio::StatusPlaying);
  EXPECT_TRUE(WaitUntilStopped(*buffer));
  EXPECT_EQ(buffer->Status(), 0u);
}

TEST_F(AudioDevice, LoopingPlaysUntilStopped) {
  // 441 frames last 20 ms, so the sleep below spans about seven passes.
  const auto tone = Tone(0.02);
  auto buffer =
      device_->CreateStaticBuffer(Pcm(1, 16), static_cast<std::uint32_t>(tone.size()), false, nullptr);
  ASSERT_NE(buffer, nullptr);
  ASSERT_EQ(buffer->Write(tone), S_OK);
  ASSERT_EQ(buffer->Play(true), S_OK);
  // Several lengths of the sound later it still plays.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(buffer->Status(), audio::StatusPlaying | audio::StatusLooping);
  ASSERT_EQ(buffer->Stop(), S_OK);
  // Stop must clear the looping bit along with the playing bit.
  EXPECT_EQ(buffer->Status(), 0u);
}

// The two refused values lie one step beyond each end of the scale. Unlike GainFromVolume, which
// holds 300 at full gain, the setter reports an error.
TEST_F(AudioDevice, VolumeOutsideTheScaleIsRefused) {
  auto buffer = device_->CreateStaticBuffer(Pcm(1, 16), 100, false, nullptr);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->SetVolume(-600), S_OK);
  EXPECT_EQ(buffer->SetVolume(1), E_INVALIDARG);
  EXPECT_EQ(buffer->SetVolume(-10001), E_INVALIDARG);
}

// The arguments are valid, so the error comes from the buffer having been created without the
// positional flag.
TEST_F(AudioDevice, PlainBufferHasNo3DControl) {
  auto buffer = device_->CreateStaticBuffer(Pcm(1, 16), 100, false, nullptr);
  ASSERT_NE(buffer, nullptr);
  EXPECT_FALSE(buffer->Is3D());
  EXPECT_EQ(buffer->SetPosition(Vec3{1, 2, 3}, audio::Apply::Immediate), audio::ErrNoControl);
  EXPECT_EQ(buffer->SetAllParameters(audio::Buffer3DParams{}, audio::Apply::Immediate), audio::ErrNoControl);
}

TEST_F(AudioDevice, DeferredBufferSettingsWaitForTheListenersCommit) {
  auto buffer = device_->CreateStaticBuffer(Pcm(1, 16), 100, true, nullptr);
  ASSERT_NE(buffer, nullptr);
  audio::Buffer3DParams p;
  p.position = Vec3{1, 2, 3};
  // Sets a known position at once, so the checks can tell the old values from the waiting ones.
  ASSERT_EQ(buffer->SetAllParameters(p, audio::Apply::Immediate), S_OK);
  ASSERT_EQ(buffer->SetPosition(Vec3{4, 5, 6}, audio::Apply::Deferred), S_OK);
  ASSERT_EQ(buffer->SetVelocity(Vec3{7, 8, 9}, audio::Apply::Deferred), S_OK);
  // Parameters() reports the values in force, not the waiting ones: x is still 1, and the velocity
  // keeps its default of zero.
  EXPECT_EQ(buffer->Parameters().position.x, 1.0f);
  EXPECT_EQ(buffer->Parameters().velocity.x, 0.0f);
  // One commit on the device's listener applies both waiting changes of the buffer, so the later
  // SetVelocity must not have replaced the earlier SetPosition.
  ASSERT_EQ(device_->GetListener().CommitDeferredSettings(), S_OK);
  EXPECT_EQ(buffer->Parameters().position.z, 6.0f);
  EXPECT_EQ(buffer->Parameters().velocity.y, 8.0f);
}

TEST_F(AudioDevice, ListenerSettingsReachOpenAlWithZMirroredAfterCommit) {
  audio::Listener& listener = device_->GetListener();
  ASSERT_EQ(listener.SetPosition(Vec3{1, 2, 3}, audio::Apply::Deferred), S_OK);
  ASSERT_EQ(listener.SetDopplerFactor(2.0f, audio::Apply::Deferred), S_OK);
  ALfloat v[3] = {};
  // Reads OpenAL's own state instead of the wrapper's copy. This needs a current context, which
  // opening the device has to leave in place.
  alGetListenerfv(AL_POSITION, v);
  // Zero and one are OpenAL's defaults, so neither deferred value has got through yet.
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(alGetFloat(AL_DOPPLER_FACTOR), 1.0f);
  ASSERT_EQ(listener.CommitDeferredSettings(), S_OK);
  alGetListenerfv(AL_POSITION, v);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 2.0f);
  EXPECT_EQ(v[2], -3.0f);  // left-handed world, right-handed OpenAL
  EXPECT_EQ(alGetFloat(AL_DOPPLER_FACTOR), 2.0f);
  // Immediate settings apply at once; a distance factor scales the speed of sound.
  ASSERT_EQ(listener.SetDistanceFactor(0.5f, audio::Apply::Immediate), S_OK);
  // OpenAL's default speed of sound is 343.3, and dividing it by the factor 0.5 gives 686.6.
  EXPECT_NEAR(alGetFloat(AL_SPEED_OF_SOUND), 686.6f, 1e-3);
  EXPECT_EQ(listener.SetRolloffFactor(-1.0f, audio::Apply::Immediate), E_INVALIDARG);
}
