# The GUI's rules in-process without a device, and the console and GUI drawn on the GL device.
vyr_add_test(gui_test
  SOURCES gui_test.cpp
  LIBS vyr_engine)
find_package(SDL2 REQUIRED)
vyr_add_test(gui_device_test
  SOURCES gui_device_test.cpp
  LIBS vyr_engine SDL2::SDL2
  TIMEOUT 600)
if(TARGET gui_device_test)
  # The drawn frame is kept as a picture beside the test.
  target_compile_definitions(gui_device_test PRIVATE VYR_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
endif()
