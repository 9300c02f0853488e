# The episode file and the formation table: shared by the game, the episode editor and the content
# tools, so it depends on nothing but platform/system.
vyr_add_library(vyr_episode
  SOURCES episode.cpp formations.cpp
  PUBLIC_LIBS vyr_platform_system)
