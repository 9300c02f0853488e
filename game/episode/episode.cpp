// Reading and writing episode files, through the bounded little-endian reader and the writer.
#include "game/episode/episode.h"

#include <cstring>
#include <limits>

#include "engine/core/files.h"

namespace {

// EndsAfterAltitude: the file stops where the enemy count would be; the mission is kept without
// enemies, but the file is still reported as cut short.
enum class MissionRead { Complete, EndsAfterAltitude, Truncated, Corrupt };

// Defaults to Complete, so ReadMission can report success with an empty initialiser.
struct MissionReadResult {
  MissionRead outcome = MissionRead::Complete;
  std::string what;  // the field that could not be read
};

MissionReadResult Fail(MissionRead outcome, std::string what) {
  return {outcome, std::move(what)};
}

// Used in error messages only. The order is the order of the texts in the file and must match the
// pointer arrays in ReadMission and SerializeEpisode, which are indexed alongside it.
constexpr const char* TextFieldNames[7] = {"name",         "details", "floor texture", "sky texture",
                                           "chopper skin", "music",   "landmark model"};

// Fills the mission in file order: seven length-prefixed texts, eight 4-byte fields, the enemy
// count, then the placements. After a failure the mission may be half filled, and ParseEpisode
// drops it unless the outcome is EndsAfterAltitude.
MissionReadResult ReadMission(ByteReader& in, Mission& mission) {
  std::string* texts[7] = {&mission.name,        &mission.details, &mission.floorTexture, &mission.skyTexture,
                           &mission.chopperSkin, &mission.music,   &mission.landmarkModel};
  for (int i = 0; i < 7; ++i) {
    std::uint16_t length = 0;
    if (!in.U16(length))
      return Fail(MissionRead::Truncated, std::string("the length of the ") + TextFieldNames[i]);
    // A length of 500 with 120 bytes left counts as Corrupt, so a file cut in the middle of a text
    // is reported as damaged rather than as ending early.
    if (length > in.Remaining()) {
      return Fail(MissionRead::Corrupt, std::string("the ") + TextFieldNames[i] + " (" +
                                            std::to_string(length) + " bytes, " +
                                            std::to_string(in.Remaining()) + " left)");
    }
    std::span<const std::uint8_t> text;
    // The result can be ignored because the length was just checked against the bytes left.
    in.Bytes(length, text);
    texts[i]->assign(reinterpret_cast<const char*>(text.data()), text.size());
  }

  // The && chain reads left to right and stops at the first failure, so its order is the file
  // layout and must stay equal to the writes in SerializeEpisode.
  bool fieldsRead = in.I32(mission.landmarkCount) && in.F32(mission.landmarkMinScale) &&
                    in.F32(mission.landmarkMaxScale) && in.F32(mission.landmarkRotation) &&
                    in.I32(mission.fogColorIndex) && in.U32(mission.fogColor) && in.F32(mission.fogDensity) &&
                    in.I32(mission.altitude);
  if (!fieldsRead) return Fail(MissionRead::Truncated, "the landmark, fog and altitude fields");

  // Applies only when no byte is left. With one to three stray bytes the next read fails instead,
  // and the mission is dropped as Truncated.
  if (in.AtEnd()) return Fail(MissionRead::EndsAfterAltitude, "the enemy count");
  std::int32_t enemyCount = 0;
  if (!in.I32(enemyCount)) return Fail(MissionRead::Truncated, "the enemy count");
  // Zero and negative counts both mean a complete mission without enemies. Returning here also
  // keeps a negative number out of the unsigned cast below, where it would become huge.
  if (enemyCount <= 0) return {};
  const auto wanted = static_cast<std::size_t>(enemyCount);
  // Dividing the bytes left avoids the overflow that multiplying the count could cause. With 100
  // bytes left there is room for 6 placements of 16 bytes, so a count of 7 is refused before the
  // resize allocates anything.
  if (wanted > in.Remaining() / PlacementBytes) {
    return Fail(MissionRead::Corrupt, std::to_string(enemyCount) + " enemies (room for " +
                                          std::to_string(in.Remaining() / PlacementBytes) + ")");
  }
  mission.enemies.resize(wanted);
  // These reads need no checks: the test above proved that four 4-byte values are there for each
  // placement.
  for (EnemyPlacement& placement : mission.enemies) {
    in.I32(placement.type);
    in.F32(placement.x);
    in.F32(placement.y);
    in.F32(placement.z);
  }
  return {};
}

}  // namespace

// Missions already in the episode stay in front of the new ones, and missionsRead counts only
// those added by this call.
EpisodeLoadResult ParseEpisode(std::span<const std::byte> bytes, Episode& episode) {
  EpisodeLoadResult result;
  // The size test must come first, since memcmp would read past the end of a shorter input.
  if (bytes.size() < sizeof(EpisodeMagic) ||
      std::memcmp(bytes.data(), EpisodeMagic, sizeof(EpisodeMagic)) != 0) {
    result.status = EpisodeLoadStatus::WrongMagic;
    result.message = std::string(EpisodeWrongMagicMessage);
    return result;
  }
  ByteReader in(bytes.subspan(sizeof(EpisodeMagic)));
  std::int32_t count = 0;
  in.I32(count);  // a file that ends after the magic holds no missions

  result.status = EpisodeLoadStatus::Loaded;
  // The count only bounds the loop and reserves nothing, so an absurd count simply fails at the
  // first mission that is not there. Bytes after the last counted mission are ignored.
  for (std::int32_t index = 0; index < count; ++index) {
    Mission mission;
    // The reader starts behind the magic, so its size is added back to give an offset from the
    // start of the file.
    const std::size_t start = in.Position() + sizeof(EpisodeMagic);
    MissionReadResult read = ReadMission(in, mission);
    // Must be tested before the general failure branch, which would discard this mission.
    if (read.outcome == MissionRead::EndsAfterAltitude) {
      episode.missions.push_back(std::move(mission));
      ++result.missionsRead;
      result.status = EpisodeLoadStatus::Truncated;
      result.message = "Episode file ends early: mission " + std::to_string(index + 1) + " of " +
                       std::to_string(count) + " has no enemy count; kept it without enemies.";
      return result;
    }
    if (read.outcome != MissionRead::Complete) {
      result.status =
          read.outcome == MissionRead::Truncated ? EpisodeLoadStatus::Truncated : EpisodeLoadStatus::Corrupt;
      // Example: "Episode file ends early: mission 3 of 5 (at byte 812) breaks off at the enemy
      // count; kept the 2 complete missions before it."
      result.message = "Episode file " +
                       std::string(read.outcome == MissionRead::Truncated ? "ends early" : "is damaged") +
                       ": mission " + std::to_string(index + 1) + " of " + std::to_string(count) +
                       " (at byte " + std::to_string(start) + ") breaks off at " + read.what + "; kept the " +
                       std::to_string(result.missionsRead) + " complete mission" +
                       (result.missionsRead == 1 ? "" : "s") + " before it.";
      return result;
    }
    episode.missions.push_back(std::move(mission));
    ++result.missionsRead;
  }
  return result;
}

EpisodeLoadResult LoadEpisode(const std::string& path, Episode& episode) {
  std::string bytes;
  // The default result already means NotFound with an empty message.
  if (!ReadRegularFile(path, FileReadLimit, bytes)) return {};
  return ParseEpisode(std::as_bytes(std::span(bytes.data(), bytes.size())), episode);
}

// The output is cleared first and filled only at the very end, so after a failure it is empty,
// never a partial file.
bool SerializeEpisode(const Episode& episode, std::string& out, std::string* error) {
  out.clear();
  if (episode.missions.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    if (error) *error = "Too many missions for an episode file.";
    return false;
  }
  BasicByteWriter<std::string> file;
  file.Bytes(EpisodeMagic, sizeof(EpisodeMagic));
  file.I32(static_cast<std::int32_t>(episode.missions.size()));
  for (std::size_t index = 0; index < episode.missions.size(); ++index) {
    const Mission& mission = episode.missions[index];
    const std::string* texts[7] = {&mission.name,         &mission.details,     &mission.floorTexture,
                                   &mission.skyTexture,   &mission.chopperSkin, &mission.music,
                                   &mission.landmarkModel};
    for (int i = 0; i < 7; ++i) {
      // Without this check the cast to 16 bits would wrap: a text of 65536 bytes would be stored
      // with length 0 and shift everything after it.
      if (texts[i]->size() > MaxEpisodeTextBytes) {
        if (error) {
          *error = "The " + std::string(TextFieldNames[i]) + " of mission " + std::to_string(index + 1) +
                   " is " + std::to_string(texts[i]->size()) +
                   " bytes long; an episode text holds at most 65535.";
        }
        return false;
      }
      file.U16(static_cast<std::uint16_t>(texts[i]->size()));
      file.Bytes(texts[i]->data(), texts[i]->size());
    }
    if (mission.enemies.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      if (error) *error = "Too many enemies in mission " + std::to_string(index + 1) + ".";
      return false;
    }
    file.I32(mission.landmarkCount);
    file.F32(mission.landmarkMinScale);
    file.F32(mission.landmarkMaxScale);
    file.F32(mission.landmarkRotation);
    file.I32(mission.fogColorIndex);
    file.U32(mission.fogColor);
    file.F32(mission.fogDensity);
    file.I32(mission.altitude);
    // Written even when it is 0, so a mission that was loaded without an enemy count gets one when
    // saved.
    file.I32(static_cast<std::int32_t>(mission.enemies.size()));
    for (const EnemyPlacement& placement : mission.enemies) {
      file.I32(placement.type);
      file.F32(placement.x);
      file.F32(placement.y);
      file.F32(placement.z);
    }
  }
  out = file.Take();
  return true;
}

EpisodeSaveResult SaveEpisode(const std::string& path, const Episode& episode) {
  EpisodeSaveResult result;
  std::string bytes;
  // Serializing comes before any disk access, so an episode that cannot be stored leaves the old
  // file untouched.
  if (!SerializeEpisode(episode, bytes, &result.message)) return result;
  std::string error;
  if (!ReplaceFileAtomically(path, std::string_view(bytes), &error)) {
    result.message = std::string(EpisodeSaveFailedMessage) + (error.empty() ? "" : " (" + error + ")");
    return result;
  }
  result.ok = true;
  return result;
}
