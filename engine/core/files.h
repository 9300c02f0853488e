// The engine's file services for the programs on it: whole reads of regular files with a size cap
// (a pipe, a device or a folder under a file's name is refused before a byte is read), atomic
// replacement of a file (temporary file, flush, rename), the output-file checks a program makes
// before it writes, the folders a program keeps its data and the player's files in, and the byte
// reader and writer of binary formats.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/system/byte_io.h"
#include "platform/system/user_folders.h"

// What a whole-file read of anything but a known small format is allowed to take.
inline constexpr std::size_t FileReadLimit = 64u << 20;

// Reads at most `limit` bytes of the regular file at `path` into `out`. False, with a sentence naming
// the path and the reason in `error`, when it is missing, not a regular file, larger or unreadable.
bool ReadRegularFile(const std::string& path, std::size_t limit, std::string& out,
                     std::string* error = nullptr);
// Replaces the file at `path` with `bytes` as one step: the old file stays whole when any step fails
// (false, with the reason in `error`).
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);
// Where a program told to write `path` writes: the path, or the regular file a link leads to; false
// with the reason in `error` for a folder, device, pipe, dangling link or the same file as `input`.
bool ResolveOutputPath(const std::string& path, const std::string& input, std::string& target,
                       std::string& error);

// The folders of a program: installed, its data in the prefix and the player's files in the XDG
// folders; in a run directory, everything beside it.
using ProgramFolders = platform::ProgramFolders;
ProgramFolders LocateProgramFolders();
// Makes the folders the program writes to and moves into the one it works in; false with the reason.
bool EnterFolders(const ProgramFolders& folders, std::string& error);

// Little-endian binary reading and writing (plain records over bytes).
using ByteReader = platform::ByteReader;
template <class Container>
using BasicByteWriter = platform::BasicByteWriter<Container>;
