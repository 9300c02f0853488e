// The kept campaign of the episode in use.
#include "game/app/kept_campaign.h"

#include "engine/core/files.h"

// The path is derived from the key, so the key is set first. The found record belonged to the
// previous episode and is dropped; bytes held in memory stay.
void KeptCampaign::SetEpisode(std::span<const char> episodeBytes, int missionCount) {
  key_ = EpisodeKey(episodeBytes);
  path_ = CampaignRecordPath(key_);
  missionCount_ = missionCount;
  found_.reset();
}

bool KeptCampaign::Look(std::string& damage) {
  found_.reset();
  if (key_.empty()) return false;
  CampaignRecordRead read;
  // Held bytes replace the file entirely. When they are empty, nothing is parsed and `read` keeps
  // its initial state.
  if (!held_) {
    read = ReadCampaignRecord(path_, key_, missionCount_);
  } else if (!held_->empty()) {
    read = ParseCampaignRecord(*held_, key_, missionCount_);
  }
  if (read.status == CampaignRecordStatus::Damaged) {
    damage = "The kept campaign " + path_ + " is damaged (" + read.reason + ") and is not offered.";
    return false;
  }
  if (read.status == CampaignRecordStatus::Ok) found_ = std::move(read.record);
  return found_.has_value();
}

bool KeptCampaign::Save(const PlayerStores& stores, Difficulty difficulty, std::string& error) {
  if (key_.empty()) {
    error = "no episode file was read";
    return false;
  }
  CampaignRecord record;
  record.episodeKey = key_;
  record.missionCount = missionCount_;
  record.stores = stores;
  record.difficulty = difficulty;
  if (held_) {
    *held_ = FormatCampaignRecord(record);
  } else if (!WriteCampaignRecord(path_, record, &error)) {
    return false;
  }
  // Reached only once the record is stored, so a failed write leaves the earlier found record in
  // place.
  found_ = std::move(record);
  return true;
}

bool KeptCampaign::Clear(std::string& error) {
  // Dropped first, so nothing is offered from memory even when removing the file fails.
  found_.reset();
  if (held_) {
    held_->clear();
    return true;
  }
  if (key_.empty()) return true;
  return RemoveCampaignRecord(path_, &error);
}

void KeptCampaign::HoldInMemory(std::string recordBytes) {
  held_ = std::move(recordBytes);
  found_.reset();
}

std::string KeptCampaign::CurrentBytes() const {
  // Held bytes win even when empty. Otherwise the file is returned unparsed, and a failed read
  // counts as no record.
  if (held_) return *held_;
  std::string bytes;
  if (key_.empty() || !ReadRegularFile(path_, MaxCampaignRecordBytes, bytes)) return {};
  return bytes;
}
