find_package(SDL2 REQUIRED)
vyr_add_test(platform_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp ${CMAKE_CURRENT_LIST_DIR}/message_box_test.cpp
  LIBS vyr_platform_window SDL2::SDL2)
