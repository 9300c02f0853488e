// Feeds arbitrary bytes to the kept campaign's reader: a refusal gives a reason; an accepted record
// lies within the episode and reads back the same after it is written again.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "game/app/campaign_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The seeds are records of this key and mission count.
  constexpr char Key[] = "5475720dc729a74f";
  constexpr int Missions = 8;
  const CampaignRecordRead read =
      ParseCampaignRecord(std::span(reinterpret_cast<const char*>(data), size), Key, Missions);
  if (read.status != CampaignRecordStatus::Ok) {
    if (read.status != CampaignRecordStatus::Damaged || read.reason.empty()) std::abort();
    return 0;
  }
  const PlayerStores& s = read.record.stores;
  if (s.mission < 0 || s.mission >= Missions || s.credits < 0 || s.ammunition < 0) std::abort();
  for (const int kind : s.missiles.Kinds())
    if (kind < 0 || kind >= MissileKindCount) std::abort();
  const std::string again = FormatCampaignRecord(read.record);
  const CampaignRecordRead reread = ParseCampaignRecord(again, Key, Missions);
  if (reread.status != CampaignRecordStatus::Ok || FormatCampaignRecord(reread.record) != again) std::abort();
  return 0;
}
