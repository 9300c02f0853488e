// meshtool: imports 3DS and OBJ models into the engine's static mesh file, prints a summary of the
// engine's mesh files, and converts a dynamic mesh into a static one.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Runs one command (the arguments after the program name); returns the exit code: 0 done, 1 failed,
// 2 wrong usage. Results go to `out`, problems and the mesh log of a failed step to `err`.
int RunMeshTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
