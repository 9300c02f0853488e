# The settings reader and writer on text of any shape.
vyr_add_fuzzer(ini_fuzzer SOURCES ini_fuzzer.cpp LIBS vyr_core CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/ini_fuzzer)
