// The whole asset set in one call: textures, models, sounds and the episode compiled from the
// campaign text, and the programs' icons, written under one base folder (tex/, mdl/, sfx/, icons/,
// episode1.kep).
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct GenerateResult {
  bool ok = false;
  std::string error;
  std::vector<std::string> written;  // paths relative to the base folder, in writing order
};

// Writes every asset under `baseDir` (created when missing). Fails before writing anything when the
// campaign cannot be read or names a texture or model the generator does not make.
GenerateResult GenerateAssets(const std::string& baseDir, const std::string& campaignPath);

}  // namespace assetgen
