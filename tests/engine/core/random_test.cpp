/*
 * Checks the generator against known sequences, its bounded draws against a rejection loop written
 * out by hand, and the time hash against worked sums. Fixed seeds make the range tests repeatable;
 * only the system-seeded generators and TimeSeed differ from run to run.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <vector>

TEST(MT19937, SingleNumberSeedMatchesTheReferenceSequence) {
  // Includes both ends of the seed range. The state holds 624 words, so 2000 draws renew it
  // several times.
  for (std::uint32_t seed : {5489u, 0u, 1u, 4357u, 0xFFFFFFFFu}) {
    MT19937 ours(seed);
    std::mt19937 reference(seed);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(ours.Next(), reference()) << "seed " << seed << " draw " << i;
  }
}

TEST(MT19937, ArraySeedMatchesThePublishedOutputs) {
  // The first outputs of the reference program, seeded with {0x123, 0x234, 0x345, 0x456}.
  const std::uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
  const std::uint32_t expected[] = {1067595299u, 955945823u,  477289528u, 4107218783u, 4228976476u,
                                    3344332714u, 3355579695u, 227628506u, 810200273u,  2591290167u};
  MT19937 generator(0);
  // Replaces the state that the constructor made from seed 0.
  generator.SeedArray(key);
  for (std::uint32_t value : expected) EXPECT_EQ(generator.Next(), value);
}

TEST(MT19937, UniformIntStaysWithinBoundsAndReachesEveryValue) {
  MT19937 generator(42);
  for (std::uint32_t n : {0u, 1u, 5u, 6u, 7u, 8u, 100u}) {
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 4000; ++i) {
      const std::uint32_t v = generator.UniformInt(n);
      ASSERT_LE(v, n);
      seen.insert(v);
    }
    // The bound itself is included, hence n + 1 different values.
    EXPECT_EQ(seen.size(), n + 1) << "n = " << n;
  }
  // Kept out of the loop because n + 1 would wrap to 0 for this bound.
  EXPECT_LE(generator.UniformInt(0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(MT19937, UniformIntRejectsValuesAboveTheBoundUnderTheMask) {
  // With n = 4 the mask is 7: draws masked to 5, 6 or 7 are skipped, the others kept.
  MT19937 generator(7);
  MT19937 reference(7);
  for (int i = 0; i < 200; ++i) {
    std::uint32_t masked;
    do {
      masked = reference.Next() & 7u;
    } while (masked > 4u);
    // Equal results over 200 draws also require both generators to have skipped the same numbers;
    // one draw more or less would shift all that follow.
    ASSERT_EQ(generator.UniformInt(4), masked);
  }
}

TEST(MT19937, SystemSeedingGivesDifferentSequences) {
  MT19937 a;
  MT19937 b;
  std::vector<std::uint32_t> first, second;
  for (int i = 0; i < 8; ++i) {
    first.push_back(a.Next());
    second.push_back(b.Next());
  }
  EXPECT_NE(first, second);
}

TEST(TimeSeed, HashesTimeAndClockBytesWithTheCounter) {
  const unsigned char t[] = {1, 2};
  const unsigned char c[] = {3};
  // h1 = 1 * 257 + 2 = 259, h2 = 3.
  EXPECT_EQ(HashTimeSeed(t, c, 0), 259u ^ 3u);
  // The counter is added to the time hash before the two are combined: 259 + 5 = 264.
  EXPECT_EQ(HashTimeSeed(t, c, 5), 264u ^ 3u);
  const unsigned char many[] = {255, 255, 255, 255, 255};
  std::uint32_t h = 0;
  for (int i = 0; i < 5; ++i) h = h * 257u + 255u;
  // Without clock bytes the second hash is 0 and the XOR leaves the first unchanged. Five bytes of
  // 255 exceed 32 bits, so the sum wraps.
  EXPECT_EQ(HashTimeSeed(many, {}, 0), h);
  EXPECT_NE(TimeSeed(), TimeSeed());  // the counter moves even within one clock tick
}

TEST(RandomInt, SpansTheClosedRange) {
  std::srand(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = RandomInt(-3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 7u);
  // A range of one value is valid and gives that value.
  EXPECT_EQ(RandomInt(9, 9), 9);
  EXPECT_EQ(RandomInt(9, 2), 9);  // an empty range gives its start instead of dividing by zero
}
