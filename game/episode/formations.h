// Formations: groups of placements laid out around one point, an editing aid shared by the episode
// editor and the campaign text. A formation always ends up as individual placements in the file.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "game/episode/episode.h"

struct FormationMember {
  float dx = 0.0f;
  float dz = 0.0f;
};

struct Formation {
  int id = 0;                                // 1 to 12, the editor's item value
  std::string_view editorText;               // the editor's list text, e.g. "5 - V"
  std::span<const FormationMember> members;  // empty for the random formation
};

inline constexpr int RandomFormationId = 12;
inline constexpr int RandomFormationSize = 10;

// The twelve formations in editor order (ids 1 to 12).
std::span<const Formation> Formations();

// The formation with this id, or nullptr.
const Formation* FindFormation(int id);

// The formation whose editor text matches (ignoring letter case), or nullptr.
const Formation* FindFormationByText(std::string_view text);

// Draws a value uniformly from [low, high]; the random formation uses it.
using UniformSource = std::function<float(float low, float high)>;

// The engine's uniform rule, low + r * (high - low) with r = draw / 4294967295: a 32-bit draw of a
// generator becomes a value between the bounds whichever of them is the larger, so a negative width
// or depth spreads the random formation as well as a positive one does.
float UniformBetween(float low, float high, std::uint32_t draw);

// Appends the members of formation `id` as placements of `type` around the point (x, y, z): each
// member at (x + dx, y, z + dz). For the random formation x is a width centred on 0, y the base z and
// z the depth: ten members at (u1 - x / 2, 0, y + u2), u1 in [0, x], u2 in [0, z].
// Returns false (and appends nothing) for an unknown id.
bool AddFormation(int id, std::int32_t type, float x, float y, float z, const UniformSource& uniform,
                  std::vector<EnemyPlacement>& out);
