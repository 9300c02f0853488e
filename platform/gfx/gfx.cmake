# platform/gfx: images, maths, meshes and .x models for the engine, over the GPU device.
find_package(assimp REQUIRED)
find_package(ZLIB REQUIRED)
vyr_add_library(vyr_platform_gfx
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/math.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mesh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mesh_data.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_to_surface.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shapes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/texture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xfile_animation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xfile_check.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xfile_check_objects.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xfile_check_words.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xfile_hierarchy.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xfile_import.cpp
  PUBLIC_LIBS vyr_platform_system vyr_platform_gpu
  PRIVATE_LIBS assimp::assimp ZLIB::ZLIB)
