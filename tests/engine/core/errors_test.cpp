/*
 * Checks how result codes, exceptions and system errors turn into lines of an HTML log page, and
 * what the reporting calls return. Tests on the ErrorsTest fixture write through its log_ and
 * compare the whole page body, so the order of reports and each indent count. The two plain tests
 * cover the lookups behind those reports: exception class to sentence, and exception to system
 * error code. They hold their exceptions as exception_ptr and rethrow them, because the lookups
 * depend on the class that was really thrown.
 */
#include "engine/core/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/core/log.h"
#include "platform/gpu/types.h"
#include "tests/support/log_page.h"

namespace {

// Takes log_ and Body() from the shared page fixture and gives it the page name "Error Log".
class ErrorsTest : public test_support::LogPageTest {
 protected:
  ErrorsTest() : LogPageTest("Error Log") {}
};

// A class derived from a listed one but not listed itself.
class SceneFileError : public std::runtime_error {
 public:
  SceneFileError() : std::runtime_error("scene file") {}
};

}  // namespace

TEST_F(ErrorsTest, ResultReportsWriteOneDarkRedLineAndSayWhetherItFailed) {
  struct Case {
    ResultSource source;
    HRESULT result;
    bool failed;
    const char* line;  // empty: nothing written
  };
  // The sign bit decides failure: 0x88760868 fails, 0x0876086C does not. Writing follows another
  // rule: any value but 0 gets a line, so 1 is reported and still returns false. The hex digits
  // are lower case and not padded.
  const Case cases[] = {
      {ResultSource::Direct3D, 0, false, ""},
      {ResultSource::Direct3D, platform::gpu::DeviceLost, true,
       "Direct3D: <font color=\"#770000\">Error 0x88760868 Occurred.</font><br />\n"},
      {ResultSource::DirectSound, E_FAIL, true,
       "DirectSound: <font color=\"#770000\">Error 0x80004005 Occurred.</font><br />\n"},
      {ResultSource::DirectInput, static_cast<HRESULT>(0x8007001Eu), true,
       "DirectInput: <font color=\"#770000\">Error 0x8007001e Occurred.</font><br />\n"},
      {ResultSource::DirectMusic, 1, false,
       "DirectMusic: <font color=\"#770000\">Error 0x1 Occurred.</font><br />\n"},
      {ResultSource::Direct3D, 0x0876086C, false,
       "Direct3D: <font color=\"#770000\">Error 0x876086c Occurred.</font><br />\n"},
  };
  // Body() returns everything written so far, so the expected text grows with each case. For
  // result 0 it gains nothing, which proves that no line was added.
  std::string expected;
  for (const Case& c : cases) {
    EXPECT_EQ(ReportResult(log_, c.source, c.result), c.failed) << std::hex << c.result;
    expected += c.line;
    EXPECT_EQ(Body(), expected);
  }
}

TEST(ErrorSentences, EachListedClassHasItsSentenceAndOthersFallToTheLastRow) {
  struct Case {
    std::exception_ptr error;
    const char* sentence;
  };
  // Only the exact class counts, not its bases. SceneFileError is a runtime_error and
  // bad_array_new_length a bad_alloc, yet both get the last row's sentence.
  const Case cases[] = {
      {std::make_exception_ptr(std::bad_alloc()), "Ran out of Memory."},
      {std::make_exception_ptr(std::domain_error("d")), "Domain error."},
      {std::make_exception_ptr(std::invalid_argument("i")), "Invalid Argument."},
      {std::make_exception_ptr(std::length_error("l")), "Length Error: Object too long to be specified."},
      {std::make_exception_ptr(std::out_of_range("o")), "Out of Range (argument)."},
      {std::make_exception_ptr(std::logic_error("l")), "Logic Error."},
      {std::make_exception_ptr(std::overflow_error("o")), "Arithmatic Overflow Error."},
      {std::make_exception_ptr(std::range_error("r")), "Range Error."},
      {std::make_exception_ptr(std::underflow_error("u")), "Underflow Error."},
      {std::make_exception_ptr(std::runtime_error("r")), "Run-Time Error."},
      {std::make_exception_ptr(SceneFileError()), "No extra information provided."},
      {std::make_exception_ptr(std::bad_array_new_length()), "No extra information provided."},
      {std::make_exception_ptr(std::exception()), "No extra information provided."},
  };
  for (const Case& c : cases) {
    try {
      std::rethrow_exception(c.error);
    } catch (const std::exception& e) {
      // Caught by reference, the exception keeps its real class; a copy into std::exception would
      // lose it, and all cases would give the last row.
      EXPECT_STREQ(ExceptionSentence(e), c.sentence) << typeid(e).name();
    }
  }
}

TEST_F(ErrorsTest, ExceptionBlockNamesMessageClassAndSentence) {
  log_.Exception(std::out_of_range("mission 7 of 6"));
  {
    // The group's closing tag is written when scene goes out of scope, so the body is read after
    // this block. Inside the group the heading becomes a list item and the block moves in by one
    // level.
    vyrLogGroup scene(log_, "Scene");
    log_.Exception(SceneFileError());
  }
  EXPECT_EQ(Body(),
            "  <b>Exception Information:</b><br />\n"
            "  <ul>\n"
            "     <li>Caught: \"mission 7 of 6\"</li>\n"
            "     <li>Type: \"std::out_of_range\"</li>\n"
            "     <li>Extra: Out of Range (argument).</li>\n"
            "  </ul>\n"
            "  <b>Scene</b><br />\n"
            "  <ul>\n"
            "   <li><b>Exception Information:</b></li>\n"
            "   <ul>\n"
            "      <li>Caught: \"scene file\"</li>\n"
            "      <li>Type: \"(anonymous namespace)::SceneFileError\"</li>\n"
            "      <li>Extra: No extra information provided.</li>\n"
            "   </ul>\n"
            "  </ul>\n");
}

// The line names the failure's own error; a stale errno left by some later call is never read, and a
// failure that carried no system error writes no line at all.
TEST_F(ErrorsTest, SystemErrorWritesTheFailuresOwnErrorOrNothing) {
  // ENOENT is planted as the stale value. Had it been read, the line would say "No such file or
  // directory" and not the text for EACCES.
  errno = ENOENT;
  ReportSystemError(log_, EACCES);
  ReportSystemError(log_, 0);
  EXPECT_EQ(Body(), "Windows Reports Error: \"Permission denied\"<br />\n");
}

TEST(SystemErrorOf, TakesTheCodeOfSystemErrorsOnly) {
  struct Case {
    std::exception_ptr thrown;
    int code;
  };
  // A future_error carries a code() as well, but it derives from logic_error, not system_error,
  // and its code is no system error. It therefore gives 0, which ReportSystemError treats as
  // nothing to write.
  const Case cases[] = {
      {std::make_exception_ptr(std::system_error(EACCES, std::generic_category())), EACCES},
      {std::make_exception_ptr(std::system_error(EAGAIN, std::system_category(), "thread")), EAGAIN},
      {std::make_exception_ptr(std::future_error(std::future_errc::broken_promise)), 0},
      {std::make_exception_ptr(std::runtime_error("no code")), 0},
  };
  for (const Case& c : cases) {
    try {
      std::rethrow_exception(c.thrown);
    } catch (const std::exception& e) {
      EXPECT_EQ(SystemErrorOf(e), c.code) << e.what();
    }
  }
}
