// The loudness of the generated music: every piece, the missions' and the screens', sits at the same
// integrated level, so that no mission or screen is louder than the next, and keeps headroom below
// full scale. The level is measured as BS.1770 measures programme loudness, without its K-weighting:
// the mean square of 400 ms blocks (75 % overlap), blocks below -70 dBFS and then those 10 dB below
// the ungated mean left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "game/world/asset_names.h"
#include "tools/assetgen/music.h"

namespace {

double Decibels(double meanSquare) {
  return 10.0 * std::log10(std::max(meanSquare, 1e-20));
}

double GatedLevel(const std::vector<float>& samples, int rate) {
  const std::size_t block = static_cast<std::size_t>(rate) * 4 / 10, hop = block / 4;
  std::vector<double> blocks;
  for (std::size_t at = 0; at + block <= samples.size(); at += hop) {
    double sum = 0;
    for (std::size_t i = at; i < at + block; ++i) sum += double(samples[i]) * samples[i];
    blocks.push_back(sum / double(block));
  }
  const auto meanAbove = [&](double gate) {
    double sum = 0;
    int n = 0;
    for (double b : blocks) {
      if (Decibels(b) > gate) {
        sum += b;
        ++n;
      }
    }
    return n ? sum / n : 0.0;
  };
  const double ungated = meanAbove(-70.0);
  return Decibels(meanAbove(Decibels(ungated) - 10.0));
}

TEST(GeneratedMusic, EveryPieceIsNormalisedToTheSameLoudness) {
  const std::vector<assetgen::MusicFile> music = assetgen::MakeMusic();
  ASSERT_FALSE(music.empty());
  double quietest = 1e9, loudest = -1e9;
  for (const assetgen::MusicFile& m : music) {
    const double level = GatedLevel(m.samples, assetgen::MusicSampleRate);
    double peak = 0, sum = 0;
    for (float s : m.samples) {
      peak = std::max(peak, double(std::fabs(s)));
      sum += double(s) * s;
    }
    std::printf("music %-22s level %6.2f dBFS  rms %6.2f dBFS  peak %6.2f dBFS\n", m.name.c_str(), level,
                Decibels(sum / double(m.samples.size())), 20.0 * std::log10(std::max(peak, 1e-9)));
    EXPECT_NEAR(level, assetgen::MusicLoudnessTarget, 0.5) << m.name;
    EXPECT_LE(peak, 0.98) << m.name << " has no headroom left";
    quietest = std::min(quietest, level);
    loudest = std::max(loudest, level);
  }
  EXPECT_LE(loudest - quietest, 1.0) << "the pieces differ in loudness";
}

// The title menu, the shop and the victory scene each have a piece of their own, made by the
// generator under the name the game plays.
TEST(GeneratedMusic, EachScreenHasItsOwnPiece) {
  std::map<std::string, int> made;
  for (const assetgen::MusicFile& m : assetgen::MakeMusic()) ++made["./base/music/" + m.name];
  const std::string screens[] = {asset::TitleMusic, asset::ShopMusic, asset::VictoryMusic};
  for (const std::string& piece : screens) EXPECT_EQ(made[piece], 1) << piece;
  EXPECT_NE(screens[0], screens[1]);
  EXPECT_NE(screens[1], screens[2]);
  EXPECT_NE(screens[0], screens[2]);
}

}  // namespace
