// Feeds arbitrary bytes to the episode parser; whatever it keeps must write back and read again
// to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "game/episode/episode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Episode episode;
  ParseEpisode(std::as_bytes(std::span(data, size)), episode);
  std::string first;
  if (!SerializeEpisode(episode, first)) std::abort();  // texts read from a file always fit
  Episode again;
  const EpisodeLoadResult reread = ParseEpisode(std::as_bytes(std::span(first.data(), first.size())), again);
  if (!reread.Ok() || reread.missionsRead != static_cast<int>(episode.missions.size())) std::abort();
  std::string second;
  if (!SerializeEpisode(again, second) || second != first) std::abort();
  return 0;
}
