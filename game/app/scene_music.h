// The music of a screen: registered when the scene starts and kept going from its frames, so that it
// loops for as long as the scene shows; the scene switch stops it.
#pragma once

#include "game/app/game_app.h"

class SceneMusic {
 public:
  void Register(GameApp& game, const char* path) { stream_ = game.RegisterStream(path); }
  // Starts the piece again whenever it has ended; a piece that cannot be played is given up.
  void KeepPlaying(GameApp& game) {
    if (stream_ >= 0 && !game.IsStreamPlaying(stream_) && Failed(game.PlayStream(stream_))) stream_ = -1;
  }
  int Stream() const { return stream_; }

 private:
  int stream_ = -1;
};
