// The kept campaign of the episode in use: the title menu looks for its record to offer "Continue",
// the shop saves it, winning the campaign removes it. A damaged record is told and ignored; a record
// that cannot be written is told and the game plays on.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "game/app/campaign_record.h"

class KeptCampaign {
 public:
  // The episode in use, from the bytes the game read and the missions it plays.
  void SetEpisode(std::span<const char> episodeBytes, int missionCount);

  // Reads the record again: true when there is one to continue. A damaged one (or one that cannot be
  // read) is ignored, with the sentence for the log in `damage`.
  bool Look(std::string& damage);
  // The record the last look found.
  const std::optional<CampaignRecord>& Found() const { return found_; }

  // Keeps the stores and the difficulty as the record of the episode; false with the reason.
  bool Save(const PlayerStores& stores, Difficulty difficulty, std::string& error);
  // Removes the record; false with the reason when it stays.
  bool Clear(std::string& error);

  const std::string& Path() const { return path_; }

  // From now on the record is these bytes (empty: none) held here, and no record file is read or
  // written: a played-back recording uses the campaign its session started with.
  void HoldInMemory(std::string recordBytes);
  // The record's bytes as they are now (empty when there is none), for a recording to start with.
  std::string CurrentBytes() const;

 private:
  std::string key_, path_;
  int missionCount_ = 0;
  std::optional<CampaignRecord> found_;
  std::optional<std::string> held_;  // the record in memory instead of the file
};
