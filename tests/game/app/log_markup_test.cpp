// The game started on an episode whose landmark model names carry markup, one a missing file and one a
// file the model reader refuses: the log a failed run opens in the browser shows the names as text and
// holds no markup from the episode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/episode/episode.h"
#include "tests/support/game_process.h"
#include "tests/support/run_dir.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

TEST(LogMarkup, LandmarkNamesFromTheEpisodeReachTheLogAsText) {
  frame_test::RunDir dir("korvathel_log_markup");
  fs::copy(fs::path(VYR_BUILD_RUN_DIR) / "base", dir.Path() / "base", fs::copy_options::recursive);
  dir.Write("vyr.cfg", "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n");
  Episode episode;
  ASSERT_TRUE(LoadEpisode(dir.File("base/episode1.kep"), episode).Ok());
  ASSERT_GE(episode.missions.size(), 2u);
  // Mission 1: a file that is there but no model; mission 2 is never reached, its name only loaded.
  const std::string refused = "base/mdl/<img src=x onerror=alert(1)>.x";
  episode.missions[0].landmarkModel = refused;
  episode.missions[1].landmarkModel = "base/mdl/<script>alert(2)</script>.x";
  ASSERT_TRUE(SaveEpisode(dir.File("base/episode1.kep"), episode).ok);
  dir.Write(refused, "xof 0303txt 0032\nMesh <iframe src=//x> { <b>; }\n");

  dir.Write("script.txt", test_support::IntoTheFirstMission);
  const int status = test_support::RunGame(dir, {"--script", "script.txt", "--frame-ms", "20"});
  ASSERT_EQ(status, 0) << dir.Read("stderr.txt");
  const std::string log = dir.Read("output.html");
  ASSERT_NE(log.find(" scene=play "), std::string::npos) << dir.Read("stdout.txt");
  for (const char* tag : {"<img", "<script", "<iframe", "<b>;"})
    EXPECT_EQ(log.find(tag), std::string::npos) << tag << "\n" << log;
  EXPECT_NE(
      log.find("Model not drawn, it could not be loaded: base/mdl/&lt;img src=x onerror=alert(1)&gt;.x"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("Model refused: base/mdl/&lt;img src=x onerror=alert(1)&gt;.x: "), std::string::npos)
      << log;
}
