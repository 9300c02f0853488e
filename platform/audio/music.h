// Music files streamed through libsndfile into an OpenAL source, standing in for DirectShow file
// playback and DirectMusic segments: WAV, FLAC, Ogg Vorbis and, where libsndfile has it, MP3, in one or
// two channels. Not provided: MIDI, DirectMusic segment files, video. Needs an open audio Device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/system/result.h"

namespace platform::audio {

// True when the file is a DirectMusic segment (a RIFF form "DMSG"), which this layer cannot play.
bool IsSegmentFile(const std::string& path);

class MusicStream {
 public:
  static constexpr std::uint32_t RepeatForever = 0xFFFFFFFFu;

  // Opens a music file for streaming on the open device; null with the reason in *error when the
  // file cannot be read or decoded.
  static std::unique_ptr<MusicStream> Open(const std::string& path, std::string* error);
  ~MusicStream();
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // Plays from the current position, then `repeats` more times from the start (RepeatForever loops).
  HRESULT Play(std::uint32_t repeats);
  // Stops where it is; the position is kept.
  HRESULT Stop();
  HRESULT SetPosition(double seconds);
  double Position() const;  // seconds
  double Duration() const;  // seconds
  // Started, not stopped since, and not yet at the end of its last repeat.
  bool IsPlaying() const;
  // Loudness as a gain, 0 (silent) to 1 (as recorded).
  void SetVolume(float gain);

 private:
  struct State;
  explicit MusicStream(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace platform::audio
