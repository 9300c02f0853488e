# Tests of platform/gfx: maths, image decoding, meshes and .x loading.
vyr_add_test(gfx_math_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/math_test.cpp LIBS vyr_platform_gfx)
