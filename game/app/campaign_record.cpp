// Writing, reading and checking the kept campaign.
#include "game/app/campaign_record.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/files.h"

namespace {

// Keeps one campaign as a short text file: a version line, one "key values" line per field, and a
// closing check line that hashes everything above it. Saving runs FormatCampaignRecord and hands
// the text to an atomic file replacement. Loading runs the other way: the check is verified first,
// then each line is parsed, then the fields are compared with the episode the caller has open.
// EpisodeKey ties the two together, since it goes into both the file name and the record.
// Formatter and parser must change together, because the parser refuses unknown, repeated or
// absent keys.
constexpr std::string_view VersionLine = "Korvathel campaign 1";
constexpr std::string_view CheckKey = "check ";

// 64-bit FNV-1a; the multiplication is meant to wrap. The cast to unsigned char keeps bytes from
// 0x80 up from being sign-extended into the high bits where char is signed, which would make the
// hash depend on the platform.
std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Zero-padded to a fixed width, so 255 gives "00000000000000ff". The parser relies on this: it
// accepts only episode keys of exactly 16 characters.
std::string Hex16(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Cuts the next word off the front of `line`. Only spaces separate words, and runs of them count
// as one. An empty result means the line is used up, which callers also use to check that nothing
// follows a value.
std::string_view NextWord(std::string_view& line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  const std::size_t end = line.find(' ');
  const std::string_view word = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  return word;
}

// The whole word must be a decimal int: "12x" is refused because parsing stops before its end, and
// a number too large for int is refused through `ec`.
std::optional<int> ToInt(std::string_view word) {
  int value = 0;
  if (word.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// Builds a fresh result, so fields already parsed before the refusal do not reach the caller.
CampaignRecordRead Damaged(std::string reason) {
  CampaignRecordRead read;
  read.status = CampaignRecordStatus::Damaged;
  read.reason = std::move(reason);
  return read;
}

}  // namespace

std::string EpisodeKey(std::span<const char> episodeBytes) {
  return Hex16(Fnv1a(std::string_view(episodeBytes.data(), episodeBytes.size())));
}

std::string CampaignRecordPath(std::string_view episodeKey) {
  return "./campaign-" + std::string(episodeKey) + ".sav";
}

// Values are written without range checks; one outside the parser's limits produces a record that
// will be refused when read.
std::string FormatCampaignRecord(const CampaignRecord& r) {
  std::string text(VersionLine);
  text += "\nepisode " + r.episodeKey;
  text += "\nmissions " + std::to_string(r.missionCount);
  text += "\nmission " + std::to_string(r.stores.mission);
  text += "\ncredits " + std::to_string(r.stores.credits);
  text += "\nammunition " + std::to_string(r.stores.ammunition);
  text += "\nquantity " + std::to_string(r.stores.quantityChoice);
  text += "\nmissiles";
  for (const int kind : r.stores.missiles.Kinds()) text += " " + std::to_string(kind);
  text += "\ndifficulty " + std::string(DifficultyWord(r.difficulty));
  text += "\n";
  // The hash is taken before the check line is appended, so it covers the text up to and including
  // the last newline, the same bytes the parser takes as `body`.
  text += std::string(CheckKey) + Hex16(Fnv1a(text)) + "\n";
  return text;
}

CampaignRecordRead ParseCampaignRecord(std::span<const char> bytes, std::string_view episodeKey,
                                       int missionCount) {
  if (bytes.size() > MaxCampaignRecordBytes) return Damaged("longer than a campaign record can be");
  const std::string_view all(bytes.data(), bytes.size());
  // The check line closes the record and covers every byte before it.
  const std::size_t checkAt = all.rfind(std::string("\n") + std::string(CheckKey));
  if (checkAt == std::string_view::npos) return Damaged("no check line (the record is cut short)");
  const std::string_view body = all.substr(0, checkAt + 1);
  std::string_view checkLine = all.substr(checkAt + 1 + CheckKey.size());
  if (!checkLine.empty() && checkLine.back() == '\n') checkLine.remove_suffix(1);
  if (checkLine != Hex16(Fnv1a(body))) return Damaged("the check does not match its contents");

  CampaignRecordRead read;
  CampaignRecord& r = read.record;
  // Views into the caller's bytes, valid for the length of this call. Refusing repeats matters
  // most for "missiles", where a second line would add to the first.
  std::vector<std::string_view> seen;
  std::size_t start = 0;
  bool first = true;
  while (start < body.size()) {
    std::size_t end = body.find('\n', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view line = body.substr(start, end - start);
    start = end + 1;
    if (first) {
      if (line != VersionLine) return Damaged("not a campaign record of this version");
      first = false;
      continue;
    }
    const std::string_view key = NextWord(line);
    for (const std::string_view s : seen) {
      if (s == key) return Damaged("'" + std::string(key) + "' given twice");
    }
    seen.push_back(key);
    // Takes exactly one number from the rest of the line, within low..high inclusive; `out` is
    // left alone on failure.
    auto number = [&](int low, int high, int& out) {
      const std::optional<int> v = ToInt(NextWord(line));
      if (!v || *v < low || *v > high || !NextWord(line).empty()) return false;
      out = *v;
      return true;
    };
    const int most = std::numeric_limits<int>::max();
    bool ok = true;
    if (key == "episode") {
      r.episodeKey = std::string(NextWord(line));
      ok = r.episodeKey.size() == 16 && NextWord(line).empty();
    } else if (key == "missions") {
      ok = number(1, most, r.missionCount);
    } else if (key == "mission") {
      ok = number(0, most, r.stores.mission);
    } else if (key == "credits") {
      ok = number(0, most, r.stores.credits);
    } else if (key == "ammunition") {
      ok = number(0, most, r.stores.ammunition);
    } else if (key == "quantity") {
      ok = number(0, 2, r.stores.quantityChoice);
    } else if (key == "missiles") {
      // One word per missile: "missiles 2 2 5" adds kind 2 twice and kind 5 once. No words at all
      // is valid and leaves the store empty. The count is tested before each Add, so the limit
      // cannot be passed.
      for (std::string_view word = NextWord(line); ok && !word.empty(); word = NextWord(line)) {
        const std::optional<int> kind = ToInt(word);
        ok = kind && *kind >= 0 && *kind < MissileKindCount && r.stores.missiles.Count() < MaxKeptMissiles;
        if (ok) r.stores.missiles.Add(*kind, 1);
      }
    } else if (key == "difficulty") {
      const std::optional<Difficulty> d = DifficultyFromWord(NextWord(line));
      ok = d && NextWord(line).empty();
      if (ok) r.difficulty = *d;
    } else {
      return Damaged("unknown line '" + std::string(key) + "'");
    }
    if (!ok) return Damaged("a bad value for '" + std::string(key) + "'");
  }
  // Lines may come in any order, but each key is required, so a field never silently keeps its
  // default.
  for (const std::string_view key :
       {"episode", "missions", "mission", "credits", "ammunition", "quantity", "missiles", "difficulty"}) {
    bool found = false;
    for (const std::string_view s : seen) found = found || s == key;
    if (!found) return Damaged("no '" + std::string(key) + "' line");
  }
  if (r.episodeKey != episodeKey) return Damaged("a record of another episode");
  // Checked after the loop because "mission" may precede "missions". Missions count from 0: with 8
  // of them, 7 is the last one accepted.
  if (r.missionCount != missionCount || r.stores.mission >= missionCount)
    return Damaged("its missions do not match the episode's " + std::to_string(missionCount));
  read.status = CampaignRecordStatus::Ok;
  return read;
}

CampaignRecordRead ReadCampaignRecord(const std::string& path, std::string_view episodeKey,
                                      int missionCount) {
  std::error_code code;
  // Nothing at the path yields a default result without a reason, not a damaged one.
  // symlink_status does not follow links, so a dangling link counts as present and goes on to the
  // read.
  if (std::filesystem::symlink_status(path, code).type() == std::filesystem::file_type::not_found) return {};
  std::string bytes, error;
  if (!ReadRegularFile(path, MaxCampaignRecordBytes, bytes, &error)) return Damaged(error);
  return ParseCampaignRecord(bytes, episodeKey, missionCount);
}

bool WriteCampaignRecord(const std::string& path, const CampaignRecord& record, std::string* error) {
  return ReplaceFileAtomically(path, FormatCampaignRecord(record), error);
}

// A file that is already gone counts as success, since remove sets no error code for it.
bool RemoveCampaignRecord(const std::string& path, std::string* error) {
  std::error_code code;
  std::filesystem::remove(path, code);
  if (code && error) *error = path + ": " + code.message();
  return !code;
}
