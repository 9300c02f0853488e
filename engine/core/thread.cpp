// The thread wrapper: the finished flag lets Stop wait with a bound, which a plain join cannot.
#include "engine/core/thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

// Carries one bit, that the procedure has returned, from the new thread to its owner. Start gives
// the thread and the object a shared pointer each, so Forget can detach a thread that still runs
// and the thread can still set its flag. Stop waits on the condition variable, and HasFinished
// reads the flag under the same mutex.
struct vyrThread::State {
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;
};

vyrThread::~vyrThread() {
  Join();
}

void vyrThread::SetProcedure(Procedure procedure, void* argument) {
  procedure_ = procedure;
  argument_ = argument;
}

void vyrThread::Forget() {
  if (thread_.joinable()) thread_.detach();
  state_.reset();
  id_ = {};
  running_ = false;
}

void vyrThread::Start() {
  if (!procedure_) return;
  Forget();
  auto state = std::make_shared<State>();
  try {
    // Procedure and argument are captured by value, so a later SetProcedure or the object's
    // destruction does not reach a thread already started.
    thread_ = std::thread([state, procedure = procedure_, argument = argument_] {
      procedure(argument);
      std::lock_guard guard(state->mutex);
      state->finished = true;
      state->ended.notify_all();
    });
  } catch (const std::system_error&) {
    // Forget has already cleared the members, so IsRunning stays false.
    return;
  }
  state_ = std::move(state);
  id_ = thread_.get_id();
  running_ = true;
}

void vyrThread::Join() {
  if (thread_.joinable()) thread_.join();
  Forget();
}

void vyrThread::Stop(std::uint32_t timeoutMs) {
  if (!thread_.joinable()) return;
  bool finished = false;
  {
    std::unique_lock lock(state_->mutex);
    finished =
        state_->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return state_->finished; });
  }
  // The procedure has returned by now, so this join is brief.
  if (finished) thread_.join();
  Forget();
}

bool vyrThread::HasFinished() const {
  if (!state_) return false;
  std::lock_guard guard(state_->mutex);
  return state_->finished;
}

void vyrThread::LetOthersRun() {}
