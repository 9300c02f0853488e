# Fuzz targets of platform/gfx: the image decoder (DDS included), the .x readers and the checks run
# before them.
vyr_add_fuzzer(gfx_image_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_fuzzer.cpp
  LIBS vyr_platform_gfx
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/gfx_image_fuzzer)
vyr_add_fuzzer(gfx_xfile_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xfile_fuzzer.cpp
  LIBS vyr_platform_gfx
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/gfx_xfile_fuzzer)
vyr_add_fuzzer(gfx_xfile_check_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/xfile_check_fuzzer.cpp
  LIBS vyr_platform_gfx
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/gfx_xfile_check_fuzzer)
