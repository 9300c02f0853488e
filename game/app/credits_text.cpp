/*
 * Groups an amount's digits for display.
 */
#include "game/app/credits_text.h"

std::string WithThousands(int amount) {
  // Widened before negating, because the lowest int has no positive int counterpart.
  std::string digits = std::to_string(amount < 0 ? -static_cast<long long>(amount) : amount);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return amount < 0 ? "-" + digits : digits;
}
