// vyrDSound: the sound table, channel allocation by priority, 3D settings and the music tables, on the
// platform's audio device.
#include "engine/audio/sound.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/audio/sound_file.h"
#include "engine/core/errors.h"
#include "engine/frame/vyr.h"
#include "platform/audio/music.h"
#include "platform/system/ascii.h"
#include "platform/system/files.h"

namespace audio = platform::audio;

namespace {

constexpr std::uint32_t ConsoleWhite = 0xFFFFFFFFu;

// A new sound's 3D settings: at the origin, no cone, audible from 1 unit to very far away.
audio::Buffer3DParams Default3DParams() {
  // Only the cone's direction is set here; the other fields keep the initial values that
  // Buffer3DParams gives them.
  audio::Buffer3DParams p;
  p.coneOrientation = Vec3{0, 1, 0};
  return p;
}

// A sound's own volume lowered by the effects volume (percent), within the device's range.
std::int32_t WithEffectsVolume(std::int32_t volume, int percent) {
  // The sum is made in 64 bits so that a very low volume cannot overflow before the clamp. A sound
  // at -600 with effects at 50 percent (-602) gives -1202.
  const std::int64_t total = static_cast<std::int64_t>(volume) + vyrDSound::AttenuationOfPercent(percent);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(total, audio::VolumeMin, audio::VolumeMax));
}

// Reads the file into the entry's format, length and samples; the positional rule follows the format.
// The name is matched on disk regardless of letter case, as names written for Windows expect.
bool ReadSamples(SoundEntry& entry, bool positional, std::string* error = nullptr) {
  // A failed read returns before the entry is changed.
  auto file = ReadSoundFile(platform::ResolvePathIgnoringCase(entry.name), error);
  if (!file) return false;
  entry.format = file->format;
  // The length must be taken before the next line moves the samples out of the file.
  entry.length = static_cast<std::uint32_t>(file->samples.size());
  entry.samples = std::move(file->samples);
  // A sound with more than one channel loses its positional flag for good, because PlaySound
  // passes the stored flag back in when it reads the file again.
  entry.positional = positional && entry.format.channels <= 1;
  return true;
}

}  // namespace

vyrDSound::vyrDSound() = default;

vyrDSound::~vyrDSound() {
  Release();
}

// Opens the device, settles the channel limit and, if asked, starts the music. It returns E_FAIL
// when the device does not open or the music start-up fails. With no app it works the same way but
// logs nothing.
HRESULT vyrDSound::Initialize(VYR* app, std::uint32_t channels, bool hardware, bool music) {
  app_ = app;
  // A null app converts to a null log, so testing the log covers both.
  vyrLog* log = app_;
  auto item = [&](const char* text) {
    if (log) log->Item(text);
  };
  // The music start-up's lines (InitializeMusic) belong to this group too.
  vyrLogGroup group(log, "DirectSound/DirectMusic Initialization");
  hardware_ = hardware;
  item(hardware ? "Forcing hardware mode." : "Software mode.");

  std::string reason;
  device_ = audio::Device::Open(&reason);
  if (!device_) {
    item("Failed creating DSound Interface.");
    if (log) log->ValueText("No audio output: ", reason);
    return E_FAIL;
  }
  item("Created and initialized the DirectSound8 Interface.");
  // The platform has no cooperative levels to negotiate: the device is ours once it is open.
  if (log) ReportResult(*log, ResultSource::DirectSound, S_OK);
  item("Set cooperative level to DSSCL_PRIORITY.");
  // The answer is kept and logged, but a negative one does not stop the start-up.
  certified_ = device_->Connected();
  item(certified_ ? "Audio card certified for DirectSound." : "Audio card NOT certified for DirectSound.");
  item("Created primary sound buffer.");
  item("Created 3D Listener.");

  // The device plays at most MaxSources() sounds at once in either mode; beyond that a play could
  // only fail, so the channel limit never exceeds it.
  const std::uint32_t limit = device_->MaxSources();
  // Both modes end with the smaller of the request and the device's limit, and only hardware mode
  // logs it. A request for 64 against a limit of 32 leaves 32 either way.
  maxChannels_ = channels;
  if (hardware) {
    if (channels > limit) {
      maxChannels_ = limit;
      if (log) log->ValueUnsigned("HW Limited Max Buffers: ", limit);
    } else if (log) {
      log->ValueUnsigned("Maximum Buffer Channels: ", channels);
    }
  } else if (maxChannels_ > limit) {
    maxChannels_ = limit;
  }

  // Without this step musicReady_ is not set, and PlaySegment needs it. PlayStream does not look
  // at it.
  if (!music) return S_OK;
  return InitializeMusic();
}

HRESULT vyrDSound::InitializeMusic() {
  vyrLog* log = app_;
  auto item = [&](const char* text) {
    if (log) log->Item(text);
  };
  // Music plays on the sound device through the platform's streaming player; there is no separate
  // performance, loader or audio path to create, so those steps only report.
  item("Created DirectMusicPerformance Object.");
  item("Created DirectMusicLoader Object.");
  item("Initialized audio performance.");
  item("Created audio path.");
  // The error_code form reports an unreadable working directory as a result to log, where the
  // plain call would throw.
  std::error_code ec;
  const std::filesystem::path current = std::filesystem::current_path(ec);
  if (ec) {
    if (log) log->ValueText("Failed setting search directory:", "base");
    return E_FAIL;
  }
  // The full path is stored, so a later change of the working directory does not move the search
  // directory. Whether the folder exists is not checked.
  musicSearchDirectory_ = (current / "base").string();
  if (log) log->ValueText("Set search directory:", musicSearchDirectory_);
  musicReady_ = true;
  return S_OK;
}

void vyrDSound::PrintMessage(const char* text) {
  if (app_) static_cast<vyrConsole*>(app_)->Print(text, ConsoleWhite);
}

// Returns the sound's index in the table, or -1 if the file cannot be read, in which case nothing
// is added and a later call tries again. For a name already in the table the new positional and
// priority arguments are ignored. Indices stay good because entries are only appended here, and
// StopAll and Release drop just the samples.
int vyrDSound::LoadSound(const std::string& path, bool positional, int priority) {
  for (std::size_t i = 0; i < sounds_.size(); ++i) {
    if (platform::EqualIgnoringAsciiCase(sounds_[i].name, path)) return static_cast<int>(i);
  }
  SoundEntry entry;
  entry.name = path;
  std::string reason;
  if (!ReadSamples(entry, positional, &reason)) {
    if (app_) {
      // The log is HTML, so the path and the reason are escaped; a "<" in either would otherwise
      // be read as markup.
      static_cast<vyrLog*>(app_)->Item("<font color=\"red\">Sound not loaded:</font> \"" + EscapeHtml(path) +
                                       "\" (" + EscapeHtml(reason) + ")");
    }
    return -1;
  }
  entry.priority = priority;
  // Volumes are attenuations, so 0 means the sound is lowered by nothing but the effects volume.
  entry.volume = 0;
  entry.params3D = Default3DParams();
  sounds_.push_back(std::move(entry));
  return static_cast<int>(sounds_.size()) - 1;
}

// Returns the index of the new channel, or -1 if nothing was played. The index is a position in
// channels_, so it moves down by one whenever an earlier channel is removed.
int vyrDSound::PlaySound(int sound, bool loop) {
  if (sound < 0 || sound >= SoundCount() || !soundEnabled_ || !device_) return -1;
  SoundEntry& entry = sounds_[static_cast<std::size_t>(sound)];
  // StopAll and Release drop the samples but keep the entry, so the next play reads the file again
  // under the stored name.
  if (!entry.samples && !ReadSamples(entry, entry.positional)) return -1;

  if (channels_.size() >= maxChannels_) {
    // When the channels are full, a sound of priority 0 can displace nothing, so it gives up
    // before the search.
    if (entry.priority == 0) return -1;
    // Only the first channel of lower priority that still sounds is taken, even if a lower one follows.
    auto victim = channels_.end();
    // With channels of priority 3, 1 and 0 and a new sound of priority 2, the one with 1 is
    // stopped. Equal priority is not enough, and channels emptied by StopAll are passed over.
    for (auto it = channels_.begin(); it != channels_.end(); ++it) {
      if (it->priority < entry.priority && it->buffer) {
        victim = it;
        break;
      }
    }
    if (victim == channels_.end()) return -1;
    victim->buffer->Stop();
    channels_.erase(victim);
  }

  HRESULT hr = S_OK;
  // Each play gets a buffer of its own, so a sound can overlap itself, each play with its own
  // position and volume.
  auto buffer = device_->CreateStaticBuffer(entry.format, entry.length, entry.positional, &hr);
  if (!buffer) {
    PrintMessage("Failed to create the initial sound buffer.");
    return -1;
  }
  // Volume, samples and 3D settings are all in place before Play, so the sound does not begin at a
  // wrong level or place.
  buffer->SetVolume(WithEffectsVolume(entry.volume, effectsVolume_));
  if (Failed(buffer->Write(*entry.samples))) {
    PrintMessage("Failed to unlock the buffer.");
    return -1;
  }
  if (entry.positional && Failed(buffer->SetAllParameters(entry.params3D, audio::Apply::Immediate))) {
    PrintMessage("Failed to create the 3D buffer.");
    return -1;
  }
  // The channel keeps the sound's own volume, without the effects volume, so that SetEffectsVolume
  // can work out the level afresh.
  channels_.push_back(SoundChannel{entry.priority, std::move(buffer), entry.positional, entry.volume});
  if (Failed(channels_.back().buffer->Play(loop))) {
    PrintMessage("Failed to get the sound playing.");
    return -1;
  }
  return ChannelCount() - 1;
}

// This and the other SetSound functions change the table entry, which PlaySound reads when it
// starts a sound. Channels already sounding are changed through the SetChannel functions.
void vyrDSound::SetSoundPosition(int sound, const Vec3& position) {
  if (sound >= 0 && sound < SoundCount())
    sounds_[static_cast<std::size_t>(sound)].params3D.position = position;
}

void vyrDSound::SetSoundVelocity(int sound, const Vec3& velocity) {
  if (sound >= 0 && sound < SoundCount())
    sounds_[static_cast<std::size_t>(sound)].params3D.velocity = velocity;
}

// The value is stored as given; WithEffectsVolume brings it into the device's range when the sound
// is played.
void vyrDSound::SetSoundVolume(int sound, std::int32_t volume) {
  if (sound >= 0 && sound < SoundCount()) sounds_[static_cast<std::size_t>(sound)].volume = volume;
}

void vyrDSound::SetSoundDistances(int sound, float minimum, float maximum) {
  if (sound < 0 || sound >= SoundCount()) return;
  auto& p = sounds_[static_cast<std::size_t>(sound)].params3D;
  p.minDistance = minimum;
  p.maxDistance = maximum;
}

// The cone has an effect only on positional sounds, because PlaySound hands the 3D settings to the
// buffer for those alone.
void vyrDSound::SetSoundCone(int sound, std::uint32_t insideAngle, std::uint32_t outsideAngle,
                             std::int32_t outsideVolume, const Vec3& orientation) {
  if (sound < 0 || sound >= SoundCount()) return;
  auto& p = sounds_[static_cast<std::size_t>(sound)].params3D;
  p.insideConeAngle = insideAngle;
  p.outsideConeAngle = outsideAngle;
  p.coneOutsideVolume = outsideVolume;
  p.coneOrientation = orientation;
}

// A valid index can still belong to a channel whose buffer StopAll has released, so callers test
// the buffer as well.
bool vyrDSound::ValidChannel(int channel) const {
  return channel >= 0 && channel < ChannelCount();
}

void vyrDSound::SetChannelPosition(int channel, const Vec3& position) {
  if (!ValidChannel(channel)) return;
  SoundChannel& c = channels_[static_cast<std::size_t>(channel)];
  // The move is deferred: it waits for CommitDeferredSettings, which PlaceListener calls. Buffers
  // made without 3D are skipped.
  if (c.buffer && c.has3D) c.buffer->SetPosition(position, audio::Apply::Deferred);
}

void vyrDSound::SetChannelVelocity(int channel, const Vec3& velocity) {
  if (!ValidChannel(channel)) return;
  SoundChannel& c = channels_[static_cast<std::size_t>(channel)];
  if (c.buffer && c.has3D) c.buffer->SetVelocity(velocity, audio::Apply::Deferred);
}

void vyrDSound::SetChannelVolume(int channel, std::int32_t volume) {
  if (!ValidChannel(channel)) return;
  SoundChannel& c = channels_[static_cast<std::size_t>(channel)];
  // The channel's own volume is remembered before the effects volume is added, so a later change
  // of the effects volume starts from it.
  c.volume = volume;
  if (c.buffer) c.buffer->SetVolume(WithEffectsVolume(volume, effectsVolume_));
}

// Turns a percentage into hundredths of a decibel: 50 gives -602, 10 gives -2000 and 1 gives
// -4000. Zero and below are answered first because the logarithm of 0 is not finite.
std::int32_t vyrDSound::AttenuationOfPercent(int percent) {
  if (percent >= 100) return audio::VolumeMax;
  if (percent <= 0) return audio::VolumeMin;
  return static_cast<std::int32_t>(std::lround(2000.0 * std::log10(static_cast<double>(percent) / 100.0)));
}

void vyrDSound::SetEffectsVolume(int percent) {
  effectsVolume_ = std::clamp(percent, 0, 100);
  // Levels are worked out from each channel's own volume, not from the buffer's present level, so
  // repeated changes do not add up: going to 50 and back to 100 restores the first level.
  for (SoundChannel& c : channels_) {
    if (c.buffer) c.buffer->SetVolume(WithEffectsVolume(c.volume, effectsVolume_));
  }
}

// The channel stays in the list until Update removes it, so stopping one does not shift the
// indices of the others.
void vyrDSound::StopChannel(int channel) {
  if (!ValidChannel(channel)) return;
  SoundChannel& c = channels_[static_cast<std::size_t>(channel)];
  if (c.buffer) c.buffer->Stop();
}

// The listener belongs to the device, so the pointer is null before Initialize and after Release,
// and must not be kept past either a Release or a new Initialize.
audio::Listener* vyrDSound::GetListener() {
  return device_ ? &device_->GetListener() : nullptr;
}

void vyrDSound::SetListenerFactors(float distance, float doppler, float rolloff) {
  audio::Listener* listener = GetListener();
  if (!listener) return;
  listener->SetDistanceFactor(distance, audio::Apply::Immediate);
  listener->SetDopplerFactor(doppler, audio::Apply::Immediate);
  listener->SetRolloffFactor(rolloff, audio::Apply::Immediate);
}

// The listener's settings are deferred and committed together, so it never sounds from a new place
// with an old direction. The commit also applies channel moves still waiting, so set those first.
void vyrDSound::PlaceListener(const Vec3& position, const Vec3& velocity, const Vec3& front, const Vec3& up) {
  audio::Listener* listener = GetListener();
  if (!listener) return;
  listener->SetPosition(position, audio::Apply::Deferred);
  listener->SetVelocity(velocity, audio::Apply::Deferred);
  listener->SetOrientation(front, up, audio::Apply::Deferred);
  listener->CommitDeferredSettings();
}

// Removes channels that have stopped, at most one per call: two sounds that end together take two
// calls. Each removal shifts the later channels' indices down.
void vyrDSound::Update() {
  for (auto it = channels_.begin(); it != channels_.end();) {
    // Channels emptied by StopAll are dropped without ending the pass, unlike a stopped one.
    if (!it->buffer) {
      it = channels_.erase(it);
      continue;
    }
    const std::uint32_t status = it->buffer->Status();
    // A lost or terminated buffer counts as finished even if its playing flag is still set.
    const bool playing =
        (status & audio::StatusPlaying) && !(status & (audio::StatusBufferLost | audio::StatusTerminated));
    if (!playing) {
      channels_.erase(it);
      return;
    }
    ++it;
  }
}

// Silences everything but leaves the device open. The emptied channels stay in the list, and count
// towards the limit, until Update clears them; sounds and music are read again when next played.
void vyrDSound::StopAll() {
  for (SoundChannel& c : channels_) {
    if (c.buffer) c.buffer->Stop();
    c.buffer.reset();
  }
  for (SoundEntry& e : sounds_) e.samples.reset();
  ReleaseMusic();
}

// Lets go of buffers and music streams before the device that plays them. Both tables keep their
// names, so indices stay good and sounds reload after a new Initialize. A second call finds
// nothing left to do.
void vyrDSound::Release() {
  for (SoundChannel& c : channels_) {
    if (c.buffer) c.buffer->Stop();
  }
  channels_.clear();
  for (SoundEntry& e : sounds_) e.samples.reset();
  ReleaseMusic();
  device_.reset();
  musicReady_ = false;
}

// ---- Music ----

std::string vyrDSound::NormaliseMusicName(const std::string& path) {
  // Gives one spelling per file, so "Music\Theme.OGG" and "music/theme.ogg" share one entry.
  std::string name = path;
  for (char& c : name) {
    if (c == '\\') c = '/';
    // tolower accepts only values that fit an unsigned char, so the cast is needed for bytes above
    // 127 where char is signed.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

namespace {

// Returns the index of a known name or appends a new entry. The file is neither opened nor looked
// for, so a wrong name shows up only when OpenMusic tries it.
int Register(std::vector<MusicEntry>& table, const std::string& path) {
  const std::string name = vyrDSound::NormaliseMusicName(path);
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].name == name) return static_cast<int>(i);
  }
  table.push_back(MusicEntry{nullptr, name});
  return static_cast<int>(table.size()) - 1;
}

}  // namespace

// Segments and streams are numbered separately, so an index from one table means nothing in the
// other.
int vyrDSound::RegisterSegment(const std::string& path) {
  return Register(segments_, path);
}
int vyrDSound::RegisterStream(const std::string& path) {
  return Register(streams_, path);
}

// Opens the file at the first play and keeps the stream for later ones. After a failure the stream
// stays null, so the next play tries again.
bool vyrDSound::OpenMusic(MusicEntry& entry, bool segment) {
  if (entry.stream) return true;
  if (!device_) return false;
  vyrLog* log = app_;
  // Registered names are lowered; the file on disk keeps its own case.
  std::string path = platform::ResolvePathIgnoringCase(entry.name);
  // Segments are looked for in the search directory first, as relative names are meant from there.
  if (segment && !musicSearchDirectory_.empty() && std::filesystem::path(path).is_relative()) {
    std::error_code ec;
    // The search starts from the registered name, not from path, which may already have been
    // resolved against the working directory. If nothing is found there, path stands.
    const std::string inSearch = platform::ResolvePathIgnoringCase(
        (std::filesystem::path(musicSearchDirectory_) / entry.name).string());
    if (std::filesystem::exists(inSearch, ec)) path = inSearch;
  }
  if (audio::IsSegmentFile(path)) {
    if (log) log->ValueText("DirectMusic segment files cannot be played here: ", path);
    return false;
  }
  std::string reason;
  entry.stream = audio::MusicStream::Open(path, &reason);
  if (!entry.stream) {
    if (log)
      log->ValueText(segment ? "Failed loading segment: " : "Failed opening stream: ",
                     path + " (" + reason + ")");
    return false;
  }
  return true;
}

void vyrDSound::SetMusicVolume(int percent) {
  musicVolume_ = std::clamp(percent, 0, 100);
  for (auto* table : {&segments_, &streams_}) {
    for (MusicEntry& e : *table) {
      // Music takes a linear gain, so 50 percent becomes 0.5, not the decibel figure used for
      // effects. Entries not open yet get the volume when they are played.
      if (e.stream) e.stream->SetVolume(static_cast<float>(musicVolume_) / 100.0f);
    }
  }
}

// An index out of range or music switched off counts as success with nothing played. E_FAIL means
// that the music was not started up or the file did not open.
HRESULT vyrDSound::PlaySegment(int index, std::uint32_t repeats) {
  if (index < 0 || index >= SegmentCount() || !musicEnabled_) return S_OK;
  if (!musicReady_) return E_FAIL;
  MusicEntry& entry = segments_[static_cast<std::size_t>(index)];
  if (!OpenMusic(entry, true)) return E_FAIL;
  // The volume is set at each play because a stream opened just now has not had it from
  // SetMusicVolume. The rewind makes a segment that was stopped halfway start from the beginning.
  entry.stream->SetVolume(static_cast<float>(musicVolume_) / 100.0f);
  entry.stream->SetPosition(0.0);
  return entry.stream->Play(repeats);
}

void vyrDSound::StopSegment(int index) {
  if (index < 0 || index >= SegmentCount()) return;
  auto& stream = segments_[static_cast<std::size_t>(index)].stream;
  if (stream) stream->Stop();
}

bool vyrDSound::IsSegmentPlaying(int index) const {
  if (index < 0 || index >= SegmentCount()) return false;
  const auto& stream = segments_[static_cast<std::size_t>(index)].stream;
  return stream && stream->IsPlaying();
}

// Works as PlaySegment does, but needs only an open device, which OpenMusic checks when the stream
// is not open yet, and asks for no repeats.
HRESULT vyrDSound::PlayStream(int index) {
  if (index < 0 || index >= StreamCount() || !musicEnabled_) return S_OK;
  MusicEntry& entry = streams_[static_cast<std::size_t>(index)];
  if (!OpenMusic(entry, false)) return E_FAIL;
  entry.stream->SetVolume(static_cast<float>(musicVolume_) / 100.0f);
  entry.stream->SetPosition(0.0);
  return entry.stream->Play(0);
}

void vyrDSound::StopStream(int index) {
  if (index < 0 || index >= StreamCount()) return;
  auto& stream = streams_[static_cast<std::size_t>(index)].stream;
  if (stream) stream->Stop();
}

bool vyrDSound::IsStreamPlaying(int index) const {
  if (index < 0 || index >= StreamCount()) return false;
  const auto& stream = streams_[static_cast<std::size_t>(index)].stream;
  return stream && stream->IsPlaying();
}

// Only the streams are released. The names stay registered, so indices remain good and the next
// play opens the file again.
void vyrDSound::ReleaseMusic() {
  for (MusicEntry& e : segments_) e.stream.reset();
  for (MusicEntry& e : streams_) e.stream.reset();
}
