// What the player carries from mission to mission (credits, ammunition, the owned missiles, the
// mission reached) and the cheat switches that bend the rules: records the game application owns
// and hands to the world through its host, and a headless host owns for tests and benchmarks.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <initializer_list>

// The player's missile kinds, as the owned missiles hold them.
inline constexpr int DumbfireMissile = 0;
inline constexpr int HomingMissile = 1;
inline constexpr int FragMissile = 2;
inline constexpr int SwarmMissile = 3;
inline constexpr int MissileKindCount = 4;

// The owned missiles in firing order: the front one is the selected kind and is fired next.
class OwnedMissiles {
 public:
  OwnedMissiles() = default;
  OwnedMissiles(std::initializer_list<int> kinds) : kinds_(kinds) {}

  bool Empty() const { return kinds_.empty(); }
  std::size_t Count() const { return kinds_.size(); }
  // The kind fired next; -1 when none is left.
  int Selected() const { return kinds_.empty() ? -1 : kinds_.front(); }
  const std::deque<int>& Kinds() const { return kinds_; }
  // Missiles of each kind; a kind outside the four is not counted.
  std::array<int, MissileKindCount> CountByKind() const;

  void Add(int kind, int count);
  // Spends the selected missile, if there is one.
  void RemoveSelected();
  // Moves the missiles of the selected kind, as they lead the list, behind the others.
  void SelectNextKind();
  // Groups the missiles by kind, lowest first, as a flight starts.
  void SortByKind();
  void Clear() { kinds_.clear(); }

  bool operator==(const OwnedMissiles&) const = default;

 private:
  std::deque<int> kinds_;
};

struct PlayerStores {
  int credits = 0;
  int ammunition = 0;
  OwnedMissiles missiles;
  int mission = 0;         // the mission reached: the next one flown
  int quantityChoice = 0;  // the shop's lot size last chosen (0: 1, 1: 10, 2: 50)
};

// The console's cheats: no damage to the helicopter, nothing spent when firing, nothing spent in
// the shop.
struct CheatSwitches {
  bool godMode = false;
  bool unlimitedAmmunition = false;
  bool unlimitedCredits = false;
};
