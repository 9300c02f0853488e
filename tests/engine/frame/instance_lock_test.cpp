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
  return std::string("Instance Lock Test ") + name + " " + std::to_string(::getpid());
}

// A child process that takes the lock, says so, and then either waits or becomes another program
// (as the game does when it starts the configuration tool). Returns once the lock was taken.
pid_t StartHolder(const std::string& caption, bool becomeOtherProgram) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    auto lock = InstanceLock::TryAcquire(caption);
    const char c = lock ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    if (becomeOtherProgram) {
      ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (;;) ::pause();
  }
  char c = 0;
  const bool taken = child > 0 && ::read(ready[0], &c, 1) == 1 && c == 'y';
  ::close(ready[0]);
  ::close(ready[1]);
  return taken ? child : -1;
}

void Kill(pid_t child) {
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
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
  EXPECT_EQ(holder->TakeRaiseRequests(), 2u);
  EXPECT_EQ(holder->TakeRaiseRequests(), 0u);
}

TEST(InstanceLock, ACrashedHolderLeavesNoStaleLock) {
  const std::string caption = UniqueCaption("crash");
  const pid_t child = StartHolder(caption, false);
  ASSERT_GT(child, 0);
  EXPECT_EQ(InstanceLock::TryAcquire(caption), nullptr);
  Kill(child);
  EXPECT_NE(InstanceLock::TryAcquire(caption), nullptr);
}

TEST(InstanceLock, ProgramsStartedByTheHolderDoNotInheritIt) {
  const std::string caption = UniqueCaption("exec");
  const pid_t child = StartHolder(caption, true);
  ASSERT_GT(child, 0);
  // The child is now another program that still runs; the lock went with the old one.
  bool acquired = false;
  for (int i = 0; i < 200 && !acquired; ++i) {
    acquired = InstanceLock::TryAcquire(caption) != nullptr;
    if (!acquired) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(acquired);
  Kill(child);
}

TEST(InstanceLock, LongCaptionsThatShareABeginningStayApart) {
  const std::string base = UniqueCaption("long") + std::string(200, 'x');
  auto a = InstanceLock::TryAcquire(base + "a");
  auto b = InstanceLock::TryAcquire(base + "b");
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
}
