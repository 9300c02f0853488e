// The difficulties' numbers and names.
#include "game/world/difficulty.h"

#include <cstdint>

namespace {

struct DifficultyInfo {
  DifficultyScale scale;
  std::string_view word, caption;
};

// Rows are indexed by the enum's numeric value, and DifficultyFromWord casts the row number back,
// so the order must follow Difficulty.
constexpr DifficultyInfo Difficulties[DifficultyCount] = {
    {{.enemyFire = 50, .enemyHitPoints = 70, .creditsPaid = 150}, "easy", "Easy"},
    {{.enemyFire = 100, .enemyHitPoints = 100, .creditsPaid = 100}, "normal", "Normal"},
    {{.enemyFire = 150, .enemyHitPoints = 140, .creditsPaid = 75}, "hard", "Hard"},
};

// A value outside the enum, such as a cast 7, gets Normal's row instead of reading past the table.
const DifficultyInfo& InfoOf(Difficulty difficulty) {
  const int index = static_cast<int>(difficulty);
  return Difficulties[index >= 0 && index < DifficultyCount ? index : static_cast<int>(Difficulty::Normal)];
}

}  // namespace

DifficultyScale ScaleFor(Difficulty difficulty) {
  return InfoOf(difficulty).scale;
}

int ScalePercent(int value, int percent) {
  if (percent == 100) return value;
  // Widened to 64 bits because the product can exceed an int.
  const std::int64_t product = static_cast<std::int64_t>(value) * percent;
  // Integer division drops the fraction, so half the divisor is added on the value's own side of
  // zero: 5 at 150 percent gives (750 + 50) / 100 = 8, and -5 gives -8.
  const std::int64_t rounded = product >= 0 ? (product + 50) / 100 : (product - 50) / 100;
  return static_cast<int>(rounded);
}

std::string_view DifficultyWord(Difficulty difficulty) {
  return InfoOf(difficulty).word;
}

std::string_view DifficultyCaption(Difficulty difficulty) {
  return InfoOf(difficulty).caption;
}

// The match is exact, including case: "Easy" yields nullopt.
std::optional<Difficulty> DifficultyFromWord(std::string_view word) {
  for (int i = 0; i < DifficultyCount; ++i) {
    if (Difficulties[i].word == word) return static_cast<Difficulty>(i);
  }
  return std::nullopt;
}
