// The episode file: the missions of a game and the enemies placed in each, as the game reads them
// and the episode editor reads and writes them ("KOEP" files, little-endian, no padding).
// No engine dependency: the editor and the tools link this alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Enemy kind codes as stored in placements; any other code is kept in the file and skipped in play.
enum EnemyKind : std::int32_t {
  EnemyF16 = 0,
  EnemyA10 = 1,
  EnemyCC = 2,
  EnemyT80 = 3,
  EnemyCRZ = 4,
  EnemyBOT = 5,
};
inline constexpr int EnemyKindCount = 6;

// The editor's list texts for the kind codes 0 to 5.
inline constexpr std::string_view EnemyKindTexts[EnemyKindCount] = {
    "F16 - Fighter", "A10 - Missiler", "CC - Boss", "T80 - Tank", "CRZ - ICBM", "BOT - GunBoat"};

struct EnemyPlacement {
  std::int32_t type = 0;
  float x = 0.0f;  // lateral; the player's corridor runs from -50 to 50
  float y = 0.0f;  // height; tanks and gun boats are put at the mission altitude instead
  float z = 0.0f;  // along the flight path; the player starts at 0 and flies towards negative z

  bool operator==(const EnemyPlacement&) const = default;
};

struct Mission {
  std::string name;
  std::string details;  // the briefing; may hold line breaks
  std::string floorTexture;
  std::string skyTexture;
  std::string chopperSkin;
  std::string music;  // kept and edited, never played
  std::string landmarkModel;
  std::int32_t landmarkCount = 0;
  float landmarkMinScale = 0.0f;
  float landmarkMaxScale = 0.0f;
  float landmarkRotation = 0.0f;   // upper bound of the random turn about y, radians
  std::int32_t fogColorIndex = 0;  // position in the editor's colour list, -1 when none was chosen
  std::uint32_t fogColor = 0;      // ARGB
  float fogDensity = 0.0f;
  std::int32_t altitude = 0;  // ground height
  std::vector<EnemyPlacement> enemies;

  bool operator==(const Mission&) const = default;
};

// Missions in play order; the position is the mission number.
struct Episode {
  std::vector<Mission> missions;

  bool operator==(const Episode&) const = default;
};

// The editor's fog colour list; a mission's fog colour index is a position in it.
struct FogColourChoice {
  std::string_view text;
  std::uint32_t colour;
};
inline constexpr FogColourChoice FogColourChoices[] = {
    {"L. Gray", 0xFFAAAAAAu}, {"White", 0xFFFFFFFFu}, {"D. Gray", 0xFF555555u},  {"Black", 0xFF000000u},
    {"Sandy", 0xFFFFFFDDu},   {"Sky", 0xFFC8C8FFu},   {"Twilight", 0xFFFFC5C5u},
};

inline constexpr char EpisodeMagic[4] = {'K', 'O', 'E', 'P'};
inline constexpr std::string_view DefaultEpisodePath = "./base/episode1.kep";

// What the programs show the user when an episode cannot be used (message box texts).
inline constexpr std::string_view EpisodeMessageCaption = "Uh-oh!";
inline constexpr std::string_view EpisodeWrongMagicMessage = "Not a valid Korvathel episode file.";
inline constexpr std::string_view EpisodeSaveFailedMessage = "Failed to open the file for saving!";

// Bytes a mission takes in the file besides its texts and placements: seven u16 text lengths,
// eight 4-byte fields and the enemy count.
inline constexpr std::size_t MissionFixedBytes = 7 * 2 + 8 * 4 + 4;
inline constexpr std::size_t PlacementBytes = 16;
inline constexpr std::size_t MaxEpisodeTextBytes = 0xFFFF;

// Landmarks a mission may place: the game uses at most this many of a mission's landmark count and
// the editor accepts no more, so a mistyped count cannot exhaust memory when the mission loads.
inline constexpr std::int32_t MaxLandmarkCount = 1000;

enum class EpisodeLoadStatus {
  Loaded,      // the whole file was read
  NotFound,    // the file could not be opened or read: no missions and nothing to tell the user
  WrongMagic,  // not an episode file: no missions; show EpisodeWrongMagicMessage
  Truncated,   // the file ends inside a mission: the complete missions before it were kept
  Corrupt,     // a text length or enemy count runs past the end of the file: the missions before it were kept
};

struct EpisodeLoadResult {
  EpisodeLoadStatus status = EpisodeLoadStatus::NotFound;
  int missionsRead = 0;  // missions appended to the episode
  std::string message;   // for the log or a message box; empty when the file loaded whole or was missing

  bool Ok() const { return status == EpisodeLoadStatus::Loaded; }
};

// Reads an episode from bytes and appends its missions to `episode`. Every count and length is
// checked against the bytes left: a mission is appended only when all of it was read, so a damaged
// file keeps the missions before the damage. Allocations never follow a count read from the file.
EpisodeLoadResult ParseEpisode(std::span<const std::byte> bytes, Episode& episode);

// Reads the file at `path` and appends its missions to `episode` (see ParseEpisode).
EpisodeLoadResult LoadEpisode(const std::string& path, Episode& episode);

struct EpisodeSaveResult {
  bool ok = false;
  std::string message;  // why the save failed; the file on disk is then unchanged
};

// The file bytes of an episode; false (with `error`) when a text is longer than a u16 count can hold.
bool SerializeEpisode(const Episode& episode, std::string& out, std::string* error = nullptr);

// Writes the episode atomically (temporary file, flush, rename): a failed or interrupted save leaves
// the old file as it was.
EpisodeSaveResult SaveEpisode(const std::string& path, const Episode& episode);
