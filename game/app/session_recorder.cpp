// Writing a session's recording.
#include "game/app/session_recorder.h"

#include <algorithm>

// Turns a running session into script lines: Start opens the file and writes the head, BeginFrame
// and Add turn session frames into recording frames, and Write formats each event. Flush hands the
// lines on, and Stop closes the file. Between recordings file_ is null, and the calls that take
// frames or events then do nothing.
SessionRecorder::~SessionRecorder() {
  if (file_) std::fclose(file_);
}

bool SessionRecorder::Start(const std::string& path, const Head& head, std::uint64_t firstFrame,
                            std::string& error) {
  if (file_) Stop(frame_);
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot write " + path;
    return false;
  }
  path_ = path;
  // With firstFrame 101 the base is 100, so session frame 101 is recorded as frame 1.
  base_ = firstFrame > 0 ? firstFrame - 1 : 0;
  frame_ = 0;
  // A clamped step is at least 1, so 0 makes the first BeginFrame write a time line.
  lastStep_ = 0;
  failed_ = false;
  quitWritten_ = false;
  std::fprintf(file_,
               "# A recorded Korvathel session: play it with Korvathel --script %s\n"
               "0 seed %u\n%s\n%s\n",
               path.c_str(), head.seed, FormatKeptLine(head.kept).c_str(),
               FormatSettingsLines(head.difficulty, head.bindings).c_str());
  written_ = true;
  Flush();
  return true;
}

void SessionRecorder::Stop(std::uint64_t frame) {
  if (!file_) return;
  // A quit already recorded through Add ends the script, so a second one is not written.
  if (!quitWritten_) {
    ScriptEvent quit;
    quit.frame = frame;
    quit.action = ScriptAction::Quit;
    Add(quit);
  }
  Flush();
  std::fclose(file_);
  file_ = nullptr;
}

void SessionRecorder::BeginFrame(std::uint64_t frame, std::int64_t stepMicroseconds) {
  if (!file_) return;
  frame_ = frame > base_ ? frame - base_ : 0;
  // The script's clock steps are whole microseconds from 1 to a second.
  const std::int64_t step = std::clamp<std::int64_t>(stepMicroseconds, 1, 1000000);
  if (step == lastStep_) return;
  lastStep_ = step;
  ScriptEvent time;
  time.frame = frame_;
  time.action = ScriptAction::Time;
  time.a = static_cast<int>(step);
  Write(time);
}

void SessionRecorder::Add(ScriptEvent event) {
  if (!file_) return;
  event.frame = event.frame > base_ ? event.frame - base_ : 0;
  Write(event);
}

void SessionRecorder::Write(const ScriptEvent& event) {
  quitWritten_ = quitWritten_ || event.action == ScriptAction::Quit;
  const std::string line = FormatScriptEvent(event) + "\n";
  // Later events are still tried after a failure, but failed_ keeps the message to one per
  // recording.
  if (std::fputs(line.c_str(), file_) < 0 && !failed_) {
    failed_ = true;
    std::fprintf(stderr, "Korvathel: the recording %s cannot be written on\n", path_.c_str());
  }
  written_ = true;
}

void SessionRecorder::Flush() {
  if (file_ && written_) std::fflush(file_);
  written_ = false;
}
