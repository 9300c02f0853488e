// Recording a session as an input script (input_script.h) that plays it again: the seed, the kept
// campaign, the difficulty and the bindings the session starts with, each
// frame's clock step (a time line when it differs from the frame before) and every input event at
// the frame it belongs to, written as they come so that a session that ends badly keeps its
// recording up to its last frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "game/app/input_script.h"

class SessionRecorder {
 public:
  SessionRecorder() = default;
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // What a recording starts with besides its first frame.
  struct Head {
    std::uint32_t seed = 0;
    std::string kept;  // the kept campaign's record; empty: none
    Difficulty difficulty = Difficulty::Normal;
    ActionBindings bindings;
  };
  // Creates (or replaces) the file and writes its head; false, with the reason, when it cannot be
  // made. Frames are counted from firstFrame on, which becomes the recording's frame 1.
  bool Start(const std::string& path, const Head& head, std::uint64_t firstFrame, std::string& error);
  // Writes the closing quit at the frame given and closes the file.
  void Stop(std::uint64_t frame);
  bool Recording() const { return file_ != nullptr; }
  const std::string& Path() const { return path_; }

  // A scene frame begins; the clock moved on by this many microseconds.
  void BeginFrame(std::uint64_t frame, std::int64_t stepMicroseconds);
  // An event of the current frame.
  void Add(ScriptEvent event);
  // Hands what was written to the file; done at the end of every frame that wrote something.
  void Flush();

 private:
  void Write(const ScriptEvent& event);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::uint64_t base_ = 0;   // the session's frame before the recording's frame 1
  std::uint64_t frame_ = 0;  // the current frame, counted as the recording counts
  std::int64_t lastStep_ = 0;
  bool written_ = false;      // something was written since the last flush
  bool failed_ = false;       // a write failed; told once
  bool quitWritten_ = false;  // the session's own quit is in the file: the end needs no other
};
