// What a test starts the application object with: a window caption no other test's window has (the
// application runs one instance per caption), and no sound.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "engine/frame/vyr.h"

namespace test_support {

// The running test's name (without its suite).
inline std::string TestName() {
  return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// `kind` starts the caption ("VYR Test"); the test's name and the process id follow it.
inline InitRecord SilentRecord(std::string_view kind) {
  InitRecord record;
  record.caption = std::string(kind) + " " + TestName() + " " + std::to_string(::getpid());
  record.sound = false;
  return record;
}

}  // namespace test_support
