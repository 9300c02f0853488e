# The asset generator: a library (the tests run it in-process) and the build-time program that
# content/CMakeLists.txt runs to stage base/ in the run directory.
vyr_add_library(vyr_assetgen
  SOURCES image.cpp image_files.cpp xmesh.cpp textures.cpp textures_interface.cpp textures_scenery.cpp models.cpp
    sounds.cpp music.cpp icons.cpp generate.cpp
  PUBLIC_LIBS vyr_episode_text vyr_platform_system vyr_platform_sound_writer)
add_executable(assetgen main.cpp)
target_compile_options(assetgen PRIVATE ${VYR_WARNINGS})
target_link_libraries(assetgen PRIVATE vyr_assetgen)
set_target_properties(assetgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
