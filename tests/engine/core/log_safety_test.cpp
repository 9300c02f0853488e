// The log as a page a browser opens by itself after a failed run: text from files, devices and
// exceptions cannot put markup into it, and a log that cannot grow stops without taking the program.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "tests/support/log_page.h"
#include "tests/support/temp_dir.h"

namespace {

class LogSafetyTest : public test_support::LogPageTest {
 protected:
  LogSafetyTest() : LogPageTest("Korvathel Log") {}
};

}  // namespace

TEST(LogMarkup, KeepsTheProgramsFormattingAndEscapesEverythingElse) {
  struct Case {
    const char* text;
    const char* written;
  };
  const Case cases[] = {
      // The program's own formatting.
      {"<font color=\"red\">Device creation failed!</font>",
       "<font color=\"red\">Device creation failed!</font>"},
      {"Direct3D: <font color=\"#770000\">Error 0x1 Occurred.</font>",
       "Direct3D: <font color=\"#770000\">Error 0x1 Occurred.</font>"},
      {"<font size=\"+1\" color=\"#770000\">NO LEVELS</font>",
       "<font size=\"+1\" color=\"#770000\">NO LEVELS</font>"},
      {"<b>Created a device!</b>", "<b>Created a device!</b>"},
      {"a &amp; b &lt;c&gt; &quot;d&quot; &#39;", "a &amp; b &lt;c&gt; &quot;d&quot; &#39;"},
      {"Display setting \"Adapter\" 7", "Display setting \"Adapter\" 7"},
      // Markup from outside.
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
      {"<font color=\"red\" onmouseover=\"alert(1)\">x",
       "&lt;font color=\"red\" onmouseover=\"alert(1)\"&gt;x"},
      {"<font color=\"red;background:url(x)\">", "&lt;font color=\"red;background:url(x)\"&gt;"},
      {"<font>", "&lt;font&gt;"},
      {"<B>", "&lt;B&gt;"},
      {"a < b > c & d", "a &lt; b &gt; c &amp; d"},
      {"&#;&#12345678901;&amp", "&amp;#;&amp;#12345678901;&amp;amp"},
      {"<", "&lt;"},
      {"<font color=\"", "&lt;font color=\""},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizeLogMarkup(c.text), c.written) << c.text;
}

// Every way text reaches the page: items, formatted items, groups, banners, labelled texts and the
// exception block. Texts that are data (labelled texts, exception messages) are shown as written.
TEST_F(LogSafetyTest, TextFromOutsideReachesThePageAsText) {
  const std::string hostile = "base/mdl/<script>alert(\"x\")</script>.x";
  log_.Item("Model not drawn, it could not be loaded: " + hostile);
  log_.Itemf("Model refused: %s: %s", hostile.c_str(), "bad <b>token</b>");
  log_.BeginGroup("Mission <i onclick=x>");
  log_.ValueText("Joystick 1 was disconnected: ", "Pad <b>&</b> \"One\"");
  log_.Exception(std::runtime_error("file <iframe src=//x>"));
  log_.EndGroup();
  log_.Banner("<marquee>");
  const std::string body = Body();
  for (const char* tag : {"<script", "<iframe", "<marquee", "<i ", "onclick=x>"})
    EXPECT_EQ(body.find(tag), std::string::npos) << tag << "\n" << body;
  EXPECT_NE(
      body.find(
          "Model not drawn, it could not be loaded: base/mdl/&lt;script&gt;alert(\"x\")&lt;/script&gt;.x"),
      std::string::npos)
      << body;
  // Labelled texts are data: even formatting tags in them are shown, not applied.
  EXPECT_NE(body.find("Joystick 1 was disconnected: \"Pad &lt;b&gt;&amp;&lt;/b&gt; &quot;One&quot;\""),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("Caught: \"file &lt;iframe src=//x&gt;\""), std::string::npos) << body;
}

// A log on a device that takes no more bytes stops at the first record that does not fit, says so on
// the error output, and ignores every later record.
TEST(LogFull, ALogThatCannotGrowStopsAndSaysSoOnce) {
  vyrLog log;
  log.SetFile("/dev/full");
  ::testing::internal::CaptureStderr();
  log.Open("Korvathel Log", true);
  log.Item("after the stop");
  log.BeginGroup("group");
  log.Close(2);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(log.Stopped());
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(log.FailureText(), "No space left on device");
  EXPECT_EQ(said, "The log /dev/full stopped: No space left on device. The program goes on without it.\n");
}

TEST(LogFull, ALogThatCannotBeCreatedSaysWhy) {
  test_support::TempDir dir("log_uncreatable");
  const std::string path = dir.File("no/such/folder/output.html");
  vyrLog log;
  log.SetFile(path.c_str());
  log.Open("Korvathel Log", false);
  EXPECT_FALSE(log.IsOpen());
  EXPECT_FALSE(log.Stopped());
  EXPECT_EQ(log.FailureText(), "No such file or directory");
}
