// Where the programs find their data and keep the player's files. Run from a run directory (one
// holding base/), everything stays beside the programs in the working folder. Installed under a
// prefix (programs in P/bin, data in P/share/korvathel), the data is read from the prefix and the
// settings go to $XDG_CONFIG_HOME/korvathel, the log and screenshots to $XDG_DATA_HOME/korvathel.
#pragma once

#include <string>

namespace platform {

struct ProgramFolders {
  bool installed = false;
  std::string data;      // holds base/; "." in a run directory
  std::string settings;  // the settings file
  std::string userData;  // log and screenshots; the working folder of an installed program
};

// Decides the folders for a program living in `executableFolder`, with the environment's
// XDG_CONFIG_HOME, XDG_DATA_HOME and HOME (empty when unset). A program is installed when its folder
// has no base/ beside it and ../share/korvathel/base exists; otherwise it works as in a run directory,
// relative to the working folder.
ProgramFolders DecideProgramFolders(const std::string& executableFolder, const std::string& xdgConfigHome,
                                    const std::string& xdgDataHome, const std::string& home);
// The same for the running program and its environment.
ProgramFolders FindProgramFolders();

// For an installed program: creates the user folders and a first settings file naming the installed
// tools (when there is none), links userData/base to the installed data
// and makes userData the working folder, so the engine's "./base/..." paths, its log and its
// screenshots land where they belong. Does nothing in a run directory. False (with a reason) when a
// folder cannot be made or entered.
bool EnterProgramFolders(const ProgramFolders& folders, std::string& error);

}  // namespace platform
