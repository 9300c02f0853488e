// The engine's random numbers: an MT19937 generator (624 words of state, standard tempering) held
// by the application object, and the game's small integer helper on the C library generator.
#pragma once

#include <array>
#include <cstdint>
#include <span>

class MT19937 {
 public:
  // Seeded from the system: 624 words of /dev/urandom when they can be read, else a hash of the
  // calendar time and the processor clock.
  MT19937();
  explicit MT19937(std::uint32_t seed) { Seed(seed); }

  // The single-number initialisation.
  void Seed(std::uint32_t seed);
  // The array initialisation.
  void SeedArray(std::span<const std::uint32_t> key);
  // Seeds from /dev/urandom, or from TimeSeed() when that cannot be read.
  void SeedFromSystem();

  std::uint32_t Next();
  // A uniform integer in 0..n, drawn by rejection under the smallest all-ones mask covering n.
  std::uint32_t UniformInt(std::uint32_t n);

 private:
  void Refill();

  std::array<std::uint32_t, 624> state_{};
  std::size_t index_ = 624;
};

// (h1 + counter) XOR h2, where h1 and h2 hash the bytes of the time and the clock value
// (h = h * 257 + byte, first byte to last).
std::uint32_t HashTimeSeed(std::span<const unsigned char> timeBytes,
                           std::span<const unsigned char> clockBytes, std::uint32_t counter);
// HashTimeSeed of the current calendar time and processor clock, with a process-wide counter that
// grows by one on every call.
std::uint32_t TimeSeed();

// a + rand() % (b - a + 1) on the C library generator.
int RandomInt(int a, int b);
