// The formation table and its expansion into placements.
#include "game/episode/formations.h"

#include <array>
#include <cctype>

namespace {

// Keeps a fixed table of member offsets and turns one formation into individual placements.
// AddFormation looks the id up, then appends either one placement per offset around the given
// point or, for the random entry, ten drawn ones. The table is constant with static lifetime, so
// the pointers and the span handed out stay valid for the whole run.
constexpr FormationMember Single[] = {{0, 0}};
constexpr FormationMember Double[] = {{-30, 0}, {30, 0}};
constexpr FormationMember LineOf3[] = {{0, 0}, {-30, 0}, {30, 0}};
constexpr FormationMember LineOf5[] = {{0, 0}, {-30, 0}, {30, 0}, {-60, 0}, {60, 0}};
constexpr FormationMember TriangleFwd[] = {{0, 0}, {-30, -60}, {30, -60}};
constexpr FormationMember Vee[] = {{0, 0}, {-30, -60}, {30, -60}, {-60, -120}, {60, -120}};
constexpr FormationMember TriangleRev[] = {{0, -60}, {-30, 0}, {30, 0}};
constexpr FormationMember A[] = {{0, -60}, {-30, 0}, {30, 0}, {-60, 60}, {60, 60}};
constexpr FormationMember Square[] = {{-30, 60}, {30, 60}, {-30, -60}, {30, -60}};
constexpr FormationMember Diamond[] = {{30, 0}, {-30, 0}, {0, 60}, {0, -60}};
constexpr FormationMember Queue[] = {{0, 0}, {0, -60}, {0, -120}};

// The last row has no offsets, so AddFormation has to pick it out by id; the member loop would
// append nothing for it.
constexpr std::array<Formation, 12> Table = {{
    {1, "1 - Single", Single},
    {2, "2 - Double", Double},
    {3, "3 - Line of 3", LineOf3},
    {4, "5 - Line of 5", LineOf5},
    {5, "3 - Triangle Fwd.", TriangleFwd},
    {6, "5 - V", Vee},
    {7, "3 - Triangle Rev.", TriangleRev},
    {8, "5 - A", A},
    {9, "4 - Square", Square},
    {10, "4 - Diamond", Diamond},
    {11, "3 - Queue", Queue},
    {12, "10 - Random Z", {}},
}};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower needs a value that fits an unsigned char; without the casts a negative char would be
    // undefined behaviour.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

std::span<const Formation> Formations() {
  return Table;
}

const Formation* FindFormation(int id) {
  for (const Formation& formation : Table) {
    if (formation.id == id) return &formation;
  }
  return nullptr;
}

const Formation* FindFormationByText(std::string_view text) {
  for (const Formation& formation : Table) {
    if (SameIgnoringCase(formation.editorText, text)) return &formation;
  }
  return nullptr;
}

float UniformBetween(float low, float high, std::uint32_t draw) {
  // Scaled in double because a float cannot hold all 32 bits of the draw. Bounds 0 and -200 with a
  // draw of 2147483648 give about -100.
  const double r = draw * (1.0 / 4294967295.0);
  return static_cast<float>(low + r * (high - low));
}

bool AddFormation(int id, std::int32_t type, float x, float y, float z, const UniformSource& uniform,
                  std::vector<EnemyPlacement>& out) {
  const Formation* formation = FindFormation(id);
  if (formation == nullptr) return false;
  if (formation->id == RandomFormationId) {
    for (int i = 0; i < RandomFormationSize; ++i) {
      // A width of 200 and a draw of 150 put the member at x = 50. Across is drawn before along,
      // so swapping them changes the layout a repeatable source produces.
      const float across = uniform(0.0f, x);
      const float along = uniform(0.0f, z);
      out.push_back({type, across - x / 2.0f, 0.0f, y + along});
    }
    return true;
  }
  for (const FormationMember& member : formation->members) {
    // The last Vee member, {60, -120}, around the point (100, 20, 500) lands at (160, 20, 380).
    out.push_back({type, x + member.dx, y, z + member.dz});
  }
  return true;
}
