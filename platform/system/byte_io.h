// Bounded little-endian reading and writing of file bytes: every binary format of the engine and the
// tools (meshes, fonts, episodes, sounds, images) reads through ByteReader and writes through
// ByteWriter, so each bound is checked in one place.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace platform {

// Reads little-endian values from a span of bytes, never past its end. A read that does not fit
// returns false, sets its output to zero (or empty) and leaves the reader failed: every later read
// fails too, so a run of reads can be checked once with Ok(). A failed read consumes nothing: the
// position stays where the first failure found it.
class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  explicit ByteReader(std::span<const std::byte> bytes)
      : bytes_(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) {}

  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }
  // False once any read has failed.
  bool Ok() const { return ok_; }
  // True when `count` items of `size` bytes each still fit in what remains; for bounding a count read
  // from the file before anything is allocated for it.
  bool Fits(std::uint64_t count, std::uint64_t size) const {
    return count <= Remaining() / (size ? size : 1);
  }

  bool U8(std::uint8_t& out) { return Little(out); }
  bool U16(std::uint16_t& out) { return Little(out); }
  bool U32(std::uint32_t& out) { return Little(out); }
  bool U64(std::uint64_t& out) { return Little(out); }
  bool I32(std::int32_t& out) { return Cast<std::uint32_t>(out); }
  bool F32(float& out) { return Cast<std::uint32_t>(out); }
  bool F64(double& out) { return Cast<std::uint64_t>(out); }
  // An unsigned value stored in `size` bytes (1 to 8), such as a 24-bit pixel.
  bool UInt(std::size_t size, std::uint64_t& out) {
    const std::uint8_t* p;
    out = 0;
    if (size > sizeof(out)) return Fail();
    if (!Take(size, p)) return false;
    for (std::size_t i = 0; i < size; ++i) out |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return true;
  }
  // `count` floats, or none (all zero) when not all of them are there.
  bool Floats(float* out, std::size_t count);

  // Points `out` at the next `count` bytes and moves past them; nullptr or empty when they are not there.
  bool Bytes(std::size_t count, const std::uint8_t*& out) { return Take(count, out); }
  bool Bytes(std::size_t count, std::span<const std::uint8_t>& out) {
    const std::uint8_t* p;
    const bool read = Take(count, p);
    out = read ? std::span<const std::uint8_t>(p, count) : std::span<const std::uint8_t>();
    return read;
  }
  bool Skip(std::size_t count) {
    const std::uint8_t* skipped;
    return Take(count, skipped);
  }

 private:
  // Points `p` at the next `count` bytes and moves past them; false, and the reader failed, when they
  // are not there.
  bool Take(std::size_t count, const std::uint8_t*& p) {
    if (!ok_ || count > Remaining()) {
      p = nullptr;
      return Fail();
    }
    p = bytes_.data() + pos_;
    pos_ += count;
    return true;
  }

  bool Fail() {
    ok_ = false;
    return false;
  }

  template <class T>
  bool Little(T& out) {
    const std::uint8_t* p;
    const bool read = Take(sizeof(T), p);
    out = read ? Decode<T>(p, std::make_index_sequence<sizeof(T)>()) : T{0};
    return read;
  }

  // Written out byte by byte so that the compiler sees one little-endian load.
  template <class T, std::size_t... I>
  static T Decode(const std::uint8_t* p, std::index_sequence<I...>) {
    return static_cast<T>(((static_cast<T>(p[I]) << (8 * I)) | ...));
  }

  template <class Stored, class T>
  bool Cast(T& out) {
    Stored bits;
    const bool read = Little(bits);
    out = std::bit_cast<T>(bits);
    return read;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// Appends little-endian values to a byte container it owns: a std::vector<std::uint8_t> (ByteWriter)
// or a std::string, for the callers that keep file bytes as text.
template <class Container>
class BasicByteWriter {
 public:
  void U8(std::uint8_t value) { bytes_.push_back(static_cast<Byte>(value)); }
  void U16(std::uint16_t value) { Little(value, std::make_index_sequence<2>()); }
  void U32(std::uint32_t value) { Little(value, std::make_index_sequence<4>()); }
  void U64(std::uint64_t value) { Little(value, std::make_index_sequence<8>()); }
  void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
  void F32(float value) { U32(std::bit_cast<std::uint32_t>(value)); }
  void F64(double value) { U64(std::bit_cast<std::uint64_t>(value)); }
  // The low `size` bytes of `value` (zeros past the eighth).
  void UInt(std::size_t size, std::uint64_t value) {
    for (std::size_t i = 0; i < size; ++i)
      U8(i < sizeof(value) ? static_cast<std::uint8_t>(value >> (8 * i)) : 0);
  }
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const Byte*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  void Zeros(std::size_t count) { bytes_.resize(bytes_.size() + count); }
  void Reserve(std::size_t size) { bytes_.reserve(size); }

  std::size_t Size() const { return bytes_.size(); }
  const Container& Data() const { return bytes_; }
  Container Take() { return std::exchange(bytes_, Container()); }

 private:
  using Byte = typename Container::value_type;

  // Written out byte by byte so that the compiler sees one little-endian store.
  template <std::size_t... I>
  void Little(std::uint64_t value, std::index_sequence<I...>) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + sizeof...(I));
    Byte* stored = bytes_.data() + at;
    ((stored[I] = static_cast<Byte>(value >> (8 * I))), ...);
  }

  Container bytes_;
};

using ByteWriter = BasicByteWriter<std::vector<std::uint8_t>>;

}  // namespace platform
