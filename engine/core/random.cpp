// MT19937 after Matsumoto and Nishimura, with their two seeding routines.
#include "engine/core/random.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace {

// The generator holds 624 words, which Refill renews in one pass and Next hands out one by one
// after tempering. Each seeding path fills the words and sets the index to N, so the next draw
// refills before it reads. RandomInt stands apart: it draws from the C library generator and is
// not affected by these seeds.
constexpr std::size_t N = 624;
constexpr std::size_t M = 397;
constexpr std::uint32_t MatrixA = 0x9908b0dfu;
constexpr std::uint32_t UpperMask = 0x80000000u;
constexpr std::uint32_t LowerMask = 0x7fffffffu;

std::atomic<std::uint32_t> timeSeedCounter{0};

template <typename T>
std::span<const unsigned char> BytesOf(const T& value) {
  return {reinterpret_cast<const unsigned char*>(&value), sizeof(T)};
}

}  // namespace

MT19937::MT19937() {
  SeedFromSystem();
}

void MT19937::Seed(std::uint32_t seed) {
  state_[0] = seed;
  for (std::size_t i = 1; i < N; ++i) {
    state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
  }
  index_ = N;
}

void MT19937::SeedArray(std::span<const std::uint32_t> key) {
  Seed(19650218u);
  std::size_t i = 1, j = 0;
  const std::size_t length = key.size();
  // Runs for the larger of N and the key length, so every key word is mixed in and every state
  // word is touched; a short key repeats. An empty key adds zero and key[j] is not read.
  for (std::size_t k = (N > length ? N : length); k > 0; --k) {
    state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1664525u)) + (length ? key[j] : 0u) +
                static_cast<std::uint32_t>(j);
    ++i;
    ++j;
    if (i >= N) {
      state_[0] = state_[N - 1];
      i = 1;
    }
    if (j >= length) j = 0;
  }
  for (std::size_t k = N - 1; k > 0; --k) {
    state_[i] =
        (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1566083941u)) - static_cast<std::uint32_t>(i);
    ++i;
    if (i >= N) {
      state_[0] = state_[N - 1];
      i = 1;
    }
  }
  // A fixed nonzero first word keeps the state from being all zero, from which the generator would
  // yield only zeros.
  state_[0] = 0x80000000u;
  index_ = N;
}

void MT19937::SeedFromSystem() {
  std::array<std::uint32_t, N> words{};
  std::ifstream urandom("/dev/urandom", std::ios::binary);
  if (urandom && urandom.read(reinterpret_cast<char*>(words.data()), sizeof(words)) &&
      urandom.gcount() == static_cast<std::streamsize>(sizeof(words))) {
    SeedArray(words);
    return;
  }
  Seed(TimeSeed());
}

void MT19937::Refill() {
  for (std::size_t k = 0; k < N; ++k) {
    const std::uint32_t y = (state_[k] & UpperMask) | (state_[(k + 1) % N] & LowerMask);
    state_[k] = state_[(k + M) % N] ^ (y >> 1) ^ ((y & 1u) ? MatrixA : 0u);
  }
  index_ = 0;
}

std::uint32_t MT19937::Next() {
  if (index_ >= N) Refill();
  std::uint32_t y = state_[index_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

std::uint32_t MT19937::UniformInt(std::uint32_t n) {
  // Copies the top set bit into all lower bits: n = 5 gives mask 7, and draws of 6 or 7 are
  // repeated. For n = 0 the mask is 0 and one draw is still spent.
  std::uint32_t mask = n;
  mask |= mask >> 1;
  mask |= mask >> 2;
  mask |= mask >> 4;
  mask |= mask >> 8;
  mask |= mask >> 16;
  std::uint32_t value;
  do {
    value = Next() & mask;
  } while (value > n);
  return value;
}

std::uint32_t HashTimeSeed(std::span<const unsigned char> timeBytes,
                           std::span<const unsigned char> clockBytes, std::uint32_t counter) {
  std::uint32_t h1 = 0;
  for (unsigned char b : timeBytes) h1 = h1 * 257u + b;
  std::uint32_t h2 = 0;
  for (unsigned char b : clockBytes) h2 = h2 * 257u + b;
  return (h1 + counter) ^ h2;
}

std::uint32_t TimeSeed() {
  const std::time_t t = std::time(nullptr);
  const std::clock_t c = std::clock();
  // The counter makes two calls differ even when both clocks still show the same values.
  return HashTimeSeed(BytesOf(t), BytesOf(c), timeSeedCounter.fetch_add(1));
}

int RandomInt(int a, int b) {
  const long long span = static_cast<long long>(b) - a + 1;
  // With a = 5 and b = 4 the span is 0, which cannot be a divisor, so a reversed range returns a.
  if (span <= 0) return a;
  return static_cast<int>(a + std::rand() % span);
}
