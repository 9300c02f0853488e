// EpisodeForge: edits the missions of an episode; the episode path is the whole command line.
#include "platform/dialog/application.h"
#include "tools/episode-editor/episode_editor.h"

int main(int argc, char** argv) {
  platform::dialog::Application app(argc, argv);
  EpisodeEditor editor(EpisodeEditor::PathFromCommandLine(argc, argv));
  return editor.Run();
}
