// Music in the browser build: the file is a packed sound (packed_sound.h, made when the page was
// built), decoded whole into one OpenAL buffer at Open; no streaming thread, since a page has none.
// Repeats queue the buffer again; endless repetition loops the source.
#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/music.h"
#include "platform/audio/packed_sound.h"
#include "platform/system/files.h"

namespace platform::audio {

namespace {
// Plays a song from one OpenAL buffer holding all its samples. Open reads and unpacks the file,
// uploads the samples and works out the length; Play attaches that buffer afresh, looped or
// queued. The position lives in the source alone, so Stop pauses to keep it and Position reads it
// back.
constexpr std::size_t MaxMusicFileBytes = 64u << 20;
}

// A file that cannot be read, or has fewer than 12 bytes, counts as no segment.
bool IsSegmentFile(const std::string& path) {
  std::vector<std::uint8_t> head;
  if (platform::ReadFileBounded(path, MaxMusicFileBytes, head) != platform::ReadStatus::Ok) return false;
  return head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
         std::memcmp(head.data() + 8, "DMSG", 4) == 0;
}

struct MusicStream::State {
  ALuint source = 0;
  ALuint buffer = 0;
  double duration = 0;
  bool started = false;
};

MusicStream::MusicStream(std::unique_ptr<State> state) : state_(std::move(state)) {}

// The source has to let go of the buffer first: OpenAL refuses to delete a buffer that is still
// attached.
MusicStream::~MusicStream() {
  alSourceStop(state_->source);
  alSourcei(state_->source, AL_BUFFER, 0);
  alDeleteSources(1, &state_->source);
  alDeleteBuffers(1, &state_->buffer);
}

std::unique_ptr<MusicStream> MusicStream::Open(const std::string& path, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (platform::ReadFileBounded(path, MaxMusicFileBytes, bytes, error) != platform::ReadStatus::Ok)
    return nullptr;
  PcmSamples pcm;
  // Tested apart from UnpackSound so that an ordinary music file gets this message and not one
  // about damage.
  if (!IsPackedSound(bytes)) {
    if (error) *error = path + ": music this build cannot play (music is packed when the page is built)";
    return nullptr;
  }
  if (!UnpackSound(bytes, pcm, error)) return nullptr;
  // UnpackSound accepts zero frames; refusing them here keeps the duration above zero.
  if (pcm.samples.empty() || pcm.rate == 0) {
    if (error) *error = path + ": no samples";
    return nullptr;
  }
  auto state = std::make_unique<State>();
  alGetError();
  alGenSources(1, &state->source);
  alGenBuffers(1, &state->buffer);
  if (alGetError() != AL_NO_ERROR) {
    if (error) *error = "no OpenAL source for the music (is the sound device open?)";
    return nullptr;
  }
  alBufferData(state->buffer, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.samples.data(),
               static_cast<ALsizei>(pcm.samples.size() * sizeof(std::int16_t)),
               static_cast<ALsizei>(pcm.rate));
  alSourcei(state->source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(state->source, AL_POSITION, 0, 0, 0);
  // Samples are interleaved: 88200 of them in stereo at 44100 Hz are 44100 frames, 1 second.
  state->duration = double(pcm.samples.size() / pcm.channels) / pcm.rate;
  return std::unique_ptr<MusicStream>(new MusicStream(std::move(state)));
}

HRESULT MusicStream::Play(std::uint32_t repeats) {
  State& s = *state_;
  // Read before the buffer is detached, which loses the offset.
  const double at = Position();
  alSourceStop(s.source);
  alSourcei(s.source, AL_BUFFER, 0);
  if (repeats == RepeatForever) {
    alSourcei(s.source, AL_LOOPING, AL_TRUE);
    alSourcei(s.source, AL_BUFFER, static_cast<ALint>(s.buffer));
  } else {
    alSourcei(s.source, AL_LOOPING, AL_FALSE);
    // The first playing is the extra one: 2 repeats queue 3 entries, and 64 or more queue 65.
    const std::uint32_t times = std::min<std::uint32_t>(repeats, 64) + 1;
    for (std::uint32_t i = 0; i < times; ++i) alSourceQueueBuffers(s.source, 1, &s.buffer);
  }
  alSourcef(s.source, AL_SEC_OFFSET, static_cast<float>(at));
  alSourcePlay(s.source);
  s.started = true;
  return alGetError() == AL_NO_ERROR ? S_OK : E_FAIL;
}

HRESULT MusicStream::Stop() {
  // A pause keeps the offset for the next Play; a stop would rewind it.
  alSourcePause(state_->source);
  state_->started = false;
  return S_OK;
}

HRESULT MusicStream::SetPosition(double seconds) {
  if (seconds < 0 || seconds > state_->duration) return E_INVALIDARG;
  alSourcef(state_->source, AL_SEC_OFFSET, static_cast<float>(seconds));
  return S_OK;
}

double MusicStream::Position() const {
  float seconds = 0;
  alGetSourcef(state_->source, AL_SEC_OFFSET, &seconds);
  // On a queue the offset counts from the first entry: 23 seconds into a 10 second song gives 3.
  return state_->duration > 0 ? std::fmod(double(seconds), state_->duration) : 0;
}

double MusicStream::Duration() const {
  return state_->duration;
}

bool MusicStream::IsPlaying() const {
  ALint playing = 0;
  alGetSourcei(state_->source, AL_SOURCE_STATE, &playing);
  // started stays true when the last repeat runs out, so the source state has to be asked too.
  return state_->started && playing == AL_PLAYING;
}

void MusicStream::SetVolume(float gain) {
  alSourcef(state_->source, AL_GAIN, gain < 0 ? 0 : (gain > 1 ? 1 : gain));
}

}  // namespace platform::audio
