// Where the programs' own files can go: whether a file can be created or replaced beside a path, and
// writes that fail at a file size limit instead of ending the process.
#pragma once

#include <string>

namespace platform {

// Writes past the process's file size limit (ulimit -f, a quota) fail with an error the caller
// handles, instead of the signal that would end the process at once.
void KeepRunningAtFileSizeLimit();

// True when a file can be created in (or renamed into) the folder that holds `path`; otherwise
// false with the system's reason in `why` ("Read-only file system").
bool FolderTakesFiles(const std::string& path, std::string* why = nullptr);

}  // namespace platform
