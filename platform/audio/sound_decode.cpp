// Decoding sound files in memory with libsndfile's virtual I/O, the mix-down of more than two channels
// and the conversion to 16-bit samples.
#include "platform/audio/sound_decode.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/system/byte_io.h"

namespace platform::audio {

namespace {

// The file's bytes as libsndfile's virtual file.
struct MemoryFile {
  // A view, not a copy: the caller's bytes must stay in place until the file is closed.
  std::span<const std::uint8_t> bytes;
  // Seek and Read keep this between 0 and the size, so the rest, size - at, is never negative.
  sf_count_t at = 0;
};

sf_count_t Length(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

// SEEK_SET needs no branch, since the target starts as the plain offset. The position just past
// the last byte is allowed; a target outside the file returns -1 and leaves the position as it
// was.
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->bytes.size());
  sf_count_t target = offset;
  if (whence == SEEK_CUR) target = f->at + offset;
  if (whence == SEEK_END) target = size + offset;
  if (target < 0 || target > size) return -1;
  f->at = target;
  return f->at;
}

sf_count_t Read(void* destination, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->bytes.size());
  // Cuts the request to what is left: with 100 bytes, position 90 and a count of 40, n is 10. At
  // the end it is 0, which tells libsndfile that the file is over, and a negative count also
  // becomes 0.
  const sf_count_t n = std::clamp<sf_count_t>(std::min(count, size - f->at), 0, size);
  if (n > 0) std::memcpy(destination, f->bytes.data() + f->at, static_cast<std::size_t>(n));
  f->at += n;
  return n;
}

// Fills the write slot of SF_VIRTUAL_IO; the file is opened with SFM_READ, and this reports that
// nothing was written.
sf_count_t Write(const void*, sf_count_t, void*) {
  return 0;
}

sf_count_t Tell(void* user) {
  return static_cast<MemoryFile*>(user)->at;
}

struct Weights {
  float left, right;
};

constexpr float Centre = 0.70710678f;  // -3 dB into each side

Weights WeightsOf(int position) {
  switch (position) {
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT:
      return {1.0f, 0.0f};
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
      return {0.0f, 1.0f};
    case SF_CHANNEL_MAP_LFE:
      return {0.0f, 0.0f};
    default:
      // Centre positions and those not listed above go to both sides, so an unfamiliar speaker is
      // still heard.
      return {Centre, Centre};
  }
}

// Where each channel goes when more than two are mixed down: the file's own speaker map when it has
// one, else the usual WAVE order (front left, front right, centre, low frequency, back left, back
// right, ...).
std::vector<Weights> MixDownWeights(SNDFILE* file, int channels) {
  static constexpr std::array<int, 11> WaveOrder = {SF_CHANNEL_MAP_FRONT_LEFT,
                                                    SF_CHANNEL_MAP_FRONT_RIGHT,
                                                    SF_CHANNEL_MAP_FRONT_CENTER,
                                                    SF_CHANNEL_MAP_LFE,
                                                    SF_CHANNEL_MAP_REAR_LEFT,
                                                    SF_CHANNEL_MAP_REAR_RIGHT,
                                                    SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER,
                                                    SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER,
                                                    SF_CHANNEL_MAP_REAR_CENTER,
                                                    SF_CHANNEL_MAP_SIDE_LEFT,
                                                    SF_CHANNEL_MAP_SIDE_RIGHT};
  // libsndfile expects room for exactly one int per channel. Starting from INVALID lets the loop
  // below treat an unfilled entry like a missing map.
  std::vector<int> map(static_cast<std::size_t>(channels), SF_CHANNEL_MAP_INVALID);
  const bool mapped = sf_command(file, SFC_GET_CHANNEL_MAP_INFO, map.data(),
                                 static_cast<int>(map.size() * sizeof(int))) == SF_TRUE;
  std::vector<Weights> weights;
  for (int c = 0; c < channels; ++c) {
    int position = mapped ? map[static_cast<std::size_t>(c)] : SF_CHANNEL_MAP_INVALID;
    // This also fills single gaps in a file's own map. Channels from the twelfth on have no entry
    // in WaveOrder, stay INVALID and go to both sides.
    if (position == SF_CHANNEL_MAP_INVALID && static_cast<std::size_t>(c) < WaveOrder.size())
      position = WaveOrder[static_cast<std::size_t>(c)];
    weights.push_back(WeightsOf(position));
  }
  return weights;
}

// A sample in [-1, 1] as 16-bit PCM stores it.
std::uint16_t ToSample(float value) {
  // The clamp keeps the product inside the 16-bit range. 1.0 gives 32767, -1.0 gives -32767, and
  // 0.5 gives 16383.5, which rounds to 16384.
  const float scaled = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
  return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(scaled)));
}

}  // namespace

std::optional<DecodedSound> DecodeToPcm16(std::span<const std::uint8_t> fileBytes, std::string* error) {
  MemoryFile memory{fileBytes, 0};
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  SF_INFO info{};
  // libsndfile keeps the address of `memory` and hands it to the callbacks until sf_close, so
  // `memory` must outlive the handle.
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
  if (!file) {
    if (error) *error = sf_strerror(nullptr);
    return std::nullopt;
  }
  // Closes the file on every return below. Being declared after `memory`, it is destroyed first,
  // while the callbacks' data still exists.
  struct Closer {
    SNDFILE* file;
    ~Closer() { sf_close(file); }
  } closer{file};
  if (info.channels < 1 || info.samplerate <= 0) {
    if (error) *error = "the file has no channels or no sample rate";
    return std::nullopt;
  }

  const int inChannels = info.channels;
  const int outChannels = inChannels > 2 ? 2 : inChannels;
  const std::vector<Weights> weights =
      inChannels > 2 ? MixDownWeights(file, inChannels) : std::vector<Weights>{};
  Weights total{0.0f, 0.0f};
  // Sums the weights of each side as the divisor for the mix. For 5.1 each side gets 1 + 0.7071 +
  // 1 = 2.7071, so full-scale input in all channels still ends at 1.0.
  for (const Weights& w : weights) total.left += w.left, total.right += w.right;
  // A side that no channel feeds would mean a division by zero. Both sides are then left
  // undivided, and ToSample clips what exceeds the range.
  if (inChannels > 2 && (total.left <= 0.0f || total.right <= 0.0f)) total = {1.0f, 1.0f};

  ByteWriter samples;
  constexpr sf_count_t BlockFrames = 4096;
  std::vector<float> block(static_cast<std::size_t>(BlockFrames * inChannels));
  for (;;) {
    const sf_count_t frames = sf_readf_float(file, block.data(), BlockFrames);
    if (frames <= 0) break;
    // Checked before a block is added, at two bytes a sample, so the output never grows past the
    // limit.
    if (samples.Size() + static_cast<std::size_t>(frames) * outChannels * 2 > MaxDecodedSoundBytes) {
      if (error)
        *error =
            "the decoded sound would be larger than " + std::to_string(MaxDecodedSoundBytes >> 20) + " MB";
      return std::nullopt;
    }
    for (sf_count_t f = 0; f < frames; ++f) {
      const float* frame = &block[static_cast<std::size_t>(f * inChannels)];
      if (inChannels <= 2) {
        for (int c = 0; c < inChannels; ++c) samples.U16(ToSample(frame[c]));
        continue;
      }
      float left = 0.0f, right = 0.0f;
      for (int c = 0; c < inChannels; ++c) {
        left += frame[c] * weights[static_cast<std::size_t>(c)].left;
        right += frame[c] * weights[static_cast<std::size_t>(c)].right;
      }
      // With 5.1 input where only front left and centre are at 1.0, left is 1.7071 / 2.7071 =
      // 0.6306, stored as 20663.
      samples.U16(ToSample(left / total.left));
      samples.U16(ToSample(right / total.right));
    }
  }
  // The loop ends the same way at the end of the file and on a read error; this tells them apart,
  // and a partly decoded sound is dropped.
  if (sf_error(file) != SF_ERR_NO_ERROR) {
    if (error) *error = sf_strerror(file);
    return std::nullopt;
  }

  DecodedSound sound;
  sound.samples = samples.Take();
  sound.format.formatTag = FormatPcm;
  sound.format.channels = static_cast<std::uint16_t>(outChannels);
  sound.format.samplesPerSec = static_cast<std::uint32_t>(info.samplerate);
  // Bytes in one frame: 2 for mono, 4 for stereo. At 44100 Hz stereo the next line gives 176400
  // bytes a second.
  sound.format.blockAlign = static_cast<std::uint16_t>(outChannels * 2);
  sound.format.avgBytesPerSec = sound.format.samplesPerSec * sound.format.blockAlign;
  sound.format.bitsPerSample = 16;
  sound.format.extraSize = 0;
  return sound;
}

}  // namespace platform::audio
