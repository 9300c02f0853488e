// Reading and writing episode files: a bounded little-endian reader over the file bytes, and the
// writer that produces the same layout.
#include "game/episode.h"

#include <bit>
#include <cstring>
#include <limits>

#include "platform/system/atomic_file.h"

namespace {

// Reads little-endian fields from a byte span; every read says whether the bytes were there.
class ByteReader {
 public:
  // Holds a view, not a copy, so the bytes must outlive the reader.
  explicit ByteReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

  std::size_t Offset() const { return offset_; }
  // Cannot wrap below zero: each read checks this value before it advances offset_, so the offset
  // stays within the span.
  std::size_t Remaining() const { return bytes_.size() - offset_; }
  bool AtEnd() const { return offset_ == bytes_.size(); }

  // Low byte first: 34 12 gives 0x1234. On failure neither the value nor the offset changes, which
  // also holds for the other reads.
  bool ReadU16(std::uint16_t& value) {
    if (Remaining() < 2) return false;
    value = static_cast<std::uint16_t>(Byte(0) | (Byte(1) << 8));
    offset_ += 2;
    return true;
  }

  // Bytes 01 02 00 00 give 1 + 2 * 256 = 513.
  bool ReadU32(std::uint32_t& value) {
    if (Remaining() < 4) return false;
    value = Byte(0) | (Byte(1) << 8) | (Byte(2) << 16) | (Byte(3) << 24);
    offset_ += 4;
    return true;
  }

  bool ReadI32(std::int32_t& value) {
    std::uint32_t raw = 0;
    if (!ReadU32(raw)) return false;
    // Keeps the bit pattern, so FF FF FF FF becomes -1.
    value = static_cast<std::int32_t>(raw);
    return true;
  }

  bool ReadF32(float& value) {
    std::uint32_t raw = 0;
    if (!ReadU32(raw)) return false;
    // Reinterprets the bits without converting the number: 00 00 80 3F, read as 0x3F800000, is
    // 1.0.
    value = std::bit_cast<float>(raw);
    return true;
  }

  bool ReadBytes(std::size_t count, std::string& out) {
    // Comparing with the remaining bytes avoids adding count to the offset, a sum that could
    // overflow for a huge count.
    if (Remaining() < count) return false;
    out.assign(reinterpret_cast<const char*>(bytes_.data() + offset_), count);
    offset_ += count;
    return true;
  }

 private:
  // Unchecked, so callers must have tested Remaining first. The result is widened to 32 unsigned
  // bits so that shifting the fourth byte left by 24 does not reach a sign bit.
  std::uint32_t Byte(std::size_t at) const { return std::to_integer<std::uint32_t>(bytes_[offset_ + at]); }

  std::span<const std::byte> bytes_;
  std::size_t offset_ = 0;
};

// EndsAfterAltitude: the file stops where the enemy count would be; the mission is kept without
// enemies, but the file is still reported as cut short.
enum class MissionRead { Complete, EndsAfterAltitude, Truncated, Corrupt };

// The default value means success, so ReadMission can return {} for a mission read to its end.
struct MissionReadResult {
  MissionRead outcome = MissionRead::Complete;
  std::string what;  // the field that could not be read
};

MissionReadResult Fail(MissionRead outcome, std::string what) {
  return {outcome, std::move(what)};
}

// Wording for error messages. The order must match the texts arrays in ReadMission and
// SerializeEpisode, or a message would name the wrong field.
constexpr const char* TextFieldNames[7] = {"name",         "details", "floor texture", "sky texture",
                                           "chopper skin", "music",   "landmark model"};

// Reads the fields in file order straight into the mission, which may be left half filled on
// failure. ParseEpisode therefore decides from the outcome whether to keep it.
MissionReadResult ReadMission(ByteReader& in, Mission& mission) {
  // This order is the file's order; changing it would put texts into the wrong members.
  std::string* texts[7] = {&mission.name,        &mission.details, &mission.floorTexture, &mission.skyTexture,
                           &mission.chopperSkin, &mission.music,   &mission.landmarkModel};
  for (int i = 0; i < 7; ++i) {
    std::uint16_t length = 0;
    if (!in.ReadU16(length))
      return Fail(MissionRead::Truncated, std::string("the length of the ") + TextFieldNames[i]);
    // A missing length counts as truncation, but a length larger than the rest of the file counts
    // as damage: 300 with 120 bytes left is Corrupt. Having passed this test, the ReadBytes below
    // cannot fail, so its result is not checked.
    if (length > in.Remaining()) {
      return Fail(MissionRead::Corrupt, std::string("the ") + TextFieldNames[i] + " (" +
                                            std::to_string(length) + " bytes, " +
                                            std::to_string(in.Remaining()) + " left)");
    }
    in.ReadBytes(length, *texts[i]);
  }

  // The operands are in file order, and && stops at the first field that is missing, so later
  // members keep their defaults.
  bool fieldsRead = in.ReadI32(mission.landmarkCount) && in.ReadF32(mission.landmarkMinScale) &&
                    in.ReadF32(mission.landmarkMaxScale) && in.ReadF32(mission.landmarkRotation) &&
                    in.ReadI32(mission.fogColorIndex) && in.ReadU32(mission.fogColor) &&
                    in.ReadF32(mission.fogDensity) && in.ReadI32(mission.altitude);
  if (!fieldsRead) return Fail(MissionRead::Truncated, "the landmark, fog and altitude fields");

  // Must come before the read: a file ending exactly here keeps its mission, while one to three
  // stray bytes make the read below fail as Truncated and the mission is dropped.
  if (in.AtEnd()) return Fail(MissionRead::EndsAfterAltitude, "the enemy count");
  std::int32_t enemyCount = 0;
  if (!in.ReadI32(enemyCount)) return Fail(MissionRead::Truncated, "the enemy count");
  // Zero and negative counts both give a complete mission without enemies, and the cast below then
  // sees positive values only.
  if (enemyCount <= 0) return {};
  const auto wanted = static_cast<std::size_t>(enemyCount);
  // Dividing the bytes left avoids a product that might overflow. With 16-byte placements and 100
  // bytes left there is room for 6, so a count of 7 is rejected.
  if (wanted > in.Remaining() / PlacementBytes) {
    return Fail(MissionRead::Corrupt, std::to_string(enemyCount) + " enemies (room for " +
                                          std::to_string(in.Remaining() / PlacementBytes) + ")");
  }
  // The check above bounds this allocation by the size of the input and guarantees that the four
  // reads per placement succeed.
  mission.enemies.resize(wanted);
  for (EnemyPlacement& placement : mission.enemies) {
    in.ReadI32(placement.type);
    in.ReadF32(placement.x);
    in.ReadF32(placement.y);
    in.ReadF32(placement.z);
  }
  return {};
}

void AppendU16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

// Emits the lowest byte first whatever the machine's byte order: 0x01020304 is written as 04 03 02
// 01.
void AppendU32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The unsigned cast keeps the two's complement bits, so -1 is written as four FF bytes and ReadI32
// restores it.
void AppendI32(std::string& out, std::int32_t value) {
  AppendU32(out, static_cast<std::uint32_t>(value));
}
// Stores the exact bits, so a value read back through ReadF32 has not been rounded.
void AppendF32(std::string& out, float value) {
  AppendU32(out, std::bit_cast<std::uint32_t>(value));
}

}  // namespace

// Appends to the episode, leaving missions already in it alone, and stops at the first mission
// that cannot be read whole. The result counts what this call added.
EpisodeLoadResult ParseEpisode(std::span<const std::byte> bytes, Episode& episode) {
  EpisodeLoadResult result;
  // The size test comes first so that memcmp does not read past a short input.
  if (bytes.size() < sizeof(EpisodeMagic) ||
      std::memcmp(bytes.data(), EpisodeMagic, sizeof(EpisodeMagic)) != 0) {
    result.status = EpisodeLoadStatus::WrongMagic;
    result.message = std::string(EpisodeWrongMagicMessage);
    return result;
  }
  ByteReader in(bytes.subspan(sizeof(EpisodeMagic)));
  std::int32_t count = 0;
  in.ReadI32(count);  // a file that ends after the magic holds no missions

  // Set before the loop, so a count of zero or less also ends as Loaded; the early returns below
  // overwrite it. Bytes after the last counted mission are not looked at.
  result.status = EpisodeLoadStatus::Loaded;
  // The count needs no limit of its own: if it is too large, ReadMission fails when the bytes run
  // out. Nothing is reserved from it.
  for (std::int32_t index = 0; index < count; ++index) {
    Mission mission;
    // The reader starts behind the magic, so its size is added back to report a position in the
    // whole file.
    const std::size_t start = in.Offset() + sizeof(EpisodeMagic);
    MissionReadResult read = ReadMission(in, mission);
    // Handled ahead of the general failure branch, which would discard this mission. It is
    // appended and counted, yet the status still says Truncated.
    if (read.outcome == MissionRead::EndsAfterAltitude) {
      episode.missions.push_back(std::move(mission));
      ++result.missionsRead;
      result.status = EpisodeLoadStatus::Truncated;
      result.message = "Episode file ends early: mission " + std::to_string(index + 1) + " of " +
                       std::to_string(count) + " has no enemy count; kept it without enemies.";
      return result;
    }
    if (read.outcome != MissionRead::Complete) {
      // What remains is Truncated or Corrupt. The half-read mission goes out of scope without
      // being appended.
      result.status =
          read.outcome == MissionRead::Truncated ? EpisodeLoadStatus::Truncated : EpisodeLoadStatus::Corrupt;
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
  // An unreadable file returns the default result, with no message set here and the episode
  // untouched.
  if (!platform::ReadWholeFile(path, bytes)) return {};
  // Passes a view of the local buffer, which lives until parsing is done; the texts are copied
  // into the missions.
  return ParseEpisode(std::as_bytes(std::span(bytes.data(), bytes.size())), episode);
}

// Writes the layout that ReadMission expects. After a false return, out may hold the part written
// before the failing mission or field, so use it only on success.
bool SerializeEpisode(const Episode& episode, std::string& out, std::string* error) {
  out.clear();
  if (episode.missions.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    if (error) *error = "Too many missions for an episode file.";
    return false;
  }
  out.append(EpisodeMagic, sizeof(EpisodeMagic));
  AppendI32(out, static_cast<std::int32_t>(episode.missions.size()));
  for (std::size_t index = 0; index < episode.missions.size(); ++index) {
    const Mission& mission = episode.missions[index];
    const std::string* texts[7] = {&mission.name,         &mission.details,     &mission.floorTexture,
                                   &mission.skyTexture,   &mission.chopperSkin, &mission.music,
                                   &mission.landmarkModel};
    for (int i = 0; i < 7; ++i) {
      // Checked before the cast below: a text of 65536 bytes would otherwise be stored with length
      // 0, and the reader would take its bytes for the next fields.
      if (texts[i]->size() > MaxEpisodeTextBytes) {
        if (error) {
          *error = "The " + std::string(TextFieldNames[i]) + " of mission " + std::to_string(index + 1) +
                   " is " + std::to_string(texts[i]->size()) +
                   " bytes long; an episode text holds at most 65535.";
        }
        return false;
      }
      // The length counts bytes, not characters, and no terminator follows the text.
      AppendU16(out, static_cast<std::uint16_t>(texts[i]->size()));
      out.append(*texts[i]);
    }
    if (mission.enemies.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      if (error) *error = "Too many enemies in mission " + std::to_string(index + 1) + ".";
      return false;
    }
    // This sequence must stay in step with the chain of reads in ReadMission, since the file
    // carries no field tags.
    AppendI32(out, mission.landmarkCount);
    AppendF32(out, mission.landmarkMinScale);
    AppendF32(out, mission.landmarkMaxScale);
    AppendF32(out, mission.landmarkRotation);
    AppendI32(out, mission.fogColorIndex);
    AppendU32(out, mission.fogColor);
    AppendF32(out, mission.fogDensity);
    AppendI32(out, mission.altitude);
    // Written even when it is zero; without it the reader would report the last mission as cut
    // short.
    AppendI32(out, static_cast<std::int32_t>(mission.enemies.size()));
    for (const EnemyPlacement& placement : mission.enemies) {
      AppendI32(out, placement.type);
      AppendF32(out, placement.x);
      AppendF32(out, placement.y);
      AppendF32(out, placement.z);
    }
  }
  return true;
}

// The whole file is built in memory first, so an episode that cannot be serialised fails before
// the disk is touched.
EpisodeSaveResult SaveEpisode(const std::string& path, const Episode& episode) {
  EpisodeSaveResult result;
  std::string bytes;
  // The serialiser writes its reason straight into the result's message; ok is not set on this
  // path.
  if (!SerializeEpisode(episode, bytes, &result.message)) return result;
  std::string error;
  if (!platform::WriteFileAtomically(path, std::string_view(bytes), &error)) {
    // The system's detail is added in brackets only when there is one.
    result.message = std::string(EpisodeSaveFailedMessage) + (error.empty() ? "" : " (" + error + ")");
    return result;
  }
  result.ok = true;
  return result;
}
