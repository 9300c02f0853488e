# platform/gpu: the fixed-function device over OpenGL 3.3 core, adapters, modes and capabilities.
# GL entry points are loaded through SDL, so nothing links libGL directly.
find_package(SDL2 REQUIRED)
set(_gpu ${CMAKE_CURRENT_LIST_DIR})
vyr_add_library(vyr_platform_gpu
  SOURCES ${_gpu}/formats.cpp ${_gpu}/pixel_formats.cpp ${_gpu}/program_key.cpp ${_gpu}/gl_api.cpp
          ${_gpu}/core.cpp ${_gpu}/resources.cpp ${_gpu}/device.cpp ${_gpu}/device_create.cpp
          ${_gpu}/device_targets.cpp ${_gpu}/device_state.cpp ${_gpu}/device_programs.cpp
          ${_gpu}/device_vertex.cpp ${_gpu}/device_math.cpp ${_gpu}/device_enums.cpp ${_gpu}/gpu.cpp
  PUBLIC_LIBS vyr_platform_system vyr_platform_window
  PRIVATE_LIBS SDL2::SDL2)
