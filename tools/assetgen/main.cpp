// assetgen: writes every texture, model, sound and the episode the game loads.
//   assetgen BASE_DIR CAMPAIGN.txt
#include <cstdio>

#include "tools/assetgen/generate.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: assetgen BASE_DIR CAMPAIGN.txt\n");
    return 2;
  }
  const assetgen::GenerateResult result = assetgen::GenerateAssets(argv[1], argv[2]);
  if (!result.ok) {
    std::fprintf(stderr, "assetgen: %s\n", result.error.c_str());
    return 1;
  }
  std::printf("assetgen: %zu files in %s\n", result.written.size(), argv[1]);
  return 0;
}
