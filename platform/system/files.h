// Reading files the programs are given: whole-file reads of regular files only, with a size cap, so
// that a huge file cannot grow memory without limit and a path that never ends or never answers (a
// link to /dev/zero, a named pipe, a device) is refused before a byte is read; paths whose components
// match files on disk regardless of letter case, as names written for Windows expect; and the checks
// a tool makes before it replaces an output file.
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
  NotAFile,  // a named pipe, a device or a socket: nothing is read from it
  Failed,    // it exists but cannot be opened or read
};

// Opens `path` for reading when it is a regular file, without waiting on it whatever it is (a named
// pipe without a writer does not hold the caller at the open). Ok with the descriptor in `fd`, which
// the caller closes; otherwise `fd` is -1 and `error` gets a sentence naming the path and the reason.
ReadStatus OpenRegularFile(const std::string& path, int& fd, std::string* error = nullptr);

// Reads at most `limit` bytes of the regular file at `path` into `out`; a file with more is refused as
// TooLarge, and anything but a regular file as NotAFile (or Folder). Never reads more than limit + 1
// bytes. `error` gets a sentence
// naming the path and the reason when the read fails.
ReadStatus ReadFileBounded(const std::string& path, std::size_t limit, std::string& out,
                           std::string* error = nullptr);
ReadStatus ReadFileBounded(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out,
                           std::string* error = nullptr);

// The path as it exists on disk: as given when it exists, else with each component matched to an
// entry of its folder without regard to ASCII letter case; the path as given when no such file exists.
std::string ResolvePathIgnoringCase(const std::string& path);

// Where a tool told to write `path` writes: the path itself when nothing is there or it is a regular
// file, the regular file a symbolic link leads to (so that the link stays a link), and nowhere (false,
// with a sentence naming the path and the reason in `error`) when it is a folder, a device, a pipe, a
// link that leads nowhere, or the same file as `input` (by device and inode; empty for no input).
bool ResolveOutputFile(const std::string& path, const std::string& input, std::string& target,
                       std::string& error);

}  // namespace platform
