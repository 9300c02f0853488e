// vyrConfig: picks the display, sound and network settings the game reads from ./vyr.cfg.
#include <cstdio>
#include <string>

#include "platform/dialog/application.h"
#include "platform/system/user_folders.h"
#include "tools/config/config_tool.h"

int main(int argc, char** argv) {
  // Installed, the settings live in the user's configuration folder, as the game's do.
  const platform::ProgramFolders folders = platform::FindProgramFolders();
  if (std::string error; !platform::EnterProgramFolders(folders, error)) {
    std::fprintf(stderr, "vyrConfig: %s\n", error.c_str());
    return 1;
  }
  platform::dialog::Application app(argc, argv);
  ConfigTool tool(folders.settings, &CreateGpuDisplaySystem);
  return tool.Run();
}
