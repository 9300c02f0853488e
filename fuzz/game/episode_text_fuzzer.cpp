// Feeds arbitrary text to the campaign reader; whatever it accepts must write back as text that reads
// to the same episode file bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/episode-text/episode_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Episode episode;
  EpisodeTextError error;
  if (!ParseEpisodeText(std::string_view(reinterpret_cast<const char*>(data), size), episode, error)) {
    if (error.line < 1 || error.message.empty()) std::abort();  // every refusal says where and why
    return 0;
  }
  std::string first;
  if (!SerializeEpisode(episode, first)) return 0;  // a text longer than a file can hold
  Episode again;
  if (!ParseEpisodeText(FormatEpisodeText(episode), again, error)) std::abort();
  std::string second;
  if (!SerializeEpisode(again, second) || second != first) std::abort();
  return 0;
}
