// The game started on a mission whose landmark model is hostile: frames nested fifty thousand deep
// (which ran the model reader out of stack), and a binary file of a few bytes whose vertex count would
// have taken two gigabytes. Each is refused with a log line naming it, and the mission plays on.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/episode/episode.h"
#include "tests/support/game_process.h"
#include "tests/support/run_dir.h"

namespace {

namespace fs = std::filesystem;

std::string DeepFrames() {
  constexpr int Depth = 50000;
  std::string text = "xof 0303txt 0032\n";
  for (int i = 0; i < Depth; ++i) text += "Frame F" + std::to_string(i) + " {\n";
  text += "Mesh M { 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;; 1; 3;0,1,2;; }\n";
  return text + std::string(Depth, '}') + "\n";
}

// "Mesh M {", then two bytes a token walk reads as a closing brace, before a vertex count of 178 million.
std::string HugeBinaryCount() {
  std::string bytes = "xof 0303bin 0032";
  auto name = [&](const std::string& n) {
    bytes += std::string("\x01\x00", 2);
    const std::uint32_t length = std::uint32_t(n.size());
    for (int i = 0; i < 4; ++i) bytes += char(length >> (8 * i));
    bytes += n;
  };
  name("Mesh");
  name("M");
  bytes += std::string("\x0A\x00\x0B\x00\x03\x00\xAA\x0A\x00\x00\x0B\x00", 12);
  return bytes;
}

class HostileLandmark : public ::testing::TestWithParam<const char*> {
 protected:
  HostileLandmark() : dir_("korvathel_hostile_model") {
    fs::copy(fs::path(VYR_BUILD_RUN_DIR) / "base", dir_.Path() / "base", fs::copy_options::recursive);
    dir_.Write("vyr.cfg",
               "[VYR]\nIsSetup=1\nAdapter=0\nDevice=1\nFormat=22\nBackBuffer=22\nFullScreen=0\n"
               "Setup=vyrConfig\nEXE=Korvathel\n");
  }
  frame_test::RunDir dir_;
};

}  // namespace

TEST_P(HostileLandmark, IsRefusedAndTheMissionPlays) {
  Episode episode;
  ASSERT_TRUE(LoadEpisode(dir_.File("base/episode1.kep"), episode).Ok());
  ASSERT_FALSE(episode.missions.empty());
  const std::string landmark = episode.missions[0].landmarkModel;
  ASSERT_FALSE(landmark.empty());
  dir_.Write(landmark, std::string(GetParam()) == "deep" ? DeepFrames() : HugeBinaryCount());

  dir_.Write("script.txt", test_support::IntoTheFirstMission);
  const int status = test_support::RunGame(dir_, {"--script", "script.txt", "--frame-ms", "20"});
  ASSERT_EQ(status, 0) << dir_.Read("stderr.txt");
  const std::string log = dir_.Read("output.html");
  EXPECT_NE(log.find("Model not drawn, it could not be loaded: " + landmark), std::string::npos);
  const std::string why = std::string(GetParam()) == "deep" ? "objects nested deeper than 256 levels" : "";
  EXPECT_NE(log.find("Model refused: " + landmark + ": " + why), std::string::npos);
  EXPECT_NE(log.find(" scene=play "), std::string::npos) << dir_.Read("stdout.txt");
}

INSTANTIATE_TEST_SUITE_P(Models, HostileLandmark, ::testing::Values("deep", "huge_count"));
