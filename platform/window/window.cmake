# platform/window: SDL2 windows, the event pump with engine messages, clipboard and message boxes.
find_package(SDL2 REQUIRED)
vyr_add_library(vyr_platform_window
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window.cpp ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
  PUBLIC_LIBS vyr_platform_system
  PRIVATE_LIBS SDL2::SDL2)
