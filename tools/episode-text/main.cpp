// episode-text: turns a campaign text into an episode file and an episode file back into text.
//   episode-text kep  campaign.txt episode1.kep
//   episode-text text episode1.kep campaign.txt     ("-" as the output writes to standard output)
#include <cstdio>
#include <string>

#include "tools/episode-text/episode_text.h"

int main(int argc, char** argv) {
  const std::string mode = argc == 4 ? argv[1] : "";
  if (mode != "kep" && mode != "text") {
    std::fprintf(stderr,
                 "usage: episode-text kep  CAMPAIGN.txt OUT.kep   (text to episode file)\n"
                 "       episode-text text EPISODE.kep OUT.txt    (episode file to text; OUT may be -)\n");
    return 2;
  }
  std::string error;
  const bool ok =
      mode == "kep" ? CompileEpisodeText(argv[2], argv[3], error) : DecompileEpisode(argv[2], argv[3], error);
  if (!ok) {
    std::fprintf(stderr, "episode-text: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
