// The asset generator: reproducible output, a complete base/ for everything the game names, and
// refusal of a campaign that names assets nobody makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "game/episode/episode.h"
#include "game/world/asset_names.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/assetgen/asset_paths.h"
#include "tools/assetgen/generate.h"

namespace {

namespace fs = std::filesystem;

fs::path RunDir() {
  return TestRunDir();
}
std::string Campaign() {
  return TestSourceDir() + "/content/campaign.txt";
}

// Reads every regular file below root into a map from its path relative to root, written with
// forward slashes, to its contents. Leaving the root out of the key is what lets trees in
// different directories be compared name by name. Directories are skipped, so an empty one leaves
// no trace in the map.
std::map<std::string, std::string> ReadTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), root).generic_string()] = test_support::ReadFile(entry.path());
  }
  return files;
}

// Lower-cases byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative values other than EOF, which a plain char may hold.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

using test_support::TempDir;

TEST(AssetGenerator, TwoRunsWriteIdenticalBytesAndMatchTheBuild) {
  // An empty run directory would turn the staged path below into one relative to the working
  // directory.
  ASSERT_FALSE(RunDir().empty());
  TempDir dir("assetgen");
  const auto first = assetgen::GenerateAssets((dir.Path() / "a").string(), Campaign());
  ASSERT_TRUE(first.ok) << first.error;
  const auto second = assetgen::GenerateAssets((dir.Path() / "b").string(), Campaign());
  ASSERT_TRUE(second.ok) << second.error;

  const auto a = ReadTree(dir.Path() / "a");
  const auto b = ReadTree(dir.Path() / "b");
  EXPECT_GT(a.size(), 100u);
  // The generator's own list must agree in number with the files on disk: a path listed twice, or
  // a file written but not listed, breaks the equality.
  EXPECT_EQ(a.size(), first.written.size());
  // With equal counts, finding each name of a in b is enough to prove that both trees hold the
  // same names.
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) {
    ASSERT_TRUE(b.count(name)) << name;
    // Compared inside EXPECT_TRUE so that a mismatch prints the file's name and not its binary
    // contents.
    EXPECT_TRUE(bytes == b.at(name)) << name << " differs between two runs";
  }
  // The build ran the generator as a program of its own: same bytes again.
  const fs::path staged = RunDir() / "base";
  // Walks the names of the fresh tree only, so further files in the staged base/ do not fail the
  // test.
  for (const auto& [name, bytes] : a) {
    EXPECT_TRUE(test_support::ReadFile(staged / name) == bytes)
        << name << " differs from the build's " << (staged / name);
  }
}

TEST(AssetGenerator, RunDirectoryHoldsEveryAssetTheGameNames) {
  const fs::path run = RunDir();
  ASSERT_TRUE(fs::is_directory(run / "base")) << run;
  const auto exists = [&](const std::string& path) { return fs::is_regular_file(run / path); };

  std::vector<std::string> fixed = {std::string(DefaultEpisodePath)};
  for (const char* p : asset::AllTextures) fixed.push_back(p);
  for (const char* p : asset::AllModels) fixed.push_back(p);
  for (const char* p : asset::AllSounds) fixed.push_back(p);
  for (const std::string& path : fixed) {
    EXPECT_TRUE(exists(path)) << path;
  }
  // The texture pool opens lower-cased names.
  for (const char* p : asset::AllTextures) EXPECT_TRUE(exists(Lower(p))) << Lower(p);

  // Everything the shipped episode names, and every texture its models name, under the name the
  // model gives and lower-cased.
  Episode episode;
  const EpisodeLoadResult loaded = LoadEpisode((run / DefaultEpisodePath).string(), episode);
  ASSERT_TRUE(loaded.Ok()) << loaded.message;
  // Keeps the loop below from passing on an episode with few or no missions.
  ASSERT_GE(episode.missions.size(), 6u);
  std::vector<std::string> models(std::begin(asset::AllModels), std::end(asset::AllModels));
  for (const Mission& m : episode.missions) {
    SCOPED_TRACE(m.name);
    for (const std::string& texture : {m.floorTexture, m.skyTexture, m.chopperSkin}) {
      EXPECT_TRUE(exists(Lower(texture))) << texture;
    }
    EXPECT_TRUE(exists(m.landmarkModel)) << m.landmarkModel;
    // Landmark models join the fixed ones for the texture check below; one used by several
    // missions is simply checked again.
    models.push_back(m.landmarkModel);
  }
  for (const std::string& model : models) {
    const std::string text = test_support::ReadFile(run / model);
    int named = 0;
    // Searches the model as plain text, so each match must be followed by a quoted name. With the
    // quotes at 10 and 21, substr(11, 10) gives the ten characters of Blades.bmp.
    for (std::size_t at = text.find("TextureFilename"); at != std::string::npos;
         at = text.find("TextureFilename", at + 1)) {
      const std::size_t open = text.find('"', at), close = text.find('"', open + 1);
      const std::string texture = asset::TexturePath + text.substr(open + 1, close - open - 1);
      EXPECT_TRUE(exists(texture)) << model << " names " << texture;
      EXPECT_TRUE(exists(Lower(texture))) << model << " names " << texture;
      ++named;
    }
    // A model in which the search finds nothing would otherwise pass without a single check.
    EXPECT_GT(named, 0) << model << " has no textured material";
  }
}

TEST(AssetGenerator, RefusesCampaignsNamingWhatItDoesNotMake) {
  struct Case {
    const char* what;
    std::string campaign;
    const char* says;
  };
  // A mission body without its header and end line, so that each case can add one bad line before
  // closing it.
  const char* const good = R"(  floor "./base/tex/floor_grass.tex"
  sky "./base/tex/sky_day.tex"
  skin "./base/tex/skin_olive.tex"
  landmarks "./base/mdl/pine.x" count 5 scale 1 1 rotation 1
)";
  const std::vector<Case> cases = {
      {"missing floor", "mission \"m\"\n  floor \"./base/tex/nope.tex\"\nend\n", "./base/tex/nope.tex"},
      {"missing landmark",
       (std::string("mission \"m\"\n") + good + "  landmarks \"./base/mdl/nope.x\"\nend\n"),
       "./base/mdl/nope.x"},
      {"path outside base", (std::string("mission \"m\"\n") + good + "  sky \"/etc/passwd\"\nend\n"),
       "/etc/passwd"},
      {"syntax error", "mission \"m\"\n  wings 2\nend\n", ":2: unknown keyword"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so that a base/ found afterwards can only come from this run.
    TempDir dir("assetgen");
    const fs::path campaign = dir.Path() / "campaign.txt";
    // The temporary stream closes at the end of this statement, which puts the text on disk before
    // the generator reads it.
    std::ofstream(campaign) << c.campaign;
    const auto result = assetgen::GenerateAssets((dir.Path() / "base").string(), campaign.string());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(dir.Path() / "base")) << "nothing is written for a refused campaign";
  }
  // The same frame with only existing assets is accepted.
  TempDir dir("assetgen");
  // Shows that the shared body is valid in itself, so the refusals above come from the lines the
  // cases add.
  std::ofstream(dir.Path() / "ok.txt") << "mission \"m\"\n" << good << "end\n";
  const auto result =
      assetgen::GenerateAssets((dir.Path() / "base").string(), (dir.Path() / "ok.txt").string());
  EXPECT_TRUE(result.ok) << result.error;
}

TEST(AssetGenerator, MissingCampaignFailsWithItsPath) {
  TempDir dir("assetgen");
  const auto result =
      assetgen::GenerateAssets((dir.Path() / "base").string(), (dir.Path() / "none.txt").string());
  EXPECT_FALSE(result.ok);
  // Looks for the file name alone, since the directory before it is a temporary one.
  EXPECT_NE(result.error.find("none.txt"), std::string::npos) << result.error;
}

}  // namespace
