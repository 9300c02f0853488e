// Replaces a file so that a crash at any moment leaves either the old or the new content:
// the bytes go to a temporary file in the same folder, which is flushed to disk and renamed over
// the target. Used for every file the programs write that a user would miss (settings, episodes).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace platform {

// Returns false (and leaves the target untouched) when any step fails; `error` then says why.
bool WriteFileAtomically(const std::string& path, std::span<const char> bytes, std::string* error = nullptr);
bool WriteFileAtomically(const std::string& path, std::string_view text, std::string* error = nullptr);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace platform
