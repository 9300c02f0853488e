# Tests of the input platform layer: synthetic SDL events and virtual controllers.
find_package(SDL2 REQUIRED)
vyr_add_test(platform_input_test
  SOURCES devices_test.cpp keys_test.cpp
  LIBS vyr_platform_input SDL2::SDL2)
