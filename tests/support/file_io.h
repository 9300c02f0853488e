// Whole-file reading and writing for tests: fixtures written byte for byte, and what the code under
// test wrote read back to compare.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

namespace test_support {

// Every byte of the file, as a std::string or any other container of bytes
// (ReadFile<std::vector<std::uint8_t>>(path)). A file that cannot be read gives an empty one, so a
// comparison with the expected content fails and shows what was there.
template <class Bytes = std::string>
Bytes ReadFile(const std::filesystem::path& path) {
  Bytes bytes;
  std::ifstream in(path, std::ios::binary);
  std::array<char, 64 * 1024> chunk;
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0)
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + in.gcount());
  return bytes;
}

// Replaces the file with exactly these bytes; false when it cannot be written.
inline bool WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

inline bool WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  return WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace test_support
