/*
 * Exercises a lock that one process holds under a caption, and the raise requests others leave for
 * the holder. Ownership lies in the returned pointer: null means refused, and destroying it frees
 * the caption. Two tests fork a child that takes the lock and writes a byte to a pipe; the parent
 * must read that byte before trying the same caption, or it could get there first.
 */
#include "engine/frame/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// A caption no other test or program uses.
std::string UniqueCaption(const char* name) {
  // The process id keeps two runs of these tests at the same time from contending for one caption.
  return std::string("Instance Lock Test ") + name + " " + std::to_string(::getpid());
}

// Waits until the child signals through the pipe that it holds the lock.
bool WaitForByte(int fd) {
  char c = 0;
  return ::read(fd, &c, 1) == 1;
}

}  // namespace

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  const std::string caption = UniqueCaption("second");
  auto first = InstanceLock::TryAcquire(caption);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(InstanceLock::TryAcquire(caption), nullptr);
  // Another caption is another program.
  EXPECT_NE(InstanceLock::TryAcquire(caption + " other"), nullptr);
  first.reset();
  EXPECT_NE(InstanceLock::TryAcquire(caption), nullptr);
}

TEST(InstanceLock, RaiseRequestsReachTheHolderOnce) {
  const std::string caption = UniqueCaption("raise");
  EXPECT_FALSE(InstanceLock::AskToRaise(caption));  // nobody to ask
  auto holder = InstanceLock::TryAcquire(caption);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->TakeRaiseRequests(), 0u);
  EXPECT_TRUE(InstanceLock::AskToRaise(caption));
  EXPECT_TRUE(InstanceLock::AskToRaise(caption));
  // Requests are counted, not merged, and taking them sets the count back to zero.
  EXPECT_EQ(holder->TakeRaiseRequests(), 2u);
  EXPECT_EQ(holder->TakeRaiseRequests(), 0u);
}

TEST(InstanceLock, ACrashedHolderLeavesNoStaleLock) {
  const std::string caption = UniqueCaption("crash");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto lock = InstanceLock::TryAcquire(caption);
    const char c = lock ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    // The scope is never left, so no destructor frees the lock; only the death of the process can.
    for (;;) ::pause();
  }
  ASSERT_TRUE(WaitForByte(ready[0]));
  EXPECT_EQ(InstanceLock::TryAcquire(caption), nullptr);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_NE(InstanceLock::TryAcquire(caption), nullptr);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(InstanceLock, ProgramsStartedByTheHolderDoNotInheritIt) {
  const std::string caption = UniqueCaption("exec");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto lock = InstanceLock::TryAcquire(caption);
    const char c = lock ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    // The holder becomes another program, as when it starts the configuration tool.
    ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_TRUE(WaitForByte(ready[0]));
  bool acquired = false;
  // The byte is sent before the exec, so the lock may still be held at first. Up to 200 tries 10
  // ms apart give it about 2 seconds, far less than the sleep's 30.
  for (int i = 0; i < 200 && !acquired; ++i) {
    acquired = InstanceLock::TryAcquire(caption) != nullptr;
    if (!acquired) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(acquired);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(InstanceLock, LongCaptionsThatShareABeginningStayApart) {
  // The captions differ only in their last character, so a name cut to a shorter length would make
  // the second attempt fail.
  const std::string base = UniqueCaption("long") + std::string(200, 'x');
  auto a = InstanceLock::TryAcquire(base + "a");
  auto b = InstanceLock::TryAcquire(base + "b");
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
}
