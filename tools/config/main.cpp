// vyrConfig: picks the display, sound and network settings the game reads from ./vyr.cfg.
#include "platform/dialog/application.h"
#include "tools/config/config_tool.h"

int main(int argc, char** argv) {
  platform::dialog::Application app(argc, argv);
  ConfigTool tool("./vyr.cfg", &CreateGpuDisplaySystem);
  return tool.Run();
}
