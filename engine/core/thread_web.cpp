// The thread wrapper in the browser build, where a page served without cross-origin isolation has no
// threads: Start runs the procedure to its end on the calling thread, so a started thread has always
// finished by the time Start returns, and Join and Stop have nothing to wait for. The scene loader
// therefore initialises the next scene on the main thread between two frames; the loading screen is
// drawn before and after it.
#include "engine/core/thread.h"

struct vyrThread::State {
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
  state_.reset();
  id_ = {};
  running_ = false;
}

void vyrThread::Start() {
  if (!procedure_) return;
  Forget();
  state_ = std::make_shared<State>();
  id_ = std::this_thread::get_id();
  running_ = true;
  procedure_(argument_);
  state_->finished = true;
}

void vyrThread::Join() {
  Forget();
}

void vyrThread::Stop(std::uint32_t) {
  Forget();
}

bool vyrThread::HasFinished() const {
  return state_ && state_->finished;
}
