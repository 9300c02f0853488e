// The kept campaign: what the shop saves so that a later start can continue where the player left
// off (the mission reached, credits, ammunition, owned missiles, the shop's lot size and the
// difficulty), one record per episode. A record is a short text file:
//   Korvathel campaign 1           the version line
//   episode <16 hex digits>        the key of the episode's bytes (EpisodeKey)
//   missions <n>                   how many missions that episode has
//   mission <n>                    the mission reached (0 to missions - 1)
//   credits <n>  ammunition <n>  quantity <0-2>
//   missiles <kind> <kind> ...     the owned missiles in firing order (kinds 0 to 3; none: empty)
//   difficulty easy|normal|hard
//   check <16 hex digits>          FNV-1a of every byte before this line
// Each key once, in any order before the check line. Anything else is a damaged record.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "game/world/difficulty.h"
#include "game/world/player_stores.h"

struct CampaignRecord {
  std::string episodeKey;
  int missionCount = 0;
  PlayerStores stores;  // mission, credits, ammunition, missiles and lot size
  Difficulty difficulty = Difficulty::Normal;
};

enum class CampaignRecordStatus { Ok, Missing, Damaged };

struct CampaignRecordRead {
  CampaignRecordStatus status = CampaignRecordStatus::Missing;
  std::string reason;  // why a record is damaged (or cannot be read)
  CampaignRecord record;
};

inline constexpr std::size_t MaxCampaignRecordBytes = 64 * 1024;
inline constexpr std::size_t MaxKeptMissiles = 100000;

// The key of an episode: FNV-1a (64 bits) of its file's bytes, in 16 lowercase hex digits, so that
// a modded episode, wherever it lies, keeps a record of its own.
std::string EpisodeKey(std::span<const char> episodeBytes);
// The record's file for an episode key, in the working folder (the run directory of a build, the
// player's data folder of an installed game): "campaign-<key>.sav".
std::string CampaignRecordPath(std::string_view episodeKey);

std::string FormatCampaignRecord(const CampaignRecord& record);
// Reads a record for the episode with this key and mission count: Damaged (with the reason) for a
// bad version line, a bad, missing or repeated field, a value out of range, a check that does not
// match the bytes, or a record of another episode.
CampaignRecordRead ParseCampaignRecord(std::span<const char> text, std::string_view episodeKey,
                                       int missionCount);

// The file at `path`: Missing when there is none, else as ParseCampaignRecord says (a file that
// cannot be read, is too long or is no regular file is Damaged).
CampaignRecordRead ReadCampaignRecord(const std::string& path, std::string_view episodeKey, int missionCount);
// Writes the record atomically; false (with the reason) when it cannot be written.
bool WriteCampaignRecord(const std::string& path, const CampaignRecord& record, std::string* error = nullptr);
// Removes the record; true when none is left.
bool RemoveCampaignRecord(const std::string& path, std::string* error = nullptr);
