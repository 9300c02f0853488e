# Tests of the font face choice of platform/gfx against the machine's installed fonts.
vyr_add_test(gfx_font_face_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_face_test.cpp LIBS vyr_platform_font_raster)
