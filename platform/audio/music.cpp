// Streaming playback: a worker thread per stream decodes with libsndfile into a small ring of OpenAL
// buffers queued on one source, and keeps the source fed until the last repeat ends or it is stopped.
#include "platform/audio/music.h"

#include <AL/al.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/system/files.h"

namespace platform::audio {
namespace {

// Four buffers of 4096 frames hold 16384 frames, about 372 ms at 44100 Hz. One buffer lasts about
// 93 ms there, so a 10 ms feed period allows several passes before the queue can run dry.
constexpr int BufferCount = 4;
constexpr sf_count_t FramesPerBuffer = 4096;
constexpr auto FeedPeriod = std::chrono::milliseconds(10);

}  // namespace

bool IsSegmentFile(const std::string& path) {
  int fd = -1;
  if (platform::OpenRegularFile(path, fd) != platform::ReadStatus::Ok) return false;
  unsigned char head[12] = {};
  const ssize_t got = ::read(fd, head, sizeof(head));
  ::close(fd);
  return got == ssize_t(sizeof(head)) && std::memcmp(head, "RIFF", 4) == 0 &&
         std::memcmp(head + 8, "DMSG", 4) == 0;
}

struct MusicStream::State {
  SNDFILE* file = nullptr;
  SF_INFO info{};
  ALenum format = 0;
  ALuint source = 0;
  std::array<ALuint, BufferCount> buffers{};

  // Guards everything below; the worker and the caller's thread both use it.
  mutable std::mutex lock;
  std::condition_variable wake;
  bool quit = false;
  bool playing = false;
  bool endOfData = false;  // the last repeat has been decoded completely
  std::uint32_t repeatsLeft = 0;
  sf_count_t decodeFrame = 0;   // next frame to decode
  sf_count_t stoppedFrame = 0;  // position while nothing is queued
  struct Queued {
    ALuint buffer;
    sf_count_t startFrame;
  };
  // Mirrors the source's own queue entry for entry, so a change to one must be made to the other;
  // PositionFrames relies on the front entry's start frame.
  std::deque<Queued> queued;  // in play order; the front one is sounding
  std::vector<ALuint> freeBuffers;
  std::vector<short> scratch;
  std::thread worker;

  // Decodes the next block into `buffer` and queues it; false when there is nothing left to decode.
  bool Fill(ALuint buffer) {
    while (true) {
      if (decodeFrame >= info.frames) {
        if (repeatsLeft == 0) {
          endOfData = true;
          return false;
        }
        // With repeatsLeft at 2 the end is passed twice, 2 to 1 and 1 to 0, and the third arrival
        // sets endOfData. RepeatForever is not counted down.
        if (repeatsLeft != RepeatForever) --repeatsLeft;
        decodeFrame = 0;
        sf_seek(file, 0, SEEK_SET);
        // The length drops to 0 when the first read from frame 0 yields nothing. Without this exit
        // a stream set to RepeatForever would seek and retry endlessly while holding the lock.
        if (info.frames == 0) {
          endOfData = true;
          return false;
        }
      }
      const sf_count_t want = std::min(FramesPerBuffer, info.frames - decodeFrame);
      const sf_count_t got = sf_readf_short(file, scratch.data(), want);
      if (got <= 0) {
        // A file that ends early is treated as ending there.
        info.frames = decodeFrame;
        continue;
      }
      alBufferData(buffer, format, scratch.data(), static_cast<ALsizei>(got * info.channels * sizeof(short)),
                   info.samplerate);
      alSourceQueueBuffers(source, 1, &buffer);
      queued.push_back({buffer, decodeFrame});
      decodeFrame += got;
      return true;
    }
  }

  // Takes finished buffers back from the source, oldest first, which keeps them in step with the
  // front of `queued`. A block that started at frame 8192 moves stoppedFrame to 12288, or to 10000
  // in a file of 10000 frames.
  void Unqueue() {
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !queued.empty()) {
      ALuint b = 0;
      alSourceUnqueueBuffers(source, 1, &b);
      const Queued q = queued.front();
      queued.pop_front();
      stoppedFrame = q.startFrame + FramesPerBuffer;  // at least past this block
      if (stoppedFrame > info.frames) stoppedFrame = info.frames;
      freeBuffers.push_back(b);
    }
  }

  // Keeps the source fed; called by the worker under the lock.
  void Feed() {
    if (!playing) return;
    Unqueue();
    while (!freeBuffers.empty() && !endOfData) {
      const ALuint b = freeBuffers.back();
      // The buffer leaves the free list after Fill has queued it; when Fill finds no more data,
      // the buffer stays available for a later Reset or Play.
      if (!Fill(b)) break;
      freeBuffers.pop_back();
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
      if (!queued.empty()) {
        alSourcePlay(source);  // starting, or recovering from an underrun
      } else if (endOfData) {
        // Decoding finishes before the sound does, so playing stays true until the last queued
        // block has been taken off the source.
        playing = false;
        stoppedFrame = info.frames;
      }
    }
  }

  // Drops everything queued and restarts decoding at `frame`.
  void Reset(sf_count_t frame) {
    // OpenAL refuses to detach buffers from a playing source, so the stop comes first. Setting
    // AL_BUFFER to 0 then releases the whole queue, finished or not, which is why all the buffers
    // can be listed as free.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    queued.clear();
    freeBuffers.assign(buffers.begin(), buffers.end());
    decodeFrame = std::clamp<sf_count_t>(frame, 0, info.frames);
    sf_seek(file, decodeFrame, SEEK_SET);
    stoppedFrame = decodeFrame;
    endOfData = false;
  }

  sf_count_t PositionFrames() const {
    if (queued.empty()) return stoppedFrame;
    ALint offset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
    // The offset counts from the start of the first queued buffer: a front block at 8192 and an
    // offset of 5000 give 13192, already inside the second block. When the queue runs on into a
    // repeat, the minimum holds the result at the end until Unqueue drops the old block.
    return std::min(info.frames, queued.front().startFrame + offset);
  }

  void Run() {
    std::unique_lock guard(lock);
    while (!quit) {
      Feed();
      // The wait releases the lock, which lets callers in between passes. Waking early is
      // harmless, as it just runs Feed once more.
      wake.wait_for(guard, FeedPeriod);
    }
  }
};

std::unique_ptr<MusicStream> MusicStream::Open(const std::string& path, std::string* error) {
  auto state = std::make_unique<State>();
  // Only a regular file is handed to the decoder: a pipe or a device would hold its reads.
  int fd = -1;
  if (platform::OpenRegularFile(path, fd, error) != platform::ReadStatus::Ok) return nullptr;
  // libsndfile owns the descriptor from here: sf_close closes it, and so does a failed open.
  state->file = sf_open_fd(fd, SFM_READ, &state->info, SF_TRUE);
  if (!state->file) {
    if (error) *error = sf_strerror(nullptr);
    return nullptr;
  }
  if (state->info.channels == 1) {
    state->format = AL_FORMAT_MONO16;
  } else if (state->info.channels == 2) {
    state->format = AL_FORMAT_STEREO16;
  } else {
    if (error) *error = "only mono and stereo music can be played";
    sf_close(state->file);
    return nullptr;
  }
  if (state->info.samplerate <= 0) {
    if (error) *error = "the file has no sample rate";
    sf_close(state->file);
    return nullptr;
  }
  alGetError();
  alGenSources(1, &state->source);
  if (alGetError() != AL_NO_ERROR) {
    if (error) *error = "no audio source left for music";
    sf_close(state->file);
    return nullptr;
  }
  alGenBuffers(BufferCount, state->buffers.data());
  if (alGetError() != AL_NO_ERROR) {
    if (error) *error = "no audio buffers left for music";
    alDeleteSources(1, &state->source);
    sf_close(state->file);
    return nullptr;
  }
  // Music plays on the listener, unattenuated.
  alSourcei(state->source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(state->source, AL_ROLLOFF_FACTOR, 0.0f);
  state->scratch.resize(static_cast<std::size_t>(FramesPerBuffer * state->info.channels));
  state->freeBuffers.assign(state->buffers.begin(), state->buffers.end());
  State* raw = state.get();
  state->worker = std::thread([raw] { raw->Run(); });
  return std::unique_ptr<MusicStream>(new MusicStream(std::move(state)));
}

MusicStream::MusicStream(std::unique_ptr<State> state) : state_(std::move(state)) {}

MusicStream::~MusicStream() {
  {
    // The lock must be released before the join, because the worker needs it to return from its
    // wait and see `quit`. The OpenAL objects and the file are freed after the join, when Feed can
    // no longer touch them.
    std::lock_guard guard(state_->lock);
    state_->quit = true;
  }
  state_->wake.notify_all();
  state_->worker.join();
  alSourceStop(state_->source);
  alSourcei(state_->source, AL_BUFFER, 0);
  alDeleteSources(1, &state_->source);
  alDeleteBuffers(BufferCount, state_->buffers.data());
  sf_close(state_->file);
}

HRESULT MusicStream::Play(std::uint32_t repeats) {
  {
    std::lock_guard guard(state_->lock);
    State& s = *state_;
    const sf_count_t from = s.PositionFrames() >= s.info.frames ? s.info.frames : s.PositionFrames();
    s.Reset(from);
    s.repeatsLeft = repeats;
    s.playing = true;
    s.Feed();
  }
  state_->wake.notify_all();
  return S_OK;
}

void MusicStream::SetVolume(float gain) {
  std::lock_guard guard(state_->lock);
  alSourcef(state_->source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
}

HRESULT MusicStream::Stop() {
  std::lock_guard guard(state_->lock);
  State& s = *state_;
  // Read before Reset, which empties the queue that the position is worked out from.
  const sf_count_t at = s.PositionFrames();
  s.playing = false;
  s.Reset(at);
  return S_OK;
}

HRESULT MusicStream::SetPosition(double seconds) {
  std::lock_guard guard(state_->lock);
  State& s = *state_;
  // Written as a negated comparison so that NaN is rejected along with negative values. A time
  // past the end is brought back to the last frame by Reset.
  if (!(seconds >= 0.0)) return E_INVALIDARG;
  const auto frame = static_cast<sf_count_t>(seconds * s.info.samplerate);
  const bool wasPlaying = s.playing;
  s.Reset(frame);
  if (wasPlaying) s.Feed();
  return S_OK;
}

double MusicStream::Position() const {
  std::lock_guard guard(state_->lock);
  return static_cast<double>(state_->PositionFrames()) / state_->info.samplerate;
}

// Takes the lock because Fill shortens info.frames when the file ends early, so the duration can
// shrink during playback.
double MusicStream::Duration() const {
  std::lock_guard guard(state_->lock);
  return static_cast<double>(state_->info.frames) / state_->info.samplerate;
}

bool MusicStream::IsPlaying() const {
  std::lock_guard guard(state_->lock);
  return state_->playing;
}

}  // namespace platform::audio
