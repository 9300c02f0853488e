# platform/gpu: the fixed-function device over OpenGL 3.3 core, adapters, modes and capabilities.
find_package(SDL2 REQUIRED)
vyr_add_library(vyr_platform_gpu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/formats.cpp ${CMAKE_CURRENT_LIST_DIR}/device_stub.cpp
  PUBLIC_LIBS vyr_platform_system vyr_platform_window
  PRIVATE_LIBS SDL2::SDL2)
