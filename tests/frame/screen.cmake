# The virtual screen's place on the back buffer and the frame pacer.
vyr_add_test(frame_screen_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen_layout_test.cpp
  LIBS vyr_engine)
