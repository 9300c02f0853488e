// The player's choice of difficulty: Easy and Hard scale a few of the campaign's numbers (the damage
// enemy fire does, the enemies' hit points, the credits paid for hits and kills) and change no rule.
// Normal scales nothing, so it plays exactly the balanced campaign.
#pragma once

#include <optional>
#include <string_view>

enum class Difficulty { Easy = 0, Normal = 1, Hard = 2 };
inline constexpr int DifficultyCount = 3;

// Scale factors in percent, so that Normal's 100 leaves every number exactly as it is.
struct DifficultyScale {
  int enemyFire = 100;       // armour lost to an enemy hit
  int enemyHitPoints = 100;  // an enemy's hit points when it appears
  int creditsPaid = 100;     // credits paid for a hit or a kill
};

DifficultyScale ScaleFor(Difficulty difficulty);

// A value times a percentage, rounded to the nearest whole number (halves away from zero).
int ScalePercent(int value, int percent);

// "easy", "normal", "hard": the words the settings file and the saved campaign use.
std::string_view DifficultyWord(Difficulty difficulty);
std::optional<Difficulty> DifficultyFromWord(std::string_view word);
// "Easy", "Normal", "Hard": the options' captions.
std::string_view DifficultyCaption(Difficulty difficulty);
