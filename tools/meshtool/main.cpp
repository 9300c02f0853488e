// meshtool's entry point.
#include <iostream>
#include <string>
#include <vector>

#include "tools/meshtool/meshtool.h"

// Drops the program name and exits with the code the command returns.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunMeshTool(args, std::cout, std::cerr);
}
