// EpisodeForge's dialog: the control ids and the template of the one dialog, and the list texts
// that fill it at start-up.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dialog/dialog_template.h"

namespace editor {

inline constexpr int DialogId = 101;

enum ControlId : int {
  SaveButton = 1,
  DeleteButton = 2,
  NewButton = 3,
  MissionList = 1001,
  MissionName = 1002,
  MissionDetails = 1003,
  FloorTexture = 1004,
  FogDensity = 1006,
  Altitude = 1007,
  SkyTexture = 1008,
  ChopperSkin = 1009,
  Music = 1010,
  LandmarkModel = 1011,
  LandmarkCount = 1012,
  LandmarkMinScale = 1013,
  LandmarkMaxScale = 1014,
  LandmarkRotation = 1015,
  EnemyKindCombo = 1016,
  PointX = 1017,
  PointY = 1018,
  PointZ = 1019,
  AddButton = 1020,
  PlacementList = 1021,
  FormationCombo = 1022,
  FogColor = 1023,
  MoveUpButton = 1024,
  MoveDownButton = 1025,
  Chart = 1026,
  EnemiesGroup = 1027,
};

struct FogColorEntry {
  std::string_view text;
  std::uint32_t color;
};

// The fog colours in list order; the position is the mission's fog colour index.
inline constexpr FogColorEntry FogColors[] = {
    {"L. Gray", 0xFFAAAAAA}, {"White", 0xFFFFFFFF}, {"D. Gray", 0xFF555555},  {"Black", 0xFF000000},
    {"Sandy", 0xFFFFFFDD},   {"Sky", 0xFFC8C8FF},   {"Twilight", 0xFFFFC5C5},
};

// The program's resources: the dialog template.
const platform::dialog::Resources& Resources();

}  // namespace editor
