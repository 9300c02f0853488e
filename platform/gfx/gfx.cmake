# platform/gfx: images, maths, meshes and .x models for the engine, over the GPU device.
vyr_add_library(vyr_platform_gfx
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/math.cpp
  PUBLIC_LIBS vyr_platform_system)
