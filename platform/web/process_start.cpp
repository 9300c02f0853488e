// The page's process: its start and its end around the game's own main (compiled as KorvathelMain in
// the browser build, platform/web/page.cmake).
// - Emscripten's C library starts with a umask of 0777, under which every file the game makes
//   (settings, screenshots, the log) would be unreadable by the game itself; the page starts with 022,
//   as a login does.
// - Once a scene has loaded on a fiber (engine/core/thread_web.cpp), the main loop runs resumed by the
//   fiber machinery rather than called by the page's start, and a return from main would reach no one
//   (and the runtime counts the fiber switches as work still pending): the runtime is ended here with
//   the game's status, which tells the page.
#include <emscripten.h>
#include <sys/stat.h>

int KorvathelMain(int argc, char** argv);

int main(int argc, char** argv) {
  ::umask(022);
  emscripten_force_exit(KorvathelMain(argc, argv));
  return 0;
}
