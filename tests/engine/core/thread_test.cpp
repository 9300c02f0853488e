/*
 * Checks starting, joining and abandoning threads, and a lock that its owner may take again. The
 * thread procedure waits at a gate and counts its start and its end, so a test decides when it
 * finishes and can tell a thread that ended from one merely forgotten.
 */
#include "engine/core/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

#include "engine/core/locked_data.h"

namespace {

// A procedure that waits until released, so tests control when it ends.
struct Gate {
  // Atomic because the test and the threads use these at the same time.
  std::atomic<bool> open{false};
  std::atomic<int> runs{0};
  std::atomic<int> finished{0};
};

unsigned WaitAtGate(void* argument) {
  auto* gate = static_cast<Gate*>(argument);
  gate->runs++;
  while (!gate->open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  gate->finished++;
  return 0;
}

}  // namespace

TEST(Thread, StartWithoutAProcedureDoesNothing) {
  vyrThread thread;
  thread.Start();
  EXPECT_FALSE(thread.IsRunning());
  // Join and Stop must return at once when no thread was started.
  thread.Join();
  thread.Stop(10);
}

TEST(Thread, JoinWaitsForTheProcedureAndClearsTheThread) {
  Gate gate;
  vyrThread thread;
  thread.SetProcedure(WaitAtGate, &gate);
  thread.Start();
  ASSERT_TRUE(thread.IsRunning());
  EXPECT_NE(thread.GetId(), std::thread::id());
  EXPECT_NE(thread.GetId(), std::this_thread::get_id());
  // Must come before Join, which would otherwise wait forever.
  gate.open = true;
  thread.Join();
  EXPECT_EQ(gate.finished, 1);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.GetId(), std::thread::id());
}

TEST(Thread, StopGivesUpAfterTheTimeoutAndForgetsTheThread) {
  static Gate gate;  // outlives the forgotten thread
  vyrThread thread;
  thread.SetProcedure(WaitAtGate, &gate);
  thread.Start();
  thread.Stop(20);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(gate.finished, 0);
  // Lets the forgotten thread leave its waiting loop.
  gate.open = true;
}

TEST(Thread, StopReturnsAsSoonAsTheThreadEnded) {
  Gate gate;
  gate.open = true;
  vyrThread thread;
  thread.SetProcedure(WaitAtGate, &gate);
  thread.Start();
  // The limit is an upper bound, not a delay: the gate is already open.
  thread.Stop(60000);
  EXPECT_EQ(gate.finished, 1);
  EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, StartWhileRunningStartsASecondThreadAndForgetsTheFirst) {
  static Gate gate;
  vyrThread thread;
  thread.SetProcedure(WaitAtGate, &gate);
  thread.Start();
  // The first thread is still waiting at the gate, so its id cannot be reused for the second.
  const std::thread::id first = thread.GetId();
  thread.Start();
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_NE(thread.GetId(), first);
  while (gate.runs < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  gate.open = true;
  thread.Join();
  EXPECT_TRUE(thread.HasFinished() || !thread.IsRunning());
  // The forgotten first thread still finishes on its own.
  while (gate.finished < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(LockedData, IsRecursiveAndExcludesOtherThreads) {
  vyrLockedData lock;
  lock.Initialize();
  lock.Lock();
  lock.Lock();  // the same thread may take it again
  // launch::async forces another thread. A deferred call would run here in get(), where the owner
  // could take the lock again.
  auto other = std::async(std::launch::async, [&] { return lock.TryLock(); });
  EXPECT_FALSE(other.get());
  // Two locks need two unlocks before another thread can enter.
  lock.Unlock();
  lock.Unlock();
  auto later = std::async(std::launch::async, [&] {
    const bool taken = lock.TryLock();
    // Only the thread that took the lock may release it.
    if (taken) lock.Unlock();
    return taken;
  });
  EXPECT_TRUE(later.get());
  lock.Delete();
}
