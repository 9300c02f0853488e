# platform/gfx: images, maths, meshes and .x models for the engine, over the GPU device.
find_package(assimp REQUIRED)
vyr_add_library(vyr_platform_gfx
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/math.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mesh_data.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shapes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xfile.cpp
  PUBLIC_LIBS vyr_platform_system
  PRIVATE_LIBS assimp::assimp)
