# The campaign text reader against arbitrary text.
vyr_add_fuzzer(episode_text_fuzzer
  SOURCES episode_text_fuzzer.cpp
  LIBS vyr_episode_text
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/episode_text_fuzzer)
