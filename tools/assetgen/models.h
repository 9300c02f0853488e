// The model designs: the player's helicopter, the six enemy kinds (the missile doubles as the
// cruise missile) and the landmarks the missions scatter beside the flight path.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/xmesh.h"

namespace assetgen {

struct ModelFile {
  std::string name;  // file name under mdl/
  XMesh mesh;
  std::string description;
};

// Subsets of the helicopter: 0 and 1 the body (0 carries the mission's skin), 2 and 3 the rotor
// blur discs (not drawn by the game), 4 the main rotor turning about y, 5 the tail rotor turning
// about x through its hub.
inline constexpr float TailRotorHub[3] = {0.0f, 0.93f, 11.375f};

std::vector<ModelFile> MakeModels();

}  // namespace assetgen
