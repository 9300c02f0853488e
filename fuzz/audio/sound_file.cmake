# The sound-file reader under libFuzzer (scripts/fuzz sound_file_fuzzer SECONDS); normal builds replay
# the corpus as a test.
vyr_add_fuzzer(sound_file_fuzzer
  SOURCES sound_file_fuzzer.cpp ${PROJECT_SOURCE_DIR}/engine/audio/sound_file.cpp
  LIBS vyr_platform_system vyr_platform_audio
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/sound_file_fuzzer)
