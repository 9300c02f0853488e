# The episode loader against arbitrary bytes.
vyr_add_fuzzer(episode_fuzzer
  SOURCES episode_fuzzer.cpp
  LIBS vyr_episode
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/episode_fuzzer)
