// The engine's file services.
#include "engine/core/files.h"

#include "platform/system/atomic_file.h"
#include "platform/system/files.h"

// Forwards file and folder requests to the platform layer and returns its answers unchanged,
// except that a read's status is reduced to a bool.
bool ReadRegularFile(const std::string& path, std::size_t limit, std::string& out, std::string* error) {
  // Every status but Ok becomes false, so only the text in error can tell a caller why the read
  // failed.
  return platform::ReadFileBounded(path, limit, out, error) == platform::ReadStatus::Ok;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  return platform::WriteFileAtomically(path, bytes, error);
}

bool ResolveOutputPath(const std::string& path, const std::string& input, std::string& target,
                       std::string& error) {
  return platform::ResolveOutputFile(path, input, target, error);
}

ProgramFolders LocateProgramFolders() {
  return platform::FindProgramFolders();
}

bool EnterFolders(const ProgramFolders& folders, std::string& error) {
  return platform::EnterProgramFolders(folders, error);
}
