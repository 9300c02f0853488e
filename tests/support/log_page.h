// A log opened on an "output.html" of its own in a fresh folder for each test, and the records it has
// written read back from the page without its head.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace test_support {

class LogPageTest : public ::testing::Test {
 protected:
  // `title` is the page's title, as the log is opened with it.
  explicit LogPageTest(const char* title)
      : dir_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    path_ = dir_.File("output.html");
    log_.SetFile(path_.c_str());
    log_.Open(title, false);
  }
  // What follows the head; empty when the page has no head.
  std::string Body() {
    constexpr std::string_view HeadEnd = "</style>\n<body>\n";
    const std::string text = ReadFile(path_);
    const std::size_t at = text.find(HeadEnd);
    return at == std::string::npos ? std::string() : text.substr(at + HeadEnd.size());
  }

  TempDir dir_;
  std::string path_;
  vyrLog log_;
};

}  // namespace test_support
