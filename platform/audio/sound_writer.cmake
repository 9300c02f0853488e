# Sound file encoding for the content tools (libsndfile only, no audio device).
vyr_add_library(vyr_platform_sound_writer
  SOURCES sound_writer.cpp
  PRIVATE_LIBS PkgConfig::SNDFILE)
