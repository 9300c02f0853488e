// Reading files the programs are given: whole-file reads with a size cap, so that a huge file or a
// path that never ends (a link to /dev/zero, a pipe) cannot grow memory without limit, and paths whose
// components match files on disk regardless of letter case, as names written for Windows expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What a whole-file read of anything but a known small format is allowed to take.
inline constexpr std::size_t DefaultReadLimit = 64u << 20;

enum class ReadStatus {
  Ok,
  Missing,   // no such file (or a folder on the way is missing)
  Folder,    // a folder where a file was expected
  TooLarge,  // more than the cap; nothing is kept
  Failed,    // it exists but cannot be opened or read
};

// Reads at most `limit` bytes of the file at `path` into `out`; a file with more is refused as
// TooLarge. Never reads more than limit + 1 bytes, whatever the file is. `error` gets a sentence
// naming the path and the reason when the read fails.
ReadStatus ReadFileBounded(const std::string& path, std::size_t limit, std::string& out,
                           std::string* error = nullptr);
ReadStatus ReadFileBounded(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                           std::string* error = nullptr);

// The path as it exists on disk: as given when it exists, else with each component matched to an
// entry of its folder without regard to ASCII letter case; the path as given when no such file exists.
std::string ResolvePathIgnoringCase(const std::string& path);

}  // namespace platform
