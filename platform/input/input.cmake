# platform/input: keyboard, mouse and controllers through SDL2, with the scancode translation table.
find_package(SDL2 REQUIRED)
vyr_add_library(vyr_platform_input
  SOURCES devices.cpp keys.cpp pads.cpp
  PUBLIC_LIBS vyr_platform_system
  PRIVATE_LIBS vyr_platform_window SDL2::SDL2)
