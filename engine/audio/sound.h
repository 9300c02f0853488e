// Sound effects on prioritised channels with 3D placement around a listener, and music streams and
// segments played from files. One of the bases of the application object; every operation runs on the
// main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/device.h"

class VYR;
namespace platform::audio {
class MusicStream;
}

// A sound loaded from a file; its handle is its index in the sound table.
struct SoundEntry {
  platform::audio::WaveFormat format;
  std::optional<std::vector<std::uint8_t>> samples;  // none after StopAll until the next play
  std::uint32_t length = 0;
  std::string name;           // the path exactly as given to LoadSound
  std::int32_t priority = 0;  // 0 never takes a channel from another sound; larger wins
  bool positional = false;    // never for more than one channel
  std::int32_t volume = 0;    // hundredths of a decibel, 0 = full volume
  platform::audio::Buffer3DParams params3D;
};

// A playing (or finished, or emptied) sound; its handle is its position in the channel list.
struct SoundChannel {
  std::int32_t priority = 0;
  std::unique_ptr<platform::audio::StaticBuffer> buffer;  // none after StopAll
  bool has3D = false;                                     // the buffer takes 3D settings
  std::int32_t volume = 0;                                // its own, before the effects volume
};

// Music played by table index; the objects are opened at the first play and dropped by StopAll.
struct MusicEntry {
  std::unique_ptr<platform::audio::MusicStream> stream;
  std::string name;  // normalised: forward slashes, lower case
};

class vyrDSound {
 public:
  // What the console's "sound" command shows.
  static constexpr const char* Banner = "VYRSound v1.3";

  vyrDSound();
  virtual ~vyrDSound();
  vyrDSound(const vyrDSound&) = delete;
  vyrDSound& operator=(const vyrDSound&) = delete;

  // Opens the sound device; `channels` is the most sounds playing at once (clamped to what the device
  // can play), `music` also readies the music facility. 0 or E_FAIL; without a device everything else
  // quietly does nothing.
  HRESULT Initialize(VYR* app, std::uint32_t channels, bool hardware, bool music);
  void Release();

  // A handle to the sound of that file (an earlier load of the same path, ignoring letter case, is
  // shared and keeps its first settings), or -1 with a log line naming the file and why when it cannot
  // be read. The file itself is found on disk whatever the letter case of its path's components.
  int LoadSound(const std::string& path, bool positional, int priority);
  // A channel handle, or -1 when the sound cannot be played now.
  int PlaySound(int sound, bool loop);

  // Settings of a sound for the channels started after the call.
  void SetSoundPosition(int sound, const Vec3& position);
  void SetSoundVelocity(int sound, const Vec3& velocity);
  void SetSoundVolume(int sound, std::int32_t volume);
  void SetSoundDistances(int sound, float minimum, float maximum);
  void SetSoundCone(int sound, std::uint32_t insideAngle, std::uint32_t outsideAngle,
                    std::int32_t outsideVolume, const Vec3& orientation);

  // Position and velocity take effect when the listener's deferred settings are committed; volume
  // and stop at once. Handles that name no channel are ignored.
  void SetChannelPosition(int channel, const Vec3& position);
  void SetChannelVelocity(int channel, const Vec3& velocity);
  void SetChannelVolume(int channel, std::int32_t volume);
  void StopChannel(int channel);

  // The listener, or null without a device.
  platform::audio::Listener* GetListener();
  // How distance, motion and range scale what the listener hears, at once; nothing without a device.
  void SetListenerFactors(float distance, float doppler, float rolloff);
  // The listener at `position` moving at `velocity`, facing `front` with `up` above, all applied
  // together; nothing without a device.
  void PlaceListener(const Vec3& position, const Vec3& velocity, const Vec3& front, const Vec3& up);
  bool IsCertified() const { return certified_; }
  void SetMusicEnabled(bool enabled) { musicEnabled_ = enabled; }
  // Music loudness in percent (0 to 100), applied to every piece playing now or later.
  void SetMusicVolume(int percent);
  int GetMusicVolume() const { return musicVolume_; }
  void SetSoundEnabled(bool enabled) { soundEnabled_ = enabled; }
  // Sound-effect loudness in percent (0 to 100, 0 silent), on top of each sound's own volume, for the
  // channels playing now and later.
  void SetEffectsVolume(int percent);
  int GetEffectsVolume() const { return effectsVolume_; }
  // The attenuation in hundredths of a decibel that a percentage stands for: 20 log10(percent / 100).
  static std::int32_t AttenuationOfPercent(int percent);
  bool IsMusicEnabled() const { return musicEnabled_; }
  bool IsSoundEnabled() const { return soundEnabled_; }

  // Once per frame: drops emptied channels and at most one finished one.
  void Update();
  // Stops every channel and frees every sound's samples and every music object; the tables stay.
  void StopAll();

  std::uint32_t MaxChannels() const { return maxChannels_; }
  int ChannelCount() const { return static_cast<int>(channels_.size()); }
  int SoundCount() const { return static_cast<int>(sounds_.size()); }
  const SoundEntry& Sound(int sound) const { return sounds_.at(static_cast<std::size_t>(sound)); }
  const SoundChannel& Channel(int channel) const { return channels_.at(static_cast<std::size_t>(channel)); }

  // Music tables: registering returns the index of the entry with that normalised name.
  int RegisterSegment(const std::string& path);
  int RegisterStream(const std::string& path);
  // Plays a segment `repeats` more times after the first (0xFFFFFFFF loops until stopped).
  HRESULT PlaySegment(int index, std::uint32_t repeats);
  void StopSegment(int index);
  bool IsSegmentPlaying(int index) const;
  // Plays a stream from its start.
  HRESULT PlayStream(int index);
  void StopStream(int index);
  bool IsStreamPlaying(int index) const;
  int SegmentCount() const { return static_cast<int>(segments_.size()); }
  int StreamCount() const { return static_cast<int>(streams_.size()); }

  // The name under which music files are registered: forward slashes, lower case.
  static std::string NormaliseMusicName(const std::string& path);

 private:
  HRESULT InitializeMusic();
  void PrintMessage(const char* text);
  // Opens a music entry's stream when it has none; false when it cannot be played.
  bool OpenMusic(MusicEntry& entry, bool segment);
  void ReleaseMusic();
  bool ValidChannel(int channel) const;

  std::unique_ptr<platform::audio::Device> device_;
  std::uint32_t maxChannels_ = 0;
  VYR* app_ = nullptr;
  bool certified_ = false;
  bool hardware_ = false;
  bool musicEnabled_ = true;
  int musicVolume_ = 100;
  int effectsVolume_ = 100;
  bool soundEnabled_ = true;
  bool musicReady_ = false;
  std::string musicSearchDirectory_;
  std::vector<SoundEntry> sounds_;
  std::vector<SoundChannel> channels_;
  std::vector<MusicEntry> segments_;
  std::vector<MusicEntry> streams_;
};
