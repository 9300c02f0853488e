# The engine's font file reader against arbitrary bytes (the font code alone, without the engine).
vyr_add_fuzzer(font_file_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_file_fuzzer.cpp ${PROJECT_SOURCE_DIR}/engine/graphics/font.cpp
  LIBS vyr_platform_font_raster
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/font_file_fuzzer)
