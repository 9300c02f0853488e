// A thread that runs one procedure with one argument, with join and bounded stop. The scene loader
// and the network workers run on it.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

class vyrThread {
 public:
  using Procedure = unsigned (*)(void* argument);

  vyrThread() = default;
  // Waits for a thread that is still running, so none outlives the data it was given.
  ~vyrThread();
  vyrThread(const vyrThread&) = delete;
  vyrThread& operator=(const vyrThread&) = delete;

  void SetProcedure(Procedure procedure, void* argument);
  // Starts the procedure on a new thread. A thread started earlier and not joined is forgotten and
  // keeps running on its own. Nothing happens without a procedure.
  void Start();
  // Waits for the thread to end, then forgets it.
  void Join();
  // Waits at most timeoutMs for the thread to end, then forgets it whether or not it ended.
  void Stop(std::uint32_t timeoutMs);

  // Whether the last Start created a thread (and it was not joined or stopped since).
  bool IsRunning() const { return running_; }
  // Whether a started thread's procedure has returned.
  bool HasFinished() const;
  std::thread::id GetId() const { return id_; }

  // A point where a procedure running on a thread can let the others run: nothing where threads run
  // side by side, and the end of the procedure's turn where they take turns (the browser build).
  static void LetOthersRun();

 private:
  struct State;

  void Forget();

  std::thread thread_;
  std::shared_ptr<State> state_;
  std::thread::id id_;
  bool running_ = false;
  Procedure procedure_ = nullptr;
  void* argument_ = nullptr;
};
