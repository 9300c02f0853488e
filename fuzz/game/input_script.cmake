# The input-script reader against arbitrary text (the reader alone, without the game around it).
vyr_add_fuzzer(input_script_fuzzer
  SOURCES input_script_fuzzer.cpp ${PROJECT_SOURCE_DIR}/game/input_script.cpp
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/input_script_fuzzer)
