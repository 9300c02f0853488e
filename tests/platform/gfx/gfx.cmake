# Tests of platform/gfx: maths, image decoding, meshes and .x loading.
vyr_add_test(gfx_math_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/math_test.cpp LIBS vyr_platform_gfx)
find_package(ZLIB REQUIRED)
vyr_add_test(gfx_xfile_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/xfile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xfile_check_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xfile_hierarchy_test.cpp
  LIBS vyr_platform_gfx ZLIB::ZLIB)
vyr_add_test(gfx_mesh_data_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/mesh_data_test.cpp LIBS vyr_platform_gfx)
vyr_add_test(gfx_image_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_test.cpp LIBS vyr_platform_gfx ZLIB::ZLIB)
vyr_add_test(gfx_device_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_test.cpp LIBS vyr_platform_gfx ZLIB::ZLIB)
