// Replaces a file so that a crash at any moment leaves either the old or the new content:
// the bytes go to a temporary file in the same folder, which is flushed to disk and renamed over
// the target. Used for every file the programs write that a user would miss (settings, episodes).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace platform {

// Returns false (and leaves the target untouched) when any step fails; `error` then says why.
// Temporary files that an interrupted earlier save of the same target left behind are removed first.
bool WriteFileAtomically(const std::string& path, std::span<const char> bytes, std::string* error = nullptr);
bool WriteFileAtomically(const std::string& path, std::string_view text, std::string* error = nullptr);

// Reads a whole file of at most DefaultReadLimit bytes (files.h); false when it cannot be opened or
// read, is a folder, or is larger.
bool ReadWholeFile(const std::string& path, std::string& out);

// Removes what interrupted saves of `path` left beside it: its temporary files (the target's name,
// ".tmp" and six letters or digits) untouched for at least `minimumAgeSeconds`, so that a save in
// progress in another program keeps its own. The number of files removed.
int RemoveStaleTemporaryFiles(const std::string& path, int minimumAgeSeconds = 60);

}  // namespace platform
