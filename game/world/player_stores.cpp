// The owned missiles.
#include "game/world/player_stores.h"

#include <algorithm>

// Keeps the missiles as a queue of kind numbers whose front is fired next.
std::array<int, MissileKindCount> OwnedMissiles::CountByKind() const {
  std::array<int, MissileKindCount> counts{};
  for (const int kind : kinds_) {
    if (kind >= 0 && kind < MissileKindCount) ++counts[static_cast<std::size_t>(kind)];
  }
  return counts;
}

void OwnedMissiles::Add(int kind, int count) {
  // The check also keeps a negative count from becoming a huge unsigned one.
  if (count > 0) kinds_.insert(kinds_.end(), static_cast<std::size_t>(count), kind);
}

void OwnedMissiles::RemoveSelected() {
  if (!kinds_.empty()) kinds_.pop_front();
}

void OwnedMissiles::SelectNextKind() {
  if (kinds_.size() < 2) return;
  const int kind = kinds_.front();
  // Turns {0, 0, 1} into {1, 0, 0}; the bound on moves ends the loop when all missiles are of one
  // kind.
  for (std::size_t moves = 0; moves < kinds_.size() && kinds_.front() == kind; ++moves) {
    kinds_.push_back(kinds_.front());
    kinds_.pop_front();
  }
}

void OwnedMissiles::SortByKind() {
  std::stable_sort(kinds_.begin(), kinds_.end());
}
