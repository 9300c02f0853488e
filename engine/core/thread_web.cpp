// The thread wrapper in the browser build, where a page served without cross-origin isolation has no
// threads. A started procedure runs on a fiber of its own (emscripten's Asyncify fibers) and takes
// turns with the main loop: it runs between two frames until it lets others run (LetOthersRun, which
// the engine calls at each loading step) or ends, and the main loop draws the next frame meanwhile.
// So a scene loads on the main thread between frames, one step at a time, with the loading screen
// drawn after each step. Join and Stop give the procedure turns until it has ended; the procedure
// then has the whole main thread (a page cannot stop it half way).
#include <emscripten/fiber.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/thread.h"
#include "platform/web/frame_end.h"

namespace {

constexpr std::size_t FiberStackBytes = 2u << 20;
constexpr std::size_t AsyncifyStackBytes = 1u << 20;

}  // namespace

namespace {

// A started procedure and the fiber it runs on.
struct Fiber {
  emscripten_fiber_t fiber{};
  std::vector<char> stack = std::vector<char>(FiberStackBytes);
  std::vector<char> asyncifyStack = std::vector<char>(AsyncifyStackBytes);
  vyrThread::Procedure procedure = nullptr;
  void* argument = nullptr;
  bool finished = false;
};

struct Turns {
  emscripten_fiber_t main{};
  std::vector<char> mainAsyncifyStack = std::vector<char>(AsyncifyStackBytes);
  bool mainReady = false;
  Fiber* current = nullptr;  // the procedure having its turn; null on the main loop
  std::vector<std::shared_ptr<Fiber>> waiting;
};

Turns& T() {
  static Turns turns;
  return turns;
}

void Run(void* argument) {
  auto* state = static_cast<Fiber*>(argument);
  state->procedure(state->argument);
  state->finished = true;
  // A fiber never returns; this one is not resumed again.
  emscripten_fiber_swap(&state->fiber, &T().main);
}

// Gives the procedure its turn, from the main loop; back when it lets others run or has ended.
void Turn(Fiber& state) {
  Turns& t = T();
  if (state.finished || t.current) return;
  if (!t.mainReady) {
    emscripten_fiber_init_from_current_context(&t.main, t.mainAsyncifyStack.data(),
                                               t.mainAsyncifyStack.size());
    t.mainReady = true;
  }
  t.current = &state;
  emscripten_fiber_swap(&t.main, &state.fiber);
  t.current = nullptr;
}

void TurnsBetweenFrames() {
  Turns& t = T();
  const auto waiting = t.waiting;
  for (const auto& state : waiting) Turn(*state);
  t.waiting.erase(
      std::remove_if(t.waiting.begin(), t.waiting.end(), [](const auto& s) { return s->finished; }),
      t.waiting.end());
}

}  // namespace

struct vyrThread::State {
  std::shared_ptr<Fiber> fiber;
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
  auto fiber = std::make_shared<Fiber>();
  fiber->procedure = procedure_;
  fiber->argument = argument_;
  emscripten_fiber_init(&fiber->fiber, Run, fiber.get(), fiber->stack.data(), fiber->stack.size(),
                        fiber->asyncifyStack.data(), fiber->asyncifyStack.size());
  platform::web::RunAtFrameEnd(TurnsBetweenFrames);
  T().waiting.push_back(fiber);
  state_ = std::make_shared<State>(State{std::move(fiber)});
  id_ = std::this_thread::get_id();
  running_ = true;
}

void vyrThread::Join() {
  if (state_ && T().current != state_->fiber.get())
    while (!state_->fiber->finished) Turn(*state_->fiber);
  Forget();
}

void vyrThread::Stop(std::uint32_t) {
  Join();
}

bool vyrThread::HasFinished() const {
  return state_ && state_->fiber->finished;
}

void vyrThread::LetOthersRun() {
  Turns& t = T();
  if (!t.current) return;
  emscripten_fiber_swap(&t.current->fiber, &t.main);
}
