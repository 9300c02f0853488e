// The music of a screen: registered when the scene starts and kept going from its frames, so that it
// loops for as long as the scene shows; the scene switch stops it.
#pragma once

#include "engine/audio/sound.h"

class SceneMusic {
 public:
  void Register(vyrDSound& sound, const char* path) { stream_ = sound.RegisterStream(path); }
  // Starts the piece again whenever it has ended; a piece that cannot be played is given up.
  void KeepPlaying(vyrDSound& sound) {
    if (stream_ >= 0 && !sound.IsStreamPlaying(stream_) && Failed(sound.PlayStream(stream_))) stream_ = -1;
  }
  int Stream() const { return stream_; }

 private:
  int stream_ = -1;
};
