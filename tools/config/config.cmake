# vyrConfig: the logic in a library the tests drive, and the program.
# Qt programs and their tests are left out with -DVYR_TOOLS=OFF.
if(VYR_TOOLS)
  vyr_add_library(vyr_config_tool
    SOURCES config_resources.cpp config_tool.cpp device_enumerator.cpp gpu_display_system.cpp
    PUBLIC_LIBS vyr_platform_dialog vyr_platform_gpu vyr_core)
  vyr_add_program(vyrConfig SOURCES main.cpp LIBS vyr_config_tool)
endif()
