// FLAC encoding into memory through libsndfile's virtual file interface.
#include "platform/audio/sound_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace platform::audio {

namespace {

// A growing byte string that libsndfile writes to, seeks in and reads back.
struct MemoryFile {
  std::string* bytes;
  sf_count_t at = 0;
};

sf_count_t Length(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->bytes->size());
  sf_count_t to = offset;
  if (whence == SEEK_CUR) to = f->at + offset;
  if (whence == SEEK_END) to = size + offset;
  // Unlike a position before the start, one past the end is accepted: a read there returns 0, and
  // a write fills the gap with zero bytes.
  if (to < 0) return -1;
  f->at = to;
  return f->at;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->bytes->size());
  const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - f->at));
  if (n > 0) std::memcpy(out, f->bytes->data() + f->at, static_cast<std::size_t>(n));
  f->at += n;
  return n;
}

sf_count_t Write(const void* in, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto end = static_cast<std::size_t>(f->at + count);
  // Grows the string when the write passes its end; a write inside it, such as a header being
  // updated, replaces bytes in place. The data pointer is fetched after this, since resizing can
  // move the storage.
  if (end > f->bytes->size()) f->bytes->resize(end);
  std::memcpy(f->bytes->data() + f->at, in, static_cast<std::size_t>(count));
  f->at += count;
  return count;
}

sf_count_t Tell(void* user) {
  return static_cast<MemoryFile*>(user)->at;
}

}  // namespace

bool EncodeFlac(const std::vector<float>& samples, int sampleRate, std::string& bytes, std::string* error) {
  bytes.clear();
  // Points at the caller's string, so encoded bytes land there directly, and a failed write can
  // leave part of a file in it.
  MemoryFile file{&bytes};
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  if (!out) {
    if (error) *error = sf_strerror(nullptr);
    return false;
  }
  const auto count = static_cast<sf_count_t>(samples.size());
  const bool written = sf_writef_float(out, samples.data(), count) == count;
  // The message is fetched while the handle is still open. Closing then flushes what the encoder
  // holds through the callbacks, so `bytes` is complete only after sf_close, and `file` must live
  // until then.
  if (!written && error) *error = sf_strerror(out);
  sf_close(out);
  return written;
}

}  // namespace platform::audio
