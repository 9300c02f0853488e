// Starting other programs and opening documents, always without a shell: the program and its
// arguments are passed as a vector, so no name or path can change what is run.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts `program` (a path, or a name looked up on PATH) with `args` (not including argv[0]) in
// the background, in `workingDir` when not empty. Returns false when it could not be started.
bool StartProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::string& workingDir = {});

// Opens a document (a file or a web address) with the desktop's viewer (xdg-open).
// Returns false quietly when no viewer exists.
bool OpenWithViewer(const std::string& document);

// This process's id, for names no other running process uses.
int ProcessId();

// Sets the environment variable `name` to `value` unless it is set already (then it keeps its value).
void SetEnvironmentDefault(const std::string& name, const std::string& value);

// The folder that holds the running executable, without a trailing slash.
std::string ExecutableFolder();

// Whether `path` (taken as it is, never looked up on PATH) is a regular file this process may run.
bool IsExecutableFile(const std::string& path);

// Whether an executable exists at `path` (or on PATH for a bare name).
bool ProgramExists(const std::string& program);

}  // namespace platform
