// What the page's process needs before main. Emscripten's C library starts with a umask of 0777,
// under which every file the game makes (settings, screenshots, the log) would be unreadable by the
// game itself; a page starts with 022, as a login does.
#include <sys/stat.h>

namespace {

struct ProcessStart {
  ProcessStart() { ::umask(022); }
};
const ProcessStart start;

}  // namespace
