find_package(SDL2 REQUIRED)
set(_gpu_tests ${CMAKE_CURRENT_LIST_DIR})
set(_gpu_test_sources
  ${_gpu_tests}/device_draw_test.cpp ${_gpu_tests}/device_lighting_fog_test.cpp
  ${_gpu_tests}/device_texture_test.cpp ${_gpu_tests}/device_reset_test.cpp
  ${_gpu_tests}/adapter_test.cpp ${_gpu_tests}/worker_and_cache_test.cpp
  ${_gpu_tests}/formats_test.cpp ${_gpu_tests}/device_primitive_test.cpp
  ${_gpu_tests}/device_window_target_test.cpp)
vyr_add_test(platform_gpu_test SOURCES ${_gpu_test_sources} LIBS vyr_platform_gpu SDL2::SDL2)
# The same suite with every test device drawing straight into its window's framebuffer.
vyr_add_test(platform_gpu_window_test SOURCES ${_gpu_test_sources} LIBS vyr_platform_gpu SDL2::SDL2
  ENV VYR_TEST_DRAW_INTO_WINDOW=1)
