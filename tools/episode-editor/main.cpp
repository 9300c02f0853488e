// EpisodeForge: edits the missions of an episode; the episode path is the whole command line.
#include <cstdio>
#include <string>

#include "platform/dialog/application.h"
#include "platform/system/user_folders.h"
#include "platform/system/write_access.h"
#include "tools/episode-editor/episode_editor.h"

int main(int argc, char** argv) {
  platform::KeepRunningAtFileSizeLimit();
  // Installed, the editor works on the player's episode where the game reads it.
  const platform::ProgramFolders folders = platform::FindProgramFolders();
  const std::string path =
      EpisodeEditor::ResolveEpisodePath(EpisodeEditor::CommandLineText(argc, argv), folders);
  if (std::string error; !platform::EnterProgramFolders(folders, error)) {
    std::fprintf(stderr, "EpisodeForge: %s\n", error.c_str());
    return 1;
  }
  platform::dialog::Application app(argc, argv);
  EpisodeEditor editor(path);
  return editor.Run();
}
