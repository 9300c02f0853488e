find_package(SDL2 REQUIRED)
vyr_add_bench(platform_gpu_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_bench.cpp
  LIBS vyr_platform_gpu vyr_platform_gfx SDL2::SDL2)
