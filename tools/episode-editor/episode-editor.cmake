# EpisodeForge: the logic in a library the tests drive, and the program.
# Qt programs and their tests are left out with -DVYR_TOOLS=OFF.
if(VYR_TOOLS)
  vyr_add_library(vyr_episode_editor
    SOURCES editor_resources.cpp episode_editor.cpp placement_chart.cpp
    PUBLIC_LIBS vyr_platform_dialog vyr_episode)
  vyr_add_program(EpisodeForge SOURCES main.cpp LIBS vyr_episode_editor)
endif()
